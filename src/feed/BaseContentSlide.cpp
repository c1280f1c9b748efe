#include "feed/BaseContentSlide.h"

#include "engine/core/ProcessState.h"

namespace {
// Ids only need to tell live containers apart; a test starts from the first.
int nextSlideId = 0;
[[maybe_unused]] const bool kBaseContentSlideResets = engine::ProcessState::onReset("NextContentSlideId",
                                                                                    [] { nextSlideId = 0; });
}  // namespace

int NextContentSlideId() { return ++nextSlideId; }
