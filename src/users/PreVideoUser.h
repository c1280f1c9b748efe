#pragma once
// A tile of a user's list: views and likes under the cover, a review badge
// on the user's own works, and a public/private selector on the user's own
// works and private videos. Changing the selector sends the new visibility
// without waiting and takes the tile out of view at once.
#include "browse/BaseContentPreVideo.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class UIMultiLanguage;

class PreVideoUser : public BaseContentPreVideo {
public:
    // Parts of the tile template.
    engine::Ref<engine::ui::Image> Image_VideoInfo;
    engine::Ref<engine::ui::Text> Text_VideoInfo;
    engine::Ref<engine::ui::Image> Image_approve;
    engine::Ref<engine::ui::Image> Image_approveIcon;
    engine::Ref<engine::ui::Text> Text_approveInfo;
    engine::Ref<engine::ui::Dropdown> Dropdown_Public;
    engine::Ref<engine::ui::Text> Text_VideoTitle;  // optional

    void RefreshUI() override;
    void OnValueChangedDropdown_Public(int value);

protected:
    void OnTileCreate() override;

private:
    void RefreshDropdown(const std::string& tag);
    void RefreshCounters(const std::string& tag);
    void RefreshApprove(const std::string& tag);
};
