/*
 * Measures on enabling how much wider the rect is than the first text found below it, then sets
 * the width on each update to the text's preferred width plus that margin.
 */
#include "i18n/UITextAdaptive.h"

#include "engine/core/SceneObject.h"

void UITextAdaptive::onEnable() {
    m_rect = &engine::ui::rectOf(object());
    m_Text = nullptr;
    for (size_t i = 0; i < object().childCount() && !m_Text; ++i)
        m_Text = object().child(i)->getComponentInChildren<engine::ui::Text>(true);
    // A rect 200 wide around a text 150 wide gives 50; a text grown to 180 then asks for 230.
    if (m_rect && m_Text) offsetValue = m_rect->rect().width - m_Text->preferredWidth();
}

void UITextAdaptive::AutoChangeWidth() {
    engine::ui::RectTransform* rect = m_rect.get();
    engine::ui::Text* text = m_Text.get();
    if (!rect || !text) return;
    rect->setSizeWithCurrentAnchors(engine::ui::Axis::Vertical, rect->rect().height);
    float wanted = text->preferredWidth() + offsetValue;
    rect->setSizeWithCurrentAnchors(engine::ui::Axis::Horizontal, wanted > minWidth ? wanted : minWidth);
}
