// The local player screen on the scripted backend: start-up with and without
// a hand-over record, render modes, the time display, seeks, the control
// bar's auto-hide, the touch area, the slider, the layout width, errors, the
// sphere mode's canvas, and leaving the scene; one run on real libmpv.
#include "LocalFixtures.h"
#include "app/SceneTransferStation.h"
#include "content/DataLocalVideoScene.h"
#include "engine/media/MediaSettings.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/EventTrigger.h"
#include "local/EyeRawImage.h"
#include "local/LocalVideoDisplay.h"
#include "local/VRModuleController.h"
#include "local/VyrPlayer.h"
#include "local/VyrPlayerUIManager.h"
#include "local/VyrPlaylistUI.h"

namespace localtest {
namespace {

using engine::media::MediaScript;
using engine::media::VideoErrorCode;
using engine::media::VideoEventType;
using Station = app::SceneTransferStation<LumoraSpace::DataLocalVideoScene>;

// The three pointers stay null until start() has run, so a test calls start() or startWith()
// before it touches them. Anything the scene reads while it comes up, such as the hand-over record
// or the media script, has to be set before that call.
class PlayerTest : public LocalSceneTest {
protected:
    TempDir folder;
    VyrPlayer* player = nullptr;
    VyrPlayerUIManager* ui = nullptr;
    VRModuleController* vr = nullptr;
    const std::string clip = "/media/trip.mp4";

    void start() {
        startScene(folder.str());
        player = engine.findObjectOfType<VyrPlayer>();
        ui = engine.findObjectOfType<VyrPlayerUIManager>();
        vr = engine.findObjectOfType<VRModuleController>();
        // ASSERT_TRUE returns from this helper only, not from the test that called it. After a
        // failure here the test body still runs, with at least one of these pointers null.
        ASSERT_TRUE(player && ui && vr);
    }
    // Starts on a handed-over file that the backend plays for duration seconds.
    void startWith(int type, double duration = 10) {
        // The record is put in the station before start(), because the scene takes it out while it
        // comes up. The scripted duration is set early for the same reason: the file is opened
        // during start-up.
        Station::AddData(std::make_shared<LumoraSpace::DataLocalVideoScene>(LumoraSpace::DataLocalVideoScene{clip,
                                                                                                             type}));
        script.duration = duration;
        start();
        tick();
    }
    // Steps 60 frames for each second. Adding 0.5 before the cut to int rounds to the nearest
    // frame, so 4.5 gives 270 and 0.1 gives 6 even if the product lands slightly below it.
    void seconds(double s) { frames(int(s * 60 + 0.5)); }
    bool controlsShown() const { return ui->Player_Controls->activeSelf(); }
    // Calls go straight to the handlers, so neither pointer position nor overlapping objects
    // matter. The object must carry an EventTrigger, since the result is dereferenced unchecked.
    static engine::ui::EventTrigger& trigger(engine::Component* c) {
        return *c->object().getComponent<engine::ui::EventTrigger>();
    }
};

TEST_F(PlayerTest, WithoutAHandOverThePlaylistOpensAndNothingPlays) {
    start();
    tick();
    EXPECT_TRUE(ui->Panel_Playlist->object().activeSelf());
    EXPECT_EQ(backend->loadCount(), 0);
    EXPECT_TRUE(ui->Panel_Idle->activeSelf());
    // Without media the controls have nothing to drive.
    backend->clearCalls();
    ui->TogglePlayPause();
    ui->SeekRelative(5);
    ui->Button_SeekForward->press();
    // The frames give a command that is sent later than the press a chance to show up in the call
    // list before it is required to be empty.
    frames(2);
    EXPECT_TRUE(backend->calls().empty());
}

// Pairs the type in a hand-over record with the render mode index that must result from it.
struct HandOverCase {
    const char* name;
    int type;
    int renderMode;
};

class HandOver : public PlayerTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOver, PlaysTheFileLoopedInTheModeItAsksFor) {
    startWith(GetParam().type);
    // The scene empties the station when it takes the record, so a later visit does not open the
    // same file again.
    EXPECT_EQ(Station::transferData, nullptr);
    ASSERT_TRUE(player->m_DataLocalScene());
    EXPECT_EQ(player->m_DataLocalScene()->locationVideoPath, clip);
    const auto& calls = backend->calls();
    // The load may stand anywhere in the list, but switching the loop on has to be the last call
    // the backend received.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "load " + clip + " playing"), calls.end());
    EXPECT_EQ(calls.back(), "loop on");
    EXPECT_FALSE(ui->Panel_Playlist->object().activeSelf());
    EXPECT_EQ(ui->RenderModeIndex, GetParam().renderMode);
    // Checks all modes and not just the chosen one: a display left active or a button left
    // highlighted from another mode fails here, and the index printed tells which.
    for (int i = 0; i < VyrPlayerUIManager::kRenderModeCount; ++i) {
        EXPECT_EQ(ui->VideoDisplays[i]->activeSelf(), i == GetParam().renderMode) << i;
        EXPECT_EQ(ui->Buttons_RenderModes[i]->targetGraphic()->color(),
                  i == GetParam().renderMode ? ui->ColorSelectRenderMode : ui->ColorNormalRenderMode);
    }
    const bool sphere = GetParam().renderMode == VyrPlayerUIManager::kSphereRenderMode;
    EXPECT_EQ(vr->VRSphere->activeSelf(), sphere);
    EXPECT_EQ(vr->Canvas_VR->object().activeSelf(), sphere);
    EXPECT_EQ(ui->Text_VideoTitle->text(), "trip.mp4");
}

// Types 1 to 3 select the modes 0 to 2, one lower than the type. Types outside that range, here 0
// and 7, leave the mode at 0. The names become part of the test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(Types, HandOver,
                         ::testing::Values(HandOverCase{"Flat", 1, 0}, HandOverCase{"SideBySide", 2, 1},
                                           HandOverCase{"Sphere", 3, 2}, HandOverCase{"NoneKeepsTheFirst", 0, 0},
                                           HandOverCase{"UnknownKeepsTheFirst", 7, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The canvas has two places: behind while the bar is shown or the pointer is on the playlist, and
// in front once neither holds. The test removes the two conditions one after the other to show
// that each is enough by itself.
TEST_F(PlayerTest, TheSphereModesCanvasGoesBehindTheBarAndStaysWhileThePointerIsOnThePlaylist) {
    startWith(3);
    EXPECT_TRUE(ui->IsShowPlayerControls);
    EXPECT_EQ(vr->Canvas_VR->planeDistance(), VRModuleController::kPlaneDistanceBehind);
    EXPECT_EQ(vr->Canvas_VR->sortingOrder(), VRModuleController::kSortingBehind);
    // The sphere's camera turns with the main one.
    auto* mainCamera = engine::render::Camera::main(engine);
    mainCamera->transform().setEulerAngles({10, 40, 0});
    tick();
    // Compares the directions the two cameras look in, as unit vectors, which avoids the several
    // ways Euler angles can write one rotation.
    EXPECT_LT(glm::distance(vr->CameraVR->transform().forward(), mainCamera->transform().forward()), 1e-4f);
    vr->vyrPlaylistUI->isPointerEnter = true;
    // Six seconds are past the bar's five-second limit, so from here only the playlist flag can
    // keep the canvas behind.
    seconds(6);
    ASSERT_FALSE(ui->IsShowPlayerControls);
    EXPECT_EQ(vr->Canvas_VR->sortingOrder(), VRModuleController::kSortingBehind);
    vr->vyrPlaylistUI->isPointerEnter = false;
    tick();
    EXPECT_EQ(vr->Canvas_VR->planeDistance(), VRModuleController::kPlaneDistanceFront);
    EXPECT_EQ(vr->Canvas_VR->sortingOrder(), VRModuleController::kSortingFront);
    // A tap on the sphere view asks for the bar.
    vr->Button_VRDisplayTouch->press();
    tick();
    EXPECT_TRUE(ui->IsShowPlayerControls);
    ui->Buttons_RenderModes[0]->press();
    tick();
    EXPECT_FALSE(vr->VRSphere->activeSelf());
    EXPECT_FALSE(vr->Canvas_VR->object().activeSelf());
}

// Brings an angle into the range from -180 up to but not including 180, for inputs of -540 or
// more. For 350: 350 + 540 = 890, the remainder by 360 is 170, and 170 - 180 = -10.
float Degrees180(float a) { return std::fmod(a + 540.0f, 360.0f) - 180.0f; }

// The steps build on each other: yaw goes from 0 to -10 by the drag and to about 50 by the arrow,
// pitch from 0 to 5 and then to its limit, and R clears both. Changing one step shifts the numbers
// expected after it.
TEST_F(PlayerTest, InTheSphereModesADragTheArrowsAndRTurnTheViewWithoutAViewModeSwitch) {
    startWith(3);
    ASSERT_EQ(ui->RenderModeIndex, VyrPlayerUIManager::kSphereRenderMode);
    // Dragging the picture right by 100 units pulls it along: the view turns 10 degrees left.
    engine::ui::PointerEventData drag(nullptr);
    drag.button = engine::MouseButton::Left;
    drag.delta = {100, 0};
    trigger(vr->Button_VRDisplayTouch.get()).onDrag(drag);
    tick();
    EXPECT_NEAR(vr->lookYaw(), -10, 1e-3f);
    // A left turn of 10 degrees can be read back as 350, so the angle is normalised before the
    // comparison.
    EXPECT_NEAR(Degrees180(vr->CameraVR->transform().eulerAngles().y), -10, 0.01f);
    // With the bar shown the drag lands on the screen's touch area; dragging down looks up.
    drag.delta = {0, -50};
    trigger(ui->Button_TouchScreen.get()).onDrag(drag);
    // Only the left button turns the view.
    drag.button = engine::MouseButton::Right;
    trigger(ui->Button_TouchScreen.get()).onDrag(drag);
    tick();
    // The 50 units of the left-button drag give 5 degrees. Had the right-button drag with the same
    // delta counted too, the pitch would be 10.
    EXPECT_NEAR(vr->lookPitch(), 5, 1e-3f);
    // Looking up is a positive pitch but a negative x rotation of the camera, hence the changed
    // sign.
    EXPECT_NEAR(Degrees180(vr->CameraVR->transform().eulerAngles().x), -5, 0.01f);

    engine.input().pressKey(engine::Key::Right);
    seconds(1);
    engine.input().releaseKey(engine::Key::Right);
    tick();
    // One second of the key adds 60 degrees to the -10 from the drag. That is one degree a frame,
    // so the tolerance of 1.5 allows for one frame more or less.
    EXPECT_NEAR(vr->lookYaw(), 50, 1.5f);
    engine.input().pressKey(engine::Key::Up);
    seconds(2);
    engine.input().releaseKey(engine::Key::Up);
    tick();
    // Two seconds of Up run into the limit, so the pitch can be compared with the constant itself
    // instead of with a tolerance for frames.
    EXPECT_FLOAT_EQ(vr->lookPitch(), VRModuleController::kPitchLimit);

    engine.input().pressKey(engine::Key::R);
    tick();
    engine.input().releaseKey(engine::Key::R);
    tick();
    EXPECT_EQ(vr->lookYaw(), 0);
    EXPECT_EQ(vr->lookPitch(), 0);
    auto* mainCamera = engine::render::Camera::main(engine);
    EXPECT_LT(glm::distance(vr->CameraVR->transform().forward(), mainCamera->transform().forward()), 1e-4f);

    // In the flat modes neither the arrows nor a drag turn anything.
    ui->Buttons_RenderModes[0]->press();
    engine.input().pressKey(engine::Key::Left);
    seconds(0.5);
    engine.input().releaseKey(engine::Key::Left);
    // The left button is set again, so that the flat mode is the only thing that can stop this
    // drag; its delta is still the 50 units down from above.
    drag.button = engine::MouseButton::Left;
    trigger(ui->Button_TouchScreen.get()).onDrag(drag);
    tick();
    EXPECT_EQ(vr->lookYaw(), 0);
    EXPECT_EQ(vr->lookPitch(), 0);
}

TEST_F(PlayerTest, MovingThePointerShowsTheBarSoTheFirstClickOnAControlActs) {
    startWith(1);
    // The pointer gets a known resting place before the wait, so the later change to 420, 310 is a
    // real movement and the only one after the bar has hidden.
    engine.input().setMousePosition({400, 300});
    seconds(6);
    ASSERT_FALSE(controlsShown());
    ASSERT_TRUE(ui->isPlaying);
    engine.input().setMousePosition({420, 310});
    tick();
    EXPECT_TRUE(controlsShown());
    // The click lands on the play button and pauses at once.
    ui->Button_PlayPause->press();
    tick();
    EXPECT_FALSE(ui->m_Player->isPlaying());
    // A pointer that rests lets the bar hide again (playing).
    ui->Button_PlayPause->press();
    // The pointer has stayed at 420, 310 since it brought the bar up, and playback is on again, so
    // the full five seconds can run out.
    seconds(6);
    EXPECT_FALSE(controlsShown());
}

TEST_F(PlayerTest, FlatDisplaysKeepThePicturesShapeAndTheSideBySideOneShowsOneEye) {
    // The picture size belongs to the script and is set before startWith() opens the file.
    script.width = 1600;
    script.height = 900;
    startWith(1);
    // The file's format is settled first (after the store's answer), so it does not switch the mode below.
    ASSERT_TRUE(tickUntilReal([&] { return log.contains("format of \"trip.mp4\""); }));
    for (int mode : {0, 1}) {
        ui->SwitchRenderMode(mode);
        frames(2);
        auto* display = ui->VideoDisplays[mode]->getComponent<LocalVideoDisplay>();
        engine::ui::RawImage* raw = display->RawImage_Video.get();
        ASSERT_EQ(raw->texture()->width(), 1600);
        // A 16:9 picture in the 2560 x 720 strip sits in its middle half.
        auto& r = engine::ui::rectOf(raw->object());
        // At 720 high, a 16:9 picture is 1280 wide. That leaves 640 on each side, and 640 / 2560 =
        // 0.25.
        EXPECT_NEAR(r.anchorMin().x, 0.25f, 1e-3f);
        EXPECT_NEAR(r.anchorMax().x, 0.75f, 1e-3f);
        EXPECT_NEAR(r.anchorMin().y, 0.0f, 1e-3f);
        // The mono window shows the left eye's half.
        auto* eyes = dynamic_cast<EyeRawImage*>(raw);
        // An EyeRawImage is asked for the rectangle it uses for the current eye; a plain RawImage
        // has a single one.
        const glm::vec4 uv = eyes ? eyes->currentUvRect() : raw->uvRect();
        // The seam is pulled in by half a texel of the 1600-wide picture.
        const glm::vec4 expected = mode == 0 ? glm::vec4(0, 0, 1, 1) : glm::vec4(0, 0, 0.5f - 0.5f / 1600, 1);
        // Half a texel is 0.5 / 1600 = 0.0003125, well above the tolerance of 1e-6, so a seam left
        // at exactly 0.5 fails.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(uv[i], expected[i], 1e-6f) << i;
    }
}

TEST_F(PlayerTest, OnTheGlassesTheBackButtonIsHidden) {
    // Has to exist before start(), so that the scene already comes up under the Android runtime.
    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    start();
    EXPECT_FALSE(player->Button_Back->object().activeSelf());
}

struct TimeCase {
    const char* name;
    float seconds;
    const char* text;
};
class TimeFormat : public ::testing::TestWithParam<TimeCase> {};
// The fraction of a second is cut off, not rounded, and the minutes go on past 59: 3601 s is 60
// minutes and 1 second, shown as 60:01.
TEST_P(TimeFormat, MinutesAreNotReducedToHours) {
    EXPECT_EQ(VyrPlayerUIManager::GetTimeFormat_minutes_seconds(GetParam().seconds), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Table, TimeFormat,
                         ::testing::Values(TimeCase{"Zero", 0, "00:00"}, TimeCase{"Truncated", 59.99f, "00:59"},
                                           TimeCase{"OverAMinute", 63.9f, "01:03"},
                                           TimeCase{"OverAnHour", 3601, "60:01"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, TheTimeDisplayAndSliderFollowPlaybackUntilTheSliderIsHeld) {
    startWith(1, 3601);
    // Paused, the position stays at 63.9 over the two frames, so text and slider can be compared
    // with fixed values.
    ui->Pause();
    ui->m_Player->seek(63.9);
    frames(2);
    EXPECT_EQ(ui->Text_VideoTime->text(), "01:03 / 60:01");
    EXPECT_NEAR(ui->Slider_PlayProgress->value(), 63.9 / 3601, 1e-4);

    ui->Play();
    auto& slider = trigger(ui->Slider_PlayProgress.get());
    engine::ui::PointerEventData data;
    slider.onPointerDown(data);
    EXPECT_TRUE(ui->IsSliderPlayProgress);
    const std::string frozen = ui->Text_VideoTime->text();
    // Playback runs on during these three seconds; only the display stands still, because the
    // slider is held.
    seconds(3);
    EXPECT_EQ(ui->Text_VideoTime->text(), frozen);
    // Moves the handle without a change notification, so the seek below can come only from letting
    // go: 0.5 of 3601 s is 1800.5.
    ui->Slider_PlayProgress->setValueWithoutNotify(0.5f);
    backend->clearCalls();
    slider.onPointerUp(data);
    frames(2);
    EXPECT_FALSE(ui->IsSliderPlayProgress);
    EXPECT_EQ(backend->calls().front(), "seek 1800.5");
    // Only the first five characters, the position, are compared. Two frames of playing after
    // 1800.5 s still read 30:00.
    EXPECT_EQ(ui->Text_VideoTime->text().substr(0, 5), "30:00");
}

// The height changes inside the handler itself, but the request to show the bar is acted on in the
// next tick. Entering and leaving between two ticks therefore must not bring the bar up.
TEST_F(PlayerTest, HoveringTheSliderThickensItAndLeavingWithdrawsTheRequest) {
    startWith(1);
    seconds(6);
    ASSERT_FALSE(controlsShown());
    auto& slider = trigger(ui->Slider_PlayProgress.get());
    auto height = [&] { return engine::ui::rectOf(ui->Slider_PlayProgress->object()).rect().height; };
    EXPECT_EQ(height(), VyrPlayerUIManager::kSliderHeight);
    engine::ui::PointerEventData data;
    slider.onPointerEnter(data);
    EXPECT_EQ(height(), VyrPlayerUIManager::kSliderHeightHover);
    slider.onPointerExit(data);
    EXPECT_EQ(height(), VyrPlayerUIManager::kSliderHeight);
    tick();
    EXPECT_FALSE(controlsShown());
    slider.onPointerEnter(data);
    tick();
    EXPECT_TRUE(controlsShown());
}

// Forward moves by 5 s, so 4 leads to 9, while 8 would lead to 13 and is held at the end, 10. Back
// from 2 is held at 0.
TEST_F(PlayerTest, SeeksStayInsideTheSeekableRange) {
    startWith(1, 10);
    ui->Pause();
    struct Step {
        double at;
        engine::ui::Button* button;
        const char* sent;
    } steps[] = {{2, ui->Button_SeekBack.get(), "seek 0"},
                 {4, ui->Button_SeekForward.get(), "seek 9"},
                 {8, ui->Button_SeekForward.get(), "seek 10"}};
    for (const Step& s : steps) {
        ui->m_Player->seek(s.at);
        frames(2);
        // Drops the seek that set the starting position, so the first call in the list is the
        // button's.
        backend->clearCalls();
        s.button->press();
        frames(2);
        ASSERT_FALSE(backend->calls().empty()) << s.sent;
        EXPECT_EQ(backend->calls().front(), s.sent);
    }
}

TEST_F(PlayerTest, TheBarHidesAfterFiveSecondsOnlyWhilePlaying) {
    startWith(1, 600);
    EXPECT_TRUE(controlsShown());
    // The checks at 4.5 and 6 seconds enclose the five-second limit without depending on the exact
    // frame.
    seconds(4.5);
    EXPECT_TRUE(controlsShown());
    seconds(1.5);
    EXPECT_FALSE(controlsShown());
    EXPECT_FALSE(ui->IsShowPlayerControls);

    // First tap shows the bar; a tap while it shows pauses.
    ui->Button_TouchScreen->press();
    tick();
    EXPECT_TRUE(controlsShown());
    EXPECT_TRUE(ui->isPlaying);
    ui->Button_TouchScreen->press();
    frames(2);
    EXPECT_FALSE(ui->isPlaying);
    EXPECT_EQ(ui->Panel_PlayerControls->color().a, 0.5f);
    EXPECT_EQ(ui->Button_PlayPause->object().find("Icon")->getComponent<engine::ui::Image>()->sprite(),
              ui->SpritePlayPause[0]);

    // Paused, the bar stays well beyond its limit; the countdown matters only once playback has
    // resumed.
    seconds(20);
    EXPECT_TRUE(controlsShown());
    ui->Play();
    const double resumed = engine.time().time();
    ASSERT_TRUE(tickUntil([&] { return !controlsShown(); }, 600));
    // Allows the five seconds plus two frames of 1/60 s for the change to take effect.
    EXPECT_LE(engine.time().time() - resumed, 5.0 + 2.0 / 60);
    EXPECT_EQ(ui->Panel_PlayerControls->color().a, 0.0f);
}

TEST_F(PlayerTest, TheStripNarrowsForThePlaylistOnlyInTheFixedView) {
    int mode = 1;
    start();
    // The hook captures mode by reference, so assigning to the variable below is enough to change
    // what the player reads in later frames. It can be set only after start(), when player is no
    // longer null.
    player->viewModeSource = [&] { return mode; };
    auto width = [&] { return ui->VyrPlayerHorizontal->rect().width; };
    seconds(0.1);
    ASSERT_TRUE(ui->Panel_Playlist->object().activeSelf());
    EXPECT_EQ(width(), VyrPlayerUIManager::kWidthWithPlaylist);
    EXPECT_EQ(ui->VyrPlayerHorizontal->rect().height, VyrPlayerUIManager::kHeight);
    mode = 2;
    seconds(0.1);
    EXPECT_TRUE(ui->isVRViewMode);
    EXPECT_EQ(width(), VyrPlayerUIManager::kFlatWidth);
    mode = 0;  // not a mode: the view stays
    seconds(0.1);
    EXPECT_TRUE(player->IsVRView);
    mode = 1;
    seconds(0.1);
    EXPECT_EQ(width(), VyrPlayerUIManager::kWidthWithPlaylist);
    // The view is still the fixed one here, so the strip widens solely because the playlist has
    // closed.
    engine.findObjectOfType<VyrPlaylistUI>()->Button_ClosePlaylist->press();
    seconds(0.1);
    EXPECT_EQ(width(), VyrPlayerUIManager::kFlatWidth);
}

TEST_F(PlayerTest, AFailedOpenShowsTheErrorUntilTheNextEvent) {
    Station::AddData(std::make_shared<LumoraSpace::DataLocalVideoScene>(LumoraSpace::DataLocalVideoScene{clip, 1}));
    start();
    MediaScript broken;
    // The script is registered under its own path, so only this file fails and the clip can still
    // be opened afterwards.
    broken.failWith = VideoErrorCode::DecodeFailed;
    backend->addMedia("/media/broken.mp4", broken);
    ui->SetMediaPlayerState("/media/broken.mp4", 1, true, true);
    frames(2);
    ASSERT_TRUE(ui->Subtitles->activeSelf());
    EXPECT_EQ(ui->Subtitles->find("Text")->getComponent<engine::ui::Text>()->text(), "DecodeFailed");
    // Opening a file that works is the next event, and it has to take the error panel down.
    ui->SetMediaPlayerState(clip, 1, true, true);
    frames(2);
    EXPECT_FALSE(ui->Subtitles->activeSelf());
}

// Leaving: the registered scene, with the persistent shell it is built on.
class LeaveTest : public vyrtest::AppTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LeaveTest, BackAndHomeReturnToTheMainScene) {
    engine.scenes().loadScene("VyrPlayerLocal");
    // The scene's objects are looked up only after a tick, which takes zero time so that no
    // playback or timer moves on.
    tick(0.0);
    auto* player = engine.findObjectOfType<VyrPlayer>();
    ASSERT_NE(player, nullptr);
    // Held as a std::string because comparing two const char pointers with == would compare
    // addresses, not text.
    const std::string way = GetParam();
    if (way == "button") player->Button_Back->press();
    else if (way == "back") player->OnBACK();
    else player->OnHOME();
    ASSERT_TRUE(tickUntil([&] { return engine.activeScene().name() == "VyrSpace"; }, 600));
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveTest, ::testing::Values("button", "back", "home"),
                         [](const auto& info) { return std::string(info.param); });

class RealPlayback : public PlayerTest {
protected:
    // Set in the constructor, so the choice is made before start() brings the scene up.
    RealPlayback() { realPlayback = true; }
    // A member, so that sound output stays off for the whole life of the fixture, start() and
    // playback included.
    engine::media::ScopedMediaSettings quiet{[] {
        engine::media::MediaSettings s;
        s.audioOutput = false;
        return s;
    }()};
};

TEST_F(RealPlayback, AClipPlaysOnTheFlatDisplay) {
    const Clips& clips = Clips::get();
    ASSERT_TRUE(clips.ok);
    Station::AddData(std::make_shared<LumoraSpace::DataLocalVideoScene>(LumoraSpace::DataLocalVideoScene{
        clips.twoSeconds, 1}));
    start();
    auto* display = ui->VideoDisplays[0]->getComponent<LocalVideoDisplay>();
    // The real library decodes at its own pace, so the wait runs on real time, up to 20 seconds.
    // The width and showingDefault() together keep the default picture from ending it early.
    ASSERT_TRUE(tickUntilReal(
        [&] {
            auto t = display->RawImage_Video->texture();
            return ui->isPlaying && t && t->width() > 2 && !display->showingDefault();
        },
        20.0));
    EXPECT_FALSE(ui->Panel_Idle->activeSelf());
    EXPECT_NEAR(ui->m_Player->duration(), 2.0, 0.1);
}

}  // namespace
}  // namespace localtest
