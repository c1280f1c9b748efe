/*
 * Passes position reads and writes to the scrollRect, and drag positions to callbacks that may be
 * left empty.
 */
#include "feed/SlideScrollView.h"

#include "engine/ui/EventData.h"

// Without a scrollRect the position reads as 0.5, the middle, so neither end appears reached.
float SlideScrollView::verticalNormalizedPosition() const {
    engine::ui::ScrollRect* s = scrollRect.get();
    return s ? s->verticalNormalizedPosition() : 0.5f;
}

void SlideScrollView::setVerticalNormalizedPosition(float value) {
    if (engine::ui::ScrollRect* s = scrollRect.get()) s->setVerticalNormalizedPosition(value);
}

void SlideScrollView::onBeginDrag(engine::ui::PointerEventData& e) {
    if (beginDrag) beginDrag(e.position);
}

void SlideScrollView::onDrag(engine::ui::PointerEventData& e) {
    if (drag) drag(e.position);
}

void SlideScrollView::onEndDrag(engine::ui::PointerEventData& e) {
    if (endDrag) endDrag(e.position);
}
