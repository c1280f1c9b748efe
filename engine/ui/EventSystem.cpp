/*
 * Finds what lies under the pointer, tracks the selected object and drives the input modules once
 * a frame. tick lays out the canvases, updates the modules and lets one of them process the frame;
 * raycastAll gathers hits from the canvases and ranks them, best first. Selection changes go
 * through setSelectedGameObject, whose selecting_ flag keeps handlers from starting a second
 * change inside the first.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/BaseInputModule.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/ExecuteEvents.h"

namespace engine::ui {

EventSystem* EventSystem::current(const Engine& engine) { return engine.findObjectOfType<EventSystem>(); }

// Selecting the object that is already selected sends no events. Null clears the selection: the
// old object gets its deselect and execute ignores the null target.
void EventSystem::setSelectedGameObject(SceneObject* object, BaseEventData* data) {
    if (selecting_) {
        Log::error("EventSystem==>setSelectedGameObject called while already selecting");
        return;
    }
    if (selected_.get() == object) return;
    BaseEventData local(this);
    BaseEventData& d = data ? *data : local;
    selecting_ = true;
    events::execute<DeselectHandler>(selected_.get(), [&](DeselectHandler& h) { h.onDeselect(d); });
    // Assigned between the two events, so an onDeselect handler still reads the old object as
    // selected and an onSelect handler reads the new one.
    selected_ = object;
    events::execute<SelectHandler>(object, [&](SelectHandler& h) { h.onSelect(d); });
    selecting_ = false;
}

void EventSystem::raycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const {
    results.clear();
    std::vector<UiHit> hits;
    std::vector<int> order;  // draw order of each result's canvas
    int canvasIndex = 0;
    for (Canvas* canvas : Canvas::all(engine())) {
        ++canvasIndex;
        if (const auto* gate = canvas->object().getComponent<GraphicRaycaster>(); gate && !gate->enabled()) continue;
        std::optional<render::Ray> ray;
        // Overlay canvases are hit through the screen position even when a world ray is set.
        if (data.worldRay && !canvas->isOverlay()) ray = data.worldRay;
        else ray = canvas->rayThrough(data.position);
        if (!ray) continue;
        hits.clear();
        canvas->raycast(*ray, hits);
        // What the camera cannot see cannot be hit either (a panel parked far away).
        const render::Camera* camera = canvas->isOverlay() ? nullptr : canvas->eventCamera();
        for (const UiHit& h : hits) {
            if (camera && h.distance > camera->farClip()) continue;
            RaycastResult r;
            r.object = &h.graphic->object();
            r.graphic = h.graphic;
            r.canvas = canvas;
            r.distance = h.distance;
            r.worldPosition = h.worldPosition;
            r.screenPosition = data.position;
            r.sortingOrder = canvas->sortingOrder();
            r.depth = h.depth;
            results.push_back(r);
            order.push_back(canvasIndex);
        }
    }
    // Indices are sorted instead of the results, so results[i] and order[i] still belong together
    // while the comparison reads them.
    std::vector<size_t> idx(results.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](size_t i, size_t j) {
        const RaycastResult &a = results[i], &b = results[j];
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        // Within one canvas the greater depth wins and distance is not consulted.
        if (a.canvas.get() == b.canvas.get()) return a.depth > b.depth;
        if (std::fabs(a.distance - b.distance) > 1e-3f) return a.distance < b.distance;
        return order[i] > order[j];  // equal rank: the canvas drawn later is on top
    });
    std::vector<RaycastResult> sorted;
    sorted.reserve(results.size());
    for (size_t i : idx) sorted.push_back(std::move(results[i]));
    results.swap(sorted);
}

// The first active, enabled module in component order wins, so their order on the object sets the
// priority.
BaseInputModule* EventSystem::currentInputModule() const {
    for (BaseInputModule* m : object().getComponents<BaseInputModule>())
        if (m->isActiveAndEnabled()) return m;
    return nullptr;
}

bool EventSystem::isPointerOverGameObject() const {
    BaseInputModule* m = currentInputModule();
    return m && m->isPointerOverGameObject();
}

// Layout comes first so that modules hit-test this frame's rectangles. The current module is
// looked up after the updates, so one that was disabled during them does not process the frame.
void EventSystem::tick() {
    Canvas::layoutAll(engine());
    for (BaseInputModule* m : object().getComponents<BaseInputModule>())
        if (m->isActiveAndEnabled()) m->updateModule();
    if (BaseInputModule* m = currentInputModule()) m->process();
}

}  // namespace engine::ui
