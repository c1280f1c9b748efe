#include "scenes/AppScenes.h"

#include "app/AnimLoading.h"
#include "app/AppSettings.h"
#include "app/GameSceneManagerForVyrSpace.h"
#include "app/VyrSpaceConfig.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "scenes/FeedTemplates.h"
#include "scenes/FilmScene.h"
#include "scenes/GalleryScene.h"
#include "scenes/InteractiveScene.h"
#include "scenes/LocalPlayerScene.h"
#include "scenes/MainScreen.h"
#include "scenes/PersistentShell.h"

namespace scenes {

// Objects every scene carries: the configuration and the scene manager with
// its mask. In a reloaded scene these copies destroy themselves at creation.
void BuildPersistentShell(engine::Engine& e) {
    engine::SceneObject* configObject = e.createObject("VyrSpaceConfig");
    auto* config = configObject->addComponent<VyrSpaceConfig>();
    config->m_VyrServerType = static_cast<VyrServerType>(app::AppSettings::Current().edition);

    engine::SceneObject* managerObject = e.createObject("GameSceneManager");
    auto* manager = managerObject->addComponent<GameSceneManagerForVyrSpace>();
    engine::SceneObject* maskObject = e.createObject("Image_SceneMask", managerObject);
    auto* mask = maskObject->addComponent<engine::ui::Image>();
    mask->setColor({0.0f, 0.0f, 0.0f, 0.0f});
    mask->setRaycastTarget(false);
    manager->Image_SceneMask = mask;
}

namespace {

void BuildVyrSpace(engine::Engine& e) {
    BuildPersistentShell(e);
    BuildMainScreen(e);
}
void BuildPlayerScene(engine::Engine& e) { BuildPersistentShell(e); }

}  // namespace

void RegisterAppScenes(engine::Engine& e) {
    AnimLoading::RegisterTemplate(e);
    RegisterBrowseTemplates(e);
    auto& scenes = e.scenes();
    scenes.registerScene({"VyrSpace", BuildVyrSpace, {}});
    scenes.registerScene({"VyrPlayerLocal", [](engine::Engine& e) { BuildPlayerScene(e); BuildLocalPlayerScene(e); }, {}});
    scenes.registerScene({"VyrFilm", BuildFilmScene, {}});
    scenes.registerScene({"VyrInteractiveVideo", BuildInteractiveScene, {}});
    scenes.registerScene({"gallery", BuildGallery, {}});
    RegisterFeedTemplates(e);
}

}  // namespace scenes
