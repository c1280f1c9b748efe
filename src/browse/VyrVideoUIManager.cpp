/*
 * Wires the buttons, search field and quit panel once, then on each update moves the marker and
 * compares the avatar button with the login flag. A main button either sets m_EnumPageType and
 * announces it through ActionRefreshEnumPageType, or opens another screen and leaves the page as
 * it was; the marker follows m_EnumPageType alone. The first announcement comes from onStart, so a
 * listener that needs it must have subscribed by then.
 */
#include "browse/VyrVideoUIManager.h"

#include <algorithm>

#include "app/GameHintManager.h"
#include "app/GameSceneManager.h"
#include "app/VyrSpaceConfig.h"
#include "browse/BrowseRoutes.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tween.h"
#include "service/VyrTouch.h"
#include "tools/UIBehaviourExtension.h"
#include "browse/ClassUserImg.h"

using engine::ui::EventTriggerType;
using LumoraSpace::EnumPageType;

void VyrVideoUIManager::OnSingletonCreate() {
    // The handlers hold a Ref, not a bare this, and resolve it when they run, so a call that
    // arrives after the manager is gone does nothing.
    engine::Ref<VyrVideoUIManager> self(this);
    for (size_t i = 0; i < MainButtons.size(); ++i)
        if (engine::ui::Button* b = MainButtons[i].get())
            b->onClick().subscribe([self, i] {
                if (VyrVideoUIManager* m = self.get()) m->OnClickMainButtons(int(i));
            });

    // Measured before the Select handler can widen the box, because Deselect restores this width;
    // taken later it could already be 400.
    if (engine::ui::Image* bg = Image_SearchBoxBG.get())
        Image_SearchBoxBGStartSize = {engine::ui::rectOf(bg->object()).rect().width,
                                      engine::ui::rectOf(bg->object()).rect().height};
    if (engine::ui::InputField* search = InputField_Search.get()) {
        engine::Ref<engine::ui::Image> bg = Image_SearchBoxBG;
        UIBehaviourExtension::OnEventTriggerEvent(*search, EventTriggerType::Select, [bg](engine::ui::BaseEventData&) {
            if (engine::ui::Image* i = bg.get())
                engine::ui::rectOf(i->object())
                    .setSizeWithCurrentAnchors(engine::ui::Axis::Horizontal, kSearchBoxFocusWidth);
        });
        UIBehaviourExtension::OnEventTriggerEvent(
            *search, EventTriggerType::Deselect, [self](engine::ui::BaseEventData&) {
                VyrVideoUIManager* m = self.get();
                engine::ui::Image* i = m ? m->Image_SearchBoxBG.get() : nullptr;
                if (i)
                    engine::ui::rectOf(i->object())
                        .setSizeWithCurrentAnchors(engine::ui::Axis::Horizontal, m->Image_SearchBoxBGStartSize.x);
            });
        search->caretWidth = 5.0f;
        search->customCaretColor = true;
        search->caretColor = glm::vec4(1.0f);
        search->caretBlinkRate = 1.0f;
        search->onValueChanged().subscribe([self](const std::string& text) {
            if (VyrVideoUIManager* m = self.get()) m->ActionSearchOnValueChanged.invoke(text);
        });
    }

    if (engine::SceneObject* panel = Panel_Quit.get()) panel->setActive(false);
    HookQuitButton(Button_QuitCancel.get());
    HookQuitButton(Button_QuitConfirm.get());
    if (engine::ui::Button* cancel = Button_QuitCancel.get()) {
        engine::Ref<engine::ui::Button> cancelRef(cancel);
        cancel->onClick().subscribe([self, cancelRef] {
            // The panel is about to vanish from under the pointer, so the hover scale is undone
            // here without relying on a PointerExit.
            if (engine::ui::Button* c = cancelRef.get())
                c->transform().setLocalScale(glm::vec3(kQuitButtonNormalScale));
            if (VyrVideoUIManager* m = self.get())
                if (engine::SceneObject* panel = m->Panel_Quit.get()) panel->setActive(false);
        });
    }
    if (engine::ui::Button* confirm = Button_QuitConfirm.get())
        confirm->onClick().subscribe([self] {
            if (VyrVideoUIManager* m = self.get()) m->OnClickButtonQuitConfirm();
        });
    // Hidden at first, so that RefreshLocalUser sees a difference once the user is signed in and
    // then sets up the avatar and its click handler.
    if (engine::ui::Button* user = Button_LocalUser.get()) user->object().setActive(false);
}

// Scales the button to 1.2 on enter and back to 1.0 on exit. The inner call runs first, and what
// it returns receives the second trigger. A null button is ignored.
void VyrVideoUIManager::HookQuitButton(engine::ui::Button* button) {
    if (!button) return;
    engine::Ref<engine::ui::Button> ref(button);
    auto scaleTo = [ref](float s) {
        return [ref, s](engine::ui::BaseEventData&) {
            if (engine::ui::Button* b = ref.get()) b->transform().setLocalScale(glm::vec3(s));
        };
    };
    UIBehaviourExtension::OnEventTriggerEvent(UIBehaviourExtension::OnEventTriggerEvent(*button,
                                                                                        EventTriggerType::PointerEnter,
                                                                                        scaleTo(kQuitButtonOverScale)),
                                              EventTriggerType::PointerExit, scaleTo(kQuitButtonNormalScale));
}

void VyrVideoUIManager::onStart() {
    // The press of main button 0, so the home page is selected.
    OnClickMainButtons(0);
}

void VyrVideoUIManager::onUpdate() {
    UpdateMainButtonSelectPos();
    RefreshLocalUser();
}

// Buttons 2, 3 and 5 open other screens; the rest select page index + 1, so button 0 gives
// HomePage (1) and button 1 RecommendPage (2). An index without a button still runs its case, just
// without touching an image.
void VyrVideoUIManager::OnClickMainButtons(int index) {
    engine::ui::Button* button = index >= 0 && index < int(MainButtons.size()) ? MainButtons[size_t(index)].get()
                                                                               : nullptr;
    engine::ui::Image* image = button ? button->object().getComponent<engine::ui::Image>() : nullptr;
    switch (index) {
        case 2:
            if (image) SelectAnimMainButton(*image);
            BrowseRoutes::OpenPlayerView(ToString(LumoraSpace::EnumVideoTag::ShortVideos), nullptr);
            return;
        case 3: {
            if (image) SelectAnimMainButton(*image);
            // The avatar button stands for the login state, which RefreshLocalUser keeps in step.
            // When it is missing or inactive the user gets the login hint and no player view
            // opens.
            engine::ui::Button* user = Button_LocalUser.get();
            if (!user || !user->object().activeInHierarchy()) {
                if (GameHintManager* hint = GameHintManager::instance()) hint->HintLogin();
                return;
            }
            BrowseRoutes::OpenPlayerView(ToString(LumoraSpace::EnumVideoTag::FollowUserVideos), nullptr);
            return;
        }
        case 5:
            if (image) SelectAnimMainButton(*image);
            GameSceneManager::LoadSceneAsync("VyrPlayerLocal");
            return;
        default:
            if (image) image->setColor(glm::vec4(0.0f));
            m_EnumPageType = static_cast<EnumPageType>(index + 1);
            // The field is set before the event, so a listener that reads it sees the new page.
            // Pressing the current page's button announces that page again.
            ActionRefreshEnumPageType.invoke(m_EnumPageType);
    }
}

// Raises the alpha to 1 with the colour unchanged, then lowers it to 0. The second tween starts on
// completion of the first so that they don't compete for the alpha; the Ref covers an image
// destroyed in between.
void VyrVideoUIManager::SelectAnimMainButton(engine::ui::Image& image) {
    glm::vec4 c = image.color();
    engine::Ref<engine::ui::Image> ref(&image);
    engine::ui::tween::colorTo(image, {c.r, c.g, c.b, 1.0f}, 1.0f).onComplete([ref] {
        if (engine::ui::Image* i = ref.get()) engine::ui::tween::fadeTo(*i, 0.0f, 1.0f);
    });
}

void VyrVideoUIManager::UpdateMainButtonSelectPos() {
    if (m_EnumPageType == EnumPageType::Null) return;
    engine::SceneObject* marker = RawImage_MainButtonSelect.get();
    // Reverses the index + 1 of OnClickMainButtons: LivePage (5) belongs to button 4. A page
    // without a button leaves the marker where it is.
    size_t target = size_t(int(m_EnumPageType) - 1);
    engine::ui::Button* button = target < MainButtons.size() ? MainButtons[target].get() : nullptr;
    if (!marker || !button) return;
    // The share of the remaining distance to cover now: a delta of 0.02 gives 0.2, a fifth of the
    // way. The clamp makes a delta of 0.1 or more land on the button instead of overshooting it.
    float t = std::clamp(float(engine().time().deltaTime()) * 10.0f, 0.0f, 1.0f);
    glm::vec3 from = marker->transform().position();
    glm::vec3 to = button->transform().position();
    marker->transform().setPosition(from + (to - from) * t);
}

void VyrVideoUIManager::RefreshLocalUser() {
    engine::ui::Button* user = Button_LocalUser.get();
    if (!user || !VyrSpaceConfig::hasInstance()) return;
    VyrSpaceConfig* config = VyrSpaceConfig::instance();
    if (user->object().activeInHierarchy() == config->userIsLogin) return;
    user->object().setActive(config->userIsLogin);
    // Ends here after a sign-out, but also while a parent object is inactive: the button then
    // still counts as hidden, so the next update tries again.
    if (!user->object().activeInHierarchy()) return;
    LumoraSpace::UserInfoRef local = config->m_localUserInfo();
    engine::Log::info("VyrVideoUIManager==>刷新本地用户头像：" + (local ? local->id : std::string()));
    if (auto* avatar = user->object().getComponent<ClassUserImg>())
        avatar->RefreshUserDataByDataUserInfo(local, nullptr);
    // Removes the handler of an earlier sign-in, which would otherwise open that user's page too.
    // The new handler keeps the record fetched above.
    user->onClick().clear();
    user->onClick().subscribe([local] { BrowseRoutes::OpenUserPage(local, true); });
}

// Acts only in the VyrSpace scene and while GlobalBack is empty. With text in the search field,
// the first press clears it and the next one shows the quit panel.
void VyrVideoUIManager::OnBACK() {
    if (engine().activeScene().name() != "VyrSpace" || !VyrTouch::GlobalBack.empty()) return;
    engine::ui::InputField* search = InputField_Search.get();
    if (search && !search->text().empty()) {
        search->setText("");
        return;
    }
    if (engine::SceneObject* panel = Panel_Quit.get()) panel->setActive(true);
}

void VyrVideoUIManager::OnHOME() {
    // From VyrSpace this loads the same scene again; in other scenes the key has no effect here.
    if (engine().activeScene().name() == "VyrSpace") GameSceneManager::LoadSceneAsync("VyrSpace");
}

void VyrVideoUIManager::OnClickButtonQuitConfirm() {
    engine::Log::info("VyrVideoUIManager==>确认退出!");
    engine().requestQuit();
}
