// Widgets driven through the mouse module: slider, text input, scroll view,
// grid, dropdown; rectangles and tweens.
#include <gmock/gmock.h>

#include "engine/ui/Dropdown.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UiFactory.h"
#include "tests/ui/UiFixture.h"

using namespace engine;
using namespace engine::ui;
using ::testing::ElementsAre;

namespace vyrtest {
namespace {

// Canvas units run at 2/3 of a pixel here, so screen pixels and canvas
// units differ.
class WidgetsTest : public UiTest {
protected:
    // The window is 720 pixels high for 1080 canvas units, so 300 units are 200 pixels.
    WidgetsTest() : UiTest({1280, 720}) {}
    float scale() const { return 720.0f / 1080.0f; }
    // Pointer helpers take screen pixels while rectangles are placed in canvas units; positions
    // given in units go through here first.
    glm::vec2 px(glm::vec2 units) const { return units * scale(); }
    // Constructed with the fixture, before SetUp has made the event system and canvas, so it
    // starts from the bare engine.
    UiFactory factory{engine};
};

TEST_F(WidgetsTest, RectanglesFollowAnchorsPivotAndSize) {
    SceneObject* panel = box(canvas, "Panel", {100, 200}, {400, 300});
    SceneObject* child = engine.createObject("Child", panel);
    RectTransform& r = rectOf(*child);
    // The anchors span x 200 to 400 and y 0 to 300 of the panel. The size delta is added to that
    // span: 200 - 20 = 180 wide and 300 - 40 = 260 high.
    r.setAnchors({0.5f, 0}, {1, 1});  // right half, full height
    r.setPivot({0, 0});
    r.setSizeDelta({-20, -40});
    r.setAnchoredPosition({10, 20});
    // Lays out without running a frame, so the corners can be read at once.
    Canvas::layoutAll(engine);
    glm::vec3 c[4];
    r.worldCorners(c);
    // Canvas space starts at the bottom-left; world is pixels for an overlay.
    EXPECT_NEAR(c[0].x, (100 + 200 + 10) * scale(), 1e-3);
    // Corner 0 is the bottom-left and corner 2 the top-right. In units the child starts at x 100 +
    // 200 + 10 = 310 and y 200 + 20 = 220.
    EXPECT_NEAR(c[0].y, (200 + 20) * scale(), 1e-3);
    EXPECT_NEAR(c[2].x - c[0].x, 180 * scale(), 1e-3);
    EXPECT_NEAR(c[2].y - c[0].y, 260 * scale(), 1e-3);
    // A local position written directly is read back as the anchored position.
    child->transform().setLocalPosition(child->transform().localPosition() + glm::vec3(5, 0, 0));
    // The anchored position was 10, so moving the local position by 5 must give 15. Both are in
    // canvas units, so the window scale plays no part.
    EXPECT_EQ(r.anchoredPosition(), glm::vec2(15, 20));
}

TEST_F(WidgetsTest, SliderFollowsPressAndDragAndSetsWithoutNotify) {
    Slider* s = factory.slider(canvas, "Slider", 0.0f);
    rectOf(s->object()).place({0, 0}, {0, 0}, {100, 100}, {400, 40});
    std::vector<float> changes;
    s->onValueChanged().subscribe([&](float v) { changes.push_back(v); });
    Canvas::layoutAll(engine);

    // The track runs from 100 to 500 units, so x 200 is a quarter and x 400 three quarters of the
    // way.
    drag(px({200, 120}), px({400, 120}), 4);  // 25 % to 75 % of the track
    ASSERT_GE(changes.size(), 2u);
    // The first change comes from the press itself, before any movement; a slider that waited for
    // the drag would start at a higher value.
    EXPECT_NEAR(changes.front(), 0.25f, 1e-3);
    EXPECT_NEAR(s->value(), 0.75f, 1e-3);
    // The fill is sized through its right anchor, which equals the value as a fraction of its
    // parent's width.
    EXPECT_NEAR(s->fillRect()->anchorMax().x, 0.75f, 1e-3);
    EXPECT_EQ(s->fillRect()->object().parent()->name(), "Fill Area");

    changes.clear();
    // If this call notified, 0.1 would stand before 1.0 in the list below.
    s->setValueWithoutNotify(0.1f);
    s->setValue(7.0f);  // clamped
    EXPECT_THAT(changes, ElementsAre(1.0f));
    EXPECT_NEAR(s->fillRect()->anchorMax().x, 1.0f, 1e-6);
}

TEST_F(WidgetsTest, TextInputGainsFocusTakesTypingAndLosesFocus) {
    InputField* f = factory.inputField(canvas, "Search", "Search");
    rectOf(f->object()).place({0, 0}, {0, 0}, {100, 100}, {480, 64});
    // Gives the later click at (900, 200) something to land on, well clear of the field, which
    // ends at x 580.
    imageBox(canvas, "Elsewhere", {800, 100}, {200, 200});
    std::vector<std::string> log;
    f->onFocusGained().subscribe([&] { log.push_back("focus"); });
    f->onFocusLost().subscribe([&] { log.push_back("blur"); });
    f->onValueChanged().subscribe([&](const std::string& t) { log.push_back("changed:" + t); });
    f->onEndEdit().subscribe([&](const std::string& t) { log.push_back("end:" + t); });
    f->caretWidth = 5;
    f->caretBlinkRate = 1;
    Canvas::layoutAll(engine);

    click(px({200, 130}));
    EXPECT_TRUE(f->isFocused());
    engine.input().addText("a");
    tick();
    engine.input().addText("\xC3\xA9");  // one two-byte character
    tick();
    // Must remove the whole two-byte character; taking one byte would leave a broken sequence and
    // a different \"changed\" entry.
    engine.input().pressKey(Key::Backspace);
    tick();
    // The release gets its own frame, and the expected log has no further change for it.
    engine.input().releaseKey(Key::Backspace);
    tick();
    // Stops here if no caret was made, because the next line dereferences it. The width is
    // compared in canvas units, not scaled to pixels.
    ASSERT_NE(f->caretImage(), nullptr);
    EXPECT_EQ(f->caretImage()->rectTransform().sizeDelta().x, 5.0f);
    click(px({900, 200}));
    EXPECT_FALSE(f->isFocused());
    // The order is part of the contract: the end of the edit, with the final text, is reported
    // before the loss of focus.
    EXPECT_THAT(log, ElementsAre("focus", "changed:a", "changed:a\xC3\xA9", "changed:a", "end:a", "blur"));
    EXPECT_EQ(f->textComponent()->text(), "a");
}

TEST_F(WidgetsTest, CaretBlinksAtItsRate) {
    InputField* f = factory.inputField(canvas, "Search", "Search");
    f->caretBlinkRate = 2;  // on 0.25 s, off 0.25 s
    // Focuses from code, without a pointer. The samples then fall at 0.1 s (first on phase), 0.3 s
    // (off phase) and 0.55 s (on again).
    f->select();
    tick(0.1);
    EXPECT_TRUE(f->caretVisible());
    tick(0.2);
    EXPECT_FALSE(f->caretVisible());
    tick(0.25);
    EXPECT_TRUE(f->caretVisible());
}

// Records the drag events a scroll view's object receives.
class DragRecorder : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    // Public so that the test can compare it directly; it holds entries such as \"drag 400,240\".
    std::vector<std::string> log;
    void onBeginDrag(PointerEventData& e) override { add("begin", e); }
    void onDrag(PointerEventData& e) override { add("drag", e); }
    void onEndDrag(PointerEventData& e) override { add("end", e); }

private:
    void add(const char* what, PointerEventData& e) {
        // The casts drop fractions, so the text is exact only for whole-pixel positions like those
        // used here.
        log.push_back(std::string(what) + " " + std::to_string(int(e.position.x)) + "," +
                      std::to_string(int(e.position.y)));
    }
};

TEST_F(WidgetsTest, DragReachesTheScrollViewInScreenPixelsAndKeepsMoving) {
    ScrollView sv = factory.scrollView(canvas, "Scroll View");
    rectOf(*sv.root).place({0, 0}, {0, 0}, {300, 150}, {600, 600});
    auto* grid = sv.content->object().addComponent<GridLayoutGroup>();
    grid->cellSize = {180, 180};
    grid->constraintCount = 3;
    grid->fitHeight = true;
    // The 1 by 1 size is a placeholder, since the grid sets the cells to 180 by 180. With 900
    // units of content in a 600 unit view, 300 can be scrolled.
    for (int i = 0; i < 15; ++i) imageBox(&sv.content->object(), "Tile", {0, 0}, {1, 1});  // 5 rows: 900 high
    // Sits on the scroll view's root, so the log and the content's movement show that both receive
    // the same drag.
    auto* rec = sv.root->addComponent<DragRecorder>();
    Canvas::layoutAll(engine);
    // 1 is the top, where a new view starts.
    EXPECT_FLOAT_EQ(sv.scrollRect->verticalNormalizedPosition(), 1.0f);

    // Drag up by 150 canvas units = 100 screen pixels, past the drag threshold.
    press({400, 200});
    // Five moves, to 220, 240, 260, 280 and 300. The first one starts the drag and also delivers a
    // drag event at the same point, which moves nothing.
    for (int y = 220; y <= 300; y += 20) moveTo({400, float(y)});
    // The drag starts past the threshold, at +20 px: 80 px = 120 units follow.
    EXPECT_NEAR(sv.content->anchoredPosition().y, 120.0f, 1e-2);
    release({400, 300});
    EXPECT_THAT(rec->log, ElementsAre("begin 400,220", "drag 400,220", "drag 400,240", "drag 400,260", "drag 400,280",
                                      "drag 400,300", "end 400,300"));
    float afterDrag = sv.content->anchoredPosition().y;
    // Positive y moves the content up, in the direction of the drag, and the speed outlives the
    // release.
    EXPECT_GT(sv.scrollRect->velocity().y, 0.0f);
    frames(10);
    EXPECT_GT(sv.content->anchoredPosition().y, afterDrag + 1);  // inertia
    frames(600);
    // Compared exactly with zero: the glide has to stop, not just become very slow.
    EXPECT_EQ(sv.scrollRect->velocity().y, 0.0f);
    float pos = sv.scrollRect->verticalNormalizedPosition();
    // At the release the view stood at 1 - 120 / 300 = 0.6. The glide lowers that further but must
    // not end beyond the bottom, which is 0.
    EXPECT_GE(pos, 0.0f);
    EXPECT_LT(pos, 1.0f);
}

TEST_F(WidgetsTest, NormalisedPositionRunsFromTopToBottom) {
    ScrollView sv = factory.scrollView(canvas, "Scroll View");
    rectOf(*sv.root).place({0, 0}, {0, 0}, {0, 0}, {600, 400});
    // 1400 units of content in a view 400 high leave 1000 to scroll, so the offset is (1 -
    // position) * 1000; 0.25 gives 750.
    sv.content->setSizeDelta({0, 1400});
    Canvas::layoutAll(engine);
    sv.scrollRect->setVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(sv.content->anchoredPosition().y, 1000.0f, 1e-3);  // bottom edges meet
    sv.scrollRect->setVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(sv.scrollRect->verticalNormalizedPosition(), 0.25f, 1e-5);
    EXPECT_NEAR(sv.content->anchoredPosition().y, 750.0f, 1e-3);
    sv.scrollRect->setVerticalNormalizedPosition(1.0f);
    EXPECT_NEAR(sv.content->anchoredPosition().y, 0.0f, 1e-3);
}

TEST_F(WidgetsTest, PullingPastTheTopSpringsBack) {
    ScrollView sv = factory.scrollView(canvas, "Scroll View");
    rectOf(*sv.root).place({0, 0}, {0, 0}, {300, 150}, {600, 600});
    sv.content->setSizeDelta({0, 1200});
    Canvas::layoutAll(engine);
    // The pointer travels 200 pixels, which is 300 units. The release at the end of the drag lets
    // the spring take over.
    drag({400, 400}, {400, 200}, 4);  // pull the content down past its top
    // Offset 0 has the top edges together, so a negative one means a gap above the content.
    EXPECT_LT(sv.content->anchoredPosition().y, 0.0f);
    EXPECT_GT(sv.content->anchoredPosition().y, -300.0f);  // rubber band moves less than the pointer
    frames(120);
    EXPECT_NEAR(sv.content->anchoredPosition().y, 0.0f, 0.05);
}

TEST_F(WidgetsTest, GridPlacesActiveChildrenInFixedColumns) {
    SceneObject* content = box(canvas, "Content", {0, 0}, {600, 100});
    // Pins the content's top-left to the canvas's top-left, so the height the grid sets extends
    // downwards and the first cell stays put.
    rectOf(*content).setAnchors({0, 1}, {0, 1});
    rectOf(*content).setPivot({0, 1});
    auto* grid = content->addComponent<GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 20};
    // The order is left, right, top, bottom, as the positions and the height checked below show.
    grid->padding = {5, 0, 7, 3};
    // The column count is fixed: 600 units would hold five cells of this size in a row, but three
    // are placed.
    grid->constraintCount = 3;
    grid->fitHeight = true;
    std::vector<SceneObject*> kids;
    for (int i = 0; i < 8; ++i) kids.push_back(box(content, "Cell" + std::to_string(i), {0, 0}, {1, 1}));
    kids[1]->setActive(false);  // skipped: the rest close up
    Canvas::layoutAll(engine);

    auto topLeft = [&](SceneObject* o) {
        glm::vec3 c[4];
        rectOf(*o).worldCorners(c);
        // Corner 1 is the top-left. Dividing by the scale turns pixels into units, and subtracting
        // 1080 makes y count down from the top as a negative number.
        return glm::vec2(c[1]) / scale() - glm::vec2(0, 1080);  // from the canvas's top-left
    };
    auto near = [](glm::vec2 a, glm::vec2 b) { return glm::length(a - b) < 1e-3f; };
    EXPECT_TRUE(near(topLeft(kids[0]), {5, -7}));
    // Columns are 100 + 10 = 110 apart and rows 50 + 20 = 70. The third child is the second active
    // one, so it sits at x 5 + 110 = 115.
    EXPECT_TRUE(near(topLeft(kids[2]), {115, -7}));
    EXPECT_TRUE(near(topLeft(kids[4]), {5, -77}));   // 4th active child: second row
    EXPECT_TRUE(near(topLeft(kids[7]), {5, -147}));  // 7th active: third row
    // The grid replaces the 1 by 1 size that the child was created with.
    EXPECT_EQ(rectOf(*kids[7]).sizeDelta(), glm::vec2(100, 50));
    // Seven active cells in three columns make three rows, so the height is 200, not the 100 set
    // at first.
    EXPECT_FLOAT_EQ(rectOf(*content).rect().height, 7 + 3 * 50 + 2 * 20 + 3);
}

TEST_F(WidgetsTest, DropdownOpensChoosesAndClosesOnAClickOutside) {
    Dropdown* d = factory.dropdown(canvas, "Format", {"All", "2D", "3D"});
    rectOf(d->object()).place({0, 0}, {0, 0}, {100, 600}, {300, 60});
    std::vector<int> values;
    d->onValueChanged().subscribe([&](int v) { values.push_back(v); });
    Canvas::layoutAll(engine);

    click(px({200, 630}));
    ASSERT_TRUE(d->isExpanded());
    // Items hang below the box, 48 units each after an 8-unit margin.
    click(px({200, 600 - 6 - 8 - 48 * 2 - 24}));
    // That click was at y 466, the middle of the third item, which spans 490 down to 442. Choosing
    // closes the list.
    EXPECT_FALSE(d->isExpanded());
    // The value is a zero-based index, so \"3D\" is 2.
    EXPECT_THAT(values, ElementsAre(2));
    EXPECT_EQ(d->captionText()->text(), "3D");

    click(px({200, 630}));
    ASSERT_TRUE(d->isExpanded());
    click(px({1500, 100}));  // the blocker takes it
    EXPECT_FALSE(d->isExpanded());
    // Still a single entry: closing without a choice reports nothing.
    EXPECT_THAT(values, ElementsAre(2));
}

TEST_F(WidgetsTest, DisablingAnOpenDropdownClosesItAndClearsItsPointerState) {
    // Its own disable work and the selectable's both run (the hook is sealed).
    Dropdown* d = factory.dropdown(canvas, "Format", {"All", "2D", "3D"});
    rectOf(d->object()).place({0, 0}, {0, 0}, {100, 600}, {300, 60});
    Canvas::layoutAll(engine);
    click(px({200, 630}));
    ASSERT_TRUE(d->isExpanded());
    // These two preconditions matter, because without them the checks after disabling would pass
    // on a dropdown that never opened.
    ASSERT_TRUE(d->isPointerInside());
    // The mouse hasn't moved, so no exit event is due and the widget has to clear its hover state
    // itself.
    d->setEnabled(false);
    EXPECT_FALSE(d->isExpanded());
    EXPECT_FALSE(d->isPointerInside());
    EXPECT_EQ(d->currentState(), SelectionState::Normal);
}

TEST_F(WidgetsTest, TweensEaseAndDieWithOrWithoutCompleting) {
    SceneObject* tile = box(canvas, "Tile", {0, 0}, {10, 10});
    tile->transform().setLocalScale(glm::vec3(0));
    int completed = 0;
    TweenHandle h = tween::scaleTo(*tile, glm::vec3(1), 1.0f);
    h.onComplete([&] { ++completed; });
    // Half a second of a one-second tween: 1 - (1 - 0.5)^2 = 0.75.
    frames(30, 1.0 / 60);  // half way: ease-out quad gives 0.75
    EXPECT_NEAR(tile->transform().localScale().x, 0.75f, 1e-3);
    // A plain kill leaves the scale where it is and skips the completion callback; the next 60
    // frames would have finished the tween otherwise.
    h.kill();
    frames(60);
    EXPECT_NEAR(tile->transform().localScale().x, 0.75f, 1e-3);
    EXPECT_EQ(completed, 0);

    Image* img = tile->addComponent<Image>();
    img->setColor({1, 1, 1, 0});
    TweenHandle fade = tween::fadeTo(*img, 1.0f, 2.0f);
    fade.onComplete([&] { ++completed; });
    tick();
    // With true the tween jumps to its end value and runs its callback, although only one frame of
    // the two seconds has passed.
    fade.kill(true);
    EXPECT_EQ(img->alpha(), 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(fade.isActive());

    TweenHandle orphan = tween::scaleTo(*tile, glm::vec3(2), 1.0f);
    // Destroys the target of a running tween, which then has to end by itself. `tile` and `img`
    // must not be used after this, so only the handle is checked.
    engine.destroy(tile);
    frames(3);
    EXPECT_FALSE(orphan.isActive());
}

}  // namespace
}  // namespace vyrtest
