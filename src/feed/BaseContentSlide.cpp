#include "feed/BaseContentSlide.h"

int NextContentSlideId() {
    // Ids only need to tell live containers apart.
    static int next = 0;
    return ++next;
}
