#pragma once
// The controller-event dispatcher that the configuration attaches to its own
// object: one queued key event per frame from the system service.
#include "engine/core/Component.h"

class VyrTouch : public engine::Component {};
