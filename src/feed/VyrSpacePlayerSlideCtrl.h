#pragma once
// The short-video feed: a vertical slide container whose five recycled views
// are short-video players. After every slide it hands each view its video
// (the centre one plays, the others hold their first frame), sets each
// player's render mode from the video's format, reports the position to the
// system service about once a second, and hosts the feed's danmu client.
//
// The incoming video does not wait for the slide to end: when a slide to a
// neighbour starts, that neighbour (already open on its first frame) becomes
// the centre player and plays while it slides in, and the outgoing one
// pauses. A slide that snaps back hands the centre back. The refresh after
// the slide then finds the centre playing its video already.
#include <array>
#include <functional>

#include "content/DataVideoInfo.h"
#include "engine/media/SphereMaterialApplier.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "feed/ASDataVideoSeek.h"
#include "feed/BaseContentSlide.h"
#include "feed/VyrSpacePlayer.h"

class IDanmuClient;

class VyrSpacePlayerSlideCtrl : public BaseContentSlide<LumoraSpace::VideoInfoRef> {
public:
    engine::Ref<engine::SceneObject> parentVyrSpacePlayerSlide;
    engine::Ref<engine::SceneObject> VideoViewUIButtons;
    engine::Ref<engine::ui::Button> Button_VideoLast, Button_VideoNext, Button_Back, Button_ExitFullscreen;
    engine::Ref<VyrSpacePlayer> LockVyrSpacePlayer;
    // The feed's danmu client: a component that offers IDanmuClient.
    engine::Ref<engine::Component> m_WebSocketClientDanmu;
    // Optional canvas-bending component, on in VR view mode.
    engine::Ref<engine::Component> curvedUISettings;
    engine::Ref<engine::media::SphereMaterialApplier> VRSphere;
    engine::Ref<engine::ui::Canvas> CanvasVR;
    engine::Ref<engine::render::Camera> CameraVR;
    // [0] flat, [1] side-by-side 3D.
    std::array<engine::render::MaterialPtr, 2> RenderMt;
    // Default pictures shown before a video's first frame: [0] flat, [1] 3D.
    std::array<engine::media::VideoImage, 2> PlayerDefaultTextures;
    ASDataVideoSeek curVideoSeek;
    // Where the feed's players and loader send their requests.
    std::shared_ptr<FeedContentClient> content = FeedContentClient::Default();
    // The current view mode (1 fixed screen, 2 VR); fixed when not set.
    std::function<int()> viewMode;

    void Open(const LumoraSpace::VideoInfoList* playlist, int playIndex);
    void OnClickButtonVideoLast();
    void OnClickButtonVideoNext();
    void OnClickButtonBack();
    void ShowPlayer(bool isShow);
    void OnClickExitFullscreen();
    void SlideContentFinished() override;
    void SwitchRenderMode(int formatType, engine::media::MediaPlayer* player, engine::media::DisplaySurface* display,
                          bool isPlay);
    void SendMediaProgressToAndroid();

    IDanmuClient* DanmuClient() const;
    // From a slide's start until its refresh has run: the centre's video is
    // not announced to the service yet.
    bool isRefreshing() const { return isRunning(refreshRoutine_) || handedOverTo_ >= 0; }

    // Shows or hides the controller ray cursors of an engine; installed by the
    // ray component's own file, so empty where there are none.
    static std::function<void(engine::Engine&, bool show)>& ControllerRaysShow();

protected:
    void OnSlideCreate() override;
    void OnSlideStart() override;
    void OnSlideUpdate() override;
    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine RefreshRoutine();
    engine::Routine ExitFullscreenRoutine();
    void SendVideoMode(int mode);
    // Follows the slide under way: hands the centre to the incoming neighbour
    // when it starts, back to the centre view when it snaps back.
    void FollowSlide();
    VyrSpacePlayer* PlayerInView(int view) const;

    engine::RoutineHandle exitFullscreenRoutine_, refreshRoutine_;
    float timeInterval = 0;
    int handedOverTo_ = -1;  // content index whose player took the centre ahead of its refresh
};
