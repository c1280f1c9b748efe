#pragma once
// A label that fills itself from the language table by text ID, in the first
// frame the language component exists and again whenever its language
// changes. An ID the table lacks (or an empty text) keeps the scene's text.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

class UIMultiLanguage : public engine::Component {
public:
    int Id = -1;  // none
    std::string m_languageType;

    void RefreshInfo(int id);
    // The first text on this object or below it; looked up once.
    engine::ui::Text* textInfo();

protected:
    void onStart() override;
    void onLateUpdate() override;

private:
    void rebuildLayout();
    engine::Ref<engine::ui::Text> textInfo_;
    bool lookedUp_ = false;
};
