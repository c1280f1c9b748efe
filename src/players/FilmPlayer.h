#pragma once
// The full-screen player of the film scene. It takes the film handed over by
// the scene that opened it, looks up its play address in the video-on-demand
// store when it has one, plays it once and counts the view. Its floating
// control panel (title, play/pause, progress with the buffered part, time,
// minimise, quit) shows for six seconds after each interaction and glides to
// a different pose in each view mode.
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "browse/ListStateView.h"
#include "content/DataVideoInfo.h"
#include "content/RequestCallback.h"
#include "engine/media/VideoImage.h"
#include "engine/render/Material.h"
#include "engine/ui/Sprite.h"
#include "feed/BaseMPlayer.h"
#include "service/IVyrMenuEventDefault.h"

namespace engine::ui {
class Button;
class Canvas;
class Image;
class Slider;
class Text;
}  // namespace engine::ui

class PlayerDisplay;

class FilmPlayer : public BaseMPlayer, public IVyrMenuEventDefault {
public:
    using VodCallback = std::function<void(const std::optional<LumoraSpace::VodVideoInfo>&)>;
    using PlayInfoRequest =
        std::function<engine::Routine(std::string videoid, std::string formats, LumoraSpace::RequestCallback)>;
    using BrowseRequest =
        std::function<engine::Routine(std::string access_token, std::string id, LumoraSpace::RequestCallback)>;

    // Scene parts.
    engine::Ref<engine::ui::Canvas> Canvas_VRView;
    engine::Ref<engine::ui::Canvas> Canvas_FixedView;
    engine::Ref<engine::ui::Canvas> Canvas_VideoControl;
    std::vector<engine::Ref<PlayerDisplay>> DisplayUGUIs;
    std::vector<engine::Ref<engine::ui::Button>> Button_ShowCanvasVideoControl;
    engine::Ref<engine::ui::Text> Text_VideoTitle;
    engine::Ref<engine::ui::Button> Button_PlayVideo;
    // The play button's icon: [0] while playing, [1] while paused.
    engine::Ref<engine::ui::Image> Image_PlayPause;
    std::array<engine::ui::SpritePtr, 2> videoPlayPauseSprite;
    engine::Ref<engine::ui::Slider> Slider_PlayProgress;
    engine::Ref<engine::ui::Text> Text_PlayTimeDuration;
    engine::Ref<engine::ui::Image> Image_Buffer;
    engine::Ref<engine::ui::Image> Image_IsBuffering;
    engine::Ref<engine::ui::Button> Button_Minimize;
    engine::Ref<engine::ui::Button> Button_Quit;
    engine::Ref<engine::ui::Text> Text_Hint;
    // Says that the look-up failed, why, when it is asked again, and offers
    // to ask at once (optional).
    engine::Ref<ListStateView> stateView;
    // [0] flat, [1] side-by-side 3D.
    std::array<engine::render::MaterialPtr, 2> RenderMt;
    // Shown by the displays before the first picture; the shipped fallback
    // pictures unless the scene sets others.
    engine::media::VideoImage PlayerDefaultTexture;
    engine::media::VideoImage PlayerDefaultTexture_3D;

    // The current view mode (1 Fixed, 2 VR, 0 undecided); without a source,
    // that of the view-mode component. The player starts in the fixed view.
    std::function<int()> viewModeSource;
    // The content requests (the content client's unless a test replaces them).
    PlayInfoRequest playInfoRequest;
    BrowseRequest browseRequest;

    bool isFixedView = true;
    LumoraSpace::VideoInfoRef m_VideoInfo;
    bool IsSliderPlayProgress = false;
    bool isLoadError = false;

    static constexpr float kPanelSeconds = 6.0f;
    // After a failed look-up it is asked again at once; after further
    // failures in a row the pause grows (1, 2, 4 ... 30 s), so a dead
    // network is not hammered.
    static float VodRetryDelay(int failures);
    int vodFailures() const { return vodFailures_; }
    // Ends the pause of a failed look-up: asked again on the next frame.
    void RetryVodLookupNow() { vodRetryNow_ = true; }

    void OpenPlayer(LumoraSpace::VideoInfoRef dataVideoInfo);
    void Init();
    void OnClickShowCanvasVideoControl();
    // Keeps the panel up while something on screen needs it (a prompt):
    // shown, and hidden no sooner than six seconds after the last call.
    void KeepPanelShown();
    // The film's key in the library's store ("" without a film): its position
    // is kept there and offered when it opens again.
    std::string StoreKey() const;
    void OnClickButtonPlayVideo();
    void OnClickButtonQuit();
    void SwitchDisplayMt(int displayModeIndex);
    void GetVodVideoInfo(const std::string& vod_videoid, VodCallback done);
    void RefreshCanvasVideoControl();
    void RefreshUIPlayPause(bool isPlay);
    void RefreshUIPlayDurationAndProgress(float videoCurrentTime, float videoDuration);
    void AddVideoViewNum();

    bool isAddVideoViewNum() const { return isAddVideoViewNum_; }
    bool isPanelShown() const;
    // The film has played to its end (its last picture stays).
    bool isAtEnd();
    bool isVodLookupRunning() const;

    void OnVideoEvent(engine::media::MediaPlayer* player, engine::media::VideoEventType eventType,
                      engine::media::VideoErrorCode errorCode) override;
    void OnBACK() override;
    void OnHOME() override;

protected:
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onLateUpdate() override;

private:
    engine::Routine PanelTimer();
    engine::Routine VodLookup(std::string vod_videoid, VodCallback done);
    void OnSliderDown();
    void OnSliderUp();
    void HidePanel();
    int ViewMode() const;

    void ShowLookupFailure(LoadFailure why, long httpStatus, float retryIn);

    bool isAddVideoViewNum_ = false;
    double panelKeptAt_ = -1;
    int vodFailures_ = 0;
    bool vodRetryNow_ = false;
    engine::RoutineHandle panelRoutine_;
    engine::RoutineHandle vodRoutine_;
};
