#pragma once
// Resume for the local player and the film player: keeps the position of
// what is open in the library's store while it plays (every few seconds, on
// pause, when something else opens, when the screen goes), clears it and
// marks it watched near the end, and when something with a kept position
// opens, offers "Resume from 12:34" or "Start over" for a few seconds while it
// plays from the start. The store answers on its own thread: nothing is
// offered or saved for an opened file until its answer is in, and with no
// answer (a store that failed) it simply plays from the start.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/media/MediaPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "local/LibraryStore.h"
#include "local/VyrPlayerUIManager.h"

class LocalResumeCtrl : public engine::Component {
public:
    static constexpr double kMinResumeSeconds = 5;
    static constexpr double kSaveInterval = 2;  // seconds between writes while playing
    static constexpr double kPromptSeconds = 10;

    // The local player's screen: its open file, player and control bar.
    engine::Ref<VyrPlayerUIManager> vyrPlayerUIManager;
    // Another screen instead: the store key of what is open there ("" while
    // nothing is), its player, and what keeps its controls up while the prompt is.
    std::function<std::string()> keySource;
    std::function<engine::media::MediaPlayer*()> playerSource;
    std::function<void()> keepControls;

    engine::Ref<engine::SceneObject> Panel_Resume;
    engine::Ref<engine::ui::Button> Button_Resume;
    engine::Ref<engine::ui::Text> Text_Resume;
    engine::Ref<engine::ui::Button> Button_StartOver;

    // Near enough to the end to count as watched: the last 5 %, or 3 s of a short clip.
    static bool NearEnd(double position, double duration);
    // "12:34" (hours shown from one hour on).
    static std::string ResumePosition(double seconds);
    // "Resume from 12:34", the built-in English.
    static std::string ResumeText(double seconds);
    // The prompt's text in the current language.
    static std::string PromptText(double seconds);
    // The position offered now, or a negative value.
    double offeredPosition() const { return offered_; }
    // The store has answered for what is open now.
    bool answered() const { return answered_; }
    void OnClickResume();
    void OnClickStartOver();
    // Writes the open file's position now (once the store has answered for it).
    void SaveNow();

protected:
    void onCreate() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    std::string OpenKey() const;
    engine::media::MediaPlayer* Player() const;
    void KeepControls();
    void Opened(const std::string& key);
    void Answered();
    void ShowPrompt();
    void HidePrompt();
    // Writes the prompt in the current language and notes which one.
    void ShowPromptText();

    // Taken when something opens, so saving while the scene goes down never
    // asks for a library that is gone.
    std::shared_ptr<LibraryStore> store_;
    std::string url_;  // the store key of what is open
    bool answered_ = false;
    double kept_ = -1;  // the store's position for url_, to offer once the media is open
    double offered_ = -1;
    double promptSince_ = 0;
    double lastSave_ = 0;
    double time_ = 0, duration_ = 0;  // of url_, as last seen playing
    bool watchedThisOpen_ = false;
    bool wasPlaying_ = false;
    std::string shownLanguage_;  // of the prompt's text
};
