// The vertical slide container, driven through its drag methods and frames.
#include "feed/BaseContentSlide.h"
#include "support/EngineFixture.h"

namespace {

// Stands in for the scroll view and counts the slide's writes. Tests assign position directly to
// play the part of the finger, and such assignments are not counted.
struct FakeScrollView : engine::Component, IVerticalScrollView {
    // 0.5 is the centred rest position that slides start from and return to.
    float position = 0.5f;
    int writes = 0;
    float verticalNormalizedPosition() const override { return position; }
    void setVerticalNormalizedPosition(float v) override {
        position = v;
        ++writes;
    }
};

struct TestSlide : BaseContentSlide<int> {
    // Frame number of each call of the hook, which lets tests check both how often and when it
    // ran.
    std::vector<long> hookFrames;
    std::vector<std::string>* journal = nullptr;
    void SlideContentFinished() override { hookFrames.push_back(engine().time().frameCount()); }
    // Deliberately no base call: the base's frame step still runs, and first.
    void OnSlideUpdate() override {
        if (journal) journal->push_back("update sees " + std::to_string(CurContentIndex));
    }
    float Lerp() const { return lerpValue; }
};

class BaseContentSlideTest : public vyrtest::EngineTest {
protected:
    // Wires the slide by hand: a root with the scroll view and the slide on it, a content object
    // below, and one template child inside that. No test has called InitContentSlide yet at this
    // point.
    BaseContentSlideTest() {
        engine.resources().registerTemplate("SlideChild", [](engine::Engine& e, engine::SceneObject* parent) {
            return e.createObject("SlideChild", parent);
        });
        root = engine.createObject("Slide");
        scroll = root->addComponent<FakeScrollView>();
        content = engine.createObject("Content", root);
        engine.createObject("SlideChild", content);  // the template child lives in the content
        slide = root->addComponent<TestSlide>();
        slide->m_Content = content;
        slide->objContentSlideChild = content->child(0);
        slide->objContentSlideChildTemplate = "SlideChild";
        slide->SetScrollRect(scroll);
        // A round height makes drag distances easy to read: 120 pixels are 0.12 of the screen.
        slide->screenHeightPixels = 1000;
        // Each item equals its index, 0 to 9, so 9 is the last valid index.
        for (int i = 0; i < 10; ++i) slide->playList.push_back(i);
    }
    std::vector<std::string> Order() const {
        std::vector<std::string> names;
        for (size_t i = 0; i < content->childCount(); ++i) names.push_back(content->child(i)->name());
        return names;
    }
    // Frames (at 48 per second, so each slide step is exact) until the index changes.
    int FramesUntilIndexChanges(int maxFrames = 100) {
        int start = slide->ContentIndex();
        for (int i = 1; i <= maxFrames; ++i) {
            tick(1.0 / 48);
            if (slide->ContentIndex() != start) return i;
        }
        return -1;
    }
    engine::SceneObject* root;
    engine::SceneObject* content;
    FakeScrollView* scroll;
    TestSlide* slide;
};

TEST_F(BaseContentSlideTest, FiveChildrenSlideToTheQuarterThresholds) {
    slide->InitContentSlide(5, 4);
    ASSERT_EQ(content->childCount(), 5u);
    EXPECT_EQ(Order(), (std::vector<std::string>{"Child0", "Child1", "Child2", "Child3", "Child4"}));
    tick(1.0 / 48);
    slide->SlideUp();
    // 3 units per second from 0.5 down to 0.25: four frames of 1/48 s, about 0.083 s.
    std::vector<float> seen;
    for (int i = 0; i < 3; ++i) {
        tick(1.0 / 48);
        seen.push_back(scroll->position);
    }
    // Each frame moves 3 / 48 = 0.0625. That step and the positions have exact binary values, so
    // plain equality works here.
    EXPECT_EQ(seen, (std::vector<float>{0.4375f, 0.375f, 0.3125f}));
    EXPECT_EQ(slide->ContentIndex(), 4);
    tick(1.0 / 48);
    // The fourth step reaches 0.25. In that same frame the index advances and the position jumps
    // back to 0.5, so 0.25 is never seen from outside.
    EXPECT_EQ(slide->ContentIndex(), 5);
    EXPECT_EQ(scroll->position, 0.5f);

    // Lets the slide come to rest before the next one starts.
    frames(2, 1.0 / 48);
    slide->SlideDown();
    // From 0.5 up to 0.75 at 0.0625 a frame is again four frames.
    EXPECT_EQ(FramesUntilIndexChanges(), 4) << "upward threshold 0.75";
    EXPECT_EQ(slide->ContentIndex(), 4);
}

TEST_F(BaseContentSlideTest, ChildrenRotateSoTheCurrentItemStaysCentred) {
    slide->InitContentSlide(5, 3);
    tick();
    slide->SlideUp();
    ASSERT_GT(FramesUntilIndexChanges(), 0);
    // Sliding up moves the first child to the end, so the next item's child takes the middle
    // place.
    EXPECT_EQ(Order(), (std::vector<std::string>{"Child1", "Child2", "Child3", "Child4", "Child0"}));
    frames(2);
    slide->SlideDown();
    ASSERT_GT(FramesUntilIndexChanges(), 0);
    frames(2);
    slide->SlideDown();
    ASSERT_GT(FramesUntilIndexChanges(), 0);
    // The first step down undoes the rotation and gives 0 1 2 3 4; the second moves the last
    // child, Child4, to the front.
    EXPECT_EQ(Order(), (std::vector<std::string>{"Child4", "Child0", "Child1", "Child2", "Child3"}));
    std::vector<std::string> listed;
    for (auto* c : slide->SlideChildren()) listed.push_back(c->name());
    EXPECT_EQ(listed, Order()) << "the list follows the order under the content";
}

TEST_F(BaseContentSlideTest, HookRunsAtRestOnTheFrameAfterTheRotation) {
    slide->InitContentSlide(5, 0);
    EXPECT_EQ(slide->hookFrames, std::vector<long>{0}) << "init calls it at once";
    tick(1.0 / 48);
    slide->SlideUp();
    slide->SlideUp();  // two steps before the rotation: one rotation, straight to 2
    // Two requests take no longer than one: the target moves by two, but the distance to the
    // threshold stays the same.
    ASSERT_EQ(FramesUntilIndexChanges(), 4);
    EXPECT_EQ(slide->ContentIndex(), 2);
    long rotated = engine.time().frameCount();
    // Still only the call from init: the hook does not run in the frame that rotates.
    EXPECT_EQ(slide->hookFrames.size(), 1u);
    frames(5, 1.0 / 48);
    // Five more frames add exactly one call, in the first frame after the rotation.
    EXPECT_EQ(slide->hookFrames, (std::vector<long>{0, rotated + 1}));

    slide->SetContentIndex(2);  // same index: still called, without animation
    EXPECT_EQ(slide->hookFrames.size(), 3u);
    EXPECT_EQ(slide->hookFrames.back(), engine.time().frameCount());
    EXPECT_EQ(slide->Lerp(), 0.5f);
}

TEST_F(BaseContentSlideTest, EndsOfTheListAndAnEmptyListKeepTheIndex) {
    // Starts on the last item, so a step up has nowhere to go.
    slide->InitContentSlide(5, 9);
    slide->SlideUp();
    EXPECT_EQ(slide->NextIndex(), 9);
    slide->SetContentIndex(0);
    slide->SlideDown();
    EXPECT_EQ(slide->NextIndex(), 0);
    // With no items left, both directions must leave the target index at 0.
    slide->playList.clear();
    slide->SlideUp();
    slide->SlideDown();
    EXPECT_EQ(slide->NextIndex(), 0);
    frames(10);
    // The two calls are the one from init and the one from SetContentIndex(0); the refused steps
    // add none.
    EXPECT_EQ(slide->hookFrames.size(), 2u) << "no slide, no hook";
}

// One gesture: how long the finger stays down, how far it travels, and the index expected
// afterwards when starting from 5.
struct DragCase {
    const char* name;
    double seconds;
    float dyFraction;  // of the screen height, positive upward
    int indexAfter;
};

class DragTest : public BaseContentSlideTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragTest, GestureMovesByOneOrSnapsBack) {
    const DragCase& c = GetParam();
    slide->InitContentSlide(5, 5);
    tick();
    slide->OnBeginDrag({500, 300});
    int writes = scroll->writes;
    // At 60 frames per second, 0.5 s is 30 frames and 2 s is 120, which is what separates a quick
    // flick from a slow drag.
    frames(int(c.seconds * 60));
    EXPECT_EQ(scroll->writes, writes) << "the container leaves the scroll view alone while dragging";
    slide->OnDrag({500, 400});
    scroll->position = 0.45f;  // where the finger left the content
    // The gesture began at y = 300, so 0.12 ends at 420. The intermediate OnDrag to 400 does not
    // decide the outcome.
    slide->OnEndDrag({500, 300 + c.dyFraction * 1000});
    EXPECT_FALSE(slide->isSlide);
    // The animation picks up where the finger left the content, so nothing jumps on release.
    EXPECT_FLOAT_EQ(slide->Lerp(), 0.45f);
    frames(60);
    EXPECT_EQ(slide->ContentIndex(), c.indexAfter);
    EXPECT_EQ(scroll->position, 0.5f);
}

// The pairs bracket the limits: a quick flick counts at 12 percent but not at 9, a slow upward
// drag at 60 but not at 40. The slow downward drag of 60 percent is expected to snap back, so the
// rule differs by direction.
INSTANTIATE_TEST_SUITE_P(Gestures, DragTest,
                         ::testing::Values(DragCase{"QuickFlickUp12Percent", 0.5, 0.12f, 6},
                                           DragCase{"QuickFlickUp9Percent", 0.5, 0.09f, 5},
                                           DragCase{"QuickFlickDown12Percent", 0.5, -0.12f, 4},
                                           DragCase{"SlowDragUp60Percent", 2.0, 0.60f, 6},
                                           DragCase{"SlowDragDown60Percent", 2.0, -0.60f, 5},
                                           DragCase{"SlowDragUp40Percent", 2.0, 0.40f, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BaseContentSlideTest, SnapBackRunsAtOneUnitPerSecond) {
    slide->InitContentSlide(5, 5);
    tick();
    slide->OnBeginDrag({0, 0});
    scroll->position = 0.375f;
    // Ten of 1000 pixels is 1 percent, too short to change the item, so the content returns to the
    // centre.
    slide->OnEndDrag({0, 10});
    tick(1.0 / 16);
    // One frame of 1/16 s moves 0.0625, from 0.375 to 0.4375.
    EXPECT_FLOAT_EQ(scroll->position, 0.4375f);
    // The first of these frames arrives at 0.5; the second checks that the position stops there.
    frames(2, 1.0 / 16);
    EXPECT_FLOAT_EQ(scroll->position, 0.5f);
    EXPECT_EQ(slide->ContentIndex(), 5);
}

TEST_F(BaseContentSlideTest, WithoutInitThreeChildrenAreMadeBeforeTheFirstFrame) {
    std::vector<std::string> journal;
    slide->journal = &journal;
    tick();
    EXPECT_EQ(content->childCount(), 3u);
    EXPECT_EQ(Order(), (std::vector<std::string>{"Child0", "Child1", "Child2"}));
    EXPECT_FLOAT_EQ(slide->Lerp(), 1.0f / 60) << "starts at 0 and settles towards the centre";
    // At 1/60 a frame, 31 frames would come to about 0.517, so this also checks that the value is
    // held at 0.5.
    frames(30);
    EXPECT_FLOAT_EQ(slide->Lerp(), 0.5f);
    slide->SlideUp();
    // The distance is 0.5 and each frame covers 0.0625, which makes eight frames.
    EXPECT_EQ(FramesUntilIndexChanges(), 8) << "three children: threshold 0.5 - 1/2 = 0";
    // The subclass's update skipped the base, yet saw the index the base step had just set.
    EXPECT_EQ(journal.back(), "update sees 1");
    EXPECT_NE(slide->ID, 0);
}

}  // namespace
