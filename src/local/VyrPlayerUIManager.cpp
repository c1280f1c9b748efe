/*
 * Runs the local player's controls, playback and picture format. Button and slider handlers act on
 * the MediaPlayer or on m_Format, while onUpdate polls the player each frame to refresh the icon,
 * time, slider and bar visibility. ClickScreen merely raises a flag that the next onUpdate turns
 * into a visible bar and a restarted hide timer. The format has two ways in: SelectRenderMode
 * derives it from a mode, and ApplyFormat derives the mode from a format; both end in
 * SwitchRenderMode and RefreshFormatControls. User choices also pass through RememberFormat, whose
 * counter tells a running IEDetectFormat to drop its result.
 */
#include "local/VyrPlayerUIManager.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "i18n/UIMultiLanguage.h"
#include "local/DataLocalVideos.h"
#include "local/LocalTexts.h"
#include "local/LocalVideoDisplay.h"
#include "tools/UIBehaviourExtension.h"

using engine::media::MediaPlayer;
using engine::media::StereoLayout;
using engine::media::VideoErrorCode;
using engine::media::VideoEventType;
using engine::media::VideoFormat;
using engine::media::VideoProjection;
using engine::ui::EventTriggerType;

namespace {

// Skips a button that is not set, since the controls are optional. The manager is looked up again
// at each click, so a click that finds it gone does nothing.
template <typename Fn>
void Bind(const engine::Ref<engine::ui::Button>& button, engine::Ref<VyrPlayerUIManager> self, Fn fn) {
    if (engine::ui::Button* b = button.get())
        b->onClick().subscribe([self = std::move(self), fn = std::move(fn)] {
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
        // Turns a member function without arguments into a slider event handler that ignores the
        // event data and checks the manager first.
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
    // The index is captured by value, so each button keeps its own mode number after the loop has
    // ended.
    for (int i = 0; i < int(Buttons_RenderModes.size()); ++i)
        Bind(Buttons_RenderModes[i], self, [i](VyrPlayerUIManager& m) { m.OnClickRenderMode(i); });
    Bind(Button_Layout, self, [](VyrPlayerUIManager& m) { m.OnClickLayout(); });
    Bind(Button_SwapEyes, self, [](VyrPlayerUIManager& m) { m.OnClickSwapEyes(); });
    // Takes the bar's state from the scene, because OnClickTouchScreen decides by this flag what a
    // touch means. The ClickScreen below then shows the bar on the first update.
    IsShowPlayerControls = Player_Controls && Player_Controls->activeSelf();
    timeClick = engine().time().time();
    ClickScreen();
    // Goes straight to SelectRenderMode instead of OnClickRenderMode, so the default does not
    // count as a user choice.
    SelectRenderMode(0);
}

void VyrPlayerUIManager::SetMediaPlayerState(const std::string& url, int videoRenderMode, bool isAutoPlay,
                                             bool isLoop) {
    try {
        RefreshUIPlayDurationAndProgress(0, 0);
        if (engine::ui::Text* t = Text_VideoTitle.get()) t->setText(std::filesystem::path(url).filename().string());
        if (MediaPlayer* p = m_Player.get()) {
            if (!p->openMedia(url, isAutoPlay)) {
                engine::Log::error("SetMediaPlayerState==>cannot open \"" + url + "\"");
                // A refused open is reported through the same handler as the player's own events,
                // so the error text appears in the subtitles object.
                OnVideoEvent(p, VideoEventType::Error, VideoErrorCode::LoadFailed);
            }
            p->setLoop(isLoop);
        }
        // Launch modes count from 1 and render modes from 0: 3 selects index 2, the sphere. A
        // value such as 0 leaves the current mode and format alone.
        if (videoRenderMode >= 1 && videoRenderMode <= kRenderModeCount) {
            ClickScreen();
            SelectRenderMode(videoRenderMode - 1);
        }
        // Must be set before the routine starts, because IEDetectFormat compares its own url with
        // m_VideoUrl and gives up when they differ. Stopping the previous routine first leaves one
        // detection per open file.
        m_VideoUrl = url;
        stopRoutine(detect_);
        detect_ = startRoutine(IEDetectFormat(url, videoRenderMode));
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
    // Keeps the target inside the seekable range: at 58 s of a range from 0 to 60, a jump of 5 s
    // lands on 60. The max keeps the upper bound from falling below the lower one, for which
    // std::clamp is undefined.
    double target = std::clamp(p->currentTime() + double(deltaTime), range.start, std::max(range.start, range.end));
    p->seek(target);
}

// Button i and display i belong together, so both lists must be in render mode order.
// VideoDisplays may be shorter than the button list; RenderModeIndex changes only when index
// matches a button entry. m_Format is not touched here, so callers set it themselves.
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
    // 30 s of 120 s gives 0.25. A duration of 0, as while nothing is loaded, gives 0 instead of a
    // division by zero.
    float progress = duration > 0 ? float(std::clamp(position / duration, 0.0, 1.0)) : 0.0f;
    if (engine::ui::Text* t = Text_VideoTime.get())
        t->setText(GetTimeFormat_minutes_seconds(float(position)) + " / " +
                   GetTimeFormat_minutes_seconds(float(duration)));
    if (engine::ui::Slider* s = Slider_PlayProgress.get()) s->setValueWithoutNotify(progress);
}

void VyrPlayerUIManager::OnVideoEvent(MediaPlayer*, VideoEventType eventType, VideoErrorCode errorCode) {
    engine::SceneObject* subtitles = Subtitles.get();
    if (!subtitles) return;
    // An error shows its text, and any other event hides the object again, so a message lasts
    // until the player next reports something else.
    if (eventType == VideoEventType::Error) {
        subtitles->setActive(true);
        engine::SceneObject* holder = subtitles->find("Text");
        auto* text = holder ? holder->getComponent<engine::ui::Text>()
                            : subtitles->getComponentInChildren<engine::ui::Text>();
        if (text) text->setText(std::string(engine::media::toString(errorCode)));
    } else {
        subtitles->setActive(false);
    }
}

std::string VyrPlayerUIManager::GetTimeFormat_minutes_seconds(float time) {
    // The fraction is dropped before splitting, so 3725.8 s becomes 3725 and prints as "62:05".
    long long t = static_cast<long long>(time);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", t / 60, t % 60);
    return buffer;
}

// With the bar hidden, a touch just brings it back; with the bar shown, it toggles playback.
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
    SelectRenderMode(index);
    RememberFormat();
}

// Goes from mode to format, keeping the parts of m_Format that the mode leaves open. It does not
// record a choice; OnClickRenderMode does that afterwards, once m_Format holds the new value to be
// stored.
void VyrPlayerUIManager::SelectRenderMode(int index) {
    VideoFormat f = FormatOfRenderMode(index, m_Format);
    m_Format = f;
    SwitchRenderMode(index);
    RefreshFormatControls();
}

// Sphere and dome replace just the projection: a flat top-bottom picture switched to index 2
// becomes a top-bottom sphere. Index 0 forces mono, so going through it loses the stereo layout.
// An unknown index returns the format unchanged.
VideoFormat VyrPlayerUIManager::FormatOfRenderMode(int index, const VideoFormat& current) {
    VideoFormat f = current;
    switch (index) {
        case 0: f.projection = VideoProjection::Flat, f.layout = StereoLayout::Mono; break;
        case 1:
            f.projection = VideoProjection::Flat;
            // The 3D button shows side by side unless the picture is known to be top-bottom.
            if (f.layout == StereoLayout::Mono) f.layout = StereoLayout::SideBySide;
            break;
        case kSphereRenderMode: f.projection = VideoProjection::Sphere360; break;
        case kDomeRenderMode: f.projection = VideoProjection::Dome180; break;
        default: return current;
    }
    // Mono has no eyes to swap, so the flag is cleared and does not resurface when a stereo layout
    // is chosen later.
    if (f.layout == StereoLayout::Mono) f.swapEyes = false;
    return f;
}

// For sphere and dome the layout plays no part. Only a flat picture is split by layout, with mono
// giving 0 and either stereo layout giving 1.
int VyrPlayerUIManager::RenderModeOfFormat(const VideoFormat& f) {
    switch (f.projection) {
        case VideoProjection::Sphere360: return kSphereRenderMode;
        case VideoProjection::Dome180: return kDomeRenderMode;
        case VideoProjection::Flat: break;
    }
    return f.layout == StereoLayout::Mono ? 0 : 1;
}

// Records nothing itself, so detection can use it too; the click handlers call RememberFormat
// after it.
void VyrPlayerUIManager::ApplyFormat(const VideoFormat& f) {
    m_Format = f;
    if (m_Format.layout == StereoLayout::Mono) m_Format.swapEyes = false;
    SwitchRenderMode(RenderModeOfFormat(m_Format));
    RefreshFormatControls();
}

// Since the mode follows from the format, a flat picture also changes mode here: mono to side by
// side moves from mode 0 to 1, and top-bottom to mono moves back to 0. A sphere or dome stays in
// its mode.
void VyrPlayerUIManager::OnClickLayout() {
    ClickScreen();
    VideoFormat f = m_Format;
    switch (f.layout) {
        case StereoLayout::Mono: f.layout = StereoLayout::SideBySide; break;
        case StereoLayout::SideBySide: f.layout = StereoLayout::TopBottom; break;
        case StereoLayout::TopBottom: f.layout = StereoLayout::Mono; break;
    }
    ApplyFormat(f);
    RememberFormat();
}

void VyrPlayerUIManager::OnClickSwapEyes() {
    ClickScreen();
    if (m_Format.layout == StereoLayout::Mono) return;
    VideoFormat f = m_Format;
    f.swapEyes = !f.swapEyes;
    ApplyFormat(f);
    RememberFormat();
}

// Pushes m_Format to the displays that follow the layout and to the two format controls. Call it
// after each change of m_Format, or the picture and captions keep showing the old one.
void VyrPlayerUIManager::RefreshFormatControls() {
    for (const auto& d : VideoDisplays)
        if (engine::SceneObject* o = d.get())
            if (auto* display = o->getComponent<LocalVideoDisplay>(); display && display->followsLayout) {
                // The 3D display shows a stereo picture: side by side unless known otherwise.
                display->layout = m_Format.layout == StereoLayout::Mono ? StereoLayout::SideBySide : m_Format.layout;
                display->swapEyes = m_Format.swapEyes;
            }
    if (engine::ui::Text* t = Text_Layout.get()) {
        const char* names[] = {"Mono", "Side by side", "Top-bottom"};
        const int ids[] = {LocalTexts::kLayoutMono, LocalTexts::kLayoutSideBySide, LocalTexts::kLayoutTopBottom};
        // The layout's numeric value indexes both arrays, so their order must match the order of
        // StereoLayout.
        const int i = int(m_Format.layout);
        // Through the label's language component, so the caption follows a change of language.
        if (auto* label = t->object().getComponent<UIMultiLanguage>()) {
            if (label->Id != ids[i]) {
                t->setText(names[i]);
                label->RefreshInfo(ids[i]);
            }
        } else {
            t->setText(LocalTexts::Get(ids[i], names[i]));
        }
    }
    if (engine::ui::Button* b = Button_SwapEyes.get()) {
        b->setInteractable(m_Format.layout != StereoLayout::Mono);
        if (engine::ui::Graphic* g = b->targetGraphic())
            g->setColor(m_Format.swapEyes ? ColorSelectRenderMode : ColorNormalRenderMode);
    }
}

void VyrPlayerUIManager::RememberFormat() {
    // Counted even when no file is open, and before the store is involved, so a detection still
    // waiting sees the choice at once.
    ++userChoices_;
    if (m_VideoUrl.empty()) return;
    // The stored row first, so the choice is added to it.
    std::shared_ptr<LibraryStore> store = DataLocalVideos::instance()->SharedStore();
    // The url and format are captured by value because the store may run this later, when another
    // file may be open. Starting from the existing row keeps its other fields; a file without one
    // gets a fresh row.
    store->whenLoaded([url = m_VideoUrl, format = m_Format](LibraryStore& loaded) {
        LocalFileState s = loaded.get(url).value_or(LocalFileState{});
        s.key = url;
        s.formatChoice = format;
        loaded.put(s);
    });
    engine::Log::info("VyrPlayerUIManager==>format of \"" + m_VideoUrl + "\" chosen: " + toString(m_Format.projection) +
                      " " + toString(m_Format.layout) + (m_Format.swapEyes ? " swapped" : ""));
}

engine::Routine VyrPlayerUIManager::IEDetectFormat(std::string url, int launchMode) {
    // Snapshot to compare after each wait. If the user picks a layout while the probe runs, the
    // counter moves from, say, 0 to 1 and the probe's result is dropped.
    const std::uint64_t choicesAtOpen = userChoices_;
    std::shared_ptr<LibraryStore> store = DataLocalVideos::instance()->SharedStore();
    // The picture plays in the launch's mode meanwhile.
    co_await engine::WaitUntil{[store] { return store->loaded(); }};
    if (url != m_VideoUrl || userChoices_ != choicesAtOpen) co_return;
    // A stored choice wins over both the launch's mode and the probe, and makes probing the file
    // needless.
    if (auto state = store->get(url); state && state->formatChoice) {
        const VideoFormat& f = *state->formatChoice;
        engine::Log::info("VyrPlayerUIManager==>format of \"" + std::filesystem::path(url).filename().string() +
                          "\" as chosen before: " + toString(f.projection) + " " + toString(f.layout) +
                          (f.swapEyes ? " swapped" : ""));
        ApplyFormat(f);
        co_return;
    }
    // Only local files are probed; a URL keeps what it was opened with.
    if (url.empty() || url.front() != '/') co_return;
    // The worker gets its own copy of the path and reads no member. The routine goes on with the
    // verdict afterwards, so the checks are made again below.
    engine::media::FormatVerdict v = co_await engine().workers().run(engine().mainThread(), [url] {
        return engine::media::VideoFormatProbe::probe(url);
    });
    if (url != m_VideoUrl || userChoices_ != choicesAtOpen) co_return;
    const std::string name = std::filesystem::path(url).filename().string();
    if (!v.note.empty()) engine::Log::warning("VyrPlayerUIManager==>\"" + name + "\": " + v.note);
    // A launch that named 3D or 360 knew the format.
    const bool launchKnew = launchMode == 2 || launchMode == 3;
    engine::Log::info(std::string("VyrPlayerUIManager==>format of \"") + name + "\": " + toString(v.format.projection) +
                      " " + toString(v.format.layout) + (v.format.swapEyes ? " swapped" : "") + " (projection from " +
                      toString(v.projectionFrom) + ", layout from " + toString(v.layoutFrom) + ")" +
                      (launchKnew ? ", the launch's mode kept" : ""));
    // Applied without RememberFormat, so a detected format is not stored as if the user had chosen
    // it.
    if (!launchKnew) ApplyFormat(v.format);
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
    // The cast gives null when the graphic is not an Image, and onUpdate then leaves the icon
    // alone.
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

// Withdraws a request that onUpdate has not picked up yet. The hide timer itself keeps running
// from the last one it did.
void VyrPlayerUIManager::OnSliderPointerExit() {
    SetSliderHeight(kSliderHeight);
    isClickScreen = false;
}

// While this is set, onUpdate leaves the slider and time alone; otherwise each frame would pull
// the handle back to the playback position during a drag.
void VyrPlayerUIManager::OnSliderPointerDown() { IsSliderPlayProgress = true; }

void VyrPlayerUIManager::OnSliderPointerUp() {
    IsSliderPlayProgress = false;
    MediaPlayer* p = m_Player.get();
    engine::ui::Slider* s = Slider_PlayProgress.get();
    // The slider value is a fraction of the duration: released at 0.25 of a 120 s video, it seeks
    // to 30 s.
    if (p && s) p->seek(p->duration() * double(s->value()));
}

void VyrPlayerUIManager::onUpdate() {
    if (MediaPlayer* p = m_Player.get()) {
        const bool playing = p->isPlaying();
        // Icon and panel shade are touched only when the state changes. The player is polled, so a
        // pause or an end that no button caused is shown as well.
        if (playing != isPlaying) {
            isPlaying = playing;
            if (engine::ui::Image* icon = PlayPauseIcon()) icon->setSprite(SpritePlayPause[playing ? 1 : 0]);
            if (engine::ui::Image* panel = Panel_PlayerControls.get())
                panel->setColor({0, 0, 0, playing ? 0.0f : 0.5f});
        }
        if (!IsSliderPlayProgress) RefreshUIPlayDurationAndProgress(p->currentTime(), p->duration());
        if (engine::SceneObject* idle = Panel_Idle.get()) idle->setActive(!p->isMediaOpened());
    }

    // Moving the pointer brings the bar back, so the next click on it acts at once.
    const glm::vec2 pointer = engine().input().mousePosition();
    // lastPointer_ starts at -1, so the first frame just records the position and does not count
    // as movement.
    if (showControlsOnPointerMove && lastPointer_.x >= 0 && pointer != lastPointer_) ClickScreen();
    lastPointer_ = pointer;

    const double now = engine().time().time();
    // A request made at 10 s hides the bar on the first frame after 15 s, if the video plays.
    // While paused, the timer restarts every interval and the bar stays, so after resuming it
    // hides when the interval then running is over.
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

// The size is worked out anew at each fixed step, so opening or closing the playlist or changing
// the view mode needs no call to here. The narrow width applies when the playlist is shown outside
// the VR view.
void VyrPlayerUIManager::onFixedUpdate() {
    engine::ui::RectTransform* layout = VyrPlayerHorizontal.get();
    if (!layout) return;
    const bool playlistShown = Panel_Playlist && Panel_Playlist->object().activeSelf();
    const float width = isVRViewMode || !playlistShown ? kFlatWidth : kWidthWithPlaylist;
    layout->setSizeWithCurrentAnchors(engine::ui::Axis::Horizontal, width);
    layout->setSizeWithCurrentAnchors(engine::ui::Axis::Vertical, kHeight);
}
