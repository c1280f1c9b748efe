#pragma once
// The desktop keys of a player screen (film, feed, local player): Space
// play/pause, Left/Right seek 5 s, Up/Down volume, M mute, F full screen,
// F1 or ? a help overlay listing the keys and the controller commands that
// the digit keys stand for; where the screen has a list to step through,
// Page Up / Page Down (and, in the feed, the wheel) step it. Every action
// shows a short note on screen.
//
// The player wires what the keys drive (player, and optionally its own
// play/pause, seek and an after-action hook). The keys in use are held every
// frame (Input::holdKeys), so the keyboard's stand-in for the controller does
// not act on them as well; arrows another part of the screen uses at the
// moment (arrowsTaken) are neither held nor acted on. A focused text field
// holds the whole keyboard, so nothing here fires while typing.
//
// Volume and mute are the process's (MediaSettings), so every player and
// every later scene plays at the level set here. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Input.h"

namespace engine::media {
class MediaPlayer;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class PlayerHotkeys : public engine::Component {
public:
    enum class Arrows { None = 0, LeftRight = 1, UpDown = 2, All = 3 };

    static constexpr double kSeekStep = 5.0;
    static constexpr double kVolumeStep = 10.0;
    static constexpr double kNoteSeconds = 1.2;
    static constexpr double kNoteFade = 0.3;
    // Above every canvas of the scenes (the scene fade included).
    static constexpr int kSortingOrder = 500;

    // The playback component the keys drive (required).
    std::function<engine::media::MediaPlayer*()> player;
    // Optional: the player's own play/pause and relative seek, used instead
    // of driving player() directly (so its controls follow).
    std::function<void()> togglePlay;
    std::function<void(double seconds)> seekBy;
    // Optional: after every key action (a player shows its controls).
    std::function<void()> onAction;
    // Optional: false while another screen covers this one (a feed under a user page).
    std::function<bool()> inFront;
    // Optional: the arrow keys the screen uses otherwise right now, and the
    // language-table id of what they do there (shown in the help; 0: not shown).
    std::function<Arrows()> arrowsTaken;
    int takenArrowsText = 0;
    // Optional: Page Down steps the screen's list on (+1), Page Up back (-1);
    // stepText is the language-table id of what that is (shown in the help).
    std::function<void(int step)> stepItem;
    int stepText = 0;
    // The wheel steps the list too (the feed: one notch, one video).
    bool wheelSteps = false;

    void TogglePlay();
    void Seek(double seconds);
    void ChangeVolume(double percent);
    void ToggleMute();
    void ToggleFullscreen();
    void ShowHelp(bool show);
    // Wheel notches (positive away from the user); whole notches toward the user step on.
    void Wheel(float notches);
    // Shows text as the note (for actions the screen adds).
    void Note(const std::string& text) { note(text); }

    bool isHelpShown() const { return helpShown_; }
    // The note on screen now ("" when none).
    std::string noteText() const;
    engine::SceneObject* overlay() const { return overlay_.get(); }

    // Every language-table id the notes and the help use.
    static const std::vector<int>& TextIds();
    // The text of id in the UI language (English without the language component).
    static std::string Text(int id);

protected:
    void onUpdate() override;
    void onDisable() override;
    void onDestroy() override;

private:
    bool takes(Arrows a) const;
    engine::KeySet heldKeys() const;
    void note(const std::string& text);
    void ensureOverlay();
    void buildHelp();
    void after();

    engine::Ref<engine::SceneObject> overlay_, notePanel_, help_;
    engine::Ref<engine::ui::Text> noteLabel_;
    engine::Ref<engine::ui::Image> noteBackground_;
    double noteUntil_ = -1;
    bool helpShown_ = false;
    float wheelRest_ = 0;
};
