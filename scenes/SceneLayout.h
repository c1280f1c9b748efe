#pragma once
// Placement shared by the scene builders: a rectangle by its top-left corner
// and size, in the units of its parent (the 1920 x 1080 reference canvas for
// top-level panels).
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace scenes {

// The layer of the feed's panoramic sphere: only the feed's own camera draws
// it (into the picture its overlay canvas shows); main cameras leave it out.
constexpr int kFeedPanoramaLayer = 9;
constexpr unsigned kMainCameraLayers = ~(1u << kFeedPanoramaLayer);

// Sorting orders of the main scene's canvases, back to front. The feed's
// panoramic overlay goes behind the feed at -1 and in front of it at 2.
constexpr int kMainScreenSortingOrder = -2;
constexpr int kUserPagesSortingOrder = 0;
constexpr int kFeedSortingOrder = 1;

inline engine::ui::RectTransform& at(engine::SceneObject* o, float x, float y, float w, float h) {
    engine::ui::RectTransform& r = engine::ui::rectOf(*o);
    r.place({0, 1}, {0, 1}, {x, -y}, {w, h});
    return r;
}

}  // namespace scenes
