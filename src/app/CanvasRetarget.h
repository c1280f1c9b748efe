#pragma once
// Points every active canvas on an object and its descendants at the active
// scene's main camera, so persistent UI keeps drawing after a scene change.
namespace engine {
class SceneObject;
}

void RetargetCanvases(engine::SceneObject& root);
