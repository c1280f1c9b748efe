#pragma once
// The player of a branching story. Each plot is a video; the content service
// names the plots that may follow it. In the last four seconds of a plot the
// player offers one button per follower; a choice plays that plot and asks
// for its own followers. A plot without followers is an ending: when it has
// finished, the end picture of its tag and a back button appear. When the
// followers cannot be had, a card says why where the choices would be, with
// a retry of the same plot's look-up and the back button.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "browse/ListStateView.h"
#include "content/DataInteractiveVideo.h"
#include "content/RequestCallback.h"
#include "engine/render/Texture.h"
#include "feed/BaseMPlayer.h"
#include "service/IVyrMenuEventDefault.h"

namespace engine::ui {
class Button;
class RawImage;
class Text;
}  // namespace engine::ui

class VyrInteractivePlayer : public BaseMPlayer, public IVyrMenuEventDefault {
public:
    using PlotRequest = std::function<engine::Routine(std::string id, LumoraSpace::RequestCallback)>;

    static constexpr const char* kOptionTemplate = "Button_VideoOption";
    // Choices show from this many seconds before a plot's end.
    static constexpr float kChoiceSeconds = 4.0f;
    // Ending tags (the part of a plot's introduction before the first "-"),
    // in the order of TextureEnds.
    static constexpr std::array<const char*, 5> kEndingTags = {"借辩者", "往事难忘", "心虚者或绝情者", "忠诚守护者",
                                                               "情感迟钝者"};

    engine::Ref<engine::ui::Button> Button_Back;
    engine::Ref<engine::ui::RawImage> RawImage_End;
    std::array<engine::render::TexturePtr, 5> TextureEnds;
    // Shown when the scene was opened without a story.
    engine::Ref<engine::ui::Text> Text_Hint;
    // The follower look-up's failure card.
    engine::Ref<ListStateView> stateView;

    LumoraSpace::DataInteractiveVideo m_VideoInfo;
    bool IsEndInteractiveVideo = false;
    float videoCurrentTime = 0;
    float videoDuration = 0;
    std::vector<LumoraSpace::DataInteractiveVideo> ListNextInteractiveVideos;
    engine::Ref<engine::SceneObject> videoOptions;

    // The follower request (the content client's unless a test replaces it).
    PlotRequest plotRequest;

    void OpenInteractiveVideo();
    void GetNextInteractiveVideos(const std::string& id);
    // Null removes the current buttons only.
    void CreateVideoOption(const std::vector<LumoraSpace::DataInteractiveVideo>* optionsInfo);
    void ChooseOption(size_t index);
    void OnClickButtonBack();
    // Asks again for the followers of the plot being played.
    void RetryFollowers();
    // How the last follower look-up of this plot failed (None: it did not).
    LoadFailure followersFailure() const { return plotFailure_; }

    // The end picture index of a plot introduction; -1 for an unknown tag.
    static int EndingIndex(const std::string& plotIntroduction);

    void OnVideoEvent(engine::media::MediaPlayer* player, engine::media::VideoEventType eventType,
                      engine::media::VideoErrorCode errorCode) override;
    void OnBACK() override;
    void OnHOME() override;

protected:
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

private:
    void HandleFollowers(int transportCode, const std::optional<std::string>& text);
    void ShowEnding();
    void FollowersFailed(LoadFailure why, long httpStatus);
    // Shows the failure card while the choices would show, hides it otherwise.
    void UpdateFailureCard();
    // In the last seconds of the plot, or resting on its end.
    bool InChoiceWindow();

    std::vector<LumoraSpace::DataInteractiveVideo> options_;  // what the buttons choose
    engine::RoutineHandle plotRoutine_;
    LoadFailure plotFailure_ = LoadFailure::None;
    long plotHttpStatus_ = 0;
    bool backForFailure_ = false;  // the back button was shown with the card
};
