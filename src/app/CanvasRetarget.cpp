#include "app/CanvasRetarget.h"

#include "engine/core/SceneObject.h"

// Canvases and cameras arrive with the renderer; until a canvas type exists
// there is nothing on the object to re-point.
void RetargetCanvases(engine::SceneObject&) {}
