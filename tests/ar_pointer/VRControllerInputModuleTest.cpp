// The touch-pad pointer: taps, slides, drags, the ray cursor, on a headless UI
// seen through a camera.
#include <gtest/gtest.h>

#include <deque>

#include "ar/VCtrlRayCast.h"
#include "ar/VRControllerInputModule.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

using VyrAR::ZorAction;
namespace ui = engine::ui;

namespace {

class Recorder : public engine::Component,
                 public ui::PointerEnterHandler,
                 public ui::PointerExitHandler,
                 public ui::PointerDownHandler,
                 public ui::PointerUpHandler,
                 public ui::PointerClickHandler,
                 public ui::BeginDragHandler,
                 public ui::DragHandler,
                 public ui::EndDragHandler {
public:
    // The log is shared with the fixture and not owned by the component, so it can still be read
    // if the target object is destroyed.
    explicit Recorder(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}
    void onPointerEnter(ui::PointerEventData&) override { add("enter"); }
    void onPointerExit(ui::PointerEventData&) override { add("exit"); }
    void onPointerDown(ui::PointerEventData&) override { add("down"); }
    void onPointerUp(ui::PointerEventData&) override { add("up"); }
    void onPointerClick(ui::PointerEventData&) override { add("click"); }
    void onBeginDrag(ui::PointerEventData&) override { add("beginDrag"); }
    void onDrag(ui::PointerEventData&) override { add("drag"); }
    void onEndDrag(ui::PointerEventData&) override { add("endDrag"); }

private:
    void add(const char* what) { log_->push_back(what); }
    std::shared_ptr<std::vector<std::string>> log_;
};

struct Touch {
    ZorAction action;
    float x = 0, y = 0;
};

class PointerTest : public vyrtest::EngineTest {
protected:
    std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
    std::deque<Touch> script;
    // The last touch taken from the script. It is repeated on frames without a script entry, so a
    // finger stays where it was until a test says otherwise.
    Touch current{ZorAction::Up};
    // As the tests use it: 1 is the head-tracked view with the pointer in the centre, 0 the fixed
    // view with the ray cursor, and -1 means the service is missing.
    int headTrack = 1;
    engine::render::Camera* camera = nullptr;
    VCtrlRayCast* rayCast = nullptr;

    void SetUp() override {
        VRControllerInputModule::ResetShared();
        // Stored in a static member but bound to this fixture, so `TearDown` has to reset it
        // before the fixture goes. Each call takes one script entry, which ties one entry to one
        // frame as long as the module asks once per frame.
        VRControllerInputModule::touchSource = [this](std::array<float, 2>& pos) {
            if (!script.empty()) {
                current = script.front();
                script.pop_front();
            }
            pos = {current.x, current.y};
            return current.action;
        };
        VRControllerInputModule::headTrackSource = [this] { return headTrack; };
        // No render system: the event system lays the canvas out, and the
        // camera's size is set by hand as the render pass would.

        engine::SceneObject* cam = engine.createObject("Main Camera");
        camera = cam->addComponent<engine::render::Camera>();
        camera->setMain(true);
        camera->setScreenSize({1920, 1080});

        engine::SceneObject* es = engine.createObject("EventSystem");
        es->addComponent<ui::EventSystem>();
        es->addComponent<VRControllerInputModule>();

        engine::SceneObject* canvasObject = engine.createObject("Canvas");
        auto* canvas = canvasObject->addComponent<ui::Canvas>();
        canvas->setRenderMode(ui::RenderMode::ScreenSpaceCamera);
        canvas->setWorldCamera(camera);
        // The same size as the camera's, so that (960, 540) is the centre for both and lies on the
        // target.
        canvas->setScreenSize({1920, 1080});
        // A 400 x 300 target in the middle of the view.
        engine::SceneObject* target = engine.createObject("Target", canvasObject);
        ui::rectOf(*target).place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300});
        target->addComponent<ui::Image>();
        target->addComponent<Recorder>(events);

        engine::SceneObject* rayObject = engine.createObject("Ray", cam);
        auto* line = rayObject->addComponent<engine::render::LineRenderer>();
        // The line's two points and the VRayPointer child are in place before `VCtrlRayCast` is
        // added, so it never starts without them.
        line->setPositionCount(2);
        engine.createObject("VRayPointer", rayObject);
        rayCast = rayObject->addComponent<VCtrlRayCast>();
    }
    void TearDown() override { VRControllerInputModule::ResetShared(); }

    // Queues the touches and runs frames until the source has handed out the last one. It relies
    // on the module calling `touchSource`; without that the loop would not end.
    void play(std::vector<Touch> touches, double dt = 1.0 / 60.0) {
        for (auto& t : touches) script.push_back(t);
        while (!script.empty()) tick(dt);
    }
    // Leaves out enter and exit, which depend on where the pointer happens to be, and keeps the
    // order of the rest.
    std::vector<std::string> presses() const {
        std::vector<std::string> out;
        for (auto& e : *events)
            if (e != "enter" && e != "exit") out.push_back(e);
        return out;
    }
};

TEST_F(PointerTest, TapOnTheCentreClicksInHeadTrackedView) {
    // The leading Up gives the pointer a frame to enter the target before it is pressed, hence
    // "enter" comes first.
    play({{ZorAction::Up}, {ZorAction::Down}, {ZorAction::Up}});
    EXPECT_EQ(*events, (std::vector<std::string>{"enter", "down", "up", "click"}));
}

TEST_F(PointerTest, TapThroughTheRayCursorClicksInFixedView) {
    headTrack = 0;
    play({{ZorAction::Up}, {ZorAction::Up}});  // the cursor's end point settles at the centre
    play({{ZorAction::Down}, {ZorAction::Up}});
    EXPECT_EQ(presses(), (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_TRUE(rayCast->lineRenderer->enabled());
}

TEST_F(PointerTest, WithoutTheServiceNoPointerRayHitsAnything) {
    headTrack = -1;
    play({{ZorAction::Up}, {ZorAction::Down}, {ZorAction::Up}});
    // The unfiltered list is checked: not even "enter" may appear, so the pointer did not reach
    // the target in any frame.
    EXPECT_TRUE(events->empty());
}

TEST_F(PointerTest, LongSlideAfterTouchingDownIsNoTap) {
    headTrack = 0;
    // Puts the cursor on the target, so that the touch-down produces a "down" for the release to
    // be compared with.
    rayCast->lineEndScreenPos = {960, 540};
    std::vector<Touch> t{{ZorAction::Down, 10, 10}};
    // The position stays at (10, 10), so it is the time spent in Move, not a distance covered,
    // that rules out the tap.
    for (int i = 0; i < 40; ++i) t.push_back({ZorAction::Move, 10, 10});  // 0.67 s
    t.push_back({ZorAction::Up, 10, 10});
    play(t);
    EXPECT_EQ(presses(), (std::vector<std::string>{"down"})) << "no up, no click for that press";
}

TEST_F(PointerTest, TwoFingerMovementDragsWhatIsPressed) {
    headTrack = 1;
    std::vector<Touch> t{{ZorAction::Down, 0, 0}};
    // 5 units per frame for 20 frames, reaching 100, where the final Up also lies.
    for (int i = 1; i <= 20; ++i) t.push_back({ZorAction::Pointer_Move, float(i * 5), 0});
    t.push_back({ZorAction::Up, 100, 0});
    play(t);
    auto p = presses();
    // Guards `front()`, which must not be called on an empty list. The drag events are then only
    // looked for, since their number depends on the frames.
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front(), "down");
    EXPECT_NE(std::find(p.begin(), p.end(), "beginDrag"), p.end());
    EXPECT_NE(std::find(p.begin(), p.end(), "drag"), p.end());
}

TEST_F(PointerTest, CentrePointerSnapsBackWhenTheGestureEnds) {
    auto* module = engine.findObjectOfType<VRControllerInputModule>();
    play({{ZorAction::Pointer_Down, 0, 0}, {ZorAction::Pointer_Move, 50, 0}, {ZorAction::Pointer_Move, 100, 0}});
    // The two-finger movement must have shifted the pointer first, otherwise the return to zero
    // below would prove nothing.
    EXPECT_NE(module->screenMoveOffset, glm::vec2(0.0f));
    play({{ZorAction::Up, 100, 0}});
    EXPECT_EQ(module->screenMoveOffset, glm::vec2(0.0f));
    // Half of 1920 x 1080, the centre of the camera's view.
    EXPECT_EQ(module->m_pointerEventData->position, glm::vec2(960, 540));
}

struct SlideCase {
    const char* name;
    float dx;
    float expectedMove;  // cursor x change per frame, in grid units at 100/s
};

class CursorSlideTest : public PointerTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(CursorSlideTest, MovesOnlyForDeltasStrictlyBetweenTheBounds) {
    headTrack = 0;
    // Gives the cursor a last position of 500, so the next frame's delta is exactly `dx`.
    play({{ZorAction::Move, 500, 0}});  // settle the last position
    float before = rayCast->lineEndScreenPos.x;
    // The frame lasts 0.1 s, so a slide of 10 gives 10 * 100 * 0.1 = 100 units.
    play({{ZorAction::Move, 500 + GetParam().dx, 0}}, 0.1);
    EXPECT_NEAR(rayCast->lineEndScreenPos.x - before, GetParam().expectedMove, 1e-3);
}

// Both bounds are excluded: 2 and 100 move nothing, just like values beyond them. The touch
// positions, such as 501.5, are exact as floats, so rounding does not push a case over a bound.
INSTANTIATE_TEST_SUITE_P(Deltas, CursorSlideTest,
                         ::testing::Values(SlideCase{"belowMin", 1.5f, 0}, SlideCase{"exactlyMin", 2, 0},
                                           SlideCase{"inside", 10, 100}, SlideCase{"exactlyMax", 100, 0},
                                           SlideCase{"jump", 150, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerTest, CursorStaysOnTheGridAndReturnsWhenTheLineHides) {
    headTrack = 0;
    std::vector<Touch> t;
    // Slides of 50 up to 4950, then a jump back to 0 that is too large to count as a slide. At 0.5
    // s per frame one slide is worth 50 * 100 * 0.5 = 2500 units, more than the grid's width of
    // 1920, so the cursor has to be held at the edge.
    for (int i = 0; i < 200; ++i) t.push_back({ZorAction::Move, float(i * 50 % 5000), 0});
    play(t, 0.5);
    EXPECT_GE(rayCast->lineEndScreenPos.x, 0.0f);
    EXPECT_LE(rayCast->lineEndScreenPos.x, 1920.0f);
    EXPECT_TRUE(rayCast->lineRenderer->enabled());
    std::vector<Touch> idle(12, Touch{ZorAction::Up});
    play(idle, 0.3);  // 3.6 s of game time
    EXPECT_FALSE(rayCast->lineRenderer->enabled());
    // Hiding the line also resets the cursor, so the next slide starts from the centre and not
    // from the edge it was pushed to.
    EXPECT_EQ(rayCast->lineEndScreenPos, glm::vec2(960, 540));
    EXPECT_FALSE(VCtrlRayCast::VRayPointer->activeSelf());
}

TEST_F(PointerTest, HiddenRayStillProducesPointerEvents) {
    tick();  // isShow is set before the first frame
    rayCast->SetVControllerShow(false);
    headTrack = 0;
    // Touching and moving would normally show the line; while it is switched off they must not
    // bring it back.
    play({{ZorAction::Down}, {ZorAction::Move}, {ZorAction::Up}});
    EXPECT_FALSE(rayCast->lineRenderer->enabled());
    EXPECT_FALSE(VCtrlRayCast::VRayPointer->activeSelf());
    headTrack = 1;
    // Drops what the first gesture produced, so the comparison covers only the tap in the
    // head-tracked view.
    events->clear();
    play({{ZorAction::Down}, {ZorAction::Up}});
    EXPECT_EQ(presses(), (std::vector<std::string>{"down", "up", "click"}));
}

}  // namespace
