/*
 * Drives one playlist entry along two independent paths. SetVideoInfo fills in the texts and
 * starts a routine that asks the library for the file's record, then polls until the record
 * arrives or the load is reported failed. Separately, onUpdate looks at the store at a fixed
 * interval and shows how far the file was watched. Both work from videoUrl, so nothing is loaded
 * or shown until it is set.
 */
#include "local/PlaylistVideoInfoCtrl.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/render/TextRasterizer.h"
#include "local/PathLines.h"
#include "local/VyrPlayerUIManager.h"

void PlaylistVideoInfoCtrl::onStart() {
    if (engine::ui::Button* b = PlayButton.get()) {
        engine::Ref<PlaylistVideoInfoCtrl> self(this);
        b->onClick().subscribe([self] {
            if (PlaylistVideoInfoCtrl* c = self.get()) c->OnClickPlayButton();
        });
    }
}

void PlaylistVideoInfoCtrl::onUpdate() {
    const double now = engine().time().unscaledTime();
    // progressCheckedAt_ starts far in the past, so the first update checks at once.
    if (now - progressCheckedAt_ < kProgressInterval) return;
    progressCheckedAt_ = now;
    RefreshProgress();
}

void PlaylistVideoInfoCtrl::RefreshProgress() {
    if (videoUrl.empty() || !DataLocalVideos::hasInstance()) return;
    LibraryStore& store = DataLocalVideos::instance()->Store();
    if (!store.loaded()) return;  // checked again a moment later
    auto state = store.get(videoUrl);
    // A position of 30 in a duration of 120 gives 0.25. No entry or a zero duration gives 0, which
    // hides the bar, and the clamp keeps a position past the end from overshooting the thumbnail.
    const double share = state && state->duration > 0 ? std::clamp(state->position / state->duration, 0.0, 1.0) : 0.0;
    if (engine::ui::RectTransform* bar = Image_Progress.get()) {
        bar->object().setActive(share > 0);
        // The share becomes the right anchor, so the bar follows its parent's width without being
        // recomputed on a resize.
        bar->setAnchorMax({float(share), bar->anchorMax().y});
    }
    if (engine::SceneObject* watched = Panel_Watched.get()) watched->setActive(state && state->watched);
}

void PlaylistVideoInfoCtrl::onEnable() {
    // IsLoadOver also stays false after a failed load, so enabling the entry again makes a new
    // request for that file.
    if (!IsLoadOver && !videoUrl.empty()) SetVideoInfo(videoUrl);
}

void PlaylistVideoInfoCtrl::SetVideoInfo(const std::string& info) {
    videoUrl = info;
    if (engine::ui::Text* t = Text_Info.get()) {
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): font sizes are positive, so + 0.5 rounds
        const int size = int(t->fontSize() + 0.5f);
        // Measuring with the label's own size and weight makes the breaks match what is drawn.
        // They fit the width the label has now; a later resize does not move them until
        // SetVideoInfo runs again.
        const auto weight = t->bold() ? engine::render::FontWeight::Bold : engine::render::FontWeight::Regular;
        t->setText(BreakPathIntoLines(info, t->rectTransform().rect().width, pathLines,
                                      [size, weight](std::string_view s) {
                                          return float(engine::render::TextRasterizer::shared().measureWidth(s, size,
                                                                                                             weight));
                                      }));
    }
    if (engine::ui::Text* t = Text_Title.get()) t->setText(std::filesystem::path(info).filename().string());
    // The routine reads videoUrl afresh on every poll, so an earlier one left running would start
    // polling for the new file as well.
    stopRoutine(loadRoutine_);
    loadRoutine_ = startRoutine(IELoadVideoInfo());
}

engine::Routine PlaylistVideoInfoCtrl::IELoadVideoInfo() {
    // Held as a Ref and fetched again on each pass, because the library may be destroyed while the
    // routine waits between polls.
    engine::Ref<DataLocalVideos> library(DataLocalVideos::instance());
    if (DataLocalVideos* l = library.get()) l->AddLoadVideoInfo(videoUrl);
    IsLoadOver = false;
    for (;;) {
        DataLocalVideos* l = library.get();
        if (!l) co_return;
        if (auto info = l->GetVideoInfo(videoUrl)) {
            m_DataLocalVideoInfo = std::move(info);
            // Set only once the record is stored, so a true flag means m_DataLocalVideoInfo
            // belongs to the current videoUrl. While a new file loads, the previous record is
            // still there.
            IsLoadOver = true;
            RefreshUIInfo();
            co_return;
        }
        // No record will ever come: say so instead of waiting forever.
        if (l->IsLoadFailed(videoUrl)) {
            if (engine::SceneObject* o = Panel_Unreadable.get()) o->setActive(true);
            if (engine::SceneObject* o = Panel_Duration.get()) o->setActive(false);
            co_return;
        }
        co_await engine::WaitSeconds{kPollInterval};
    }
}

void PlaylistVideoInfoCtrl::RefreshUIInfo() {
    if (!m_DataLocalVideoInfo) return;
    if (engine::ui::RawImage* r = RawImage_VideoPreview.get()) {
        r->setColor({1, 1, 1, 1});
        r->setTexture(m_DataLocalVideoInfo->videoPreview);
    }
    if (engine::ui::Text* t = Text_Duration.get()) DateFormat(m_DataLocalVideoInfo->videoSecondTime, *t);
    if (engine::SceneObject* o = Panel_Duration.get()) o->setActive(true);
}

// Negative input counts as zero. 3725 gives "01:02:05"; hours wrap at a day, so 90000 seconds (25
// hours) gives "01:00:00".
std::string PlaylistVideoInfoCtrl::DurationText(int sec) {
    if (sec < 0) sec = 0;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", (sec / 3600) % 24, (sec / 60) % 60, sec % 60);
    return buffer;
}

void PlaylistVideoInfoCtrl::DateFormat(int sec, engine::ui::Text& text) { text.setText(DurationText(sec)); }

// Does not wait for the record: a file still loading, or one without a thumbnail, can be played
// too. Without a manager among the parents the click does nothing.
void PlaylistVideoInfoCtrl::OnClickPlayButton() {
    if (auto* manager = object().getComponentInParent<VyrPlayerUIManager>())
        manager->SetMediaPlayerState(videoUrl, 1, true, true);
}
