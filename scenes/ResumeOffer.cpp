/*
 * Builds the resume card with its two buttons, hides it, and puts the controller that works it on
 * the card's parent. The controller receives the card, the buttons and the resume label, so it can
 * show the card and write the time.
 */
#include "scenes/ResumeOffer.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "i18n/UIMultiLanguage.h"
#include "local/LocalTexts.h"

namespace scenes {

using namespace engine;
using namespace engine::ui;

LocalResumeCtrl* BuildResumeOffer(UiFactory& f, SceneObject* parent, glm::vec2 anchor, glm::vec2 position) {
    const Theme& th = f.theme();
    SceneObject* card = f.panel(parent, "Panel_Resume", glm::vec4(glm::vec3(th.surface), 0.94f), th.card);
    rectOf(*card).place(anchor, anchor, position, {720, 112});
    // The card's bare areas let clicks through; the two buttons still take theirs.
    card->getComponent<Image>()->setRaycastTarget(false);
    Button* resume = f.button(card, "Button_Resume", "Resume from 00:00", true);
    // The widths fill the 720 card: 24 + 400 + 24 between the buttons + 248 + 24.
    rectOf(resume->object()).place({0, 0.5f}, {0, 0.5f}, {24, 0}, {400, 72});
    resume->object().getComponent<Image>()->setSprite(th.pill);
    Button* startOver = f.button(card, "Button_StartOver", "Start over", false);
    rectOf(startOver->object()).place({1, 0.5f}, {1, 0.5f}, {-24, 0}, {248, 72});
    startOver->object().getComponent<Image>()->setSprite(th.pill);
    // Relies on f.button naming its label child "Text". This label is fixed and gets a language
    // id; the resume label carries a time, so it goes to the controller instead.
    startOver->object().find("Text")->addComponent<UIMultiLanguage>()->Id = LocalTexts::kStartOver;
    // Hidden until there is something to offer. The controller sits on the parent because on the
    // card it would be switched off along with it.
    card->setActive(false);
    auto* ctrl = parent->addComponent<LocalResumeCtrl>();
    ctrl->Panel_Resume = card;
    ctrl->Button_Resume = resume;
    ctrl->Text_Resume = resume->object().find("Text")->getComponent<Text>();
    ctrl->Button_StartOver = startOver;
    return ctrl;
}

}  // namespace scenes
