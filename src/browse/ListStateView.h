#pragma once
// What a screen that loads something shows while it has nothing to show:
// loading, empty (with what was asked for), or failed (what failed, in plain
// words, when it tries again, and a button that tries again at once). The
// owning screen decides the state every frame; texts and visibility change
// only when the state does.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

// Why a load failed, as the user is told.
enum class LoadFailure { None, Unreachable, Timeout, HttpStatus, Refused, Unreadable };

class ListStateView : public engine::Component {
public:
    enum class State { Hidden, Loading, Empty, Failed };

    // Language-table IDs of the texts.
    static constexpr int kLoading = 1300, kUnreachable = 1301, kUnreachableDetail = 1302, kTimeout = 1303,
                         kServiceError = 1304, kServiceErrorDetail = 1305, kUnreadable = 1306, kTryAgain = 1307,
                         kRetryIn = 1308, kNoResultsFor = 1309, kNoResultsDetail = 1310, kNothingHere = 1311,
                         kFilmFailed = 1312, kRetrying = 1313, kStoryFailed = 1314;

    // Scene parts.
    engine::Ref<engine::SceneObject> Panel_State;   // shown unless Hidden
    engine::Ref<engine::SceneObject> Image_Failed;  // the failed state's mark
    engine::Ref<engine::SceneObject> Spinner;       // shown while loading
    engine::Ref<engine::ui::Text> Text_Title;
    engine::Ref<engine::ui::Text> Text_Detail;
    engine::Ref<engine::ui::Button> Button_Retry;

    // The retry button was pressed.
    engine::Event<> onRetry;

    void ShowLoading();
    void ShowEmpty(const std::string& title, const std::string& detail = "");
    // retryInSeconds < 0: a retry is under way; 0: none planned.
    void ShowFailed(const std::string& title, LoadFailure why, long httpStatus, float retryInSeconds);
    void Hide();
    State state() const { return state_; }

    // The text of id in the UI language, fallback without a table row.
    static std::string Text(int id, const std::string& fallback);
    // Title and detail for a failure (title: the film screen passes its own).
    static std::string FailureTitle(LoadFailure why);
    static std::string FailureDetail(LoadFailure why, long httpStatus);
    // "{0}" in pattern replaced by value.
    static std::string Format(const std::string& pattern, const std::string& value);

protected:
    void onCreate() override;

private:
    void Apply(State state, const std::string& title, const std::string& detail);

    State state_ = State::Hidden;
    std::string title_, detail_;
    bool applied_ = false;
};
