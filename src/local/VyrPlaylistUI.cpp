/*
 * Fills the panel from one coroutine that waits for the library's scan and then adds entries while
 * the scroll position calls for them. Enabling the panel starts the coroutine through LoadPlaylist
 * and closing it stops it; loadIndex_ outlives both, so a restart goes on with the next file.
 * ListPlaylistUrl grows in step with loadIndex_, and once the two reach the library's size
 * IsLoadOver_ keeps later enabling from starting the coroutine again.
 */
#include "local/VyrPlaylistUI.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "local/DataLocalVideos.h"
#include "local/PlaylistVideoInfoCtrl.h"
#include "tools/UIBehaviourExtension.h"

using engine::ui::EventTriggerType;

void VyrPlaylistUI::onCreate() {
    if (engine::ui::Button* b = Button_ClosePlaylist.get()) {
        // The handler holds a reference rather than the bare pointer, because the button may still
        // fire after the panel is gone.
        engine::Ref<VyrPlaylistUI> self(this);
        b->onClick().subscribe([self] {
            if (VyrPlaylistUI* p = self.get()) p->OnClickButtonClosePlaylist();
        });
    }
}

void VyrPlaylistUI::onStart() {
    engine::ui::ScrollRect* scroll = ScrollView_Playlist.get();
    if (!scroll) return;
    engine::Ref<VyrPlaylistUI> self(this);
    UIBehaviourExtension::OnEventTriggerEvent(*scroll, EventTriggerType::PointerEnter,
                                              [self](engine::ui::BaseEventData&) {
                                                  if (VyrPlaylistUI* p = self.get()) p->isPointerEnter = true;
                                              });
    UIBehaviourExtension::OnEventTriggerEvent(*scroll, EventTriggerType::PointerExit,
                                              [self](engine::ui::BaseEventData&) {
                                                  if (VyrPlaylistUI* p = self.get()) p->isPointerEnter = false;
                                              });
}

void VyrPlaylistUI::onEnable() {
    if (!IsLoadOver_) LoadPlaylist();
}

void VyrPlaylistUI::LoadPlaylist() {
    if (!templateChecked_) {
        templateChecked_ = true;
        if (!engine().resources().hasTemplate(PlaylistVideoInfoCtrl::kTemplatePath))
            engine::Log::error(std::string("VyrPlaylistUI==>missing template ") + PlaylistVideoInfoCtrl::kTemplatePath);
    }
    // Stopping the earlier run first keeps two coroutines from advancing loadIndex_ side by side
    // when this is called during a fill.
    stopRoutine(fillRoutine_);
    fillRoutine_ = startRoutine(IELoadPlaylistFormLocal());
}

void VyrPlaylistUI::OnClickButtonClosePlaylist() {
    stopRoutine(fillRoutine_);
    fillRoutine_ = {};
    object().setActive(false);
}

// A null text hides the status line; otherwise the line is shown with that text.
void VyrPlaylistUI::ShowStatus(const std::string* text) {
    engine::ui::Text* t = Text_Status.get();
    if (!t) return;
    t->object().setActive(text != nullptr);
    if (text) t->setText(*text);
}

engine::Routine VyrPlaylistUI::IELoadPlaylistFormLocal() {
    engine::Ref<DataLocalVideos> library(DataLocalVideos::instance());
    // After a pause the list already holds entries, so the scanning text is kept for a panel that
    // has none yet.
    if (ListPlaylistUrl.empty()) ShowStatus(&statusScanning);
    // A library that disappears also ends the wait; the check at the top of the loop then leaves
    // the coroutine.
    co_await engine::WaitUntil{[library] { return !library || library->IsLoadComplete; }};
    for (;;) {
        // Fetched anew on each pass, since the library may go away during the pause at the end of
        // the loop.
        DataLocalVideos* l = library.get();
        if (!l) co_return;
        const int count = int(l->VideosPath.size());
        if (count == 0) {
            // Say where it looked, so the wearer knows where to put videos.
            std::string text = statusEmpty;
            const auto& folders = l->ScannedFolders();
            if (!folders.empty()) text += "\n\n" + statusLookedIn;
            for (const std::string& folder : folders) text += "\n" + folder;
            ShowStatus(&text);
        } else {
            ShowStatus(nullptr);
        }
        engine::ui::ScrollRect* scroll = ScrollView_Playlist.get();
        // The first four entries ignore the scroll position. With loadIndex_ at 4, a position of
        // 0.8 adds nothing, while 0.3 lets the fifth entry in.
        const bool wantMore = loadIndex_ < kEntriesUpFront || (scroll && scroll->verticalNormalizedPosition() < 0.5f);
        if (loadIndex_ < count && wantMore) {
            const std::string path = l->VideosPath[loadIndex_];
            ListPlaylistUrl.push_back(path);
            engine::SceneObject* parent = ContentPlaylist ? &ContentPlaylist->object() : &object();
            if (engine::SceneObject* entry = engine().resources().instantiate(PlaylistVideoInfoCtrl::kTemplatePath,
                                                                              parent)) {
                entry->setName(std::to_string(loadIndex_));
                if (auto* ctrl = entry->getComponent<PlaylistVideoInfoCtrl>()) ctrl->SetVideoInfo(path);
            }
            // Advances even when no entry could be created, so one failure neither repeats forever
            // nor shifts the index against ListPlaylistUrl.
            ++loadIndex_;
            if (loadIndex_ >= count) {
                fillRoutine_ = {};
                IsLoadOver_ = true;
                engine::Log::info("IELoadPlaylistFormLocal==>本地视频加载完毕！");
                co_return;
            }
        }
        co_await engine::WaitSeconds{kFillInterval};
    }
}
