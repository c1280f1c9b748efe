/*
 * Holds the start instruction back until the app-ready signal arrives, then carries it out once.
 * Creation reads the instruction from the service on Android, blanks the main camera and turns off
 * pointer input on the main UI. The first update with a true signal restores both and runs the
 * action. An action opens a feed through the player manager, loads a scene whose record waits in
 * the transfer station, or does nothing.
 */
#include "start/VyrSpaceStart.h"

#include <memory>

#include "app/GameSceneManager.h"
#include "app/SceneTransferStation.h"
#include "browse/ContentVideosHomePage.h"
#include "browse/VyrVideoUIManager.h"
#include "content/Enums.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/GraphicRaycaster.h"
#include "feed/LoadVyrSpaceVideoInfo.h"
#include "feed/VyrSpacePlayerManager.h"
#include "service/VyrXRClientModule.h"
#include "service/VyrXRManager.h"
#include "start/VyrSpaceManager.h"

using LumoraSpace::EnumSceneName;
using LumoraSpace::EnumVideoTag;

namespace {

// Values of the video's type that action 10 sends to a scene of their own.
constexpr int kFilm = 2;
constexpr int kInteractive = 10;

}  // namespace

void VyrSpaceStart::onCreate() {
    // Empty means no instruction at all, which differs from a default record: that one has action
    // 0 and would open the short-video feed.
    dataAppStart.reset();
    if (engine::Platform::isAndroid()) {
        std::string text = VyrSDK::VyrXRManager::Instance().UseXRClient().GetAppStartData();
        engine::Log::info("VyrSpaceStart==>ASToOvrin 启动指令：" + text);
        // No service hands out "": no instruction, nothing to warn about.
        if (!text.empty()) {
            LumoraSpace::DataAppStart data;
            std::string error;
            // Assigned only after a successful read. After a failure the screen still comes up on
            // app-ready, but no action runs.
            if (LumoraSpace::ReadAppStart(text, data, error)) dataAppStart = std::move(data);
            else engine::Log::warning("VyrSpaceStart==>start instruction unreadable: " + error);
        }
    }
    SetScreenAndPointer(false);
}

void VyrSpaceStart::onUpdate() {
    auto& queue = VyrSDK::VyrXRClientModule::QueueASMessageAppReadyReceiver;
    // Enter takes the same path as the service's signal, through the queue, and is not limited to
    // the desktop.
    if (engine().input().keyDown(engine::Key::Return)) queue.Enqueue(true);
    // Takes one message per frame. A false message withdraws readiness and stops here; with no
    // message, the state from earlier frames counts.
    if (std::optional<bool> message = queue.TryDequeue()) {
        engine::Log::info("VyrXRClientModule.isAppReadyReceiver==>Ture：(可执行启动指令)!");
        isAppReadyReceiver = *message;
        if (!isAppReadyReceiver) return;
    } else if (!isAppReadyReceiver) {
        return;
    }
    if (isExecute) return;
    // Set before the work, so an exception in the action does not make the next frame run it
    // again. Later signals are still drained but have no effect.
    isExecute = true;
    // Comes before the action, so the picture returns even when there is no instruction or the
    // action fails.
    SetScreenAndPointer(true);
    ExecuteInstruction();
}

void VyrSpaceStart::SetScreenAndPointer(bool on) {
    if (engine::render::Camera* camera = engine::render::Camera::main(engine())) {
        // Saves the mask only while it is not zero, so switching off twice does not lose it: with
        // 0xFF, the first call saves 0xFF and sets 0, the second sees 0 and saves nothing, and
        // switching on restores 0xFF.
        if (!on && camera->cullingMask() != 0) cullingMaskBefore_ = camera->cullingMask();
        camera->setCullingMask(on ? cullingMaskBefore_ : 0u);
    }
    // Handled apart from the camera, so either one is switched even when the other is missing.
    if (engine::SceneObject* root = engine().findObject(VyrSpaceManager::kRootName))
        if (auto* raycaster = root->getComponentInChildren<engine::ui::GraphicRaycaster>(true))
            raycaster->setEnabled(on);
}

void VyrSpaceStart::ExecuteInstruction() {
    if (!dataAppStart) return;
    const LumoraSpace::DataAppStart& start = *dataAppStart;
    engine::Log::info("VyrSpaceStart.ExecuteInstruction==> action =" + std::to_string(start.action));
    switch (start.action) {
        // Also reached by an instruction of just {}, since a missing action keeps its default of
        // 0.
        case 0: OpenTag(EnumVideoTag::ShortVideos); break;
        case 10:
            // The main button is clicked first, then the video's type picks the target: 10 loads
            // the interactive scene, 2 the film scene, and another value such as 7 opens the short
            // videos.
            ClickMainButton(1);
            if (start.videoInfo.type == kInteractive) LoadSceneWith(EnumSceneName::VyrInteractiveVideo);
            else if (start.videoInfo.type == kFilm) LoadSceneWith(EnumSceneName::VyrFilm);
            else OpenTag(EnumVideoTag::ShortVideos);
            break;
        case 30: OpenTag(EnumVideoTag::FollowUserVideos); break;
        case 40:
            ClickMainButton(0);
            // Needs at least three tabs and a button in the third. If that fails, only the click
            // is lost; the feed below still opens.
            if (auto* home = engine().findObjectOfType<ContentVideosHomePage>();
                home && home->ButtonsPageChildSwitch.size() > 2 && home->ButtonsPageChildSwitch[2])
                home->ButtonsPageChildSwitch[2]->onClick().invoke();
            else engine::Log::error("VyrSpaceStart.ExecuteInstruction==>no 3D tab on the home page");
            OpenTag(EnumVideoTag::HomePage_3d);
            break;
        case 50: OpenTag(EnumVideoTag::user_Works); break;
        case 51: OpenTag(EnumVideoTag::user_Privacy); break;
        case 52: OpenTag(EnumVideoTag::user_Collect); break;
        case 53: OpenTag(EnumVideoTag::user_Likes); break;
        case 54: OpenTag(EnumVideoTag::user_History); break;
        // Codes 55 to 60 are accepted without doing anything, which keeps them from being logged
        // as unknown.
        case 55:
        case 56:
        case 57:
        case 58:
        case 59:
        case 60: break;
        case 70:
            // Only fills the visible box. OpenTag takes the words from the instruction, so the
            // search runs even without the box.
            if (auto* ui = engine().findObjectOfType<VyrVideoUIManager>(); ui && ui->InputField_Search)
                ui->InputField_Search->setText(start.searchKeyword);
            else engine::Log::error("VyrSpaceStart.ExecuteInstruction==>no search box on the main screen");
            OpenTag(EnumVideoTag::SearchVideo);
            break;
        case 80:
            // The record is handed over before loading starts, so it is already there when the new
            // scene looks for it. It is a copy, independent of this component.
            app::SceneTransferStation<LumoraSpace::DataLocalVideoScene>::AddData(
                std::make_shared<LumoraSpace::DataLocalVideoScene>(start.locationVideoData));
            GameSceneManager::LoadSceneAsync(LumoraSpace::ToString(EnumSceneName::VyrPlayerLocal));
            break;
        case 82: OpenTag(EnumVideoTag::RecommendPage_Yangsheng); break;
        case 90: OpenTag(EnumVideoTag::RecommendPage_FitnessVideo); break;
        case 100: OpenTag(EnumVideoTag::RecommendPage_FoodVideo); break;
        case 110: OpenTag(EnumVideoTag::RecommendPage_Learn); break;
        default:
            engine::Log::error("VyrSpaceStart.ExecuteInstruction==>未知 action =" + std::to_string(start.action));
            break;
    }
}

// Needs dataAppStart to be set, which ExecuteInstruction has checked. A video with an id is opened
// as given in whichever feed the tag names; without an id, the feed's own list or the search words
// decide.
void VyrSpaceStart::OpenTag(EnumVideoTag tag) const {
    VyrSpacePlayerManager* manager = VyrSpacePlayerManager::instance();
    if (!manager) {
        engine::Log::error("VyrSpaceStart.ExecuteInstruction==>no player manager in the scene");
        return;
    }
    // The record as read, an empty one included: feeds without a loader (the
    // history, a recommend category) would otherwise open with nothing at all.
    // A feed with a list to load starts from that list when the instruction
    // names no video, rather than on an entry that cannot play; a search
    // lists the results for its words.
    const LumoraSpace::DataVideoInfo& video = dataAppStart->videoInfo;
    const std::string name = LumoraSpace::ToString(tag);
    const bool fromList = video.id.empty() && LoadVyrSpaceVideoInfo::LoadsList(name);
    if (fromList && tag == EnumVideoTag::SearchVideo) {
        // A search with neither an id nor words matches no early return and falls through to the
        // last line, which opens the feed with the empty record.
        if (!dataAppStart->searchKeyword.empty()) {
            manager->OpenSearchResults(dataAppStart->searchKeyword);
            return;
        }
    } else if (fromList) {
        // The null record stands for no particular video, so the feed starts from its list.
        manager->OpenPlayerView(name, nullptr);
        return;
    }
    manager->OpenPlayerView(name, std::make_shared<LumoraSpace::DataVideoInfo>(video));
}

// Like OpenTag, needs dataAppStart to be set. The video is stored before the load begins, so the
// scene can pick it up.
void VyrSpaceStart::LoadSceneWith(EnumSceneName scene) const {
    app::SceneTransferStation<LumoraSpace::DataVideoInfo>::AddData(
        std::make_shared<LumoraSpace::DataVideoInfo>(dataAppStart->videoInfo));
    GameSceneManager::LoadSceneAsync(LumoraSpace::ToString(scene));
}

void VyrSpaceStart::ClickMainButton(int index) const {
    auto* ui = engine().findObjectOfType<VyrVideoUIManager>();
    // The tests run left to right, so the size is checked before the entry is read: with one
    // button, index 1 stops at 1 <= 1. A failure is only logged, and the caller goes on with its
    // action.
    if (!ui || int(ui->MainButtons.size()) <= index || !ui->MainButtons[index]) {
        engine::Log::error("VyrSpaceStart.ExecuteInstruction==>no main button " + std::to_string(index));
        return;
    }
    ui->MainButtons[index]->onClick().invoke();
}
