/*
 * Builds one card that holds the parts for loading, empty and failed states together: a spinner, a
 * failure mark, two text lines and a retry button. The parts are handed to a ListStateView on a
 * stretched holder around the card, which is what the caller gets back. The texts start empty, and
 * the builder itself picks no state.
 */
#include "scenes/StateViews.h"

#include "app/AnimLoading.h"
#include "browse/ListStateView.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "scenes/SceneLayout.h"

namespace scenes {

using namespace engine;
using namespace engine::ui;

ListStateView* BuildStateView(UiFactory& f, SceneObject* parent, glm::vec2 centre) {
    const Theme& th = f.theme();
    constexpr float kW = 980, kH = 300;
    SceneObject* holder = f.engine().createObject("ListStateView", parent);
    rectOf(*holder).stretch();
    // The view sits on the holder and not on the card, so the card can be switched off without
    // switching off the component that controls it.
    auto* view = holder->addComponent<ListStateView>();

    SceneObject* card = f.panel(holder, "Panel_State", th.surface, th.card);
    // centre counts y downward and the layout counts it upward, so a centre of (0, -110) raises
    // the card by 110.
    rectOf(*card).place({0.5f, 0.5f}, {0.5f, 0.5f}, {centre.x, -centre.y}, {kW, kH});
    card->getComponent<Image>()->setRaycastTarget(false);
    view->Panel_State = card;

    // The failed state's mark: a danger-coloured disc with "!".
    SceneObject* mark = f.panel(card, "Image_Failed", th.danger, th.disc);
    // Centred across the card: 980 / 2 - 28 = 462. From top to bottom follow the title at 100, the
    // detail at 150 and the button at 206, which ends at 270 of 300.
    at(mark, kW / 2 - 28, 28, 56, 56);
    mark->getComponent<Image>()->setRaycastTarget(false);
    Text* bang = f.text(mark, "Text", "!", 36, glm::vec4(1.0f), TextAnchor::MiddleCenter, true);
    rectOf(bang->object()).stretch();
    view->Image_Failed = mark;

    // Loading: the house spinner where the mark would be.
    if (AnimLoading* spinner = AnimLoading::AddAnimLoading(card)) {
        // Its centre is 58 below the card's top, next to the mark's at 56, so the two share one
        // place and should not show together.
        rectOf(spinner->object()).place({0.5f, 1.0f}, {0.5f, 0.5f}, {0, -58}, {0.8f, 0.8f});
        spinner->isLoading = true;
        // Set only when a spinner was made; otherwise the view has to do without one.
        view->Spinner = &spinner->object();
    }

    Text* title = f.text(card, "Text_Title", "", 32, th.textPrimary, TextAnchor::MiddleCenter, true);
    at(&title->object(), 40, 100, kW - 80, 48);
    view->Text_Title = title;
    Text* detail = f.text(card, "Text_Detail", "", 24, th.textSecondary, TextAnchor::MiddleCenter);
    at(&detail->object(), 40, 150, kW - 80, 40);
    view->Text_Detail = detail;

    Button* retry = f.button(card, "Button_Retry", "Try again", true);
    at(&retry->object(), kW / 2 - 130, 206, 260, 64);
    view->Button_Retry = retry;
    return view;
}

}  // namespace scenes
