#pragma once
// The main screen: main buttons that switch the content pages or open other
// screens, a marker that glides to the selected button, the search box, the
// signed-in user's avatar and the quit panel. Hears the BACK and HOME keys.
#include <string>
#include <vector>

#include "app/BaseMonoSingleton.h"
#include "content/Enums.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "service/IVyrMenuEventDefault.h"

class VyrVideoUIManager : public app::BaseMonoSingleton<VyrVideoUIManager>, public IVyrMenuEventDefault {
public:
    static constexpr float kQuitButtonOverScale = 1.2f;
    static constexpr float kQuitButtonNormalScale = 1.0f;
    static constexpr float kSearchBoxFocusWidth = 400.0f;

    std::vector<engine::Ref<engine::ui::Button>> MainButtons;
    engine::Ref<engine::SceneObject> RawImage_MainButtonSelect;
    engine::Ref<engine::ui::Image> Image_SearchBoxBG;
    engine::Ref<engine::ui::InputField> InputField_Search;
    engine::Event<const std::string&> ActionSearchOnValueChanged;
    engine::Ref<engine::ui::Button> Button_Msgs;
    engine::Ref<engine::ui::Button> Button_LocalUser;  // carries a ClassUserImg
    engine::Ref<engine::SceneObject> Panel_Quit;
    engine::Ref<engine::ui::Button> Button_QuitCancel;
    engine::Ref<engine::ui::Button> Button_QuitConfirm;
    LumoraSpace::EnumPageType m_EnumPageType = LumoraSpace::EnumPageType::Null;
    engine::Event<LumoraSpace::EnumPageType> ActionRefreshEnumPageType;

    void OnClickMainButtons(int index);
    void UpdateMainButtonSelectPos();
    void SelectAnimMainButton(engine::ui::Image& image);
    void OnClickButtonQuitConfirm();
    void OnBACK() override;
    void OnHOME() override;

    glm::vec2 searchBoxStartSize() const { return Image_SearchBoxBGStartSize; }

protected:
    void OnSingletonCreate() override;
    void onStart() override;
    void onUpdate() override;

private:
    void RefreshLocalUser();
    void HookQuitButton(engine::ui::Button* button);

    glm::vec2 Image_SearchBoxBGStartSize{0.0f};
};
