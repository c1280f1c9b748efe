#include "local/VyrPlayerUIManager.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tools/UIBehaviourExtension.h"

using engine::media::MediaPlayer;
using engine::media::VideoErrorCode;
using engine::media::VideoEventType;
using engine::ui::EventTriggerType;

namespace {

template <typename Fn>
void Bind(const engine::Ref<engine::ui::Button>& button, engine::Ref<VyrPlayerUIManager> self, Fn fn) {
    if (engine::ui::Button* b = button.get())
        b->onClick().subscribe([self, fn] {
            if (VyrPlayerUIManager* m = self.get()) fn(*m);
        });
}

}  // namespace

// Wired at creation, so a start-up open in another component's first frame
// already finds the buttons bound and render mode 0 chosen.
void VyrPlayerUIManager::onCreate() {
    engine::Ref<VyrPlayerUIManager> self(this);
    if (MediaPlayer* p = m_Player.get())
        p->events().subscribe([self](MediaPlayer* player, VideoEventType type, VideoErrorCode code) {
            if (VyrPlayerUIManager* m = self.get()) m->OnVideoEvent(player, type, code);
        });
    Bind(Button_TouchScreen, self, [](VyrPlayerUIManager& m) { m.OnClickTouchScreen(); });
    Bind(Button_PlayPause, self, [](VyrPlayerUIManager& m) { m.OnClickButtonPlayPause(); });
    if (engine::ui::Slider* s = Slider_PlayProgress.get()) {
        SetSliderHeight(kSliderHeight);
        auto on = [self](void (VyrPlayerUIManager::*handler)()) {
            return [self, handler](engine::ui::BaseEventData&) {
                if (VyrPlayerUIManager* m = self.get()) (m->*handler)();
            };
        };
        using Ext = UIBehaviourExtension;
        Ext::OnEventTriggerEvent(*s, EventTriggerType::PointerEnter, on(&VyrPlayerUIManager::OnSliderPointerEnter));
        Ext::OnEventTriggerEvent(*s, EventTriggerType::PointerExit, on(&VyrPlayerUIManager::OnSliderPointerExit));
        Ext::OnEventTriggerEvent(*s, EventTriggerType::PointerDown, on(&VyrPlayerUIManager::OnSliderPointerDown));
        Ext::OnEventTriggerEvent(*s, EventTriggerType::PointerUp, on(&VyrPlayerUIManager::OnSliderPointerUp));
    }
    Bind(Button_Playlist, self, [](VyrPlayerUIManager& m) { m.OnClickButtonPlaylist(); });
    Bind(Button_SeekForward, self, [](VyrPlayerUIManager& m) { m.OnClickSeek(m.jumpDeltaTime); });
    Bind(Button_SeekBack, self, [](VyrPlayerUIManager& m) { m.OnClickSeek(-m.jumpDeltaTime); });
    for (int i = 0; i < int(Buttons_RenderModes.size()); ++i)
        Bind(Buttons_RenderModes[i], self, [i](VyrPlayerUIManager& m) { m.OnClickRenderMode(i); });
    IsShowPlayerControls = Player_Controls && Player_Controls->activeSelf();
    timeClick = engine().time().time();
    OnClickRenderMode(0);
}

void VyrPlayerUIManager::SetMediaPlayerState(const std::string& url, int videoRenderMode, bool isAutoPlay, bool isLoop) {
    try {
        RefreshUIPlayDurationAndProgress(0, 0);
        if (engine::ui::Text* t = Text_VideoTitle.get()) t->setText(std::filesystem::path(url).filename().string());
        if (MediaPlayer* p = m_Player.get()) {
            if (!p->openMedia(url, isAutoPlay)) {
                engine::Log::error("SetMediaPlayerState==>cannot open \"" + url + "\"");
                OnVideoEvent(p, VideoEventType::Error, VideoErrorCode::LoadFailed);
            }
            p->setLoop(isLoop);
        }
        if (videoRenderMode >= 1 && videoRenderMode <= kRenderModeCount) OnClickRenderMode(videoRenderMode - 1);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("SetMediaPlayerState==>") + e.what());
    }
}

void VyrPlayerUIManager::OnClickButtonPlaylist() {
    ClickScreen();
    if (engine::ui::RectTransform* panel = Panel_Playlist.get()) panel->object().setActive(true);
}

bool VyrPlayerUIManager::HasControl() const {
    MediaPlayer* p = m_Player.get();
    return p && p->isMediaOpened();
}

void VyrPlayerUIManager::TogglePlayPause() {
    if (!HasControl()) return;
    if (m_Player->isPlaying()) Pause();
    else Play();
}

void VyrPlayerUIManager::Play() {
    if (HasControl()) m_Player->play();
}

void VyrPlayerUIManager::Pause(bool) {
    if (HasControl()) m_Player->pause();
}

void VyrPlayerUIManager::SeekRelative(float deltaTime) {
    if (!HasControl()) return;
    MediaPlayer* p = m_Player.get();
    engine::media::TimeRange range = p->seekableRange();
    double target = std::clamp(p->currentTime() + double(deltaTime), range.start, std::max(range.start, range.end));
    p->seek(target);
}

void VyrPlayerUIManager::SwitchRenderMode(int index) {
    for (int i = 0; i < int(Buttons_RenderModes.size()); ++i) {
        const bool selected = i == index;
        if (engine::ui::Button* b = Buttons_RenderModes[i].get())
            if (engine::ui::Graphic* g = b->targetGraphic())
                g->setColor(selected ? ColorSelectRenderMode : ColorNormalRenderMode);
        if (i < int(VideoDisplays.size()))
            if (engine::SceneObject* d = VideoDisplays[i].get()) d->setActive(selected);
        if (selected) RenderModeIndex = i;
    }
}

void VyrPlayerUIManager::RefreshUIPlayDurationAndProgress(double position, double duration) {
    float progress = duration > 0 ? float(std::clamp(position / duration, 0.0, 1.0)) : 0.0f;
    if (engine::ui::Text* t = Text_VideoTime.get())
        t->setText(GetTimeFormat_minutes_seconds(float(position)) + " / " + GetTimeFormat_minutes_seconds(float(duration)));
    if (engine::ui::Slider* s = Slider_PlayProgress.get()) s->setValueWithoutNotify(progress);
}

void VyrPlayerUIManager::OnVideoEvent(MediaPlayer*, VideoEventType eventType, VideoErrorCode errorCode) {
    engine::SceneObject* subtitles = Subtitles.get();
    if (!subtitles) return;
    if (eventType == VideoEventType::Error) {
        subtitles->setActive(true);
        engine::SceneObject* holder = subtitles->find("Text");
        auto* text = holder ? holder->getComponent<engine::ui::Text>() : subtitles->getComponentInChildren<engine::ui::Text>();
        if (text) text->setText(std::string(engine::media::toString(errorCode)));
    } else {
        subtitles->setActive(false);
    }
}

std::string VyrPlayerUIManager::GetTimeFormat_minutes_seconds(float time) {
    long long t = static_cast<long long>(time);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", t / 60, t % 60);
    return buffer;
}

void VyrPlayerUIManager::OnClickTouchScreen() {
    if (IsShowPlayerControls) OnClickButtonPlayPause();
    else ClickScreen();
}

void VyrPlayerUIManager::OnClickButtonPlayPause() {
    TogglePlayPause();
    ClickScreen();
}

void VyrPlayerUIManager::OnClickRenderMode(int index) {
    ClickScreen();
    SwitchRenderMode(index);
}

void VyrPlayerUIManager::OnClickSeek(float deltaTime) {
    SeekRelative(deltaTime);
    ClickScreen();
}

// The picture is the button's "Icon" child when it has one, else its own graphic.
engine::ui::Image* VyrPlayerUIManager::PlayPauseIcon() const {
    engine::ui::Button* b = Button_PlayPause.get();
    if (!b) return nullptr;
    if (engine::SceneObject* icon = b->object().find("Icon"))
        if (auto* image = icon->getComponent<engine::ui::Image>()) return image;
    return dynamic_cast<engine::ui::Image*>(b->targetGraphic());
}

void VyrPlayerUIManager::SetSliderHeight(float height) {
    if (engine::ui::Slider* s = Slider_PlayProgress.get())
        engine::ui::rectOf(s->object()).setSizeWithCurrentAnchors(engine::ui::Axis::Vertical, height);
}

void VyrPlayerUIManager::OnSliderPointerEnter() {
    SetSliderHeight(kSliderHeightHover);
    ClickScreen();
}

void VyrPlayerUIManager::OnSliderPointerExit() {
    SetSliderHeight(kSliderHeight);
    isClickScreen = false;
}

void VyrPlayerUIManager::OnSliderPointerDown() { IsSliderPlayProgress = true; }

void VyrPlayerUIManager::OnSliderPointerUp() {
    IsSliderPlayProgress = false;
    MediaPlayer* p = m_Player.get();
    engine::ui::Slider* s = Slider_PlayProgress.get();
    if (p && s) p->seek(p->duration() * double(s->value()));
}

void VyrPlayerUIManager::onUpdate() {
    if (MediaPlayer* p = m_Player.get()) {
        const bool playing = p->isPlaying();
        if (playing != isPlaying) {
            isPlaying = playing;
            if (engine::ui::Image* icon = PlayPauseIcon()) icon->setSprite(SpritePlayPause[playing ? 1 : 0]);
            if (engine::ui::Image* panel = Panel_PlayerControls.get())
                panel->setColor({0, 0, 0, playing ? 0.0f : 0.5f});
        }
        if (!IsSliderPlayProgress) RefreshUIPlayDurationAndProgress(p->currentTime(), p->duration());
        if (engine::SceneObject* idle = Panel_Idle.get()) idle->setActive(!p->isMediaOpened());
    }

    const double now = engine().time().time();
    if (isClickScreen) {
        isClickScreen = false;
        timeClick = now;
        if (engine::SceneObject* c = Player_Controls.get()) c->setActive(true);
        IsShowPlayerControls = true;
    } else if (now - timeClick > timeInterval) {
        timeClick = now;
        if (isPlaying) {
            if (engine::SceneObject* c = Player_Controls.get()) c->setActive(false);
            IsShowPlayerControls = false;
        }
    }
}

void VyrPlayerUIManager::onFixedUpdate() {
    engine::ui::RectTransform* layout = VyrPlayerHorizontal.get();
    if (!layout) return;
    const bool playlistShown = Panel_Playlist && Panel_Playlist->object().activeSelf();
    const float width = isVRViewMode || !playlistShown ? kFlatWidth : kWidthWithPlaylist;
    layout->setSizeWithCurrentAnchors(engine::ui::Axis::Horizontal, width);
    layout->setSizeWithCurrentAnchors(engine::ui::Axis::Vertical, kHeight);
}
