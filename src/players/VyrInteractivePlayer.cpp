/*
 * Runs a loop of plots in which the video and the look-up of its followers proceed side by side.
 * onStart takes the plot left in the transfer station, opens its video and sends the request;
 * HandleFollowers then records a failure, marks an ending or builds hidden buttons. onUpdate
 * decides from the playback position when the buttons or the failure card show. A choice replaces
 * m_VideoInfo and starts the same cycle again. The ending needs both the finished video and an
 * empty answer, so whichever comes second triggers it.
 */
#include "players/VyrInteractivePlayer.h"

#include "app/GameSceneManager.h"
#include "app/SceneTransferStation.h"
#include "browse/TransportFailure.h"
#include "content/DataVideoInfo.h"
#include "content/Enums.h"
#include "content/RootData.h"
#include "content/VyrVideoAPI.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "players/PlayerTexts.h"

using engine::media::MediaPlayer;
using engine::media::VideoErrorCode;
using engine::media::VideoEventType;
using LumoraSpace::DataInteractiveVideo;

void VyrInteractivePlayer::onCreate() {
    m_Player();  // subscribes OnVideoEvent once
    // A request set before creation is kept; otherwise the content client's call is used.
    if (!plotRequest) plotRequest = LumoraSpace::VyrVideoAPI::IEGetVideoPlotById;
    if (engine::ui::Button* b = Button_Back.get()) {
        engine::Ref<VyrInteractivePlayer> self(this);
        // The handler holds a Ref, not a bare this, so a click after the player is gone finds null
        // and does nothing.
        b->onClick().subscribe([self] {
            if (VyrInteractivePlayer* p = self.get()) p->OnClickButtonBack();
        });
        // Stays hidden until there is a reason to leave: no story, a failed look-up, an ending or
        // a playback error.
        b->object().setActive(false);
    }
    if (ListStateView* v = stateView.get()) {
        engine::Ref<VyrInteractivePlayer> self(this);
        v->onRetry.subscribe([self] {
            if (VyrInteractivePlayer* p = self.get()) p->RetryFollowers();
        });
        v->Hide();
    }
}

void VyrInteractivePlayer::onStart() {
    if (auto video = app::SceneTransferStation<LumoraSpace::DataVideoInfo>::Take()) {
        m_VideoInfo.Id = video->iv_id;
        m_VideoInfo.VideoUrl = video->video_url;
    }
    // Only when both are empty is there no story; a plot with an ID but no URL still goes on to
    // OpenInteractiveVideo.
    if (m_VideoInfo.Id.empty() && m_VideoInfo.VideoUrl.empty()) {
        // Opened without a story: nothing to play, so offer the way out at once.
        if (engine::ui::Text* hint = Text_Hint.get()) {
            hint->setColor(PlayerTexts::kNeutralHintColor);
            hint->setText(PlayerTexts::Get(PlayerTexts::kNoInteractiveVideo));
        }
        if (engine::ui::Button* b = Button_Back.get()) b->object().setActive(true);
        return;
    }
    OpenInteractiveVideo();
}

void VyrInteractivePlayer::OpenInteractiveVideo() {
    OpenVideo(m_VideoInfo.VideoUrl, true, false);
    GetNextInteractiveVideos(m_VideoInfo.Id);
}

void VyrInteractivePlayer::GetNextInteractiveVideos(const std::string& id) {
    // The followers of an earlier plot must not land on this one.
    stopRoutine(plotRoutine_);
    // The old handle is dropped even when no new request follows, since UpdateFailureCard asks
    // whether it is running.
    plotRoutine_ = {};
    if (!plotRequest) return;
    plotRoutine_ = startRoutine(plotRequest(id, [this](int code, const std::optional<std::string>& text) {
        HandleFollowers(code, text);
    }));
}

void VyrInteractivePlayer::RetryFollowers() { GetNextInteractiveVideos(m_VideoInfo.Id); }

// Only records the failure; UpdateFailureCard reads it on the next frame and shows it once the
// choice window is reached.
void VyrInteractivePlayer::FollowersFailed(LoadFailure why, long httpStatus) {
    plotFailure_ = why;
    plotHttpStatus_ = httpStatus;
}

void VyrInteractivePlayer::HandleFollowers(int transportCode, const std::optional<std::string>& text) {
    // 1 is the one transport code taken as an answer; with any other the text is not looked at.
    if (transportCode != 1) {
        engine::Log::error(object().name() + "：" + LumoraSpace::TransportCodeName(transportCode));
        TransportFailure failure = TransportFailureOf(transportCode);
        FollowersFailed(failure.why, failure.httpStatus);
        return;
    }
    LumoraSpace::RootData<std::vector<DataInteractiveVideo>> root;
    // A missing text counts as unreadable, like one that does not parse. A text that parses but
    // carries, say, code 500 is Refused instead.
    const bool read = text && LumoraSpace::FromJson(*text, root);
    if (!read || root.code != 200) {
        engine::Log::warning(object().name() + "：" + text.value_or(""));
        FollowersFailed(read ? LoadFailure::Refused : LoadFailure::Unreadable, 0);
        return;
    }
    // Cleared only once a usable answer is in, so during a retry the earlier failure stays on the
    // card.
    plotFailure_ = LoadFailure::None;
    if (root.data.empty()) {
        IsEndInteractiveVideo = true;
        // The plot may have ended before the answer came.
        if (MediaPlayer* mp = m_Player(); mp && mp->isFinished()) ShowEnding();
        return;
    }
    ListNextInteractiveVideos = root.data;
    CreateVideoOption(&ListNextInteractiveVideos);
}

void VyrInteractivePlayer::CreateVideoOption(const std::vector<DataInteractiveVideo>* optionsInfo) {
    // Destroying the container takes all its buttons with it. options_ is emptied too, so an index
    // from an old button fails the range check in ChooseOption.
    if (engine::SceneObject* old = videoOptions.get()) engine().destroyImmediate(old);
    videoOptions.reset();
    options_.clear();
    if (!optionsInfo) return;

    engine::Resources& resources = engine().resources();
    if (!resources.hasTemplate(kOptionTemplate)) {
        engine::Log::error(std::string("VyrInteractivePlayer==>no template ") + kOptionTemplate);
        return;
    }
    // Copied only after the template check, so options_ stays empty when no buttons can be built.
    options_ = *optionsInfo;
    engine::SceneObject* container = engine().createObject("videoOptions", &object());
    // Starts hidden; onUpdate turns it on in the choice window, or on the next frame if the plot
    // is already there.
    container->setActive(false);
    container->transform().setLocalPosition({0.0f, 0.7f, -1.0f});
    container->transform().setLocalScale({1.0f, 1.0f, 1.0f});
    videoOptions = container;

    float w = engine::ui::rectOf(object()).rect().width;
    size_t n = options_.size();
    for (size_t j = 0; j < n; ++j) {
        engine::SceneObject* option = resources.instantiate(kOptionTemplate, container);
        if (!option) continue;
        // Spreads n buttons evenly, with equal gaps at both edges, around the centre anchor. With
        // w = 1200 and n = 2, the steps are 400 wide: j = 0 gives 400 - 600 = -200 and j = 1 gives
        // 800 - 600 = 200.
        float x = w / float(n + 1) * float(j + 1) - w * 0.5f;
        engine::ui::RectTransform& rt = engine::ui::rectOf(*option);
        rt.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt.setAnchoredPosition({x, -250.0f});
        option->transform().setLocalPosition({x, -250.0f, 0.0f});
        option->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
        if (auto* caption = option->getComponentInChildren<engine::ui::Text>(true))
            caption->setText(options_[j].PlotName);
        // j is captured by value and indexes options_, so it still matches its plot when an
        // earlier option could not be instantiated.
        if (auto* button = option->getComponentInChildren<engine::ui::Button>(true))
            button->onClick().subscribe([this, j] { ChooseOption(j); });
    }
}

void VyrInteractivePlayer::ChooseOption(size_t index) {
    if (index >= options_.size()) return;
    // Copied out first, because CreateVideoOption(nullptr) below empties options_.
    m_VideoInfo = options_[index];
    plotFailure_ = LoadFailure::None;  // a new plot: its own look-up
    // The buttons go before the next request: its answer may come inside the
    // call and bring the next plot's buttons. Destroying them now is safe: the
    // click that got here holds its own references.
    CreateVideoOption(nullptr);
    OpenVideo(m_VideoInfo.VideoUrl, true, false);
    GetNextInteractiveVideos(m_VideoInfo.Id);
}

bool VyrInteractivePlayer::InChoiceWindow() {
    MediaPlayer* mp = m_Player();
    if (!mp) return false;
    // Tested before readiness and length, so a finished plot counts whatever its player reports
    // for those.
    if (mp->isFinished()) return true;
    if (!mp->isMediaReady() || mp->duration() <= 0) return false;
    return mp->currentTime() >= mp->duration() - kChoiceSeconds;
}

// Works from state alone every frame: the card shows while a failure is recorded and the choice
// window is open, and is hidden otherwise, for instance when the wearer seeks back.
void VyrInteractivePlayer::UpdateFailureCard() {
    ListStateView* view = stateView.get();
    if (!view) return;
    engine::ui::Button* back = Button_Back.get();
    if (plotFailure_ != LoadFailure::None && InChoiceWindow()) {
        // The last argument differs while a look-up is running, so the card can tell a pending
        // retry from an idle failure.
        view->ShowFailed(ListStateView::Text(ListStateView::kStoryFailed, "Couldn't load the story's next choices"),
                         plotFailure_, plotHttpStatus_, isRunning(plotRoutine_) ? -1.0f : 0.0f);
        // The flag is set only if the button was hidden. One already shown for another reason is
        // not claimed, and so is not hidden again with the card.
        if (back && !back->object().activeSelf()) {
            back->object().setActive(true);
            backForFailure_ = true;
        }
        return;
    }
    view->Hide();
    if (backForFailure_) {
        backForFailure_ = false;
        if (back) back->object().setActive(false);
    }
}

void VyrInteractivePlayer::onUpdate() {
    // Must come before the returns below: after a failed look-up there is usually no button
    // container, and the card would otherwise never be updated.
    UpdateFailureCard();
    engine::SceneObject* container = videoOptions.get();
    MediaPlayer* mp = m_Player();
    // A plot resting on its last frame still offers its choices, also when
    // they arrived after it ended.
    if (!container || !mp || !(isPlaying() || mp->isFinished())) return;
    // Until the plot's length is known there is no last four seconds.
    if (!mp->isMediaReady() || mp->duration() <= 0) return;
    videoCurrentTime = float(mp->currentTime());
    videoDuration = float(mp->duration());
    // For a 60-second plot the buttons show from second 56. A plot shorter than four seconds gives
    // a negative threshold and shows them from its start. Seeking back hides them again.
    bool show = videoCurrentTime >= videoDuration - kChoiceSeconds;
    if (container->activeSelf() != show) container->setActive(show);
}

int VyrInteractivePlayer::EndingIndex(const std::string& plotIntroduction) {
    // Without a "-" find gives npos and the whole text is the tag. "往事难忘-x" yields "往事难忘", index
    // 1; an empty introduction matches nothing and yields -1.
    std::string tag = plotIntroduction.substr(0, plotIntroduction.find('-'));
    for (size_t i = 0; i < kEndingTags.size(); ++i)
        if (tag == kEndingTags[i]) return int(i);
    return -1;
}

// Reached from OnVideoEvent when the answer was in first, or from HandleFollowers when the plot
// had already finished. The back button is shown before the tag is examined, so an unknown tag
// still leaves a way out.
void VyrInteractivePlayer::ShowEnding() {
    backForFailure_ = false;  // the ending keeps it
    if (engine::ui::Button* b = Button_Back.get()) b->object().setActive(true);
    engine::ui::RawImage* end = RawImage_End.get();
    if (end) end->object().setActive(true);
    int index = EndingIndex(m_VideoInfo.PlotIntroduction);
    // Must return before the texture look-up: -1 turned into size_t would index far outside
    // TextureEnds.
    if (index < 0) {
        engine::Log::error("互动视频：未知标签！！！");
        return;
    }
    if (end) end->setTexture(TextureEnds[size_t(index)]);
}

void VyrInteractivePlayer::OnVideoEvent(MediaPlayer*, VideoEventType eventType, VideoErrorCode) {
    // If the followers are not known yet the flag is still false and nothing happens here;
    // HandleFollowers checks isFinished() when the empty answer arrives.
    if (eventType == VideoEventType::FinishedPlaying && IsEndInteractiveVideo) ShowEnding();
    if (eventType == VideoEventType::Error) {
        // A plot that cannot play leaves no choice to make: say so and offer the way out.
        if (engine::ui::Text* hint = Text_Hint.get()) {
            hint->setColor({1, 0, 0, 1});
            hint->setText(PlayerTexts::Get(PlayerTexts::kLoadError));
        }
        // Gives up the card's claim on the button, so hiding the card later does not take away the
        // way out.
        backForFailure_ = false;
        if (engine::ui::Button* b = Button_Back.get()) b->object().setActive(true);
    }
}

void VyrInteractivePlayer::OnClickButtonBack() {
    GameSceneManager::LoadSceneAsync(LumoraSpace::ToString(LumoraSpace::EnumSceneName::VyrSpace));
}

// The back button may be hidden; the key still leaves.
void VyrInteractivePlayer::OnBACK() {
    // Goes through the button's click, so its other subscribers run too; OnClickButtonBack was
    // subscribed in onCreate. The direct call serves a scene without the button.
    if (engine::ui::Button* b = Button_Back.get()) b->onClick().invoke();
    else OnClickButtonBack();
}

void VyrInteractivePlayer::OnHOME() { OnClickButtonBack(); }
