#pragma once
// Resume for the local player: keeps the position of the open file in the
// library's store while it plays (every few seconds, on pause, when another
// file opens, when the screen goes), clears it and marks the file watched
// near the end, and when a file with a kept position opens, offers "Resume
// from 12:34" or "Start over" for a few seconds while it plays from the start.
// Main thread only.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "local/LibraryStore.h"
#include "local/VyrPlayerUIManager.h"

class LocalResumeCtrl : public engine::Component {
public:
    static constexpr double kMinResumeSeconds = 5;
    static constexpr double kSaveInterval = 2;  // seconds between writes while playing
    static constexpr double kPromptSeconds = 10;

    engine::Ref<VyrPlayerUIManager> vyrPlayerUIManager;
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
    void OnClickResume();
    void OnClickStartOver();
    // Writes the open file's position now.
    void SaveNow();

protected:
    void onCreate() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    void Opened(const std::string& url);
    void HidePrompt();
    // Writes the prompt in the current language and notes which one.
    void ShowPromptText();
    LibraryStore* store();

    std::shared_ptr<LibraryStore> store_;
    std::string url_;
    double offered_ = -1;
    double promptSince_ = 0;
    double lastSave_ = 0;
    double time_ = 0, duration_ = 0;  // of url_, as last seen playing
    bool watchedThisOpen_ = false;
    bool wasPlaying_ = false;
    std::string shownLanguage_;  // of the prompt's text
};
