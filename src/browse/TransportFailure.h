#pragma once
// Why a request failed in transport (code other than 1), as the list-state
// views show it: from the request layer's outcome while a callback runs (a
// time-out, an HTTP status), otherwise from the transport code alone.
// Main thread, inside the request's callback (where the outcome is current).
#include "browse/ListStateView.h"

struct TransportFailure {
    LoadFailure why = LoadFailure::Unreachable;
    long httpStatus = 0;
};

TransportFailure TransportFailureOf(int transportCode);
