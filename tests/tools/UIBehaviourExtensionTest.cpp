// Coordinate setters, alpha and chained event-trigger hookup.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Image.h"
#include "support/EngineFixture.h"
#include "tools/UIBehaviourExtension.h"

using engine::ui::EventTriggerType;

// Checks the UI helpers on live scene objects from the engine fixture: setters that change one
// coordinate in local or world space, an alpha setter, and event hookup whose calls can be nested.
class UIBehaviourExt : public vyrtest::EngineTest {};

TEST_F(UIBehaviourExt, CoordinateSettersReplaceOneAxisOnly) {
    engine::SceneObject* parent = engine.createObject("Parent");
    // The parent only shifts, without rotation or scale, so a child's world position is its local
    // position plus (100, 200, 300).
    parent->transform().setLocalPosition({100, 200, 300});
    engine::SceneObject* child = engine.createObject("Child", parent);
    child->transform().setLocalPosition({1, 2, 3});
    auto& t = child->transform();

    UIBehaviourExtension::SetLocalPosY(t, 9);
    EXPECT_EQ(t.localPosition(), glm::vec3(1, 9, 3));
    UIBehaviourExtension::SetPosX(t, 5);
    EXPECT_FLOAT_EQ(t.position().x, 5);
    // World y is the local 9 set above plus the parent's 200. The world x of 5 is stored as local
    // 5 - 100 = -95, and world z 0 becomes local -300.
    EXPECT_FLOAT_EQ(t.position().y, 209);
    EXPECT_FLOAT_EQ(t.localPosition().x, -95);
    UIBehaviourExtension::SetPosZ(t, 0);
    EXPECT_FLOAT_EQ(t.localPosition().z, -300);
}

TEST_F(UIBehaviourExt, ChangeAlphaKeepsTheColour) {
    auto* image = engine.createObject("Image")->addComponent<engine::ui::Image>();
    image->setColor({0.2f, 0.4f, 0.6f, 1});
    UIBehaviourExtension::ChangeAlpha(*image, 0.25f);
    EXPECT_EQ(image->color(), glm::vec4(0.2f, 0.4f, 0.6f, 0.25f));
}

TEST_F(UIBehaviourExt, TriggerEntriesChainOnOneTrigger) {
    auto* button = engine.createObject("Button")->addComponent<engine::ui::Button>();
    std::vector<std::string> fired;
    // The inner call runs first and its result is the target of the outer one. Both entries must
    // land on one EventTrigger, not on a second component.
    UIBehaviourExtension::OnEventTriggerEvent(
        UIBehaviourExtension::OnEventTriggerEvent(*button, EventTriggerType::PointerEnter,
                                                  [&](engine::ui::BaseEventData&) { fired.push_back("enter"); }),
        EventTriggerType::PointerExit, [&](engine::ui::BaseEventData&) { fired.push_back("exit"); });
    EXPECT_EQ(button->object().getComponents<engine::ui::EventTrigger>().size(), 1u);

    auto* trigger = button->object().getComponent<engine::ui::EventTrigger>();
    engine::ui::PointerEventData e;
    // Fired in the opposite order to the hookup, so each event must reach its own handler and no
    // other.
    trigger->onPointerExit(e);
    trigger->onPointerEnter(e);
    EXPECT_EQ(fired, (std::vector<std::string>{"exit", "enter"}));
}
