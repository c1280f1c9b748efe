/*
 * Turns key and wheel input into player actions, and confirms play, seek, volume, mute and full
 * screen with a note on an overlay canvas built at first use. While its screen is in front, each
 * update holds the keys, handles key events, then the wheel, and last fades the note. With the
 * help open, key events can only close it and the wheel is ignored. Actions go through the
 * screen's callbacks where these are set, otherwise to the media player, window or settings
 * directly. The help sits on the same canvas as the note and ends it when it opens.
 */
#include "players/PlayerHotkeys.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/MediaSettings.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "i18n/LanguageData.h"
#include "i18n/LanguageText.h"

using engine::Key;

namespace {

// Language-table ids.
enum : int {
    // The order fixes the values: this block runs from 900 to 909 and the help block from 910 to
    // 937. A name inserted in the middle moves all later ones of its block to other table rows, so
    // new names belong at the end.
    kPlaying = 900,
    kPaused,
    kForward,
    kBack,
    kVolume,
    kMuted,
    kSoundOn,
    kFullscreen,
    kWindowed,
    kNoFullscreen,
    kHelpTitle = 910,
    kHelpPlay,
    kHelpSeek,
    kHelpVolume,
    kHelpMute,
    kHelpFullscreen,
    kHelpHelp,
    kHelpBack,
    kHelpHome,
    kHelpPrevNext,
    kHelpCommands,
    kCmdPlay,
    kCmdPause,
    kCmdLike,
    kCmdUnlike,
    kCmdDownload,
    kCmdUser,
    kCmdDanmuOn,
    kCmdDanmuOff,
    kCmdDanmu,
    kHelpClose,
    kHelpViewMode,
    kHelpTurnView,
    kHelpWheel,
    kHelpFeedOnly,
    kKeySpace,
    kKeyRightDrag,
    kHelpFiles,
};

// The table's English column, for runs without the language component.
const std::map<int, std::string>& englishTexts() {
    static std::map<int, std::string> texts;
    // Filled on the first call. If the table gives no rows the map stays empty and the next call
    // tries again.
    if (texts.empty())
        for (const DataLanguage& row : LanguageData::GetDataLanguageInfo().language) texts[row.ID] = row.en;
    return texts;
}

}  // namespace

const std::vector<int>& PlayerHotkeys::TextIds() {
    static const std::vector<int> ids = [] {
        std::vector<int> v;
        // Both loops count through the values, so each block must stay without gaps, and a name
        // added after its last one needs the loop's end moved.
        for (int id = kPlaying; id <= kNoFullscreen; ++id) v.push_back(id);
        for (int id = kHelpTitle; id <= kHelpFiles; ++id) v.push_back(id);
        return v;
    }();
    return ids;
}

std::string PlayerHotkeys::Text(int id) {
    auto& en = englishTexts();
    auto it = en.find(id);
    // The English text is only the fallback; an id the table lacks passes an empty one.
    return CurrentLanguageText(id, it == en.end() ? std::string() : it->second);
}

bool PlayerHotkeys::takes(Arrows a) const {
    Arrows taken = arrowsTaken ? arrowsTaken() : Arrows::None;
    // Arrows is a bit mask. With UpDown (2) taken, asking for LeftRight gives 2 & 1 = 0, so those
    // keys are ours, while asking for UpDown gives 2 and they are not.
    return (int(taken) & int(a)) == 0;
}

engine::KeySet PlayerHotkeys::heldKeys() const {
    engine::KeySet keys;
    for (Key k : {Key::Space, Key::M, Key::F, Key::F1}) keys.set(size_t(k));
    if (stepItem) keys.set(size_t(Key::PageUp)).set(size_t(Key::PageDown));
    if (takes(Arrows::LeftRight)) keys.set(size_t(Key::Left)).set(size_t(Key::Right));
    if (takes(Arrows::UpDown)) keys.set(size_t(Key::Up)).set(size_t(Key::Down));
    return keys;
}

void PlayerHotkeys::onUpdate() {
    engine::Input& in = engine().input();
    // Returning before holdKeys leaves the keys to the screen in front. The help is closed too, as
    // its overlay would lie over that screen.
    if (inFront && !inFront()) {
        ShowHelp(false);
        return;
    }
    // Held for the next frame too, so whichever component reads first, only this one acts.
    in.holdKeys(this, heldKeys());

    for (const engine::KeyEvent& e : in.keyEvents(this)) {
        // Typed characters are handled here and go no further. The question mark is matched as
        // text because the key that types it differs between keyboard layouts.
        if (!e.text.empty()) {
            if (e.text == "?") ShowHelp(!helpShown_);
            continue;
        }
        if (helpShown_) {
            // Repeats are ignored, or holding F1 a little long would close the help it had just
            // opened.
            if (!e.repeat && (e.key == Key::F1 || e.key == Key::Escape || e.key == Key::Return)) ShowHelp(false);
            continue;
        }
        switch (e.key) {
            case Key::Space:
                // Toggles act on the first press only, since auto-repeat would flip them back and
                // forth. Seek, volume and page steps accept repeats, so a held key keeps going.
                if (!e.repeat) TogglePlay();
                break;
            case Key::Left:
                if (takes(Arrows::LeftRight)) Seek(-kSeekStep);
                break;
            case Key::Right:
                if (takes(Arrows::LeftRight)) Seek(kSeekStep);
                break;
            case Key::Up:
                if (takes(Arrows::UpDown)) ChangeVolume(kVolumeStep);
                break;
            case Key::Down:
                if (takes(Arrows::UpDown)) ChangeVolume(-kVolumeStep);
                break;
            case Key::M:
                if (!e.repeat) ToggleMute();
                break;
            case Key::F:
                if (!e.repeat) ToggleFullscreen();
                break;
            case Key::F1:
                if (!e.repeat) ShowHelp(true);
                break;
            case Key::PageDown:
                // stepItem is the screen's bare callback, so after() has to follow it here; the
                // actions above call it themselves.
                if (stepItem) stepItem(1), after();
                break;
            case Key::PageUp:
                if (stepItem) stepItem(-1), after();
                break;
            default: break;
        }
    }
    if (float wheel = in.scrollDelta(); wheel != 0 && wheelSteps && !helpShown_) Wheel(wheel);
    // The open help answers Escape (and everything else) itself; once closed, the keys are free again.
    if (helpShown_) in.holdKeyboard(this);

    // The note fades out after its time.
    if (engine::ui::Text* label = noteLabel_.get()) {
        double now = engine().time().unscaledTime();
        // Full until noteUntil_, then a linear fade over kNoteFade: 0.15 s past it gives (0.3 -
        // 0.15) / 0.3 = 0.5, and from 0.3 s on it is 0. A negative noteUntil_ means there is no
        // note.
        float alpha = noteUntil_ < 0 ? 0.0f : float(std::clamp((noteUntil_ + kNoteFade - now) / kNoteFade, 0.0, 1.0));
        if (engine::SceneObject* panel = notePanel_.get()) panel->setActive(alpha > 0);
        label->setAlpha(alpha);
        if (engine::ui::Image* bg = noteBackground_.get()) bg->setAlpha(0.92f * alpha);
        if (alpha <= 0) noteUntil_ = -1;
    }
}

// Only onUpdate reads the keys that close the help, so it must not stay up when the component is
// disabled.
void PlayerHotkeys::onDisable() { ShowHelp(false); }

void PlayerHotkeys::onDestroy() {
    if (engine::SceneObject* o = overlay_.get()) engine().destroy(o);
}

void PlayerHotkeys::after() {
    if (onAction) onAction();
}

void PlayerHotkeys::TogglePlay() {
    engine::media::MediaPlayer* p = player ? player() : nullptr;
    if (!p) return;
    // Read before the toggle changes it: the note names the new state, the opposite of this one.
    const bool wasPlaying = p->isPlaying();
    if (togglePlay) togglePlay();
    else if (wasPlaying) p->pause();
    else p->play();
    note(Text(wasPlaying ? kPaused : kPlaying));
    after();
}

void PlayerHotkeys::Seek(double seconds) {
    engine::media::MediaPlayer* p = player ? player() : nullptr;
    if (!p || !p->isMediaOpened()) return;
    if (seekBy) {
        seekBy(seconds);
    } else {
        engine::media::TimeRange range = p->seekableRange();
        // At 98 s in a range of 0 to 100, a step of 5 lands on 100. The inner max keeps the upper
        // bound from falling below the lower one, which std::clamp does not allow. A seekBy
        // callback gets the bare step and has to do its own limiting.
        p->seek(std::clamp(p->currentTime() + seconds, range.start, std::max(range.start, range.end)));
    }
    note(Text(seconds < 0 ? kBack : kForward));
    after();
}

void PlayerHotkeys::ChangeVolume(double percent) {
    auto& s = engine::media::MediaSettings::current();
    // Snaps to multiples of the step: 47 up gives 57, rounded to 60, and 47 down gives 37, rounded
    // to 40. The clamp holds the ends at 0 and 100.
    s.volume = std::clamp(std::round((s.volume + percent) / kVolumeStep) * kVolumeStep, 0.0, 100.0);
    s.muted = false;  // turning it up or down is meant to be heard
    note(FillPlaceholder(Text(kVolume), std::to_string(int(s.volume))));
    after();
}

void PlayerHotkeys::ToggleMute() {
    auto& s = engine::media::MediaSettings::current();
    s.muted = !s.muted;
    // The level is shown along with sound on, because unmuting leaves the volume as it was, which
    // may be 0.
    note(s.muted ? Text(kMuted)
                 : Text(kSoundOn) + " · " + FillPlaceholder(Text(kVolume), std::to_string(int(s.volume))));
    after();
}

void PlayerHotkeys::ToggleFullscreen() {
    engine::render::Window* w = engine::render::Window::active();
    bool full = w && w->isFullscreen();
    // full is the state before the switch, so the note names the one being entered. Having no
    // active window and a refused switch both end in the same note.
    if (w && w->setFullscreen(!full)) note(Text(full ? kWindowed : kFullscreen));
    else note(Text(kNoFullscreen));
    after();
}

void PlayerHotkeys::Wheel(float notches) {
    if (!stepItem) return;
    // A touchpad sends fractions; whole notches step, the rest waits.
    wheelRest_ += notches;
    if (std::fabs(wheelRest_) < 1.0f) return;
    // Positive notches step back, negative ones on. Three events of 0.4 add up to 1.2 and step
    // once; the reset then drops the 0.2 left over, and a single event of 3 also makes just one
    // step.
    stepItem(wheelRest_ < 0 ? 1 : -1);
    wheelRest_ = 0;
    after();
}

std::string PlayerHotkeys::noteText() const {
    const engine::ui::Text* label = noteLabel_.get();
    const engine::SceneObject* panel = notePanel_.get();
    return label && panel && panel->activeSelf() ? label->text() : std::string();
}

void PlayerHotkeys::ensureOverlay() {
    if (overlay_) return;
    engine::ui::UiFactory f(engine());
    const engine::ui::Theme& th = f.theme();
    // Over the whole window and every scene canvas; it never takes the pointer.
    engine::SceneObject* canvas = f.canvas("Canvas_PlayerKeys", nullptr, kSortingOrder);
    canvas->getComponent<engine::ui::GraphicRaycaster>()->setEnabled(false);
    overlay_ = canvas;

    engine::SceneObject* panel = f.panel(canvas, "Panel_Note", th.surfaceRaised, th.pill);
    engine::ui::rectOf(*panel).place({0.5f, 1}, {0.5f, 1}, {0, -96}, {320, 64});
    noteBackground_ = panel->getComponent<engine::ui::Image>();
    engine::ui::Text* label = f.text(panel, "Text_Note", "", 28, th.textPrimary, engine::ui::TextAnchor::MiddleCenter,
                                     true);
    engine::ui::rectOf(label->object()).stretch();
    noteLabel_ = label;
    notePanel_ = panel;
    panel->setActive(false);
}

void PlayerHotkeys::note(const std::string& text) {
    ensureOverlay();
    engine::ui::Text* label = noteLabel_.get();
    engine::SceneObject* panel = notePanel_.get();
    if (!label || !panel) return;
    label->setText(text);
    label->setAlpha(1);
    if (engine::ui::Image* bg = noteBackground_.get()) bg->setAlpha(0.92f);
    // Leaves 36 on each side of the text but stays at least 200 wide: a text of 300 gives 372, one
    // of 100 gives 200.
    engine::ui::rectOf(*panel).setSizeDelta({std::max(label->preferredWidth() + 72.0f, 200.0f), 64});
    panel->setActive(true);
    // A new note restarts the time. The fade comes on top, so a note is visible for 1.2 + 0.3 =
    // 1.5 s in all.
    noteUntil_ = engine().time().unscaledTime() + kNoteSeconds;
}

void PlayerHotkeys::ShowHelp(bool show) {
    // Makes repeated calls harmless: onUpdate asks for false on every frame its screen is covered,
    // and a second true must not build a second help.
    if (show == helpShown_) return;
    helpShown_ = show;
    if (show) {
        ensureOverlay();
        noteUntil_ = -1;  // the help says it all; a note would sit on its card
        if (engine::SceneObject* panel = notePanel_.get()) panel->setActive(false);
        buildHelp();
    } else if (engine::SceneObject* h = help_.get()) {
        // Only the help goes; the overlay canvas and the note panel stay for later use.
        engine().destroy(h);
        help_ = nullptr;
    }
}

void PlayerHotkeys::buildHelp() {
    using engine::ui::rectOf;
    using engine::ui::TextAnchor;
    engine::SceneObject* canvas = overlay_.get();
    if (!canvas) return;
    engine::ui::UiFactory f(engine());
    const engine::ui::Theme& th = f.theme();

    // Built each time it opens: the arrows' meaning and the language may have changed.
    engine::SceneObject* dim = f.panel(canvas, "Panel_Help", {0, 0, 0, 0.6f});
    rectOf(*dim).stretch();
    help_ = dim;
    // label and rows take this by reference, and it must be set before rows runs. It is created
    // late because its height depends on the finished key list.
    engine::SceneObject* card = nullptr;
    auto label = [&](engine::SceneObject* parent, const std::string& text, float x, float y, float w, float h,
                     float size, glm::vec4 color, bool bold, TextAnchor align = TextAnchor::MiddleLeft) {
        engine::ui::Text* t = f.text(parent, "Text", text, size, color, align, bold);
        // Anchored to the parent's top left corner with y counted downwards, hence the minus sign.
        rectOf(t->object()).place({0, 1}, {0, 1}, {x, -y}, {w, h});
        return t;
    };
    const float rowHeight = 50, top = 136, column = 640;
    // Rows of a column: a keycap as wide as its widest label, then what it does.
    struct Row {
        std::string cap, what;
    };
    auto rows = [&](float x, const std::vector<Row>& list) {
        float capWidth = 0;
        for (const Row& r : list) {
            // The probe has the size and weight of the real cap, so its width is the one needed;
            // it is removed at once so that it does not stay on the card.
            engine::ui::Text* probe = f.text(card, "Probe", r.cap, 22, th.accent, TextAnchor::MiddleCenter, true);
            capWidth = std::max(capWidth, probe->preferredWidth() + 32);
            engine().destroyImmediate(&probe->object());
        }
        capWidth = std::max(capWidth, 96.0f);
        for (size_t i = 0; i < list.size(); ++i) {
            float y = top + rowHeight * float(i);
            engine::SceneObject* keycap = f.panel(card, "Keycap", th.surfaceRaised, th.rounded);
            rectOf(*keycap).place({0, 1}, {0, 1}, {x, -y}, {capWidth, 40});
            engine::ui::Text* c = f.text(keycap, "Text", list[i].cap, 22, th.accent, TextAnchor::MiddleCenter, true);
            rectOf(c->object()).stretch();
            // The text gets what the cap leaves of the column: a cap of 132 leaves 640 - 132 - 20
            // = 488.
            label(card, list[i].what, x + capWidth + 20, y, column - capWidth - 20, 40, 24, th.textPrimary, false);
        }
    };

    const float left = 56, right = 56 + column + 80;
    std::vector<Row> keys;
    keys.push_back({Text(kKeySpace), Text(kHelpPlay)});
    const bool leftRight = takes(Arrows::LeftRight), upDown = takes(Arrows::UpDown);
    if (leftRight) keys.push_back({"\u2190  \u2192", Text(kHelpSeek)});
    if (upDown) keys.push_back({"\u2191  \u2193", Text(kHelpVolume)});
    // When no arrows are taken this falls through to the up and down pair, but showTaken is then
    // false and the value goes unused.
    std::string takenCaps = !leftRight && !upDown ? "\u2190 \u2192 \u2191 \u2193"
                            : !leftRight          ? "\u2190  \u2192"
                                                  : "\u2191  \u2193";
    const bool showTaken = (!leftRight || !upDown) && takenArrowsText > 0;
    const bool showStep = stepItem && stepText > 0;
    // Keys that mean the same share a row (the feed's arrows and pages).
    if (showTaken && showStep && takenArrowsText == stepText) {
        keys.push_back({takenCaps + "  PgUp PgDn", Text(stepText)});
    } else {
        if (showTaken) keys.push_back({takenCaps, Text(takenArrowsText)});
        if (showStep) keys.push_back({"PgUp  PgDn", Text(stepText)});
    }
    if (showStep && wheelSteps) keys.push_back({Text(kHelpWheel), Text(stepText)});
    keys.push_back({"M", Text(kHelpMute)});
    keys.push_back({"F", Text(kHelpFullscreen)});
    keys.push_back({"F1  ?", Text(kHelpHelp)});
    keys.push_back({"Esc", Text(kHelpBack)});
    keys.push_back({"Home", Text(kHelpHome)});
    keys.push_back({"Shift+V", Text(kHelpViewMode)});
    keys.push_back({Text(kKeyRightDrag), Text(kHelpTurnView)});

    // As tall as the longer column, the closing line below it.
    const float width = 1480, height = top + rowHeight * float(std::max<size_t>(keys.size(), 9)) + 124;
    card = f.panel(dim, "Card", th.surface, th.card);
    rectOf(*card).place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {width, height});
    label(card, Text(kHelpTitle), 56, 40, column, 56, 40, th.textPrimary, true);
    rows(left, keys);

    // Separator between the two columns.
    engine::SceneObject* rule = f.panel(card, "Rule", th.outline);
    rectOf(*rule).place({0, 1}, {0, 1}, {right - 40, -top}, {2, height - top - 96});

    label(card, Text(kHelpCommands), right, 40, column, 56, 30, th.textPrimary, true);
    label(card, Text(kHelpFeedOnly), right, 88, column, 36, 22, th.textSecondary, false);
    // The position is the digit: kCmdPlay is 1 and kCmdDanmu is 9. The loop below counts to a
    // literal 9, so it must change together with this list.
    const int commands[] = {kCmdPlay, kCmdPause,   kCmdLike,     kCmdUnlike, kCmdDownload,
                            kCmdUser, kCmdDanmuOn, kCmdDanmuOff, kCmdDanmu};
    std::vector<Row> digits;
    digits.reserve(std::size(commands));
    for (int i = 0; i < 9; ++i) digits.push_back({std::to_string(i + 1), Text(commands[i])});
    rows(right, digits);

    label(card, Text(kHelpClose), 0, height - 64, width, 40, 22, th.textSecondary, false, TextAnchor::MiddleCenter);
}
