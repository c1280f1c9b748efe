/*
 * Picks one camera for the active scene and hands it to each active, enabled canvas under the
 * given root.
 */
#include "app/CanvasRetarget.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

void RetargetCanvases(engine::SceneObject& root) {
    engine::Engine& e = root.engine();
    engine::render::Camera* camera = nullptr;
    // The first match wins; the scene test passes over a main camera that belongs to some other
    // loaded scene.
    for (engine::render::Camera* c : e.findObjectsOfType<engine::render::Camera>())
        if (c->isMain() && c->object().scene() == &e.activeScene()) {
            camera = c;
            break;
        }
    // A scene without its own main camera keeps using whichever one is left.
    if (!camera) camera = engine::render::Camera::main(e);
    for (engine::ui::Canvas* canvas : root.getComponentsInChildren<engine::ui::Canvas>())
        if (canvas->isActiveAndEnabled()) canvas->setWorldCamera(camera);
}
