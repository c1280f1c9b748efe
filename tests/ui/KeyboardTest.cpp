// The keyboard as the window feeds it: every press of a frame in order, the
// platform's key repeat, and keys held by a focused text field or an open
// dropdown, which no other reader sees.
#include <gmock/gmock.h>

#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/UiFactory.h"
#include "tests/ui/UiFixture.h"

using namespace engine;
using namespace engine::ui;
using ::testing::ElementsAre;

namespace vyrtest {
namespace {

// Counts what an ordinary screen would see of the keyboard each frame.
class KeyWatcher : public Component {
public:
    // Grows over the frames until a test clears it. One key press can leave two entries, "down N"
    // from keyDown and "event" from the event list.
    std::vector<std::string> seen;

protected:
    void onUpdate() override {
        const Input& in = engine().input();
        for (Key k : {Key::Home, Key::Escape, Key::Alpha1, Key::V, Key::Return})
            if (in.keyDown(k)) seen.push_back("down " + std::to_string(int(k)));
        // Asks whether the key is held, so it adds an entry for every frame Shift stays down.
        if (in.key(Key::LeftShift)) seen.push_back("shift");
        for (const KeyEvent& e : in.keyEvents()) seen.push_back(e.text.empty() ? "event" : "text " + e.text);
    }
};

class KeyboardTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        watcher = engine.createObject("Screen")->addComponent<KeyWatcher>();
    }
    // Returns a field that has the focus, with the watcher's list empty. The layout must come
    // before the click, which needs the final rectangle: x 100 to 580 and y 100 to 164 contain
    // (200, 130).
    InputField* focusedField(const std::string& text = "") {
        InputField* f = factory.inputField(canvas, "Search", "Search");
        rectOf(f->object()).place({0, 0}, {0, 0}, {100, 100}, {480, 64});
        f->setTextWithoutNotify(text);
        Canvas::layoutAll(engine);
        click({200, 130});
        EXPECT_TRUE(f->isFocused());
        tick();
        watcher->seen.clear();
        return f;
    }
    // Press and release with no tick between them, so both fall into the same frame.
    void tap(Key k) {
        engine.input().pressKey(k);
        engine.input().releaseKey(k);
    }
    // engine belongs to a base class and is therefore constructed before this member.
    UiFactory factory{engine};
    KeyWatcher* watcher = nullptr;
};

TEST_F(KeyboardTest, PressesWithinOneFrameAllCountInOrderWithRepeats) {
    Input& in = engine.input();
    tap(Key::A);
    tap(Key::A);
    in.pressKey(Key::B);
    in.repeatKey(Key::B);
    in.repeatKey(Key::B);
    in.addText("b");
    tick();
    std::vector<std::string> got;
    // Keys are written as their number, with an "r" for a repeat, and text in quotes.
    for (const KeyEvent& e : in.keyEvents())
        got.push_back(e.text.empty() ? std::to_string(int(e.key)) + (e.repeat ? "r" : "") : "'" + e.text + "'");
    const std::string a = std::to_string(int(Key::A)), b = std::to_string(int(Key::B));
    EXPECT_THAT(got, ElementsAre(a, a, b, b + "r", b + "r", "'b'"));
    // A is already released, but its press in this frame still counts; B is still held.
    EXPECT_TRUE(in.keyDown(Key::A));
    EXPECT_TRUE(in.key(Key::B));
    tick();
    EXPECT_TRUE(in.keyEvents().empty()) << "events last one frame";
    EXPECT_FALSE(in.keyDown(Key::B)) << "a repeat is no new press";
}

TEST_F(KeyboardTest, HeldBackspaceKeepsDeletingAndEveryPressOfAFrameCounts) {
    InputField* f = focusedField("search words");
    Input& in = engine.input();
    in.pressKey(Key::Backspace);
    tick();
    EXPECT_EQ(f->text(), "search word");
    // Four repeats take "word" off and leave the space before it.
    for (int i = 0; i < 4; ++i) in.repeatKey(Key::Backspace);  // the platform's repeat, all in one frame
    tick();
    EXPECT_EQ(f->text(), "search ");
    in.releaseKey(Key::Backspace);
    // The taps remove the space and the h, leaving "searc" for the typed x.
    tap(Key::Backspace);
    tap(Key::Backspace);
    in.addText("x");
    tick();
    EXPECT_EQ(f->text(), "searcx") << "two taps, then the typed text, in order";
    EXPECT_TRUE(f->isFocused());
}

TEST_F(KeyboardTest, AFocusedFieldTakesTheKeyboardUntilItIsLeft) {
    InputField* f = focusedField();
    Input& in = engine.input();
    in.pressKey(Key::Home);
    in.pressKey(Key::Alpha1);
    in.addText("1");
    in.pressKey(Key::LeftShift);
    in.pressKey(Key::V);
    in.addText("V");
    tick();
    // The releases come in a frame of their own, and the watcher must see nothing of that one
    // either.
    for (Key k : {Key::Home, Key::Alpha1, Key::LeftShift, Key::V}) in.releaseKey(k);
    tick();
    EXPECT_THAT(watcher->seen, ElementsAre()) << "no key reached the screen";
    EXPECT_TRUE(f->isFocused());
    EXPECT_EQ(f->text(), "1V");

    // Escape leaves the field and is not seen as back; the next one is.
    tap(Key::Escape);
    tick();
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);
    // The field loses the focus in this very frame, and its Escape must stay hidden all the same.
    EXPECT_THAT(watcher->seen, ElementsAre());
    tap(Key::Escape);  // the very next frame
    tick();
    EXPECT_THAT(watcher->seen, ElementsAre("down " + std::to_string(int(Key::Escape)), "event"));
}

TEST_F(KeyboardTest, ReturnEndsTheEditWithoutReachingTheScreen) {
    InputField* f = focusedField("hotpot");
    std::vector<std::string> ends;
    f->onEndEdit().subscribe([&](const std::string& t) { ends.push_back(t); });
    tap(Key::Return);
    tick();
    // A second frame, in which a late Return or a repeated end of the edit would show up.
    tick();
    EXPECT_FALSE(f->isFocused());
    EXPECT_THAT(ends, ElementsAre("hotpot"));
    EXPECT_THAT(watcher->seen, ElementsAre());
}

TEST_F(KeyboardTest, EscapeClosesAnOpenDropdownOnly) {
    Dropdown* d = factory.dropdown(canvas, "Visibility", {"Public", "Private", "Friends"});
    rectOf(d->object()).place({0, 0}, {0, 0}, {100, 600}, {300, 60});
    std::vector<int> values;
    d->onValueChanged().subscribe([&](int v) { values.push_back(v); });
    Canvas::layoutAll(engine);
    click({200, 630});
    ASSERT_TRUE(d->isExpanded());
    watcher->seen.clear();
    tap(Key::Escape);
    tick();
    EXPECT_FALSE(d->isExpanded());
    // Escape must not surface a frame late, once the dropdown no longer holds the keys.
    tick();
    EXPECT_THAT(watcher->seen, ElementsAre()) << "the screen behind never saw Escape";

    // Keys choose too: Down twice, Return.
    click({200, 630});
    ASSERT_TRUE(d->isExpanded());
    tap(Key::Down);
    tap(Key::Down);
    tick();
    tap(Key::Return);
    tick();
    EXPECT_FALSE(d->isExpanded());
    // Both Downs of the one frame count, moving from 0 to 2, "Friends". The single entry also
    // shows that neither stepping through the options nor the earlier Escape reported a value.
    EXPECT_THAT(values, ElementsAre(2));
}

TEST_F(KeyboardTest, TheWheelScrollsAListByOneRow) {
    ScrollView v = factory.scrollView(canvas, "List");
    rectOf(*v.root).place({0, 0}, {0, 0}, {100, 100}, {600, 500});
    auto* grid = v.content->object().addComponent<GridLayoutGroup>();
    grid->cellSize = {180, 120};
    grid->spacing = {10, 16};
    grid->constraintCount = 3;
    grid->fitHeight = true;
    // 30 tiles in 3 columns make 10 rows, 10 * 120 + 9 * 16 = 1344 high against a view of 500, so
    // the three notches below do not reach the end.
    for (int i = 0; i < 30; ++i) box(&v.content->object(), "Tile", {0, 0}, {10, 10})->addComponent<Image>();
    Canvas::layoutAll(engine);
    moveTo({300, 300});
    const float start = v.content->anchoredPosition().y;
    engine.input().addScroll(-1);  // one notch toward the user: down the list
    tick();
    // One row is the cell height plus the vertical spacing, 120 + 16 = 136.
    EXPECT_NEAR(v.content->anchoredPosition().y - start, 136.0f, 1e-3);
    engine.input().addScroll(-2);
    tick();
    // Measured from the start: one notch and then two more make 3 * 136 = 408.
    EXPECT_NEAR(v.content->anchoredPosition().y - start, 3 * 136.0f, 1e-3);
}

}  // namespace
}  // namespace vyrtest
