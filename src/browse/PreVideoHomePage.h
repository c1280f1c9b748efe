#pragma once
// Home-page tile: author, title, age and likes. Downloads are off on the home
// page, so its download button never shows.
#include "browse/BaseContentPreVideo.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class PreVideoHomePage : public BaseContentPreVideo {
public:
    engine::Ref<engine::ui::Text> Text_Nickname;
    engine::Ref<engine::ui::Button> Button_UserImg;  // carries a ClassUserImg
    engine::Ref<engine::ui::Text> Text_VideoTitle;
    engine::Ref<engine::ui::Text> Text_Createtime;
    engine::Ref<engine::ui::Button> Button_VideoDownload;
    engine::Ref<engine::ui::Image> Image_DownloadProgress;
    engine::Ref<engine::ui::Text> Text_DownloadProgress;
    engine::Ref<engine::ui::Text> Text_VideoLikes;

    void RefreshUI() override;

protected:
    void onDisable() override { StopDownload(); }

private:
    void StopDownload();
    engine::RoutineHandle downloadRoutine_;
};
