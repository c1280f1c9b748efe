#include "local/LocalResumeCtrl.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/MediaPlayer.h"
#include "local/DataLocalVideos.h"
#include "local/LocalTexts.h"

bool LocalResumeCtrl::NearEnd(double position, double duration) {
    return duration > 0 && position >= duration - std::max(3.0, duration * 0.05);
}

std::string LocalResumeCtrl::ResumePosition(double seconds) {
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

// Taken when a file opens, so saving while the scene goes down never asks
// for a library that is gone.
LibraryStore* LocalResumeCtrl::store() { return store_.get(); }

void LocalResumeCtrl::onUpdate() {
    VyrPlayerUIManager* ui = vyrPlayerUIManager.get();
    engine::media::MediaPlayer* player = ui ? ui->m_Player.get() : nullptr;
    if (!ui || !player) return;
    if (ui->m_VideoUrl != url_) Opened(ui->m_VideoUrl);
    if (url_.empty()) return;

    const double now = engine().time().unscaledTime();
    if (player->isMediaOpened() && player->isMediaReady() && player->duration() > 0) {
        const double t = player->currentTime();
        // A looping file that came round from its end was watched.
        if (t + 1 < time_ && NearEnd(time_, duration_)) {
            watchedThisOpen_ = true;
            if (offered_ < 0) SaveNow();
        }
        time_ = t;
        duration_ = player->duration();
    }
    const bool playing = player->isPlaying();
    if (offered_ >= 0) {
        if (LocalTexts::LanguageType() != shownLanguage_) ShowPromptText();
        // The prompt is a control: the bar stays while it is up.
        ui->ClickScreen();
        if (now - promptSince_ > kPromptSeconds) HidePrompt();
    } else if ((wasPlaying_ && !playing) || (playing && now - lastSave_ >= kSaveInterval)) {
        SaveNow();  // on pause, and every interval while playing
    }
    wasPlaying_ = playing;
}

void LocalResumeCtrl::Opened(const std::string& url) {
    // The previous file's last position, before it is forgotten.
    if (!url_.empty() && offered_ < 0) SaveNow();
    HidePrompt();
    url_ = url;
    time_ = duration_ = 0;
    watchedThisOpen_ = false;
    wasPlaying_ = false;
    lastSave_ = engine().time().unscaledTime();
    if (url_.empty()) return;
    if (!store_) store_ = DataLocalVideos::instance()->SharedStore();
    LibraryStore* s = store();
    auto state = s ? s->get(url_) : std::nullopt;
    if (!state || state->position < kMinResumeSeconds || NearEnd(state->position, state->duration)) return;
    offered_ = state->position;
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
    const double position = offered_;
    HidePrompt();
    if (position < 0) return;
    if (VyrPlayerUIManager* ui = vyrPlayerUIManager.get()) {
        if (engine::media::MediaPlayer* p = ui->m_Player.get()) p->seek(position);
        ui->ClickScreen();
    }
    time_ = position;
}

void LocalResumeCtrl::OnClickStartOver() {
    HidePrompt();
    if (VyrPlayerUIManager* ui = vyrPlayerUIManager.get()) ui->ClickScreen();
    SaveNow();
}

void LocalResumeCtrl::SaveNow() {
    lastSave_ = engine().time().unscaledTime();
    LibraryStore* s = url_.empty() ? nullptr : store();
    if (!s) return;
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
    if (s->get(url_) == state) return;
    s->put(state);
}

void LocalResumeCtrl::onDestroy() {
    if (!url_.empty() && offered_ < 0) SaveNow();
    store_.reset();
}
