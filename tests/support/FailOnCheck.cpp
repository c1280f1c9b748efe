// Linked into every test program: a failed engine check fails the running
// test. A test that means to fail one takes it over with engine::CheckCapture.
#include <gtest/gtest.h>

#include "engine/core/Check.h"

namespace {
const bool installed = [] {
    engine::setCheckHandler([](const engine::CheckFailure& f) {
        ADD_FAILURE_AT(f.where.c_str(), 0) << "failed check: " << f.message << " (" << f.condition << ")";
    });
    return true;
}();
}  // namespace
