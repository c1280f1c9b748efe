// The view mode: the service's head-track lock on the glasses (through the
// simulated device), the desktop's keyboard toggle and mouse head, the caption
// and the tilt warning.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>

#include "ViewFixture.h"
#include "ar/VyrSDKGazepointCtrl.h"
#include "ar/VyrViewMode.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sim/device/DeviceCore.h"
#include "sim/device/SimulatedDevice.h"

namespace {

using vyrtest::ViewTest;

float CaptionAlpha(VyrViewMode& vm) { return vm.Text_ViewMode->color().a; }

// Turns the forward axis +z by q and measures its angle from z towards x: facing +x gives atan2(1,
// 0), 90 degrees. Pitch shrinks x and z by the same factor, so it leaves the yaw unchanged.
float Yaw(const glm::quat& q) {
    glm::vec3 f = q * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}
// The minus makes looking up negative: 5 degrees up gives a forward y of about 0.087 and a result
// of -5.
float Pitch(const glm::quat& q) { return glm::degrees(std::asin(-(q * glm::vec3(0, 0, 1)).y)); }

using vyrtest::DeviceViewTest;

// The lock is changed through the device, and one tick must be enough for the view mode to take up
// the new value.
TEST_F(DeviceViewTest, FollowsTheHeadTrackLockAndShowsEachChangeOnce) {
    loadViewScene();
    VyrViewMode* vm = viewMode();
    ASSERT_TRUE(vm && vm->Text_ViewMode);
    // Power-on: the tracker reads unlocked.
    EXPECT_EQ(vm->m_ViewMode, EnumViewMode::Fixed);
    EXPECT_EQ(vm->Text_ViewMode->text(), "Fixed");

    headLock(1);
    tick();
    EXPECT_EQ(vm->m_ViewMode, EnumViewMode::VR);
    EXPECT_EQ(vm->Text_ViewMode->text(), "VR");
    EXPECT_FLOAT_EQ(CaptionAlpha(*vm), 1.0f);
    frames(150);  // shown for 1 s, faded over the next
    EXPECT_FLOAT_EQ(CaptionAlpha(*vm), 0.0f);

    // The first caption has to be fully faded by now, or a second one could not be told from it by
    // its alpha.
    headLock(1);  // the same answer again: no second caption
    frames(10);
    EXPECT_EQ(vm->m_ViewMode, EnumViewMode::VR);
    EXPECT_FLOAT_EQ(CaptionAlpha(*vm), 0.0f);

    headLock(0);
    tick();
    EXPECT_EQ(vm->m_ViewMode, EnumViewMode::Fixed);
    EXPECT_EQ(vm->Text_ViewMode->text(), "Fixed");
    EXPECT_FLOAT_EQ(CaptionAlpha(*vm), 1.0f);
}

TEST_F(ViewTest, WithoutTheServiceOnTheGlassesTheModeStaysUndecided) {
    // Set before the load, so that the view objects start as on the glasses; on the desktop they
    // would start in Fixed. This is a plain ViewTest, so no simulated device is there to answer.
    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    loadViewScene();
    frames(5);
    VyrViewMode* vm = viewMode();
    ASSERT_TRUE(vm);
    EXPECT_EQ(int(vm->m_ViewMode), 0);
    EXPECT_EQ(vm->Text_ViewMode->text(), "");
    EXPECT_TRUE(log.contains("VyrClient module is null."));
}

TEST_F(ViewTest, CaptionStaysOneSecondThenFadesOverOne) {
    loadViewScene();
    VyrViewMode* vm = viewMode();
    ASSERT_TRUE(vm);
    vm->Text_ViewMode->setColor({1, 1, 1, 1});
    vm->ShowViewMode("VR");
    // Frames run at about 60 to the second. 55 end just inside the one-second hold; 35 more make
    // 90, half a second into the fade, so alpha is near 0.5 and the bounds leave room on both
    // sides.
    frames(55);
    EXPECT_FLOAT_EQ(CaptionAlpha(*vm), 1.0f);
    frames(35);  // about half a second into the fade
    EXPECT_GT(CaptionAlpha(*vm), 0.3f);
    EXPECT_LT(CaptionAlpha(*vm), 0.7f);
    vm->ShowViewMode("Fixed");  // a new caption replaces the fading one at full alpha
    EXPECT_EQ(vm->Text_ViewMode->text(), "Fixed");
    EXPECT_FLOAT_EQ(CaptionAlpha(*vm), 1.0f);
    // A new caption must also restart the hold: were the old fade still running, alpha would have
    // dropped within these 60 frames. With the next 70 that makes 130, past the 120 that hold and
    // fade take together.
    frames(60);
    EXPECT_FLOAT_EQ(CaptionAlpha(*vm), 1.0f);
    frames(70);
    EXPECT_FLOAT_EQ(CaptionAlpha(*vm), 0.0f);
}

TEST_F(ViewTest, DesktopStartsFixedAndLeftShiftVToggles) {
    loadViewScene();
    VyrViewMode* vm = viewMode();
    ASSERT_TRUE(vm);
    EXPECT_EQ(vm->m_ViewMode, EnumViewMode::Fixed);

    engine.input().pressKey(engine::Key::V);  // V alone does nothing
    tick();
    engine.input().releaseKey(engine::Key::V);
    tick();
    EXPECT_EQ(vm->m_ViewMode, EnumViewMode::Fixed);

    // Shift stays down for all three rounds, while V is released in each so that the next press
    // counts as a new one. From Fixed, the three presses give VR, Fixed, VR.
    engine.input().pressKey(engine::Key::LeftShift);
    for (EnumViewMode expected : {EnumViewMode::VR, EnumViewMode::Fixed, EnumViewMode::VR}) {
        engine.input().pressKey(engine::Key::V);
        tick();
        engine.input().releaseKey(engine::Key::V);
        tick();  // held V does not toggle again
        EXPECT_EQ(vm->m_ViewMode, expected);
        EXPECT_EQ(vm->Text_ViewMode->text(), ToString(expected));
    }
}

TEST_F(ViewTest, RightMouseTurnsTheVrCameraAndFixedLevelsIt) {
    loadViewScene();
    VyrViewMode* vm = viewMode();
    engine::render::Camera* cam = mainCamera();
    ASSERT_TRUE(vm && cam);
    vm->SetViewModeState(EnumViewMode::VR);
    engine::Input& in = engine.input();
    glm::vec2 mouse{500, 500};
    // The input takes absolute positions, so the lambda adds up the moves itself. It ticks once a
    // call, which makes d the movement of a single frame, the unit the turn limit applies to.
    auto moveBy = [&](glm::vec2 d) {
        mouse += d;
        in.setMousePosition(mouse);
        tick();
    };
    // One frame at the starting position first, so that the next move is measured from (500, 500)
    // and not from wherever the mouse was before.
    in.setMousePosition(mouse);
    tick();

    moveBy({10, 0});  // without the right button: nothing
    EXPECT_NEAR(Yaw(cam->transform().rotation()), 0.0f, 1e-3f);

    in.setMouseButton(engine::MouseButton::Right, true);
    moveBy({10, 0});  // 10 px = 1 axis unit = 5 degrees
    EXPECT_NEAR(Yaw(cam->transform().rotation()), 5.0f, 1e-3f);
    moveBy({20, 0});  // a quick drag turns too, at most 10 degrees a frame
    EXPECT_NEAR(Yaw(cam->transform().rotation()), 15.0f, 1e-3f);
    // 60 px would be 6 axis units or 30 degrees; the limit cuts it to 10, so the yaw goes from 15
    // to 25.
    moveBy({60, 0});
    EXPECT_NEAR(Yaw(cam->transform().rotation()), 25.0f, 1e-3f);
    moveBy({-60, 0});  // alike the other way
    EXPECT_NEAR(Yaw(cam->transform().rotation()), 15.0f, 1e-3f);
    moveBy({-20, 0});
    EXPECT_NEAR(Yaw(cam->transform().rotation()), 5.0f, 1e-3f);
    moveBy({0, 10});  // mouse up looks up
    EXPECT_NEAR(Pitch(cam->transform().rotation()), -5.0f, 1e-3f);
    // The pitch starts at -5 and must cover 80 degrees to reach 75. At 7.5 a step the eleventh
    // step gets there, and the other nine push against the limit.
    for (int i = 0; i < 20; ++i) moveBy({0, -15});  // 7.5 degrees down each, held at the limit
    EXPECT_NEAR(Pitch(cam->transform().rotation()), 75.0f, 1e-2f);

    vm->SetViewModeState(EnumViewMode::Fixed);
    tick();
    glm::quat r = cam->transform().rotation();
    // A w of 1 or -1 both mean no rotation, because q and -q are the same turn; hence the absolute
    // value.
    EXPECT_NEAR(std::abs(r.w), 1.0f, 1e-5f);
}

struct ClampCase {
    const char* name;
    float in, out;
};

// Both ends of the range are kept: 180 stays 180 and -180 stays -180. Other angles move by whole
// turns, so 190 becomes 190 - 360 = -170, 540 becomes 180 and 3605 becomes 3605 - 3600 = 5.
// ClampAngle is static, so this needs no engine or scene.
TEST(VyrViewModeClampAngle, BringsAnglesIntoHalfTurns) {
    const ClampCase cases[] = {
        {"inside", 45, 45},    {"upperEdge", 180, 180},    {"lowerEdge", -180, -180},         {"above", 190, -170},
        {"below", -190, 170},  {"turnAndAHalf", 540, 180}, {"minusTurnAndAHalf", -540, -180}, {"twoTurns", 720, 0},
        {"manyTurns", 3605, 5}};
    for (const ClampCase& c : cases) EXPECT_NEAR(VyrViewMode::ClampAngle(c.in), c.out, 1e-3f) << c.name;
}

struct TiltStep {
    float roll;
    bool warning;
    std::vector<bool> playback;  // calls so far: false pause, true play
};

TEST_F(ViewTest, TiltOverFifteenDegreesWarnsAndPausesTheShortVideo) {
    loadViewScene();
    VyrViewMode* vm = viewMode();
    engine::render::Camera* cam = mainCamera();
    ASSERT_TRUE(vm && cam && vm->View_Correction && vm->Image_DummyLine);
    vm->SetViewModeState(EnumViewMode::VR);  // the desktop levels the camera in Fixed view
    std::vector<bool> calls;
    VyrViewMode::LockedShortVideoPlayback = [&](bool play) { calls.push_back(play); };

    // The steps build on one another, and each row lists the whole call history up to that point.
    // 15 is still level; 16 warns and adds one pause; 40 adds nothing, as the view is already
    // tilted; 10 adds one play. -16 shows that the size of the roll counts, not its direction.
    const TiltStep steps[] = {{15, false, {}},
                              {16, true, {false}},
                              {40, true, {false}},
                              {10, false, {false, true}},
                              {-16, true, {false, true, false}},
                              {0, false, {false, true, false, true}}};
    for (const TiltStep& s : steps) {
        cam->transform().setRotation(glm::angleAxis(glm::radians(s.roll), glm::vec3(0, 0, 1)));
        frames(5);
        EXPECT_EQ(vm->View_Correction->activeSelf(), s.warning) << "roll " << s.roll;
        EXPECT_EQ(calls, s.playback) << "roll " << s.roll;
        // The camera is rolled here, so the line passes only if its own rotation cancels the roll.
        if (s.warning) {
            glm::quat line = vm->Image_DummyLine->transform().rotation();
            EXPECT_NEAR(std::abs(line.w), 1.0f, 1e-4f) << "the level line stays level at roll " << s.roll;
        }
    }
}

TEST_F(ViewTest, GazePointShowsOnlyInVrView) {
    loadViewScene();
    VyrViewMode* vm = viewMode();
    engine::SceneObject* gaze = mainCamera()->object().find("gazepoint");
    ASSERT_TRUE(vm && gaze);
    auto* sprite = gaze->getComponent<engine::render::SpriteRenderer>();
    ASSERT_TRUE(sprite && gaze->getComponent<VyrSDKGazepointCtrl>());
    // The sprite is read a frame after each mode change, so the test does not demand that
    // SetViewModeState switches it at once. It is the renderer that is turned off; the gaze point
    // object is not checked.
    tick();
    EXPECT_FALSE(sprite->enabled());
    vm->SetViewModeState(EnumViewMode::VR);
    tick();
    EXPECT_TRUE(sprite->enabled());
    vm->SetViewModeState(EnumViewMode::Fixed);
    tick();
    EXPECT_FALSE(sprite->enabled());
}

TEST_F(ViewTest, SetCameraFovChangesBothEyesOnTheGlassesOnly) {
    loadViewScene();
    engine::render::Camera* cam = mainCamera();
    // A copy, not a reference, so the desktop call below can be compared with the matrix as it
    // was.
    const glm::mat4 before = cam->stereoProjectionMatrix(engine::render::Eye::Left);
    viewMode()->SetCameraFov(30);
    EXPECT_EQ(cam->stereoProjectionMatrix(engine::render::Eye::Left), before);

    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    viewMode()->SetCameraFov(30);
    // The matrices are compared exactly, so the same glm call with the same arguments has to build
    // the expected one. The aspect must stay 1.7777: a more exact 16/9 gives a slightly different
    // matrix and fails.
    const glm::mat4 want = glm::perspective(glm::radians(30.0f), 1.7777f, cam->nearClip(), cam->farClip());
    EXPECT_EQ(cam->stereoProjectionMatrix(engine::render::Eye::Left), want);
    EXPECT_EQ(cam->stereoProjectionMatrix(engine::render::Eye::Right), want);
}

}  // namespace
