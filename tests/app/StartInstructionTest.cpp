// The start instruction: the main scene stays dark and deaf to the pointer
// until an app-ready message, then the instruction runs once; the main UI
// root is built once per run and parked while another scene is shown.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/SceneTransferStation.h"
#include "browse/ContentVideosHomePage.h"
#include "browse/VyrVideoUIManager.h"
#include "content/DataLocalVideoScene.h"
#include "content/DataVideoInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "feed/LoadVyrSpaceVideoInfo.h"
#include "feed/VyrSpacePlayerManager.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "service/VyrXRClientModule.h"
#include "start/VyrSpaceManager.h"
#include "start/VyrSpaceStart.h"
#include "support/AppFixture.h"
#include "support/FakeService.h"

namespace {

using VyrSDK::VyrXRClientModule;
using VideoSlot = app::SceneTransferStation<LumoraSpace::DataVideoInfo>;
using LocalSlot = app::SceneTransferStation<LumoraSpace::DataLocalVideoScene>;

// Loads the main scene with an instruction, queues ready messages as the service would, and checks
// the outcome: the feed that opened, the page selected, the scene being loaded, or the data left
// in a transfer slot. A test normally calls start, then ready, then ticks, because a queued
// message is taken by a later frame. The UI root and the run's progress are static, so a test that
// starts several times calls ResetRun in between. The fixture resets the service bridge on both
// sides of a test and empties the slots after it.
class StartInstruction : public vyrtest::AppTest {
protected:
    StartInstruction() {
        vyrtest::ResetServiceBridge();
        // Without this the desktop signals ready by itself, and the dark phase could not be
        // observed.
        app::AppSettings::Current().waitAppReady = true;
    }
    ~StartInstruction() override {
        vyrtest::ResetServiceBridge();
        // The slots are static, so a video left here would still be waiting when the next test
        // begins.
        VideoSlot::transferData.reset();
        LocalSlot::transferData.reset();
    }

    // The setting has to be written before the load, because the instruction is read as the scene
    // starts. A failed ASSERT leaves only this helper; the calling test goes on.
    void start(const std::string& instruction) {
        app::AppSettings::Current().startInstruction = instruction;
        ASSERT_TRUE(engine.scenes().loadScene("VyrSpace"));
        tick();
    }
    // Only queues the message; nothing changes until a frame takes it.
    void ready(bool value = true) { VyrXRClientModule::QueueASMessageAppReadyReceiver.Enqueue(value); }

    // Dark means that the main camera's culling mask is 0, so it draws no layer. Each call also
    // checks that the raycaster is enabled exactly when the camera draws. A missing camera or
    // raycaster fails the test and reads as dark.
    bool screenOn() {
        engine::render::Camera* camera = engine::render::Camera::main(engine);
        auto* root = VyrSpaceManager::objLumoraSpace.get();
        auto* raycaster = root ? root->getComponentInChildren<engine::ui::GraphicRaycaster>(true) : nullptr;
        EXPECT_TRUE(camera && raycaster);
        if (!camera || !raycaster) return false;
        bool on = camera->cullingMask() != 0;
        EXPECT_EQ(on, raycaster->enabled()) << "screen and pointer go together";
        return on;
    }
    // Counts lines and not occurrences: the comparison adds 0 or 1 per line, however often the
    // fragment appears in it.
    size_t count(std::string_view fragment) const {
        size_t n = 0;
        for (const auto& line : log.lines()) n += line.text.find(fragment) != std::string::npos;
        return n;
    }
    // The load tag of the feed the instruction opened; nullopt without a feed.
    std::optional<std::string> openedFeed() {
        VyrSpacePlayerManager* manager = VyrSpacePlayerManager::instance();
        VyrSpacePlayerSlideCtrl* feed = manager ? manager->lockPlayer.get() : nullptr;
        if (!feed) return std::nullopt;
        auto* loader = feed->object().getComponent<LoadVyrSpaceVideoInfo>();
        // A feed without a loader gives an empty string, which is not the same as no feed: ""
        // means something opened that loads no list, nullopt means nothing opened.
        return loader ? loader->loadTag : std::string();
    }
    // Takes the manager for granted, unlike openedFeed, so it belongs after a check that a feed is
    // open. An empty list or a null first entry reads as "(none)".
    std::string firstVideoOfFeed() {
        VyrSpacePlayerSlideCtrl* feed = VyrSpacePlayerManager::instance()->lockPlayer.get();
        return feed && !feed->playList.empty() && feed->playList[0] ? feed->playList[0]->id : "(none)";
    }
};

TEST_F(StartInstruction, DarkUntilATrueReadyMessageThenRunsOnceOneMessagePerFrame) {
    start(R"({"videoInfo":{"id":"v-42","type":1}})");
    EXPECT_FALSE(screenOn());
    frames(5);
    EXPECT_FALSE(screenOn()) << "nothing arrived yet";
    EXPECT_FALSE(openedFeed());

    ready(false);
    tick();
    EXPECT_FALSE(screenOn()) << "a false message keeps it waiting";
    EXPECT_EQ(count("isAppReadyReceiver==>"), 1u);

    ready(true);
    ready(true);
    tick();
    EXPECT_TRUE(screenOn());
    // The earlier false message is included in the count: 1 + 1 = 2, although two more messages
    // were queued.
    EXPECT_EQ(count("isAppReadyReceiver==>"), 2u) << "one message per frame";
    EXPECT_EQ(count("VyrSpaceStart.ExecuteInstruction==> action =0"), 1u);
    EXPECT_EQ(openedFeed(), "ShortVideos") << "no action key means action 0";
    EXPECT_EQ(firstVideoOfFeed(), "v-42");

    tick();
    EXPECT_EQ(count("isAppReadyReceiver==>"), 3u) << "the second message is taken on the next frame";
    EXPECT_EQ(count("ExecuteInstruction==> action"), 1u) << "and changes nothing";
    EXPECT_EQ(VyrXRClientModule::QueueASMessageAppReadyReceiver.Count(), 0u);
}

TEST_F(StartInstruction, EnterStandsInForTheServiceOnTheDesktop) {
    start("");
    frames(3);
    EXPECT_FALSE(screenOn());
    // The key is down for a single frame, and no message is queued in this test, so the key alone
    // must turn the screen on.
    engine.input().pressKey(engine::Key::Return);
    tick();
    engine.input().releaseKey(engine::Key::Return);
    EXPECT_TRUE(screenOn());
    EXPECT_FALSE(log.contains("ExecuteInstruction==>")) << "no instruction, nothing executed";
}

TEST_F(StartInstruction, WithoutWaitingTheDesktopSignalsReadyByItself) {
    // Overrides the fixture's choice, and does so before the scene starts. ready is not called
    // here, so the signal has to come from the application.
    app::AppSettings::Current().waitAppReady = false;
    start(R"({"action":57})");
    tick();
    EXPECT_TRUE(screenOn());
    EXPECT_TRUE(log.contains("VyrSpaceStart.ExecuteInstruction==> action =57"));
}

struct FeedCase {
    const char* instruction;
    const char* feedTag;
};

TEST_F(StartInstruction, ActionsOpenTheirFeeds) {
    const FeedCase cases[] = {
        {R"({"action":0})", "ShortVideos"},
        {R"({"action":30})", "FollowUserVideos"},
        {R"({"action":50})", "user_Works"},
        {R"({"action":51})", "user_Privacy"},
        {R"({"action":52})", "user_Collect"},
        {R"({"action":53})", "user_Likes"},
        {R"({"action":54})", ""},  // a history feed holds just its video: no list to load
        {R"({"action":82})", "RecommendPage_Yangsheng"},
        {R"({"action":90})", "RecommendPage_FitnessVideo"},
        {R"({"action":100})", "RecommendPage_FoodVideo"},
        {R"({"action":110})", "RecommendPage_Learn"},
    };
    for (const FeedCase& c : cases) {
        SCOPED_TRACE(c.instruction);
        // An instruction runs once per run. Without a new run the second case would still show the
        // first one's feed and execute nothing.
        VyrSpaceManager::ResetRun();
        start(c.instruction);
        ready();
        tick();
        // The comparison is with an optional, so the empty tag of action 54 matches only an open
        // feed; with no feed at all the case fails.
        EXPECT_EQ(openedFeed(), c.feedTag);
        EXPECT_FALSE(log.contains(engine::LogLevel::Error, "ExecuteInstruction"));
        // Keeps an error logged in one case from being blamed on the next.
        log.clear();
    }
}

TEST_F(StartInstruction, ActionsOutsideTheFeedTable) {
    // 55 to 60: nothing at all beyond the action line.
    start(R"({"action":57})");
    ready();
    tick();
    EXPECT_TRUE(log.contains("action =57"));
    EXPECT_FALSE(log.contains(engine::LogLevel::Error, "ExecuteInstruction"));
    EXPECT_FALSE(openedFeed());
    EXPECT_TRUE(GameSceneManager::loadingSceneName.empty());

    VyrSpaceManager::ResetRun();
    log.clear();
    // 20 lies between the known actions 10 and 30 but is not one itself, so it is reported as an
    // error, while 57 above passes in silence.
    start(R"({"action":20})");
    ready();
    tick();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "VyrSpaceStart.ExecuteInstruction==>未知 action =20"));
    EXPECT_FALSE(openedFeed());
}

TEST_F(StartInstruction, RecommendActionSelectsTheRecommendPageThenRoutesByType) {
    start(R"({"action":10,"videoInfo":{"id":"film-7","type":2}})");
    ready();
    tick();
    EXPECT_EQ(VyrVideoUIManager::instance()->m_EnumPageType, LumoraSpace::EnumPageType::RecommendPage);
    // Type 2 leads to the film scene. One frame only begins the load, so the name is still set,
    // and the video waits in the slot for the scene to come.
    EXPECT_EQ(GameSceneManager::loadingSceneName, "VyrFilm");
    ASSERT_TRUE(VideoSlot::transferData);
    EXPECT_EQ(VideoSlot::transferData->id, "film-7");
    EXPECT_FALSE(openedFeed());
    // The swap comes after the mask's fade, so it needs more frames than the single tick above.
    ASSERT_TRUE(tickUntil([&] { return engine.activeScene().name() == "VyrFilm"; }, 600));
}

// Type 1 stays in the main scene and opens the short-video feed, while type 10 leaves for the
// interactive scene with its video in the slot.
TEST_F(StartInstruction, RecommendActionWithAShortVideoOpensTheFeed) {
    for (const char* instruction : {R"({"action":10,"videoInfo":{"id":"s-1","type":1}})",
                                    R"({"action":10,"videoInfo":{"id":"i-1","type":10}})"}) {
        SCOPED_TRACE(instruction);
        VyrSpaceManager::ResetRun();
        // Loading name and slot are cleared by hand, so that a value from the previous pass cannot
        // satisfy this one's checks.
        GameSceneManager::loadingSceneName.clear();
        VideoSlot::transferData.reset();
        start(instruction);
        ready();
        tick();
        EXPECT_EQ(VyrVideoUIManager::instance()->m_EnumPageType, LumoraSpace::EnumPageType::RecommendPage);
        // The key is part of the search because both texts contain "10" in their action, and the
        // digits are complete because "type":1 is also how "type":10 begins.
        if (std::string(instruction).find("\"type\":10") != std::string::npos) {
            EXPECT_EQ(GameSceneManager::loadingSceneName, "VyrInteractiveVideo");
            ASSERT_TRUE(VideoSlot::transferData);
            EXPECT_EQ(VideoSlot::transferData->id, "i-1");
        } else {
            EXPECT_EQ(openedFeed(), "ShortVideos");
            EXPECT_EQ(firstVideoOfFeed(), "s-1");
        }
    }
}

TEST_F(StartInstruction, ThreeDSearchAndLocalFileActions) {
    // Each part starts a new run, so the three kinds of action do not see one another's feed or
    // page.
    start(R"({"action":40})");
    ready();
    tick();
    auto* home = engine.findObjectOfType<ContentVideosHomePage>();
    ASSERT_TRUE(home);
    EXPECT_EQ(VyrVideoUIManager::instance()->m_EnumPageType, LumoraSpace::EnumPageType::HomePage);
    EXPECT_EQ(home->PageChildIndex, 2) << "the 3D sub-tab";
    EXPECT_EQ(openedFeed(), "HomePage_3d");

    VyrSpaceManager::ResetRun();
    start(R"({"action":70,"searchKeyword":"hotpot"})");
    ready();
    tick();
    EXPECT_EQ(VyrVideoUIManager::instance()->InputField_Search->text(), "hotpot");
    EXPECT_EQ(openedFeed(), "SearchVideo") << "without a video the feed lists the results";
    // The feed fetches its own results, so the keyword must reach its loader as well as the search
    // box.
    auto* loader = VyrSpacePlayerManager::instance()->lockPlayer->object().getComponent<LoadVyrSpaceVideoInfo>();
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->searchKeyword, "hotpot");

    VyrSpaceManager::ResetRun();
    start(R"({"action":70,"searchKeyword":"hotpot","videoInfo":{"id":"s-7","type":1}})");
    ready();
    tick();
    EXPECT_EQ(openedFeed(), "") << "a picked result plays alone";
    EXPECT_EQ(firstVideoOfFeed(), "s-7");

    VyrSpaceManager::ResetRun();
    start(R"({"action":80,"locationVideoData":{"locationVideoPath":"/sdcard/Movies/a.mp4","type":2}})");
    ready();
    tick();
    EXPECT_EQ(GameSceneManager::loadingSceneName, "VyrPlayerLocal");
    // Local files travel in a slot of their own type, separate from the one for service videos,
    // and the path and type arrive unchanged.
    ASSERT_TRUE(LocalSlot::transferData);
    EXPECT_EQ(LocalSlot::transferData->locationVideoPath, "/sdcard/Movies/a.mp4");
    EXPECT_EQ(LocalSlot::transferData->type, 2);
}

TEST_F(StartInstruction, TheRootIsBuiltOnceAndParkedWhileAnotherSceneIsShown) {
    start(R"({"action":57})");
    ready();
    tick();
    // A Ref and not a plain pointer, because it turns false if the scene change destroys the root.
    engine::Ref<engine::SceneObject> root = VyrSpaceManager::objLumoraSpace;
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "LumoraSpace_Main");
    EXPECT_EQ(root->transform().position(), glm::vec3(0.0f));

    ASSERT_TRUE(engine.scenes().loadScene("VyrFilm"));
    tick();
    ASSERT_TRUE(root) << "the root survives the scene change";
    // Parking moves the root 10000 units along z; the object stays alive and keeps its state, and
    // coming back is a move to the origin.
    EXPECT_EQ(root->transform().position(), glm::vec3(0.0f, 0.0f, 10000.0f));
    EXPECT_FALSE(engine.findObjectOfType<VyrSpaceStart>(true)) << "the start component went with its scene";

    // Queued before the main scene returns, so a start component built a second time would find a
    // ready message and run the instruction again.
    ready();
    ASSERT_TRUE(engine.scenes().loadScene("VyrSpace"));
    frames(3);
    EXPECT_EQ(VyrSpaceManager::objLumoraSpace.get(), root.get()) << "not built again";
    EXPECT_EQ(root->transform().position(), glm::vec3(0.0f));
    // Catches a second UI built beside the first, which the pointer comparison above would not
    // notice.
    EXPECT_EQ(engine.findObjectsOfType<VyrVideoUIManager>(true).size(), 1u);
    EXPECT_FALSE(engine.findObjectOfType<VyrSpaceStart>(true));
    EXPECT_EQ(count("ExecuteInstruction==> action"), 1u) << "no second execution";
}

TEST_F(StartInstruction, ParkedRootIsNeitherDrawnNorHit) {
    start("");
    ready();
    tick();
    auto* root = VyrSpaceManager::objLumoraSpace.get();
    ASSERT_TRUE(root);
    auto* ui = VyrVideoUIManager::instance();
    engine::render::Camera* camera = engine::render::Camera::main(engine);
    ASSERT_TRUE(camera);
    glm::vec3 corners[4];
    engine::ui::rectOf(ui->MainButtons[1]->object()).worldCorners(corners);
    glm::vec3 button = (corners[0] + corners[2]) * 0.5f;  // its middle
    ASSERT_LT(button.z, camera->farClip()) << "in view at the origin";
    // Moved by hand, without a scene change, so that nothing but the position can explain the lost
    // click.
    root->transform().setPosition({0.0f, 0.0f, 10000.0f});
    EXPECT_GT(ui->MainButtons[1]->transform().position().z, camera->farClip());

    // A click where the button was reaches nothing.
    int clicks = 0;
    ui->MainButtons[1]->onClick().subscribe([&] { ++clicks; });
    // Worked out from the button's place at the origin, so both clicks go to the same point on the
    // screen whether the root is parked or not.
    glm::vec2 screen = glm::vec2(camera->worldToScreenPoint(button));
    // Move, press and release get a frame each, so the UI sees them as separate changes of the
    // pointer.
    auto click = [&] {
        engine.input().setMousePosition(screen);
        tick();
        engine.input().setMouseButton(engine::MouseButton::Left, true);
        tick();
        engine.input().setMouseButton(engine::MouseButton::Left, false);
        tick();
    };
    click();
    EXPECT_EQ(clicks, 0);

    root->transform().setPosition({0.0f, 0.0f, 0.0f});
    // Shows that the click is well aimed; without this, the zero above could just as well come
    // from a missed button.
    click();
    EXPECT_EQ(clicks, 1) << "the same click lands once the root is back";
}

// 1e400 and -1e999 are well-formed JSON numbers, but the largest double is about 1.8e308. The last
// text breaks off after the colon. All three have to end the same way.
TEST_F(StartInstruction, AnUnreadableDevelopmentInstructionIsLoggedAndRunsNothing) {
    // A number beyond the double range once escaped the reader and aborted the program.
    for (const char* text : {R"({"action":1e400})", R"({"action":10,"videoInfo":{"type":-1e999}})", "{\"action\":"}) {
        SCOPED_TRACE(text);
        VyrSpaceManager::ResetRun();
        log.clear();
        start(text);
        // Checked before any ready message, since the text is read at the start. An unreadable one
        // then counts as no instruction at all.
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                                 "VyrSpaceManager==>development start instruction unreadable"));
        ready();
        tick();
        EXPECT_TRUE(screenOn()) << "the ready signal still turns the screen on";
        EXPECT_FALSE(log.contains("ExecuteInstruction==> action ="));
        EXPECT_FALSE(openedFeed());
    }
}

TEST_F(StartInstruction, OnTheDeviceTheServiceHandsOutTheInstruction) {
    // Two flags are needed because an empty answer neither executes nor warns: having no
    // instruction is a normal start.
    struct Case {
        const char* text;
        bool executes;
        bool warns;
    };
    const Case cases[] = {{R"({"action":57})", true, false},
                          {"", false, false},
                          {"{not json", false, true},
                          {R"({"action":1e400})", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Lives for one pass of the loop, so each case gets a device and a fake service of its
        // own.
        vyrtest::DeviceScope device;
        device.service->answers["getAppStartData"] = std::string(c.text);
        device.service->answers["getToken"] = std::string();
        device.service->answers["isLockHeadTracker"] = false;
        VyrSpaceManager::ResetRun();
        log.clear();
        // A development instruction is ignored on the device.
        start(R"({"action":30})");
        // The service's text is logged as it came, readable or not.
        EXPECT_TRUE(log.contains(std::string("VyrSpaceStart==>ASToOvrin 启动指令：") + c.text));
        EXPECT_EQ(log.contains(engine::LogLevel::Warning, "start instruction unreadable"), c.warns);
        EXPECT_FALSE(screenOn()) << "nothing signals ready on its own on the device";
        ready();
        tick();
        EXPECT_TRUE(screenOn());
        EXPECT_EQ(log.contains("ExecuteInstruction==> action =57"), c.executes);
        // The ignored development instruction, action 30, would have opened a feed, and 57 opens
        // none, so an open feed here would mean the wrong source was used.
        EXPECT_FALSE(openedFeed());
    }
}

}  // namespace
