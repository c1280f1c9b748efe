#pragma once
// Runs the UI's input each frame: lays out the canvases, lets every input
// module read its device, and has the first active, enabled module on its
// own object process the frame (so a scene replaces the mouse-and-keyboard
// module by disabling it and adding another). Keeps the selected object.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"

namespace engine::ui {

class BaseInputModule;

class EventSystem : public Component {
public:
    // The first active, enabled event system of the engine, or null.
    static EventSystem* current(const Engine& engine);

    SceneObject* currentSelectedGameObject() const { return selected_.get(); }
    // Sends deselect to the old and select to the new object.
    void setSelectedGameObject(SceneObject* object, BaseEventData* data = nullptr);
    bool alreadySelecting() const { return selecting_; }

    // Every UI graphic under the pointer that takes hits, best first: higher
    // canvas sorting order, then later in hierarchy order within a canvas,
    // then nearer.
    void raycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const;
    bool isPointerOverGameObject() const;

    int pixelDragThreshold() const { return dragThreshold_; }
    void setPixelDragThreshold(int px) { dragThreshold_ = px; }

    BaseInputModule* currentInputModule() const;
    // Runs one frame of UI input now (the frame hook calls it).
    void tick();

protected:
    void onUpdate() override { tick(); }

private:
    Ref<SceneObject> selected_;
    bool selecting_ = false;
    int dragThreshold_ = 10;
};

}  // namespace engine::ui
