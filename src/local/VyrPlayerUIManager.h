#pragma once
// The control bar of the local player screen and the playback itself: play
// and pause, seeks of 5 s either way, a progress slider, the time display,
// the playlist button, three render modes, and a bar that hides itself 5 s
// after the last request while the video plays. It drives its own playback
// component (not the online players' wrapper). Main thread only.
#include <array>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/VideoFormatProbe.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

class VyrPlayerUIManager : public engine::Component {
public:
    // The modes a launch record or the playlist can ask for (1, 2, 3).
    static constexpr int kRenderModeCount = 3;
    static constexpr int kSphereRenderMode = 2;
    // Past those: the 180 degree dome.
    static constexpr int kDomeRenderMode = 3;
    static constexpr float kFlatWidth = 2560, kWidthWithPlaylist = 1850, kHeight = 720;
    static constexpr float kSliderHeight = 15, kSliderHeightHover = 30;

    engine::Ref<engine::media::MediaPlayer> m_Player;
    // One display per render mode; only the selected one is active.
    std::vector<engine::Ref<engine::SceneObject>> VideoDisplays;
    std::vector<engine::Ref<engine::ui::Button>> Buttons_RenderModes;
    glm::vec4 ColorSelectRenderMode{0.298f, 0.553f, 1.0f, 1.0f};
    glm::vec4 ColorNormalRenderMode{0.145f, 0.161f, 0.200f, 1.0f};
    engine::Ref<engine::ui::Button> Button_TouchScreen;
    engine::Ref<engine::ui::RectTransform> VyrPlayerHorizontal;
    engine::Ref<engine::SceneObject> Player_Controls;
    engine::Ref<engine::ui::Image> Panel_PlayerControls;
    engine::Ref<engine::ui::Button> Button_Playlist;
    engine::Ref<engine::ui::RectTransform> Panel_Playlist;
    engine::Ref<engine::ui::Button> Button_PlayPause;
    // 0 while paused, 1 while playing.
    std::array<engine::ui::SpritePtr, 2> SpritePlayPause;
    engine::Ref<engine::ui::Button> Button_SeekForward;
    engine::Ref<engine::ui::Button> Button_SeekBack;
    engine::Ref<engine::ui::Text> Text_VideoTime;
    engine::Ref<engine::ui::Slider> Slider_PlayProgress;
    engine::Ref<engine::SceneObject> Subtitles;
    // Optional: shown while nothing is open, and the open file's name.
    engine::Ref<engine::SceneObject> Panel_Idle;
    engine::Ref<engine::ui::Text> Text_VideoTitle;

    // Picture format controls: the layout (cycles mono, side by side,
    // top-bottom) and the swap-eyes toggle. Optional.
    engine::Ref<engine::ui::Button> Button_Layout;
    engine::Ref<engine::ui::Text> Text_Layout;
    engine::Ref<engine::ui::Button> Button_SwapEyes;

    bool isVRViewMode = false;
    bool isPlaying = false;
    bool IsSliderPlayProgress = false;
    bool IsShowPlayerControls = false;
    int RenderModeIndex = 0;
    // What the displays show: the render mode's projection and the layout.
    engine::media::VideoFormat m_Format;
    // The file or URL last opened.
    std::string m_VideoUrl;
    // Pointer movement brings the control bar back (off for tests that move nothing).
    bool showControlsOnPointerMove = true;

    // videoRenderMode 1, 2, 3 selects render mode 0, 1, 2; others keep the mode.
    void SetMediaPlayerState(const std::string& url, int videoRenderMode, bool isAutoPlay, bool isLoop);
    void OnClickButtonPlaylist();
    void OpenPlaylist() { OnClickButtonPlaylist(); }
    void ClickScreen() { isClickScreen = true; }
    void TogglePlayPause();
    void Play();
    void Pause(bool skipFeedback = false);
    void SeekRelative(float deltaTime);
    void SwitchRenderMode(int index);
    void RefreshUIPlayDurationAndProgress(double position, double duration);
    void OnVideoEvent(engine::media::MediaPlayer* player, engine::media::VideoEventType eventType,
                      engine::media::VideoErrorCode errorCode);
    // "01:03" for 63.9 s; minutes are not reduced to hours.
    static std::string GetTimeFormat_minutes_seconds(float time);

    // What the buttons do when pressed; callable while the bar is hidden.
    void OnClickTouchScreen();
    void OnClickButtonPlayPause();
    void OnClickRenderMode(int index);
    void OnClickSeek(float deltaTime);
    void OnSliderPointerEnter();
    void OnSliderPointerExit();
    void OnSliderPointerDown();
    void OnSliderPointerUp();

    // Shows f: selects the render mode of its projection (flat mono 0, flat
    // stereo 1, 360 2, 180 3) and gives the displays its layout.
    void ApplyFormat(const engine::media::VideoFormat& f);
    // The user's choices, remembered for the open file.
    void OnClickLayout();
    void OnClickSwapEyes();
    static engine::media::VideoFormat FormatOfRenderMode(int index, const engine::media::VideoFormat& current);
    static int RenderModeOfFormat(const engine::media::VideoFormat& f);

protected:
    void onCreate() override;
    void onUpdate() override;
    void onFixedUpdate() override;

private:
    // The remembered choice, else (launchMode aside) what the file says.
    engine::Routine IEDetectFormat(std::string url, int launchMode);
    void RememberFormat();
    void SelectRenderMode(int index);
    void RefreshFormatControls();

    bool HasControl() const;
    void SetSliderHeight(float height);
    engine::ui::Image* PlayPauseIcon() const;

    float jumpDeltaTime = 5.0f;
    bool isClickScreen = false;
    double timeClick = 0;
    double timeInterval = 5.0;
    engine::RoutineHandle detect_;
    std::uint64_t userChoices_ = 0;  // counts format choices, so a late detection does not override one
    glm::vec2 lastPointer_{-1.0f};
};
