/*
 * Declares the page as a set of widget references plus the state that ties them to one video
 * record. The feed enters through RefreshInfo, the manager through the click handlers and
 * SetVideoLike, and the per-frame work runs in onUpdate. The widgets are tested before use, so a
 * page may lack some of them.
 */
#pragma once
// One page of the short-video feed: the video surface and its overlay
// (title, author, play/pause, progress, like, download, format badge, stall
// indicator). The feed hands each page its video after every slide; only the
// feed's centre page plays, the others hold their first frame.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/DataVideoInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "feed/BaseMPlayer.h"
#include "feed/FeedContentClient.h"

namespace engine::media {
// A forward declaration is enough, as the header only names the type inside a Ref.
class DisplaySurface;
}

class VyrSpacePlayer : public BaseMPlayer {
public:
    engine::Ref<engine::media::DisplaySurface> DisplayVideo;
    engine::Ref<engine::SceneObject> ViewUI;
    engine::Ref<engine::ui::Button> Button_PlayVideo;
    // [0] while playing, [1] while paused.
    std::array<engine::ui::SpritePtr, 2> videoPlayPauseSprite;
    engine::Ref<engine::ui::Slider> Slider_PlayProgress;
    engine::Ref<engine::ui::Text> Text_PlayTimeDuration;
    engine::Ref<engine::ui::Text> Text_Hint;
    engine::Ref<engine::ui::Text> Text_UserName;
    engine::Ref<engine::ui::Button> Button_UserImg;
    engine::Ref<engine::ui::Text> Text_VideoTitle;
    engine::Ref<engine::ui::Text> Text_Createtime;
    engine::Ref<engine::ui::Image> Image_VideoFormatType;
    // [0] 3D badge, [1] panoramic badge.
    std::array<engine::ui::SpritePtr, 2> SpriteVideoFormatTypes;
    engine::Ref<engine::ui::Button> Button_VideoDownload;
    engine::Ref<engine::ui::Image> Image_DownloadProgress;
    engine::Ref<engine::ui::Text> Text_DownloadProgress;
    engine::Ref<engine::ui::Button> Button_VideoLikes;
    engine::Ref<engine::ui::Text> Text_VideoLikes;
    // [0] not liked, [1] liked.
    std::array<engine::ui::SpritePtr, 2> SpriteVideoLikes;
    engine::Ref<engine::SceneObject> obj_IsStalled;

    // Set by an error event; cleared by Init and by later events other than the end of the video.
    bool isLoadError = false;
    // Shared with the feed's other holders, not a private copy: the like state, like count and
    // looked-up addresses are written back into it. Null means the page is empty.
    LumoraSpace::VideoInfoRef m_VideoInfo;
    // True from pointer down to pointer up on the progress slider; playback does not move the
    // slider meanwhile.
    bool IsSliderPlayProgress = false;
    // Fill added per second: 1.0 fills an image in about one second, 2.0 in half of one.
    float Image_IsStalleds_AnimSpeed = 1.0f;

    // Where the player's requests go; replaced by tests.
    std::shared_ptr<FeedContentClient> content = FeedContentClient::Default();

    // A null record empties the page as Init does.
    void RefreshInfo(const LumoraSpace::VideoInfoRef& dataVideoInfo, bool isAutoPlay, bool isPlayLoop);
    void Init();
    void SetVideoLike(bool isLike);

    void OnClickButtonPlayVideo();
    void OnClickButtonVideoLikes();
    void OnClickButtonVideoDownload();

    void DownloadVideo(const std::string& url, const std::string& savePath);
    void InitDownloadVideo();
    void VideoDownloadProgressShow(float progressValue);

    void RefreshUIFromVideoInfo();
    void RefreshUIPlayPause(bool isPlay);
    void RefreshUIPlayDurationAndProgress(float videoCurrentTime, float videoDuration);
    void SetVideoLikeUI(bool isLike, int likes);
    static std::string GetvideoLikes(int num);
    // Takes the record's format_type; -1 stands for no video and clears the badge at once.
    void ShowImageVideoFormatType(int index);
    void UIEffect_IsStalled();
    void AddVideoViewNum();
    void OpenDefinitionVideo(bool isAutoPlay, bool isPlayLoop);
    // The callback gets null when the id is empty or the answer is unusable, and is not called if
    // the look-up is stopped first.
    void GetVodVideoInfo(const std::string& vod_videoid,
                         std::function<void(std::shared_ptr<LumoraSpace::VodVideoInfo>)> done);

    void OnVideoEvent(engine::media::MediaPlayer* player, engine::media::VideoEventType eventType,
                      engine::media::VideoErrorCode errorCode) override;

    bool isViewCounted() const { return isAddVideoViewNum; }
    const std::vector<engine::Ref<engine::ui::Image>>& StallImages() const { return Image_IsStalleds; }

protected:
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

private:
    engine::Routine FormatBadgeRoutine(int index);
    engine::Routine VodLookupRoutine(std::string vod_videoid,
                                     std::function<void(std::shared_ptr<LumoraSpace::VodVideoInfo>)> done);
    void StopRoutine(engine::RoutineHandle& handle);
    bool IsFeedCurrentPlayer() const;
    void SetFillAreaHeight(float height);

    // Whether the present record's view has been sent; tied to the record, not to each playback.
    bool isAddVideoViewNum = false;
    // Tells onStart that a video has already been handed over. It is not set back.
    bool isRefreshInfo = false;
    // One handle for each kind of routine, so that a new badge, like or look-up can stop its
    // predecessor alone.
    engine::RoutineHandle downloadRoutine_, badgeRoutine_, likeRoutine_, vodRoutine_;
    std::vector<engine::Ref<engine::ui::Image>> Image_IsStalleds;
    // Engine time of the last frame that was not stalled, or in which the page was not current.
    float timeDelayShow = 0;
    // Bumped by each look-up and each refresh, so a stale answer is dropped.
    int vodGeneration_ = 0;
};
