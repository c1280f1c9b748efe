// The dispatcher: one queued key event per frame to the screens, with the
// whole call log compared; and the desktop keyboard standing in.
#include <gtest/gtest.h>

#include "support/FakeService.h"
#include "app/Debug.h"
#include "service/IVyrMenuEventCustom.h"
#include "service/IVyrMenuEventDefault.h"
#include "service/VyrControllerModule.h"
#include "service/VyrTouch.h"
#include "support/EngineFixture.h"

namespace {

using VyrSDK::VyrKeyEventData;
using VyrSDK::VyrXRKeyEvent;

// Feeds key events to VyrTouch and checks who is told, in what order and in which frame. Events
// are put straight into the controller module's static queue, or come from simulated keys, and
// each tick lets the dispatcher take one. Screens, players and back buttons write a line for each
// call into the list this pointer names, so a test compares complete logs. DispatchTest sets the
// pointer for its own lifetime, and record needs it to be set.
std::vector<std::string>* gCalls = nullptr;

void record(const std::string& s) { gCalls->push_back(s); }

// Keeps null and empty apart: nullopt prints as null and an empty string as "". Quotes inside the
// text are not escaped.
std::string text(const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : "null"; }

// OnBACK records itself before it runs the hook, so the entry is there even when the hook throws
// or destroys another screen.
class Screen : public engine::Component, public IVyrMenuEventDefault {
public:
    std::function<void()> onBack;
    void OnBACK() override {
        record(name() + ".OnBACK");
        if (onBack) onBack();
    }
    void OnHOME() override { record(name() + ".OnHOME"); }
};

class PlayerManager : public engine::Component, public IVyrMenuEventCustom {
public:
    void OnCUSTOM(const std::optional<std::string>& value, const std::optional<std::string>& json) override {
        record(name() + ".OnCUSTOM(" + text(value) + ", " + text(json) + ")");
    }
};


// Starts each test with a reset bridge and a VyrTouch that has already had one frame. Components
// added later get a tick of their own in the tests before events are queued for them.
class DispatchTest : public vyrtest::EngineTest {
protected:
    std::vector<std::string> calls;
    VyrTouch* touch = nullptr;

    DispatchTest() {
        vyrtest::ResetServiceBridge();
        gCalls = &calls;
        touch = engine.createObject("Config")->addComponent<VyrTouch>();
        tick();
    }
    ~DispatchTest() override {
        vyrtest::ResetServiceBridge();
        // The list is a member and goes away with the fixture, so the global pointer must not
        // outlive it.
        gCalls = nullptr;
    }

    template <typename T>
    T* add(const std::string& name) {
        return engine.createObject(name)->addComponent<T>();
    }
    engine::ui::Button* backButton(const std::string& name) {
        auto* b = add<engine::ui::Button>(name);
        // The name is captured by value because the handler stays with the button after this
        // function has returned.
        b->onClick().subscribe([name] { record(name + ".click"); });
        return b;
    }
    // The defaults are empty strings, not nulls; a test that wants nulls has to pass nullopt.
    static void queue(VyrXRKeyEvent e, std::optional<std::string> v = "", std::optional<std::string> j = "") {
        VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver.Enqueue(VyrKeyEventData(e, v, j));
    }
    // Empties the list as it returns it, so each call covers only what happened since the one
    // before.
    std::vector<std::string> take() { return std::exchange(calls, {}); }
};

TEST_F(DispatchTest, CreationConnectsTheControllerModule) {
    EXPECT_NE(VyrTouch::ControllerModule, nullptr);
    EXPECT_EQ(VyrTouch::ControllerModule, VyrSDK::VyrXRManager::Instance().ControllerModule);
}

TEST_F(DispatchTest, OneEventPerFrameOldestFirst) {
    add<Screen>("Main");
    add<PlayerManager>("Player");
    tick();
    queue(VyrXRKeyEvent::CUSTOM, "next", "");
    queue(VyrXRKeyEvent::HOME);
    queue(VyrXRKeyEvent::CUSTOM, "danmu", R"({"danMu":"hi"})");
    // One list per tick shows which frame an event landed in; a single log would look the same if
    // all three came at once. The fourth tick must stay empty.
    std::vector<std::vector<std::string>> perFrame;
    for (int i = 0; i < 4; ++i) {
        tick();
        perFrame.push_back(take());
    }
    EXPECT_EQ(perFrame, (std::vector<std::vector<std::string>>{
                            {R"(Player.OnCUSTOM("next", ""))"},
                            {"Main.OnHOME"},
                            {R"(Player.OnCUSTOM("danmu", "{"danMu":"hi"}"))"},
                            {},
                        }));
}

TEST_F(DispatchTest, BackReachesEveryScreenThenClicksOnlyTheTopBackButton) {
    add<Screen>("Main");
    add<Screen>("Film");
    engine::ui::Button* feedBack = backButton("FeedBack");
    engine::ui::Button* userBack = backButton("UserBack");
    tick();

    queue(VyrXRKeyEvent::BACK);
    tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"Main.OnBACK", "Film.OnBACK"}));  // empty stack: no click

    // GlobalBack is used as a stack with its top at the end: UserBack is clicked first, and
    // FeedBack only after the pop.
    VyrTouch::GlobalBack = {feedBack, userBack};
    queue(VyrXRKeyEvent::BACK);
    tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"Main.OnBACK", "Film.OnBACK", "UserBack.click"}));

    VyrTouch::GlobalBack.pop_back();  // the user page closed
    queue(VyrXRKeyEvent::BACK);
    tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"Main.OnBACK", "Film.OnBACK", "FeedBack.click"}));

    feedBack->setInteractable(false);  // a wearer could not click it either
    queue(VyrXRKeyEvent::BACK);
    tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"Main.OnBACK", "Film.OnBACK"}));
}

// Main has gone and Local has appeared between the first two events, so a kept list of screens
// would miss Local. Local is inactive for the third event, which therefore leaves no entry.
TEST_F(DispatchTest, ScreensAreSearchedAfreshAtEachEvent) {
    Screen* main = add<Screen>("Main");
    tick();
    queue(VyrXRKeyEvent::HOME);
    tick();
    Screen* local = add<Screen>("Local");
    engine.destroyImmediate(&main->object());
    queue(VyrXRKeyEvent::HOME);
    tick();
    local->object().setActive(false);
    queue(VyrXRKeyEvent::HOME);
    tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"Main.OnHOME", "Local.OnHOME"}));
}

// First's hook destroys Second while the same BACK is being handed round, so the dispatcher must
// check that each screen is still alive just before calling it.
TEST_F(DispatchTest, AScreenDestroyedByAnEarlierOneIsSkipped) {
    Screen* first = add<Screen>("First");
    Screen* second = add<Screen>("Second");
    tick();
    first->onBack = [&] { engine.destroyImmediate(&second->object()); };
    queue(VyrXRKeyEvent::BACK);
    tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"First.OnBACK"}));
}

TEST_F(DispatchTest, OtherCodesAreConsumedWithoutEffect) {
    add<Screen>("Main");
    add<PlayerManager>("Player");
    VyrTouch::GlobalBack = {backButton("Back")};
    tick();
    // The codes for BACK, HOME and CUSTOM are left out; 99 and 101 lie on either side of CUSTOM,
    // which is 100.
    std::vector<int> codes = {0, 2, 3, 4, 5, 7, 8, 9, 10, 11, 99, 101, -1};
    for (int c : codes) queue(VyrXRKeyEvent(c));
    for (size_t i = 0; i < codes.size(); ++i) {
        tick();
        // An unknown code still costs one frame: with 13 codes, 12 are left after the first tick
        // and none after the last.
        EXPECT_EQ(VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver.Count(), codes.size() - i - 1);
    }
    EXPECT_TRUE(take().empty());
}

TEST_F(DispatchTest, CustomPassesNullsOnAndIsDroppedWithoutAReceiver) {
    queue(VyrXRKeyEvent::CUSTOM, "next", "");
    tick();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver.Count(), 0u);  // dropped, not kept

    PlayerManager* player = add<PlayerManager>("Player");
    tick();
    queue(VyrXRKeyEvent::CUSTOM, std::nullopt, std::nullopt);
    queue(VyrXRKeyEvent::CUSTOM, "pause", std::nullopt);
    frames(2);
    EXPECT_EQ(take(), (std::vector<std::string>{"Player.OnCUSTOM(null, null)", R"(Player.OnCUSTOM("pause", null))"}));
    // The first event found no player, and that result was not kept: the receiver was found once
    // it existed.
    EXPECT_EQ(touch->vyrSpacePlayerManager.get(), player);
}

// The exception is caught around the whole event, so Film and the back button get nothing from
// this BACK. The event has already left the queue, so the next frame goes on with HOME and does
// not repeat the failure.
TEST_F(DispatchTest, AnImplementerThatThrowsEndsOnlyThatEvent) {
    Screen* main = add<Screen>("Main");
    add<Screen>("Film");
    VyrTouch::GlobalBack = {backButton("Back")};
    tick();
    main->onBack = [] { throw std::runtime_error("boom"); };
    queue(VyrXRKeyEvent::BACK);
    queue(VyrXRKeyEvent::HOME);
    tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"Main.OnBACK"}));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "VyrTouch==>boom"));
    tick();
    EXPECT_EQ(take(), (std::vector<std::string>{"Main.OnHOME", "Film.OnHOME"}));
}

struct KeyCase {
    const char* name;
    engine::Key key;
    VyrXRKeyEvent event;
    std::string customValue;
    std::string json;  // "*": checked apart
};

TEST_F(DispatchTest, TheDesktopKeyboardQueuesOneEventPerFrame) {
    using engine::Key;
    const std::vector<KeyCase> cases = {
        {"Escape", Key::Escape, VyrXRKeyEvent::BACK, "", ""},
        {"Home", Key::Home, VyrXRKeyEvent::HOME, "", ""},
        {"Up", Key::Up, VyrXRKeyEvent::CUSTOM, "last", ""},
        {"Down", Key::Down, VyrXRKeyEvent::CUSTOM, "next", ""},
        {"1", Key::Alpha1, VyrXRKeyEvent::CUSTOM, "play", ""},
        {"2", Key::Alpha2, VyrXRKeyEvent::CUSTOM, "pause", ""},
        {"3", Key::Alpha3, VyrXRKeyEvent::CUSTOM, "likeTrue", ""},
        {"4", Key::Alpha4, VyrXRKeyEvent::CUSTOM, "likeFalse", ""},
        {"5", Key::Alpha5, VyrXRKeyEvent::CUSTOM, "download", ""},
        {"6", Key::Alpha6, VyrXRKeyEvent::CUSTOM, "user_info", ""},
        {"7", Key::Alpha7, VyrXRKeyEvent::CUSTOM, "danmu_on", ""},
        {"8", Key::Alpha8, VyrXRKeyEvent::CUSTOM, "danmu_off", ""},
        {"9", Key::Alpha9, VyrXRKeyEvent::CUSTOM, "danmu", "*"},
        {"F1", Key::F1, VyrXRKeyEvent::CUSTOM, "video_seek", R"({"total":0,"current":10000})"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Input for each case, so that no key from an earlier row is still down.
        engine::Input input;
        input.pressKey(c.key);
        input.beginFrame();
        auto e = VyrTouch::SimulatedKeyEvent(input);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->enumMenuEvent, c.event);
        EXPECT_EQ(e->customValue, c.customValue);
        if (c.json == "*") {
            ASSERT_TRUE(e->json);
            // Only the start of the text is compared; what follows it is left open.
            EXPECT_EQ(e->json->rfind(R"({"danMu":"弹幕消息)", 0), 0u) << *e->json;
        } else {
            EXPECT_EQ(e->json, c.json);
        }
    }

    // Through the frame: Escape and Home together queue only BACK.
    add<Screen>("Main");
    tick();
    engine.input().pressKey(engine::Key::Escape);
    engine.input().pressKey(engine::Key::Home);
    // Both keys go down in the same frame and Escape wins. Home is not saved for later, as the two
    // extra frames show.
    tick();
    engine.input().releaseKey(engine::Key::Escape);
    engine.input().releaseKey(engine::Key::Home);
    frames(2);
    EXPECT_EQ(take(), (std::vector<std::string>{"Main.OnBACK"}));
}

// The same key press that gives BACK on the desktop must do nothing under the Android runtime,
// where events come from the service alone.
TEST_F(DispatchTest, OnTheDeviceTheKeyboardIsNotTheController) {
    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    add<Screen>("Main");
    tick();
    engine.input().pressKey(engine::Key::Escape);
    tick();
    EXPECT_TRUE(take().empty());
}

TEST(VyrTouchLog, DebugLogWritesWithItsPrefixOnlyWhileTheLogIsOn) {
    engine::LogCapture log;
    Tools::Debug::isEnableLog = false;
    VyrTouch::DebugLog("hidden");
    Tools::Debug::isEnableLog = true;
    // The braces must come out as they went in, which shows that the message is not treated as a
    // format string.
    VyrTouch::DebugLog("video {}");
    Tools::Debug::isEnableLog = false;
    EXPECT_EQ(log.texts(engine::LogLevel::Info), std::vector<std::string>{"VyrTouch（触控板）==>video {}"});
}

}  // namespace
