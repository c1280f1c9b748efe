#pragma once
// Placement shared by the scene builders: a rectangle by its top-left corner
// and size, in the units of its parent (the 1920 x 1080 reference canvas for
// top-level panels).
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace scenes {

inline engine::ui::RectTransform& at(engine::SceneObject* o, float x, float y, float w, float h) {
    engine::ui::RectTransform& r = engine::ui::rectOf(*o);
    r.place({0, 1}, {0, 1}, {x, -y}, {w, h});
    return r;
}

}  // namespace scenes
