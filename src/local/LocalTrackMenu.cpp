/*
 * Polls the player's screen each frame. A new m_VideoUrl resets the per-file state and starts a
 * routine that scans for subtitle files on a worker and adds them to the player; a new
 * tracksVersion rebuilds the buttons. The stored track choice is applied once per file, when both
 * the store's answer and the tracks it names are there. A click selects the track in the player
 * and stores it through Remember, which also marks the stored choice as settled so that it cannot
 * override the click.
 */
#include "local/LocalTrackMenu.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/MediaPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"
#include "local/DataLocalVideos.h"
#include "local/LocalTexts.h"

using engine::media::MediaTrack;
using engine::media::TrackKind;

void LocalTrackMenu::onCreate() {
    engine::Ref<LocalTrackMenu> self(this);
    if (engine::ui::Button* b = Button_Tracks.get())
        b->onClick().subscribe([self] {
            if (LocalTrackMenu* m = self.get()) m->OnClickTracks();
        });
    if (engine::SceneObject* p = Panel_Tracks.get()) p->setActive(false);
    if (engine::ui::Text* t = Text_SubtitleLine.get()) t->object().setActive(false);
}

void LocalTrackMenu::OnClickTracks() {
    if (engine::SceneObject* p = Panel_Tracks.get()) p->setActive(!p->activeSelf());
    if (VyrPlayerUIManager* ui = vyrPlayerUIManager.get()) ui->ClickScreen();
}

// Title "Commentary" with language "en" gives "Commentary (en)"; without a title it is "en", with
// neither "Track 2" for id "2". A title equal to the language is not doubled.
std::string LocalTrackMenu::Label(const MediaTrack& t) {
    std::string label = t.title;
    if (label.empty() && !t.language.empty()) label = t.language;
    if (label.empty()) label = LocalTexts::Format(LocalTexts::kTrackNumber, "Track " + t.id, t.id);
    else if (!t.language.empty() && label != t.language) label += " (" + t.language + ")";
    return label;
}

void LocalTrackMenu::onUpdate() {
    VyrPlayerUIManager* ui = vyrPlayerUIManager.get();
    engine::media::MediaPlayer* player = ui ? ui->m_Player.get() : nullptr;
    if (!ui || !player) return;
    if (ui->m_VideoUrl != url_) {
        url_ = ui->m_VideoUrl;
        remembersApplied_ = false;
        addedNames_.clear();
        scan_ = {};
        if (!store_ && !url_.empty()) store_ = DataLocalVideos::instance()->SharedStore();
        // The previous file's routine must not go on to add its subtitles to this one.
        stopRoutine(adding_);
        // Only an absolute path has a folder to search; for anything else, such as a stream
        // address, no scan is started.
        if (!url_.empty() && url_.front() == '/') adding_ = startRoutine(IEAddSubtitleFiles(url_));
    }
    if (player->tracksVersion() != shownVersion_) {
        shownVersion_ = player->tracksVersion();
        // The new list may now hold the remembered track, so the choice is tried again before the
        // buttons are rebuilt.
        ApplyRemembered();
        Rebuild();
    } else if (!remembersApplied_) {
        ApplyRemembered();  // the store's answer may come after the tracks
    }
    // Subtitles in the picture for mono pictures; over it for stereo ones.
    const int inPicture = ui->m_Format.layout == engine::media::StereoLayout::Mono ? 1 : 0;
    if (inPicture != inPicture_) {
        inPicture_ = inPicture;
        player->setSubtitlesInPicture(inPicture == 1);
    }
    if (engine::ui::Text* line = Text_SubtitleLine.get()) {
        // Empty while the subtitles are drawn in the picture, so they do not appear twice.
        const std::string text = inPicture ? std::string() : player->subtitleText();
        line->object().setActive(!text.empty());
        if (line->text() != text) line->setText(text);
    }
    if (Panel_Tracks && Panel_Tracks->activeSelf()) ui->ClickScreen();  // the menu is a control: the bar stays
}

// url is a copy because the routine is suspended across frames, while url_ may move on to another
// file.
engine::Routine LocalTrackMenu::IEAddSubtitleFiles(std::string url) {
    SubtitleScan scan = co_await engine().workers().run(engine().mainThread(),
                                                        [url] { return LocalSubtitles::FindSubtitles(url); });
    for (const SubtitleRefusal& r : scan.refused)
        engine::Log::warning("LocalTrackMenu==>subtitle file refused: " + LocalSubtitles::RefusalLogText(r));
    if (engine::ui::Text* note = Text_TrackNote.get()) {
        std::string text;
        for (const SubtitleRefusal& r : scan.refused) {
            const std::string why = LocalSubtitles::RefusalText(r);
            text += (text.empty() ? "" : "\n") + LocalTexts::Format(LocalTexts::kNotUsed, "Not used: " + why, why);
        }
        // Set even when empty, which clears the previous file's note.
        note->setText(text);
    }
    // sub-add needs the file loaded.
    co_await engine::WaitUntil{[this] {
        // A missing manager or player ends the wait too, so the routine does not wait on for it;
        // the check after the wait tells the cases apart.
        VyrPlayerUIManager* ui = vyrPlayerUIManager.get();
        return !ui || !ui->m_Player || ui->m_Player->isMediaReady();
    }};
    VyrPlayerUIManager* ui = vyrPlayerUIManager.get();
    // The file may have changed during either wait; these subtitles belong to url alone.
    if (!ui || !ui->m_Player || ui->m_VideoUrl != url) co_return;
    for (const SubtitleFile& f : scan.files) {
        const std::string name = std::filesystem::path(f.path).filename().string();
        ui->m_Player->addSubtitleFile(f.path, name, f.language);
        addedNames_.push_back(name);
    }
    scan_ = std::move(scan);
}

void LocalTrackMenu::ApplyRemembered() {
    // Returning before the store has loaded leaves the flag false, so onUpdate tries again on a
    // later frame.
    if (remembersApplied_ || !store_ || url_.empty() || !store_->loaded()) return;
    auto state = store_->get(url_);
    VyrPlayerUIManager* ui = vyrPlayerUIManager.get();
    if (!state || !ui || !ui->m_Player) {
        remembersApplied_ = true;
        return;
    }
    const auto& tracks = ui->m_Player->tracks();
    auto has = [&](TrackKind kind, const std::string& id) {
        // "no" is not in the track list, yet it can be chosen for subtitles at any time.
        if (id == "no") return kind == TrackKind::Subtitle;
        for (const MediaTrack& t : tracks)
            if (t.kind == kind && t.id == id) return true;
        return false;
    };
    // Wait for the list to hold what was chosen (added files come a little later).
    const bool audioReady = state->audioTrack.empty() || has(TrackKind::Audio, state->audioTrack);
    const bool subReady = state->subtitleTrack.empty() || has(TrackKind::Subtitle, state->subtitleTrack);
    // Both or neither: with subtitle "3" stored and only "1" and "2" listed, the audio choice
    // waits as well until the added file shows up. The flag stays false, so each frame tries
    // again.
    if (!audioReady || !subReady) return;
    remembersApplied_ = true;
    if (!state->audioTrack.empty()) ui->m_Player->selectTrack(TrackKind::Audio, state->audioTrack);
    if (!state->subtitleTrack.empty()) ui->m_Player->selectTrack(TrackKind::Subtitle, state->subtitleTrack);
}

void LocalTrackMenu::SelectAudio(const std::string& id) {
    VyrPlayerUIManager* ui = vyrPlayerUIManager.get();
    if (!ui || !ui->m_Player) return;
    ui->m_Player->selectTrack(TrackKind::Audio, id);
    Remember(TrackKind::Audio, id);
}

void LocalTrackMenu::SelectSubtitle(const std::string& id) {
    VyrPlayerUIManager* ui = vyrPlayerUIManager.get();
    if (!ui || !ui->m_Player) return;
    ui->m_Player->selectTrack(TrackKind::Subtitle, id);
    Remember(TrackKind::Subtitle, id);
}

void LocalTrackMenu::Remember(TrackKind kind, const std::string& id) {
    remembersApplied_ = true;  // the user's choice now, not the stored one
    if (!store_ || url_.empty()) return;
    // The stored row first, so the choice is added to it.
    store_->whenLoaded([url = url_, kind, id](LibraryStore& loaded) {
        // url was copied into the callback, so a late answer still changes the row of the file the
        // choice was made for; the row's position and other fields are kept.
        LocalFileState s = loaded.get(url).value_or(LocalFileState{});
        s.key = url;
        (kind == TrackKind::Audio ? s.audioTrack : s.subtitleTrack) = id;
        loaded.put(s);
    });
}

void LocalTrackMenu::Rebuild() {
    VyrPlayerUIManager* ui = vyrPlayerUIManager.get();
    if (!ui || !ui->m_Player) return;
    engine::ui::UiFactory f(engine());
    const auto& theme = f.theme();
    engine::Ref<LocalTrackMenu> self(this);
    // Rebuilds one column from nothing: old buttons go, last child first so the remaining indexes
    // hold, then one row is made per track of this kind.
    auto fill = [&](engine::SceneObject* parent, TrackKind kind) {
        if (!parent) return;
        while (parent->childCount() > 0) engine().destroyImmediate(parent->child(parent->childCount() - 1));
        std::vector<std::pair<std::string, std::string>> options;  // id, label
        bool anySelected = false;
        for (const MediaTrack& t : ui->m_Player->tracks())
            if (t.kind == kind) {
                options.emplace_back(t.id, Label(t));
                anySelected = anySelected || t.selected;
            }
        if (kind == TrackKind::Subtitle)
            options.insert(options.begin(), {"no", LocalTexts::Get(LocalTexts::kSubtitlesOff, "Off")});
        float y = 0;
        for (const auto& [id, label] : options) {
            bool selected = false;
            for (const MediaTrack& t : ui->m_Player->tracks())
                if (t.kind == kind && t.id == id) selected = t.selected;
            // "no" matches no listed track, so Off is lit when no subtitle track is selected.
            if (id == "no") selected = !anySelected;
            engine::ui::Button* b = f.button(parent, (kind == TrackKind::Audio ? "Audio_" : "Subtitle_") + id, label,
                                             false);
            // Rows hang from the parent's top edge; y grows by height plus gap for each row, hence
            // the minus.
            engine::ui::rectOf(b->object())
                .place({0, 1}, {0, 1}, {0, -y}, {engine::ui::rectOf(*parent).rect().width, kOptionHeight});
            if (auto* img = b->object().getComponent<engine::ui::Image>()) {
                img->setSprite(theme.pill);
                img->setColor(selected ? theme.accent : theme.surfaceRaised);
            }
            // id refers into options, which is gone by the time of a click, so the callback needs
            // its own copy.
            const std::string chosen = id;
            b->onClick().subscribe([self, kind, chosen] {
                if (LocalTrackMenu* m = self.get()) {
                    if (kind == TrackKind::Audio) m->SelectAudio(chosen);
                    else m->SelectSubtitle(chosen);
                }
            });
            y += kOptionHeight + kOptionGap;
        }
    };
    fill(Content_Audio.get(), TrackKind::Audio);
    fill(Content_Subtitles.get(), TrackKind::Subtitle);
}
