// Pointer events through the mouse module on a headless UI.
#include <gmock/gmock.h>

#include "engine/ui/BaseInputModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/ExecuteEvents.h"
#include "tests/ui/UiFixture.h"

using namespace engine;
using namespace engine::ui;
using ::testing::ElementsAre;

namespace vyrtest {
namespace {

// Checks which objects receive pointer and selection events, and in what order, as a pointer
// moves, presses and releases. Buttons from makeButton report twice into the shared events list,
// through an EventRecorder and through an onClick listener, so a single list shows both kinds in
// sequence. Most tests drive the mouse with the fixture's helpers. ScriptedModule stands in for
// the mouse in one of them and does the raycast, the press and the move itself.
class EventSystemTest : public UiTest {
protected:
    Button* makeButton(SceneObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
        Image* img = imageBox(parent, name, pos, size);
        img->object().addComponent<EventRecorder>(events);
        auto* b = img->object().addComponent<Button>();
        b->setTargetGraphic(img);
        b->onClick().subscribe([this, name] { events.push_back(name + ":onClick"); });
        return b;
    }
};

TEST_F(EventSystemTest, ClickThroughTheMouseModuleClicksOnce) {
    makeButton(canvas, "Play", {100, 100}, {200, 80});
    click({150, 130});
    // Only leaving the button brings the exit; the click alone ends with onClick.
    moveTo({1000, 1000});
    EXPECT_THAT(events, ElementsAre("Play:enter", "Play:down", "Play:up", "Play:click", "Play:onClick", "Play:exit"));
}

TEST_F(EventSystemTest, PressReleasedOutsideDoesNotClick) {
    makeButton(canvas, "Play", {100, 100}, {200, 80});
    moveTo({150, 130});
    press({150, 130});
    // The pointer leaves with the button still held. Exit comes at once, yet the later up still
    // goes to Play, which took the press; the release finds no Play under it, so there is no
    // click.
    moveTo({600, 600});
    release({600, 600});
    EXPECT_THAT(events, ElementsAre("Play:enter", "Play:down", "Play:exit", "Play:up"));
}

TEST_F(EventSystemTest, PressAndReleaseBetweenTwoFramesStillClicks) {
    makeButton(canvas, "Play", {100, 100}, {200, 80});
    moveTo({150, 130});
    // Both changes come before a single tick, so by then the button is already up. Looking only at
    // its current state would miss the click.
    engine.input().setMouseButton(MouseButton::Left, true);
    engine.input().setMouseButton(MouseButton::Left, false);
    tick();
    EXPECT_THAT(events, ElementsAre("Play:enter", "Play:down", "Play:up", "Play:click", "Play:onClick"));
}

TEST_F(EventSystemTest, DisabledButtonTakesThePressButDoesNotClick) {
    Button* b = makeButton(canvas, "Play", {100, 100}, {200, 80});
    // The graphic is still hit and the recorder still hears everything, so only the onClick entry
    // is missing.
    b->setInteractable(false);
    click({150, 130});
    EXPECT_THAT(events, ElementsAre("Play:enter", "Play:down", "Play:up", "Play:click"));
}

TEST_F(EventSystemTest, EventsGoToTheNearestHandlerUpTheHierarchy) {
    // Graphics inside a card: enter runs from the object hit up to the card;
    // moving between siblings leaves the card entered.
    Button* b = makeButton(canvas, "Card", {100, 100}, {400, 200});
    // Child positions count from the card's corner: Label covers x 110 to 210 and y 110 to 160,
    // Badge x 300 to 400 in the same rows, and Icon x 110 to 210 and y 220 to 270.
    Image* label = imageBox(&b->object(), "Label", {10, 10}, {100, 50});
    label->object().addComponent<EventRecorder>(events);
    Image* sibling = imageBox(&b->object(), "Badge", {200, 10}, {100, 50});
    sibling->object().addComponent<EventRecorder>(events);

    imageBox(&b->object(), "Icon", {10, 120}, {100, 50});  // no handler of its own

    moveTo({130, 130});  // over Label
    moveTo({330, 130});  // over Badge: Card stays entered
    // Badge handles the press itself, so the card gets neither a down nor a click from it.
    press({330, 130});
    release({330, 130});
    moveTo({130, 240});  // over Icon: the card takes the press
    // The card has been entered since the pointer reached Label, so its down follows without
    // another enter.
    press({130, 240});
    release({130, 240});
    EXPECT_THAT(events, ElementsAre("Label:enter", "Card:enter", "Label:exit", "Badge:enter", "Badge:down", "Badge:up",
                                    "Badge:click", "Badge:exit", "Card:down", "Card:up", "Card:click", "Card:onClick"));
}

TEST_F(EventSystemTest, HandlerMayDestroyItsButtonDuringTheClick) {
    Button* b = makeButton(canvas, "Close", {100, 100}, {200, 80});
    // A Ref turns empty when its object is destroyed, where a plain pointer would dangle. The
    // listener holds its own copy.
    Ref<SceneObject> obj(&b->object());
    b->onClick().subscribe([this, obj] { engine.destroyImmediate(obj.get()); });
    click({150, 130});
    // One more move after the object is gone: the event system had it entered and pressed a moment
    // ago and must cope with its absence.
    moveTo({160, 130});
    EXPECT_FALSE(obj);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Close:onClick"), 1);
}

// Lower and upper mean the first and the second canvas made, not the size of the numbers: the
// first case gives 5 to the first canvas and 0 to the second, and A on the first canvas wins.
struct RaycastCase {
    const char* name;
    int lowerSorting, upperSorting;  // canvases made in this order
    // Whether C can be hit at all. When false, the hit passes through it to B underneath.
    bool topSiblingTakesHits;
    const char* expected;
};

class RaycastOrderTest : public EventSystemTest, public ::testing::WithParamInterface<RaycastCase> {};

// A, B and C all cover the clicked point (100, 100), so only sorting order, creation order,
// sibling order and the raycast flag decide who gets it.
TEST_P(RaycastOrderTest, TheRightGraphicTakesTheHit) {
    const RaycastCase& c = GetParam();
    SceneObject* first = makeCanvas("First", c.lowerSorting);
    SceneObject* second = makeCanvas("Second", c.upperSorting);
    makeButton(first, "A", {0, 0}, {800, 800});
    makeButton(second, "B", {0, 0}, {800, 800});
    // Within the second canvas a later sibling covers B.
    Button* top = makeButton(second, "C", {0, 0}, {400, 400});
    top->targetGraphic()->setRaycastTarget(c.topSiblingTakesHits);

    std::vector<std::string> clicked;
    events.clear();
    click({100, 100});
    // Keeps the names of entries ending in ":onClick", which is 8 characters long. The length test
    // runs first so that size() - 8 cannot wrap below zero: "A:onClick" has 9 characters and
    // leaves "A".
    for (auto& e : events)
        if (e.size() > 8 && e.substr(e.size() - 8) == ":onClick") clicked.push_back(e.substr(0, e.size() - 8));
    EXPECT_THAT(clicked, ElementsAre(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, RaycastOrderTest,
                         ::testing::Values(RaycastCase{"HigherSortingOrderWinsOverCreationOrder", 5, 0, true, "A"},
                                           RaycastCase{"HigherSortingOrderOnTheLaterCanvas", 0, 5, true, "C"},
                                           RaycastCase{"LaterSiblingCoversEarlier", 0, 0, true, "C"},
                                           RaycastCase{"NonTargetLetsTheHitThrough", 0, 5, false, "B"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventSystemTest, EventTriggerReportsPointerAndSelectionEvents) {
    Button* b = makeButton(canvas, "Field", {100, 100}, {200, 80});
    auto* trigger = b->object().addComponent<EventTrigger>();
    std::vector<std::string> got;
    // The listener takes name through an init-capture, as a structured binding cannot be captured
    // directly before C++20. The pointers are to string literals, so they stay valid after this
    // list is gone.
    for (auto [type, name] :
         std::vector<std::pair<EventTriggerType, const char*>>{{EventTriggerType::PointerEnter, "enter"},
                                                               {EventTriggerType::PointerExit, "exit"},
                                                               {EventTriggerType::PointerDown, "down"},
                                                               {EventTriggerType::PointerUp, "up"},
                                                               {EventTriggerType::PointerClick, "click"},
                                                               {EventTriggerType::Select, "select"},
                                                               {EventTriggerType::Deselect, "deselect"},
                                                               {EventTriggerType::UpdateSelected, "update"}})
        trigger->addListener(type, [&got, name = name](BaseEventData&) { got.push_back(name); });
    // Pressing selects the field before it reports down, hence select ahead of down.
    click({150, 130});
    click({900, 900});  // elsewhere: exit, and the press there clears the selection
                        // Update-selected runs at the start of every frame the field is selected.
    EXPECT_THAT(got, ElementsAre("enter", "select", "down", "update", "up", "click", "update", "exit", "update",
                                 "deselect"));
}

// A module that presses wherever it is told, ignoring the mouse.
class ScriptedModule : public BaseInputModule {
public:
    glm::vec2 at{0, 0};
    // One-shot requests: process() clears both, so setting one acts in a single frame.
    bool pressNow = false, releaseNow = false;
    void process() override {
        data.eventSystem = eventSystem();
        data.position = at;
        eventSystem()->raycastAll(data, raycastCache_);
        data.pointerCurrentRaycast = findFirstRaycast(raycastCache_);
        // The press runs before the move, yet the test below expects enter ahead of down from one
        // tick, so processPress has to bring the enter itself.
        processPress(data, pressNow, releaseNow);
        processMove(data);
        pressNow = releaseNow = false;
    }
    // Kept between frames so that the release can find the object that took the press.
    PointerEventData data;
};

TEST_F(EventSystemTest, ReplacedInputModuleDrivesTheEvents) {
    makeButton(canvas, "Play", {100, 100}, {200, 80});
    mouse->setEnabled(false);
    auto* scripted = eventSystem->object().addComponent<ScriptedModule>();
    // The new module is current at once, before any tick.
    EXPECT_EQ(eventSystem->currentInputModule(), scripted);

    click({150, 130});  // the mouse is ignored now
    // Frames did run during that click, but with the scripted pointer at (0, 0), outside the
    // button.
    EXPECT_TRUE(events.empty());
    scripted->at = {150, 130};
    scripted->pressNow = true;
    tick();
    scripted->releaseNow = true;
    tick();
    EXPECT_THAT(events, ElementsAre("Play:enter", "Play:down", "Play:up", "Play:click", "Play:onClick"));
}

TEST_F(EventSystemTest, SelectionMovesAndUpdateSelectedReachesTheSelected) {
    Button* a = makeButton(canvas, "A", {100, 100}, {200, 80});
    makeButton(canvas, "B", {400, 100}, {200, 80});
    // A covers x 100 to 300 and B 400 to 600, so 150 selects A and 450 below moves the selection
    // to B.
    click({150, 130});
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), &a->object());
    click({450, 130});
    EXPECT_EQ(eventSystem->currentSelectedGameObject()->name(), "B");
    click({1500, 900});  // empty space clears it
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);
}

}  // namespace
}  // namespace vyrtest
