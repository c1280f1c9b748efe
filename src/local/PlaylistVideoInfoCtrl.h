#pragma once
// One entry of the local playlist: the file's path, its thumbnail and
// duration once the library has made them, and a button that plays the file
// on the player screen above it. Main thread only.
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "local/DataLocalVideos.h"

class PlaylistVideoInfoCtrl : public engine::Component {
public:
    static constexpr const char* kTemplatePath = "Prefabs/PlaylistVideoInfo";
    static constexpr double kPollInterval = 0.5;

    engine::Ref<engine::ui::Button> PlayButton;
    engine::Ref<engine::ui::Text> Text_Info;
    engine::Ref<engine::ui::RawImage> RawImage_VideoPreview;
    engine::Ref<engine::ui::Text> Text_Duration;
    // Optional: the file's name alone, the duration's backing (shown with
    // it), and what to say when no thumbnail can be made.
    engine::Ref<engine::ui::Text> Text_Title;
    engine::Ref<engine::SceneObject> Panel_Duration;
    engine::Ref<engine::SceneObject> Panel_Unreadable;
    // Optional: how far the file was watched (a bar over the thumbnail's
    // foot, as wide as the kept position's share) and a watched mark.
    engine::Ref<engine::ui::RectTransform> Image_Progress;
    engine::Ref<engine::SceneObject> Panel_Watched;
    int pathLines = 3;
    static constexpr double kProgressInterval = 1.0;  // seconds between looks at the store

    std::string videoUrl;
    std::optional<DataLocalVideos::DataVideoInfo> m_DataLocalVideoInfo;
    bool IsLoadOver = false;

    void SetVideoInfo(const std::string& info);
    void OnClickPlayButton();
    void RefreshUIInfo();
    // Shows the store's position and watched mark for the file.
    void RefreshProgress();
    static void DateFormat(int sec, engine::ui::Text& text);
    // Hours within a day, minutes and seconds, two digits each: "01:02:05".
    static std::string DurationText(int sec);

protected:
    void onEnable() override;
    void onStart() override;
    void onUpdate() override;

private:
    engine::Routine IELoadVideoInfo();

    engine::RoutineHandle loadRoutine_;
    double progressCheckedAt_ = -1e9;
};
