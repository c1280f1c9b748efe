/*
 * Keeps five player views in step with the play list. Open fills the list and builds the slide;
 * buttons and drags then move the content indexes, and FollowSlide, run on each update, passes
 * LockVyrSpacePlayer to the incoming neighbour early. SlideContentFinished ends that hand-over and
 * starts RefreshRoutine, which binds the views around the new index and announces the centre
 * video. handedOverTo_ and refreshRoutine_ tell these steps whether a slide is still settling. The
 * rest serves the centre player: render mode, VR canvas and position reports.
 */
#include "feed/VyrSpacePlayerSlideCtrl.h"

#include <cmath>

#include "content/JsonRecord.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/DisplaySurface.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Graphic.h"
#include "feed/IDanmuClient.h"
#include "feed/VideoSurfaceImage.h"
#include "feed/VyrSpacePlayerManager.h"
#include "service/VyrControllerModule.h"
#include "service/VyrTouch.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kVyrSpacePlayerSlideCtrlResets = engine::ProcessState::onReset("IDanmuClient", [] {
    IDanmuClient::danmuSwitch = false;
});
}  // namespace

using LumoraSpace::VideoInfoRef;

namespace {

// Without a controller module the message is dropped, so callers need no check of their own.
void SendToService(const std::string& type, const std::string& json) {
    if (auto& module = VyrTouch::ControllerModule) module->SendKeyEventToAndroid(100, type, json);
}

}  // namespace

void VyrSpacePlayerSlideCtrl::OnSlideCreate() {
    if (auto* b = Button_VideoLast.get()) b->onClick().subscribe([this] { OnClickButtonVideoLast(); });
    if (auto* b = Button_VideoNext.get()) b->onClick().subscribe([this] { OnClickButtonVideoNext(); });
    if (auto* b = Button_Back.get()) b->onClick().subscribe([this] { OnClickButtonBack(); });
    if (auto* b = Button_ExitFullscreen.get()) b->onClick().subscribe([this] { OnClickExitFullscreen(); });
}

void VyrSpacePlayerSlideCtrl::OnSlideStart() {
    if (auto* c = CanvasVR.get()) c->setWorldCamera(engine::render::Camera::main(engine()));
    if (engine::Platform::isAndroid()) {
        if (auto* buttons = VideoViewUIButtons.get()) buttons->setActive(false);
        // The back button goes from the screen too, but stays active: the BACK
        // key presses it, and a hidden button ignores presses.
        if (auto* back = Button_Back.get())
            for (auto* g : back->object().getComponentsInChildren<engine::ui::Graphic>(true)) g->setEnabled(false);
    }
}

void VyrSpacePlayerSlideCtrl::onEnable() {
    if (engine::Platform::isAndroid()) SendVideoMode(1);
}

void VyrSpacePlayerSlideCtrl::onDisable() {
    if (engine::Platform::isAndroid()) SendVideoMode(0);
}

// Enabling the feed sends 1 and disabling it sends 0, so the service's mode and the ray cursors
// change together.
void VyrSpacePlayerSlideCtrl::SendVideoMode(int mode) {
    SendToService("video_mode", "{\"video_mode\":" + std::to_string(mode) + "}");
    // The controller menu drives the feed: no ray cursor while it is shown.
    if (auto& show = ControllerRaysShow()) show(engine(), mode == 0);
}

// The function-local static is built on first use, so a file that installs its hook during static
// initialisation finds it ready whatever the initialisation order.
std::function<void(engine::Engine&, bool)>& VyrSpacePlayerSlideCtrl::ControllerRaysShow() {
    static std::function<void(engine::Engine&, bool)> show;
    return show;
}

// Gives null both when no component is set and when the component does not offer the interface.
IDanmuClient* VyrSpacePlayerSlideCtrl::DanmuClient() const {
    return dynamic_cast<IDanmuClient*>(m_WebSocketClientDanmu.get());
}

// A null list leaves playList as it is; if that is empty, RefreshRoutine waits until entries
// arrive.
void VyrSpacePlayerSlideCtrl::Open(const LumoraSpace::VideoInfoList* list, int playIndex) {
    if (list) playList.assign(list->begin(), list->end());
    InitContentSlide(5, playIndex);
    if (VyrSpacePlayerManager* m = VyrSpacePlayerManager::instance()) m->AddCachePlayer(this);
}

void VyrSpacePlayerSlideCtrl::OnClickButtonVideoLast() {
    SlideDown();
    // Following at once lets a ready neighbour take over in the same call instead of at the next
    // update.
    FollowSlide();
}

void VyrSpacePlayerSlideCtrl::OnClickButtonVideoNext() {
    SlideUp();
    FollowSlide();
}

// An index outside the views gives null, which lets FollowSlide ask for centre plus step without a
// range check.
VyrSpacePlayer* VyrSpacePlayerSlideCtrl::PlayerInView(int view) const {
    if (view < 0 || view >= int(ListContentSlideChild.size())) return nullptr;
    return ListContentSlideChild[size_t(view)]->getComponentInChildren<VyrSpacePlayer>(true);
}

void VyrSpacePlayerSlideCtrl::FollowSlide() {
    // Five views give floor(2.5) = 2, the middle of views 0 to 4.
    const int centre = int(std::floor(int(ListContentSlideChild.size()) * 0.5));
    const int step = NextContentIndex - CurContentIndex;
    if (handedOverTo_ >= 0) {
        // Handed over and then back to rest without a rotation: the slide snapped back.
        if (step != 0 || canSlideContentFinished || isRunning(refreshRoutine_) || CurContentIndex == handedOverTo_)
            return;
        // For example, a slide from 4 to 5 set handedOverTo_ to 5. After a snap back both indexes
        // are 4, so the step is 0 and 4 differs from 5: the middle view becomes the centre again.
        // Had the slide arrived, CurContentIndex would equal 5 and SlideContentFinished would
        // clear the mark.
        handedOverTo_ = -1;
        VyrSpacePlayer* incoming = LockVyrSpacePlayer.get();
        VyrSpacePlayer* own = PlayerInView(centre);
        LockVyrSpacePlayer = own;
        if (incoming && incoming != own) incoming->PauseVideo();
        if (own && own->m_VideoInfo) own->PlayVideo();
        return;
    }
    // Only a slide by one has its video in a neighbour view; a longer jump waits for its refresh.
    if ((step != 1 && step != -1) || isRunning(refreshRoutine_)) return;
    // With the centre at view 2, a step of 1 takes view 3 and a step of -1 takes view 1.
    VyrSpacePlayer* incoming = PlayerInView(centre + step);
    const int target = NextContentIndex;
    // The neighbour must already hold the target's list entry and have its media open. Otherwise
    // nothing is recorded, and the next update tries again while the slide lasts.
    if (!incoming || target < 0 || target >= int(playList.size()) ||
        incoming->m_VideoInfo != playList[size_t(target)] || !incoming->isOpenMedia())
        return;
    VyrSpacePlayer* outgoing = LockVyrSpacePlayer.get();
    // This mark sends later calls into the snap-back branch, so one slide cannot hand over twice.
    // It also keeps isRefreshing true until the refresh takes over.
    handedOverTo_ = target;
    LockVyrSpacePlayer = incoming;
    if (outgoing && outgoing != incoming) outgoing->PauseVideo();
    incoming->PlayVideo();
}

void VyrSpacePlayerSlideCtrl::OnClickButtonBack() {
    // The manager must drop the feed before it is destroyed. After destroyImmediate no member may
    // be touched.
    if (VyrSpacePlayerManager::hasInstance()) VyrSpacePlayerManager::instance()->RemoveCachePlayer(this);
    engine::SceneObject* root = parentVyrSpacePlayerSlide.get();
    engine().destroyImmediate(root ? root : &object());
}

void VyrSpacePlayerSlideCtrl::ShowPlayer(bool isShow) {
    if (engine::SceneObject* root = parentVyrSpacePlayerSlide.get()) root->setActive(isShow);
}

void VyrSpacePlayerSlideCtrl::OnClickExitFullscreen() {
    // A repeated press restarts the wait; otherwise the earlier run would bring the canvas forward
    // too soon.
    stopRoutine(exitFullscreenRoutine_);
    exitFullscreenRoutine_ = startRoutine(ExitFullscreenRoutine());
}

// Moves the canvas back and below, waits until the centre plays and then three seconds more, and
// brings it forward again. With no centre player only the three seconds apply.
engine::Routine VyrSpacePlayerSlideCtrl::ExitFullscreenRoutine() {
    if (auto* c = CanvasVR.get()) {
        c->setPlaneDistance(150);
        c->setSortingOrder(-1);
    }
    if (LockVyrSpacePlayer)
        co_await engine::WaitUntil{[this] {
            // A centre player destroyed meanwhile has nothing to wait for.
            VyrSpacePlayer* p = LockVyrSpacePlayer.get();
            return !p || p->isPlaying();
        }};
    co_await engine::WaitSeconds{3.0};
    // The canvas is looked up again because it may have been destroyed during the waits.
    if (auto* c = CanvasVR.get()) {
        c->setPlaneDistance(100);
        c->setSortingOrder(2);
    }
    exitFullscreenRoutine_ = {};
}

void VyrSpacePlayerSlideCtrl::SlideContentFinished() {
    // The refresh chooses the centre itself, so the early hand-over ends here. Stopping an older
    // refresh keeps two of them from binding the same views.
    handedOverTo_ = -1;
    stopRoutine(refreshRoutine_);
    refreshRoutine_ = {};
    if (object().activeInHierarchy()) refreshRoutine_ = startRoutine(RefreshRoutine());
}

engine::Routine VyrSpacePlayerSlideCtrl::RefreshRoutine() {
    // Past this wait count is at least 1, which the clamp below needs: for an empty list its upper
    // bound would be -1, under the lower one.
    co_await engine::WaitUntil{[this] { return !playList.empty(); }};
    const int count = int(playList.size());
    // The loader may have shortened the list under the index.
    const int index = std::clamp(CurContentIndex, 0, count - 1);
    const int n = int(ListContentSlideChild.size());
    const int centre = int(std::floor(n * 0.5));
    bool loop = true;
    if (VyrSpacePlayerManager::hasInstance()) loop = !VyrSpacePlayerManager::instance()->isAutoPlayNext;
    // Taken by value before the frame wait below, so a list that changes meanwhile does not alter
    // which entry is announced.
    VideoInfoRef current = playList[size_t(index)];
    for (int i = 0; i < n; ++i) {
        auto* player = ListContentSlideChild[size_t(i)]->getComponentInChildren<VyrSpacePlayer>(true);
        if (!player) continue;
        player->content = content;
        if (i == centre) {
            LockVyrSpacePlayer = player;
            player->RefreshInfo(current, true, loop);
        } else {
            // At index 0 with five views, views 0 and 1 work out to -2 and -1 and get null, while
            // views 3 and 4 get entries 1 and 2.
            int k = index + (i - centre);
            player->RefreshInfo(k >= 0 && k < count ? playList[size_t(k)] : nullptr, false, true);
        }
    }
    co_await engine::NextFrame{};
    VyrSpacePlayerManager::UpdateVideoStateToAS(*current);
    refreshRoutine_ = {};
}

// Format 2 takes the 3D material and is stretched; other formats use the flat material and fit
// inside. Format 3 also plays on the sphere. A format outside 1 to 3 leaves the default picture
// unchanged.
void VyrSpacePlayerSlideCtrl::SwitchRenderMode(int formatType, engine::media::MediaPlayer* player,
                                               engine::media::DisplaySurface* display, bool isPlay) {
    using engine::media::ScaleMode;
    if (display) {
        display->setEnabled(false);
        engine::render::MaterialPtr material = RenderMt[0];
        ScaleMode mode = ScaleMode::FitInside;
        if (formatType == 1 || formatType == 3) {
            display->setDefaultPicture(PlayerDefaultTextures[0]);
        } else if (formatType == 2) {
            material = RenderMt[1];
            mode = ScaleMode::Stretch;
            display->setDefaultPicture(PlayerDefaultTextures[1]);
        }
        display->setScaleMode(mode);
        if (auto* image = display->object().getComponentInChildren<VideoSurfaceImage>(true))
            image->setMaterial(material);
        display->setEnabled(true);
    }
    // The sphere and the VR canvas are shared by the whole feed, so a call that only prepares a
    // view must stop here or it could unbind the centre's video.
    if (!isPlay) return;
    engine::media::SphereMaterialApplier* sphere = VRSphere.get();
    if (formatType == 3) {
        if (sphere) {
            sphere->bind(player);
            sphere->object().setActive(true);
        }
        if (auto* c = CanvasVR.get()) c->object().setActive(true);
        OnClickExitFullscreen();
    } else {
        if (sphere) {
            sphere->bind(nullptr);
            sphere->object().setActive(false);
        }
        if (auto* c = CanvasVR.get()) c->object().setActive(false);
    }
}

void VyrSpacePlayerSlideCtrl::OnSlideUpdate() {
    if (engine::render::Camera* cam = CameraVR.get())
        if (engine::render::Camera* main = engine::render::Camera::main(engine()); main && main != cam)
            cam->transform().setEulerAngles(main->transform().eulerAngles());
    // Drags start slides too.
    FollowSlide();
    // An unset viewMode counts as not VR. Checking on each update lets a mode change take effect
    // without a notification.
    if (engine::Component* curved = curvedUISettings.get()) {
        bool vr = viewMode && viewMode() == 2;
        curved->setEnabled(vr);
        object().transform().setLocalScale(vr ? glm::vec3(1.2f, 1.0f, 1.0f) : glm::vec3(1.0f));
    }
    SendMediaProgressToAndroid();
}

void VyrSpacePlayerSlideCtrl::SendMediaProgressToAndroid() {
    float now = float(engine().time().time());
    VyrSpacePlayer* centre = LockVyrSpacePlayer.get();
    // With no centre player timeInterval is not advanced, so a report can go out as soon as one
    // exists. After a report at 10.0, an update at 10.9 is skipped and one at 11.02 sends and
    // becomes the new base.
    if (now - timeInterval <= 1.0f || !centre) return;
    timeInterval = now;
    engine::media::MediaPlayer* p = centre->m_Player();
    // Times are scaled by 1000, so 12.5 is reported as 12500; without a media player both values
    // are 0.
    curVideoSeek.total = p ? p->duration() * 1000.0 : 0.0;
    curVideoSeek.current = p ? p->currentTime() * 1000.0 : 0.0;
    if (engine::Platform::isAndroid()) SendToService("video_seek", LumoraSpace::ToJson(curVideoSeek));
}
