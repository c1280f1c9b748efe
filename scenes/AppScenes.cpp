#include "scenes/AppScenes.h"

#include <functional>

#include "app/AnimLoading.h"
#include "app/AppSettings.h"
#include "app/GameSceneManagerForVyrSpace.h"
#include "app/VyrSpaceConfig.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "scenes/FeedTemplates.h"
#include "scenes/FilmScene.h"
#include "scenes/GalleryScene.h"
#include "scenes/InteractiveScene.h"
#include "scenes/LocalPlayerScene.h"
#include "scenes/MainScreen.h"
#include "scenes/PersistentShell.h"
#include "scenes/UserPageScene.h"
#include "scenes/ViewObjects.h"

namespace scenes {

namespace {
// Above every other canvas of every scene.
constexpr int kSceneMaskSortingOrder = 10000;
}  // namespace

// Objects every scene carries: the configuration and the scene manager with
// its mask. In a reloaded scene these copies destroy themselves at creation.
void BuildPersistentShell(engine::Engine& e) {
    engine::SceneObject* configObject = e.createObject("VyrSpaceConfig");
    auto* config = configObject->addComponent<VyrSpaceConfig>();
    config->m_VyrServerType = static_cast<VyrServerType>(app::AppSettings::Current().edition);

    engine::SceneObject* managerObject = e.createObject("GameSceneManager");
    auto* manager = managerObject->addComponent<GameSceneManagerForVyrSpace>();
    // The mask covers the whole window over everything, overlays and both
    // eyes of a stereo display included: a canvas of its own, drawn last.
    engine::SceneObject* maskCanvasObject = e.createObject("Canvas_SceneMask", managerObject);
    engine::ui::rectOf(*maskCanvasObject);
    auto* maskCanvas = maskCanvasObject->addComponent<engine::ui::Canvas>();
    maskCanvas->setRenderMode(engine::ui::RenderMode::ScreenSpaceOverlay);
    maskCanvas->setSortingOrder(kSceneMaskSortingOrder);
    engine::SceneObject* maskObject = e.createObject("Image_SceneMask", maskCanvasObject);
    engine::ui::rectOf(*maskObject).stretch();
    auto* mask = maskObject->addComponent<engine::ui::Image>();
    mask->setColor({0.0f, 0.0f, 0.0f, 0.0f});
    mask->setRaycastTarget(false);
    manager->Image_SceneMask = mask;
}

namespace {

void BuildVyrSpace(engine::Engine& e) {
    BuildPersistentShell(e);
    BuildMainScene(e);
    AddUserPages(e);
    AddViewObjects(e);
}
void BuildPlayerScene(engine::Engine& e) { BuildPersistentShell(e); }

using SceneBuilder = std::function<void(engine::Engine&)>;

// The view objects go in last, once the scene's camera exists.
SceneBuilder WithViewObjects(SceneBuilder build) {
    return [build = std::move(build)](engine::Engine& e) {
        build(e);
        AddViewObjects(e);
    };
}

}  // namespace

void RegisterAppScenes(engine::Engine& e) {
    AnimLoading::RegisterTemplate(e);
    RegisterBrowseTemplates(e);
    RegisterViewTemplates(e);
    auto& scenes = e.scenes();
    scenes.registerScene({"VyrSpace", BuildVyrSpace, {}});
    scenes.registerScene({"VyrPlayerLocal",
                          WithViewObjects([](engine::Engine& e) {
                              BuildPlayerScene(e);
                              BuildLocalPlayerScene(e);
                          }),
                          {}});
    scenes.registerScene({"VyrFilm", WithViewObjects(BuildFilmScene), {}});
    scenes.registerScene({"VyrInteractiveVideo", WithViewObjects(BuildInteractiveScene), {}});
    scenes.registerScene({"gallery", WithViewObjects(BuildGallery), {}});
    RegisterFeedTemplates(e);
    RegisterUserPageTemplates(e);
}

}  // namespace scenes
