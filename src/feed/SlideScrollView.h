#pragma once
// Joins the UI toolkit's scroll view to a slide container: the container
// reads and writes the vertical position through it, and the drags on the
// scroll view reach the container with their pointer positions.
#include <functional>

#include <glm/vec2.hpp>

#include "engine/ui/EventHandlers.h"
#include "engine/ui/ScrollRect.h"
#include "feed/IVerticalScrollView.h"

class SlideScrollView : public engine::Component,
                        public IVerticalScrollView,
                        public engine::ui::BeginDragHandler,
                        public engine::ui::DragHandler,
                        public engine::ui::EndDragHandler {
public:
    engine::Ref<engine::ui::ScrollRect> scrollRect;
    std::function<void(glm::vec2)> beginDrag, drag, endDrag;

    float verticalNormalizedPosition() const override;
    void setVerticalNormalizedPosition(float value) override;

    void onBeginDrag(engine::ui::PointerEventData& e) override;
    void onDrag(engine::ui::PointerEventData& e) override;
    void onEndDrag(engine::ui::PointerEventData& e) override;
};
