/*
 * Polls the player each frame and turns what it sees into saves and a resume offer. A changed key
 * goes through Opened, which resets the per-file state and asks the store; Answered puts a usable
 * stored position in kept_, ShowPrompt moves it to offered_, and a click or the timeout puts
 * offered_ back to -1. Those two fields also hold back the automatic saves, so a stored position
 * is not overwritten while its offer is pending.
 */
#include "local/LocalResumeCtrl.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/MediaPlayer.h"
#include "local/LocalTexts.h"

// The margin is 5 % from 60 s on and 3 s below that: a 40 s clip is near its end from 37 s, a 6000
// s film from 5700 s. An unknown duration of 0 is never near the end.
bool LocalResumeCtrl::NearEnd(double position, double duration) {
    return duration > 0 && position >= duration - std::max(3.0, duration * 0.05);
}

std::string LocalResumeCtrl::ResumePosition(double seconds) {
    // Fractions are cut and negatives become 0: 754.9 gives "12:34", 3725 gives "1:02:05".
    const long long t = std::max(0LL, static_cast<long long>(seconds));
    char buffer[32];
    if (t >= 3600) std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", t / 3600, t / 60 % 60, t % 60);
    else std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", t / 60, t % 60);
    return buffer;
}

std::string LocalResumeCtrl::ResumeText(double seconds) { return "Resume from " + ResumePosition(seconds); }

std::string LocalResumeCtrl::PromptText(double seconds) {
    return LocalTexts::Format(LocalTexts::kResumeFrom, ResumeText(seconds), ResumePosition(seconds));
}

void LocalResumeCtrl::ShowPromptText() {
    shownLanguage_ = LocalTexts::LanguageType();
    if (engine::ui::Text* t = Text_Resume.get()) t->setText(PromptText(offered_));
}

void LocalResumeCtrl::onCreate() {
    engine::Ref<LocalResumeCtrl> self(this);
    if (engine::ui::Button* b = Button_Resume.get())
        b->onClick().subscribe([self] {
            if (LocalResumeCtrl* c = self.get()) c->OnClickResume();
        });
    if (engine::ui::Button* b = Button_StartOver.get())
        b->onClick().subscribe([self] {
            if (LocalResumeCtrl* c = self.get()) c->OnClickStartOver();
        });
    if (engine::SceneObject* p = Panel_Resume.get()) p->setActive(false);
}

std::string LocalResumeCtrl::OpenKey() const {
    if (keySource) return keySource();
    VyrPlayerUIManager* ui = vyrPlayerUIManager.get();
    return ui ? ui->m_VideoUrl : std::string();
}

engine::media::MediaPlayer* LocalResumeCtrl::Player() const {
    if (playerSource) return playerSource();
    VyrPlayerUIManager* ui = vyrPlayerUIManager.get();
    return ui ? ui->m_Player.get() : nullptr;
}

void LocalResumeCtrl::KeepControls() {
    if (keepControls) keepControls();
    else if (VyrPlayerUIManager* ui = vyrPlayerUIManager.get()) ui->ClickScreen();
}

void LocalResumeCtrl::onUpdate() {
    engine::media::MediaPlayer* player = Player();
    if (!player) return;
    if (const std::string key = OpenKey(); key != url_) Opened(key);
    if (url_.empty()) return;

    const double now = engine().time().unscaledTime();
    if (player->isMediaOpened() && player->isMediaReady() && player->duration() > 0) {
        const double t = player->currentTime();
        // A looping file that came round from its end was watched.
        if (t + 1 < time_ && NearEnd(time_, duration_)) {
            // More than a second back from near the end: in a 100 s file, 96 to 0.2 counts, as the
            // end zone starts at 95.
            watchedThisOpen_ = true;
            if (offered_ < 0) SaveNow();
        }
        time_ = t;
        duration_ = player->duration();
    }
    // Offered once what it is for is open (a film is opened only after its address is looked up).
    if (kept_ >= 0 && player->isMediaOpened()) ShowPrompt();
    const bool playing = player->isPlaying();
    if (offered_ >= 0) {
        if (LocalTexts::LanguageType() != shownLanguage_) ShowPromptText();
        // The prompt is a control: the bar stays while it is up.
        KeepControls();
        // An ignored offer is given up: the next playing frame finds the save interval long past
        // and stores the current position over the old one.
        if (now - promptSince_ > kPromptSeconds) HidePrompt();
    } else if ((wasPlaying_ && !playing) || (playing && now - lastSave_ >= kSaveInterval)) {
        SaveNow();  // on pause, and every interval while playing
    }
    wasPlaying_ = playing;
}

void LocalResumeCtrl::Opened(const std::string& key) {
    // The previous file's last position, before it is forgotten.
    if (!url_.empty() && offered_ < 0) SaveNow();
    // With an offer still up nothing was saved above, so the previous file's stored position
    // remains for its next opening.
    HidePrompt();
    url_ = key;
    answered_ = false;
    kept_ = -1;
    time_ = duration_ = 0;
    watchedThisOpen_ = false;
    wasPlaying_ = false;
    lastSave_ = engine().time().unscaledTime();
    if (url_.empty()) return;
    if (!store_) store_ = LibraryStore::Shared(engine().mainThread());
    engine::Ref<LocalResumeCtrl> self(this);
    // A loaded store calls back before whenLoaded returns, so url_ and the resets must be set
    // first; a later answer is dropped if another key is open by then.
    store_->whenLoaded([self, key](LibraryStore&) {
        LocalResumeCtrl* c = self.get();
        if (c && c->url_ == key) c->Answered();
    });
}

void LocalResumeCtrl::Answered() {
    answered_ = true;
    lastSave_ = engine().time().unscaledTime();
    auto state = store_ ? store_->get(url_) : std::nullopt;
    if (!state || state->position < kMinResumeSeconds || NearEnd(state->position, state->duration)) return;
    kept_ = state->position;
}

void LocalResumeCtrl::ShowPrompt() {
    offered_ = kept_;
    // From here SaveNow no longer refuses by itself; the checks of offered_ in onUpdate, Opened
    // and onDestroy hold saves back.
    kept_ = -1;
    promptSince_ = engine().time().unscaledTime();
    ShowPromptText();
    if (engine::SceneObject* p = Panel_Resume.get()) p->setActive(true);
    engine::Log::info("LocalResumeCtrl==>\"" + std::filesystem::path(url_).filename().string() +
                      "\" offered: " + ResumeText(offered_));
}

void LocalResumeCtrl::HidePrompt() {
    offered_ = -1;
    if (engine::SceneObject* p = Panel_Resume.get()) p->setActive(false);
}

void LocalResumeCtrl::OnClickResume() {
    // Read first, since HidePrompt resets it to -1.
    const double position = offered_;
    HidePrompt();
    if (position < 0) return;
    if (engine::media::MediaPlayer* p = Player()) p->seek(position);
    KeepControls();
    // A save before the next reading then writes the resumed position, not the earlier one.
    time_ = position;
}

void LocalResumeCtrl::OnClickStartOver() {
    HidePrompt();
    KeepControls();
    // The old position is replaced at once; less than 5 s in, 0 is stored.
    SaveNow();
}

void LocalResumeCtrl::SaveNow() {
    lastSave_ = engine().time().unscaledTime();
    // Before the answer (or while a kept position waits to be offered) a write would replace what is kept.
    LibraryStore* s = url_.empty() || !answered_ || kept_ >= 0 ? nullptr : store_.get();
    if (!s) return;
    // Starting from the stored row keeps the format choice and the tracks, which this class does
    // not know.
    LocalFileState state = s->get(url_).value_or(LocalFileState{});
    state.key = url_;
    if (duration_ > 0) state.duration = duration_;
    if (watchedThisOpen_ || NearEnd(time_, duration_)) {
        state.watched = true;
        state.position = 0;
    } else {
        state.position = time_ >= kMinResumeSeconds ? time_ : 0;
    }
    // Nothing to keep for a file seen only briefly: no row for it.
    if (!s->get(url_) && state.position == 0 && !state.watched) return;
    // An empty optional never equals state, so a first row still goes through.
    if (s->get(url_) == state) return;
    s->put(state);
}

void LocalResumeCtrl::onDestroy() {
    if (!url_.empty() && offered_ < 0) SaveNow();
    // Released only after the save: the store closes with its last holder.
    store_.reset();
}
