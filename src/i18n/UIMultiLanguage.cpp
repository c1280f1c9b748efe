/*
 * Polls the language component in the late update and, when its language differs from the one last
 * applied, looks up Id and writes the text found into the label. Each lookup ends by laying out
 * the parent canvas, even when the label kept its text.
 */
#include "i18n/UIMultiLanguage.h"

#include "app/VyrSpaceConfig.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "i18n/VyrSpaceLanguage.h"

engine::ui::Text* UIMultiLanguage::textInfo() {
    if (!lookedUp_) {
        // Set before the search, so a miss is remembered too: a text added later is not picked up.
        lookedUp_ = true;
        textInfo_ = object().getComponentInChildren<engine::ui::Text>(true);
    }
    return textInfo_.get();
}

void UIMultiLanguage::rebuildLayout() {
    if (auto* canvas = object().getComponentInParent<engine::ui::Canvas>()) canvas->layout();
}

void UIMultiLanguage::onStart() { rebuildLayout(); }

void UIMultiLanguage::onLateUpdate() {
    // Only read the configuration: a label must not create it.
    if (!VyrSpaceConfig::hasInstance()) return;
    VyrSpaceLanguage* language = VyrSpaceConfig::instance()->m_Language.get();
    if (!language || language->m_languageType == m_languageType) return;
    // Stored even when Id is -1; the comparison above then ends the work early until the language
    // changes again.
    m_languageType = language->m_languageType;
    if (Id != -1) RefreshInfo(Id);
}

void UIMultiLanguage::RefreshInfo(int id) {
    Id = id;
    std::optional<std::string> info;
    if (VyrSpaceConfig::hasInstance())
        if (VyrSpaceLanguage* language = VyrSpaceConfig::instance()->m_Language.get())
            info = language->GetLanguageInfoById(Id);
    if (info && !info->empty())
        if (engine::ui::Text* t = textInfo()) t->setText(*info);
    rebuildLayout();
}
