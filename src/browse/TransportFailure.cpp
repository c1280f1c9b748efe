/*
 * Prefers the request layer's outcome and uses the transport code only when there is none; what
 * matches no case stays Unreachable.
 */
#include "browse/TransportFailure.h"

#include "content/RequestCallback.h"
#include "content/VyrVideoAPI.h"

using LumoraSpace::RequestOutcome;

TransportFailure TransportFailureOf(int transportCode) {
    TransportFailure f;
    if (const RequestOutcome* o = LumoraSpace::VyrVideoAPI::CurrentOutcome()) {
        f.httpStatus = o->httpStatus;
        if (o->failure == RequestOutcome::Failure::Timeout) f.why = LoadFailure::Timeout;
        else if (o->failure == RequestOutcome::Failure::HttpStatus) f.why = LoadFailure::HttpStatus;
    } else if (transportCode == 3) {
        // httpStatus stays 0 here, since the transport code carries no status.
        f.why = LoadFailure::HttpStatus;
    }
    return f;
}
