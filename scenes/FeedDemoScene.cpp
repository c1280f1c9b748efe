#include "scenes/FeedDemoScene.h"

#include "app/AppSettings.h"
#include "app/VyrSpaceConfig.h"
#include "engine/core/Engine.h"
#include "engine/media/MediaSettings.h"
#include "engine/render/Camera.h"
#include "scenes/SceneLayout.h"
#include "engine/ui/UiFactory.h"
#include "feed/IDanmuClient.h"
#include "feed/VyrSpacePlayerManager.h"

namespace scenes {

namespace {

// Opens the feed once the user record is in (or after three seconds without it).
class FeedDemoDirector : public engine::Component {
protected:
    void onStart() override {
        // The user poll starts by itself only in the first scene.
        if (VyrSpaceConfig::hasInstance()) VyrSpaceConfig::instance()->RefreshLocalUserInfo();
        startRoutine(Open());
    }

private:
    engine::Routine Open() {
        double until = engine().time().realtimeSinceStartup() + 3.0;
        co_await engine::WaitUntil{[this, until] {
            VyrSpaceConfig* c = VyrSpaceConfig::hasInstance() ? VyrSpaceConfig::instance() : nullptr;
            return (c && c->userIsLogin) || engine().time().realtimeSinceStartup() > until;
        }};
        // The demo shows danmu, which the controller menu switches on elsewhere.
        IDanmuClient::danmuSwitch = true;
        if (VyrSpacePlayerManager* m = VyrSpacePlayerManager::instance()) m->OpenPlayerView("ShortVideos", nullptr);
    }
};

}  // namespace

void BuildFeedDemo(engine::Engine& e) {
    const app::AppSettings& settings = app::AppSettings::Current();
    // HTTPS media from a development service needs its trust anchor too.
    if (engine::media::MediaSettings::current().caFile.empty())
        engine::media::MediaSettings::current().caFile = settings.caFile;

    engine::SceneObject* cameraObject = e.createObject("Main Camera");
    auto* camera = cameraObject->addComponent<engine::render::Camera>();
    camera->setMain(true);
    camera->setCullingMask(kMainCameraLayers);
    camera->setBackgroundColor({0.055f, 0.063f, 0.082f, 1.0f});
    engine::ui::UiFactory(e).eventSystem();

    engine::SceneObject* configObject = e.createObject("VyrSpaceConfig");
    configObject->addComponent<VyrSpaceConfig>()->m_VyrServerType = static_cast<VyrServerType>(settings.edition);
    e.createObject("VyrSpacePlayerManager")->addComponent<VyrSpacePlayerManager>();
    e.createObject("FeedDemo")->addComponent<FeedDemoDirector>();
}

}  // namespace scenes
