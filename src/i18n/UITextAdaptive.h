#pragma once
// Keeps a label's background as wide as its text plus the margin it had when
// enabled, never narrower than minWidth.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class UITextAdaptive : public engine::Component {
public:
    float minWidth = 0.0f;
    float offsetValue = 0.0f;
    engine::Ref<engine::ui::RectTransform> m_rect;
    engine::Ref<engine::ui::Text> m_Text;

    void AutoChangeWidth();

protected:
    void onEnable() override;
    void onUpdate() override { AutoChangeWidth(); }
};
