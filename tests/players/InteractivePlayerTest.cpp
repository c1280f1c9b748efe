// The interactive video scene on the scripted playback backend.
#include "app/GameSceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "PlayerFixture.h"

using engine::media::MediaScript;
using engine::media::VideoErrorCode;
using playertest::Reply;
using playertest::Video;

namespace {

// One follower as the service describes it: the plot's id, the label of its button, its
// introduction and its video.
struct Plot {
    std::string id, name, intro, url;
};

// Builds the body of a followers answer; the order of the plots is the order of the buttons. An
// empty list with code 200 is how the service says that the plot is an ending. Nothing is escaped,
// so the texts must not hold quotes or backslashes.
std::string Followers(const std::vector<Plot>& plots, int code = 200) {
    std::string list;
    for (const Plot& p : plots)
        list += std::string(list.empty() ? "" : ",") + R"({"Id":")" + p.id + R"(","PlotName":")" + p.name +
                R"(","PlotIntroduction":")" + p.intro + R"(","VideoUrl":")" + p.url + R"("})";
    return R"({"code":)" + std::to_string(code) + R"(,"data":[)" + list + "]}";
}

// The order matters, as tests press these by index. The introduction of p3 starts with an ending
// tag, so it can also serve as an ending, while those of p1 and p2 start with none.
const std::vector<Plot> kThree = {{"p1", "相信她", "序章-你决定相信她", "https://v/p1.mp4"},
                                  {"p2", "转身离开", "序章-你转身离开", "https://v/p2.mp4"},
                                  {"p3", "无所谓", "情感迟钝者-你什么也没察觉", "https://v/p3.mp4"}};

class InteractiveTest : public playertest::PlayerSceneTest {
protected:
    // The record's id and its iv_id differ on purpose, so a test can tell which one was sent. The
    // script applies to the plots chosen later as well.
    VyrInteractivePlayer* StartStory(MediaScript script = {}) {
        auto record = Video("iv01", 10, 1, "https://v/root.mp4");
        record->iv_id = "p100";
        return StartInteractive(record, script);
    }
    // Null before a followers answer has made buttons and again once they are removed, so tests
    // check it before using it.
    engine::SceneObject* Options() const { return story->videoOptions.get(); }
    // The choices in the order of the answer, or an empty list when there are none.
    std::vector<engine::SceneObject*> Buttons() const {
        std::vector<engine::SceneObject*> out;
        if (Options())
            for (size_t i = 0; i < Options()->childCount(); ++i) out.push_back(Options()->child(i));
        return out;
    }
    bool BackShown() const { return story->Button_Back->object().activeSelf(); }
    bool EndShown() const { return story->RawImage_End->object().activeSelf(); }
    std::string ActiveScene() { return engine.activeScene().name(); }
};

TEST_F(InteractiveTest, PlaysTheFirstPlotAndAsksForItsFollowers) {
    StartStory();
    EXPECT_EQ(app::SceneTransferStation<LumoraSpace::DataVideoInfo>::transferData, nullptr);
    EXPECT_EQ(story->m_VideoInfo.Id, "p100") << "the record's iv_id";
    EXPECT_EQ(Loads(), std::vector<std::string>{"load https://v/root.mp4 playing"});
    // The followers are asked for at the start of the plot, so that the choices can be ready
    // before it ends.
    EXPECT_EQ(plots.asked, std::vector<std::string>{"p100"});
    EXPECT_FALSE(BackShown());
    EXPECT_FALSE(EndShown());
}

TEST_F(InteractiveTest, ChoicesAreSpacedEvenlyAcrossThePlayer) {
    StartStory();
    engine::ui::RectTransform& rt = engine::ui::rectOf(story->object());
    // Both anchors are on one point, so the size below is the player's real size and does not
    // depend on the parent. It is set before the answer is queued, because the buttons are placed
    // when the answer arrives.
    rt.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt.setSizeDelta({1200, 700});
    plots.replies.push_back({1, Followers(kThree)});
    frames(2);
    ASSERT_NE(Options(), nullptr);
    EXPECT_EQ(Options()->name(), "videoOptions");
    EXPECT_EQ(Options()->parent(), &story->object());
    EXPECT_EQ(Options()->transform().localPosition(), glm::vec3(0, 0.7f, -1));
    // Made at once but kept hidden, since the plot has only begun.
    EXPECT_FALSE(Options()->activeSelf());
    auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 3u);
    // Three buttons divide the width of 1200 into four gaps of 300: from the left edge at -600
    // they stand at -300, 0 and 300. Their height of -250 is 100 above the bottom edge at -350.
    const float xs[3] = {-300, 0, 300};
    for (size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(buttons[j]->transform().localPosition().x, xs[j], 1e-3f);
        EXPECT_NEAR(buttons[j]->transform().localPosition().y, -250, 1e-3f);
        EXPECT_EQ(buttons[j]->getComponentInChildren<engine::ui::Text>(true)->text(), kThree[j].name);
    }
    // The layout pass keeps them there.
    engine::ui::Canvas::layoutAll(engine);
    EXPECT_NEAR(buttons[0]->transform().localPosition().x, -300, 1e-3f);
    EXPECT_EQ(story->ListNextInteractiveVideos.size(), 3u);
}

// With 60 s of video the choices are due at 56 s: hidden at 55.9, shown at 56.1. Visibility
// follows the current position, so seeking back to 30 hides them again.
TEST_F(InteractiveTest, ChoicesShowInTheLastFourSecondsOnly) {
    StartStory(MediaScript{.duration = 60});
    plots.replies.push_back({1, Followers(kThree)});
    Advance(55.9);
    ASSERT_NE(Options(), nullptr);
    EXPECT_FALSE(Options()->activeSelf());
    Advance(0.2);
    EXPECT_TRUE(Options()->activeSelf());
    story->m_Player()->seek(30);
    frames(2);
    EXPECT_FALSE(Options()->activeSelf()) << "seeking back hides them";
    // From 30 s this runs past the end at 60 s.
    Advance(31);
    EXPECT_TRUE(story->m_Player()->isFinished());
    frames(3);
    EXPECT_TRUE(Options()->activeSelf()) << "they stay on the last frame";
}

// An unknown length must not be taken for a plot that is nearly over, or the choices would flash
// up while it loads.
TEST_F(InteractiveTest, ChoicesWaitUntilThePlotsLengthIsKnown) {
    // The followers usually arrive before the video's length does.
    StartStory(MediaScript{.duration = 10, .loadDelay = 1});
    plots.replies.push_back({1, Followers(kThree)});
    frames(5);
    ASSERT_NE(Options(), nullptr);
    EXPECT_FALSE(Options()->activeSelf());
    // The video becomes ready after 1 s and is then about half a second in, far from the 6 s at
    // which a 10 s plot shows its choices.
    Advance(1.5);
    EXPECT_TRUE(story->m_Player()->isMediaReady());
    EXPECT_FALSE(Options()->activeSelf());
}

TEST_F(InteractiveTest, AChoicePlaysItsPlotAndRemovesTheButtonsAtOnce) {
    StartStory(MediaScript{.duration = 10});
    plots.replies.push_back({1, Followers(kThree)});
    // Past 10 - 4 = 6 s, so the choices are up and can be pressed.
    Advance(6.5);
    ASSERT_TRUE(Options() && Options()->activeSelf());
    Buttons()[1]->getComponentInChildren<engine::ui::Button>()->press();
    // No frame runs between the press and these checks: the old buttons are gone, and the new plot
    // is loaded and asked about, within the press. A second press therefore finds nothing to
    // choose.
    EXPECT_EQ(Options(), nullptr);
    EXPECT_EQ(story->m_VideoInfo.Id, "p2");
    EXPECT_EQ(story->m_VideoInfo.PlotIntroduction, "序章-你转身离开");
    EXPECT_EQ(Loads().back(), "load https://v/p2.mp4 playing");
    EXPECT_EQ(plots.asked.back(), "p2");

    // The next plot's buttons come with its followers and wait for its end.
    plots.replies.push_back({1, Followers({kThree[0]})});
    frames(2);
    ASSERT_NE(Options(), nullptr);
    EXPECT_FALSE(Options()->activeSelf());
    EXPECT_EQ(Buttons().size(), 1u);
    // With the two frames before it, this passes 6 s of the new plot, counted from its own start.
    Advance(6.2);
    EXPECT_TRUE(Options()->activeSelf());
}

// The answer arrives inside the request, which is made inside the press. The next buttons
// therefore exist before the press returns, and removing the old ones after the request would take
// the new ones with them.
TEST_F(InteractiveTest, FollowersThatAnswerAtOnceStillOfferTheirChoices) {
    StartStory(MediaScript{.duration = 10});
    plots.replies.push_back({1, Followers(kThree)});
    Advance(6.5);
    ASSERT_TRUE(Options() && Options()->activeSelf());
    plots.atOnce = true;
    plots.replies.push_back({1, Followers({kThree[0]})});
    Buttons()[1]->getComponentInChildren<engine::ui::Button>()->press();
    EXPECT_EQ(plots.asked.back(), "p2");
    ASSERT_NE(Options(), nullptr) << "the answer that came with the press made the next buttons";
    EXPECT_EQ(Buttons().size(), 1u);
    Advance(6.2);
    EXPECT_TRUE(Options()->activeSelf());
}

// An introduction, and the index in TextureEnds of the picture it must lead to.
struct EndingCase {
    const char* name;
    const char* intro;
    int picture;  // -1: unknown tag
};

class EndingTest : public InteractiveTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EndingTest, AnEndingShowsThePictureOfItsTagAndTheBackButton) {
    const EndingCase& c = GetParam();
    // Shorter than four seconds, so the choices show as soon as they are made.
    StartStory(MediaScript{.duration = 3});
    // Kept for the unknown tags, which must leave the picture as it was.
    engine::render::TexturePtr before = story->RawImage_End->texture();
    plots.replies.push_back({1, Followers({{"p9", "守护", "序章", "https://v/p9.mp4"}})});
    frames(2);
    Buttons()[0]->getComponentInChildren<engine::ui::Button>()->onClick().invoke();
    // Choosing the plot has just filled in its introduction, so the text under test goes in after
    // the click, and before the empty answer that makes the plot an ending.
    story->m_VideoInfo.PlotIntroduction = c.intro;
    plots.replies.push_back({1, Followers({})});
    frames(3);
    EXPECT_TRUE(story->IsEndInteractiveVideo);
    EXPECT_EQ(Options(), nullptr);
    // The ending is known from the answer, but the picture and the way back wait until the plot
    // has played out.
    EXPECT_FALSE(BackShown());
    Advance(3.1);
    EXPECT_TRUE(BackShown());
    EXPECT_TRUE(EndShown());
    if (c.picture >= 0) {
        EXPECT_EQ(story->RawImage_End->texture(), story->TextureEnds[size_t(c.picture)]);
        EXPECT_FALSE(log.contains("互动视频：未知标签！！！"));
    } else {
        // An unknown tag still ends the story: the picture shows unchanged, the back button
        // appears, and only the log tells of the tag.
        EXPECT_EQ(story->RawImage_End->texture(), before);
        EXPECT_TRUE(log.contains("互动视频：未知标签！！！"));
    }
}

// The tag stands at the start of the introduction. The cases cover a tag followed by text, by text
// with a second dash, by a bare dash and by nothing at all, then a start that is no tag, and no
// text.
INSTANTIATE_TEST_SUITE_P(Interactive, EndingTest,
                         ::testing::Values(EndingCase{"Debater", "借辩者-你说服了所有人", 0},
                                           EndingCase{"Memories", "往事难忘-那年夏天", 1},
                                           EndingCase{"Heartless", "心虚者或绝情者", 2},
                                           EndingCase{"Guardian", "忠诚守护者-你一直守在她身边-终", 3},
                                           EndingCase{"Oblivious", "情感迟钝者-", 4},
                                           EndingCase{"Unknown", "序章-你决定相信她", -1}, EndingCase{"Empty", "", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InteractiveTest, AnswersThatComeAfterThePlotEndedStillCount) {
    // Slow network: the plot ends before its followers are known.
    StartStory(MediaScript{.duration = 2});
    Advance(2.5);
    ASSERT_TRUE(story->m_Player()->isFinished());
    plots.replies.push_back({1, Followers(kThree)});
    frames(3);
    ASSERT_NE(Options(), nullptr);
    EXPECT_TRUE(Options()->activeSelf());

    // The third plot's introduction begins with the tag of picture 4, which is the one expected at
    // the end.
    Buttons()[2]->getComponentInChildren<engine::ui::Button>()->press();
    Advance(2.5);
    // Again late: the plot is over when the empty answer comes, so the ending shows with it.
    plots.replies.push_back({1, Followers({})});
    frames(3);
    EXPECT_TRUE(BackShown());
    EXPECT_EQ(story->RawImage_End->texture(), story->TextureEnds[4]);
}

// Where the choices would be, a card says why, with a retry and the way out.
TEST_F(InteractiveTest, FailedFollowerRequestsOfferACardAndAreNoEnding) {
    struct Case {
        Reply reply;
        const char* line;
    };
    // The first answer carries an empty list, just as an ending does; only its code of 404 tells
    // them apart. The second has no body at all, and the log names the kind of failure instead.
    for (const Case& c : {Case{{1, R"({"code":404,"data":[],"message":"plot not found"})"},
                               R"(VyrInteractivePlayer：{"code":404,"data":[],"message":"plot not found"})"},
                          Case{{3, std::nullopt}, "VyrInteractivePlayer：ProtocolError"}}) {
        SCOPED_TRACE(c.line);
        StartStory(MediaScript{.duration = 2});
        plots.replies.push_back(c.reply);
        // Runs past the end of the 2 s plot, where the choices or an ending would be due.
        Advance(2.5);
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_FALSE(story->IsEndInteractiveVideo);
        EXPECT_EQ(Options(), nullptr);
        ASSERT_TRUE(story->stateView);
        EXPECT_EQ(story->stateView->state(), ListStateView::State::Failed);
        EXPECT_TRUE(BackShown());
        // Retried for the same plot; its answer brings the choices and takes the card away.
        plots.replies.push_back({1, Followers(kThree)});
        story->stateView->Button_Retry->press();
        frames(2);
        EXPECT_EQ(plots.asked.back(), "p100");
        ASSERT_NE(Options(), nullptr);
        // The plot is already over, so the choices show as soon as the retry is answered.
        EXPECT_TRUE(Options()->activeSelf());
        EXPECT_EQ(story->stateView->state(), ListStateView::State::Hidden);
        // The way back was there only for the failure and goes with the card.
        EXPECT_FALSE(BackShown());
    }
}

TEST_F(InteractiveTest, BackLeavesEvenWhileTheButtonIsHidden) {
    for (bool home : {false, true}) {
        StartStory();
        ASSERT_FALSE(BackShown());
        // Called directly, since both keys must leave whatever the button's state.
        if (home) story->OnHOME();
        else story->OnBACK();
        EXPECT_TRUE(tickUntil([&] { return ActiveScene() == "VyrSpace"; }, 300)) << home;
        // The active scene can change before the manager is done loading. The next round starts a
        // story again, so it waits for that first.
        tickUntil([] { return !GameSceneManager::instance()->isLoading(); }, 300);
    }
}

TEST_F(InteractiveTest, StartedWithoutAStoryItSaysSoAndOffersTheWayBack) {
    StartInteractive(nullptr);
    EXPECT_EQ(backend->loadCount(), 0);
    EXPECT_TRUE(plots.asked.empty());
    EXPECT_EQ(story->Text_Hint->text(), Text(412));
    // With nothing to play, no end will ever bring up the button, so it must be there from the
    // start.
    EXPECT_TRUE(BackShown());
    story->Button_Back->press();
    EXPECT_TRUE(tickUntil([&] { return ActiveScene() == "VyrSpace"; }, 300));
}

TEST_F(InteractiveTest, APlotThatCannotPlayShowsTheErrorAndTheWayBack) {
    MediaScript broken;
    // There is no load delay, so the failure arrives within the two frames below.
    broken.failWith = VideoErrorCode::LoadFailed;
    StartStory(broken);
    frames(2);
    EXPECT_EQ(story->Text_Hint->text(), Text(410));
    // A plot that cannot play never reaches its end, so the error itself has to show the way back.
    EXPECT_TRUE(BackShown());
}

}  // namespace
