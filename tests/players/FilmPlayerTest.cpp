// The film scene on the scripted playback backend.
#include <cmath>

#include "app/GameSceneManager.h"
#include "ar/VyrViewMode.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "PlayerFixture.h"
#include "players/PlayerDisplay.h"
#include "service/VyrControllerModule.h"

using engine::media::MediaScript;
using engine::media::ScaleMode;
using engine::media::TimeRange;
using engine::media::VideoErrorCode;
using playertest::Reply;
using playertest::Video;

namespace {

// Builds the body of a play-info answer, keeping the entries in the order given, because the film
// picks its stream by position. {{"SD", "u"}} gives
// {"code":200,"data":{"RequestId":"r1","PlayInfoList":[{"Definition":"SD","PlayURL":"u"}]}}.
// Nothing is escaped, so definitions and URLs must not hold quotes or backslashes.
std::string PlayInfo(std::vector<std::pair<std::string, std::string>> entries, int code = 200) {
    std::string list;
    for (auto& [definition, url] : entries)
        list += std::string(list.empty() ? "" : ",") + R"({"Definition":")" + definition + R"(","PlayURL":")" + url +
                R"("})";
    return R"({"code":)" + std::to_string(code) + R"(,"data":{"RequestId":"r1","PlayInfoList":[)" + list + "]}}";
}

class FilmTest : public playertest::PlayerSceneTest {
protected:
    // The key queue is static and outlives the scene. A key left in it by one test would otherwise
    // reach the film of the next.
    ~FilmTest() override { VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver.Clear(); }

    bool PanelShown() const { return film->isPanelShown(); }
    float PanelY() const { return film->Canvas_VideoControl->transform().position().y; }
    std::string ActiveScene() { return engine.activeScene().name(); }
};

// A record with a plain URL: it is loaded directly, playing and without looping, and the visit is
// reported once.
TEST_F(FilmTest, PlaysTheHandedOverFilmOnceAndCountsOneView) {
    StartFilm(Video("f002", 2, 1, "https://cdn.test/f002.mp4", "", "长安夜话"));
    // The hand-over slot must be empty once the film has started, or a later start could find the
    // same record again.
    EXPECT_EQ(app::SceneTransferStation<LumoraSpace::DataVideoInfo>::transferData, nullptr);
    EXPECT_EQ(Loads(), std::vector<std::string>{"load https://cdn.test/f002.mp4 playing"});
    ASSERT_FALSE(backend->calls().empty());
    // Searched for anywhere in the calls, since its place among the other backend calls does not
    // matter here.
    EXPECT_NE(std::find(backend->calls().begin(), backend->calls().end(), "loop off"), backend->calls().end());
    frames(3);
    EXPECT_TRUE(film->isPlaying());
    EXPECT_EQ(film->Text_VideoTitle->text(), "长安夜话");
    ASSERT_EQ(browse.asked.size(), 1u);
    // The view request carries the local token and the film's id, separated by a space.
    EXPECT_EQ(browse.asked[0], VyrSpaceConfig::instance()->m_localToken() + " f002");

    // Pausing and playing again is the same visit: still one view.
    film->OnClickButtonPlayVideo();
    frames(2);
    EXPECT_FALSE(film->isPlaying());
    film->OnClickButtonPlayVideo();
    frames(2);
    EXPECT_TRUE(film->isPlaying());
    EXPECT_EQ(browse.asked.size(), 1u);
    // The record has no vod id, so no stream look-up may go out.
    EXPECT_TRUE(vod.asked.empty());
}

// One answer of the stream look-up and what the film must do with it.
struct VodCase {
    const char* name;
    // The number is the outcome of the request: 1 comes with a body, even one that reports a
    // refusal; 2 and 3 come without one and are logged as ConnectionError and ProtocolError.
    Reply reply;
    // Empty when the answer must open nothing.
    std::vector<std::string> loads;
    const char* logged;  // a line the look-up must have written
};

class VodPickTest : public FilmTest, public ::testing::WithParamInterface<VodCase> {};

TEST_P(VodPickTest, OpensTheChosenStreamOrNothing) {
    const VodCase& c = GetParam();
    // The record has both a URL and a vod id. The vod id wins: the plain URL appears in none of
    // the expected loads.
    StartFilm(Video("f001", 2, 1, "https://cdn.test/ignored.mp4", "vod-f001"));
    // Queued after the start, so the look-up is first left waiting and is answered during the
    // frames below.
    vod.replies.push_back(c.reply);
    frames(4);
    EXPECT_EQ(vod.asked, std::vector<std::string>{"vod-f001 m3u8"});
    EXPECT_EQ(Loads(), c.loads);
    EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    // An answer that opened a stream also leaves its parsed list on the film's record.
    if (!c.loads.empty()) EXPECT_FALSE(film->m_VideoInfo->vod_cacheInfo.PlayInfoList.empty());
}

// The stream is chosen by position: the last entry if it is AUTO, otherwise the first, whatever
// its definition. In the second case AUTO is opened only because it stands first. The vod_Url line
// names the first entry's URL even when the last one is opened, so the first case logs fhd and
// loads auto.
INSTANTIATE_TEST_SUITE_P(
    Film, VodPickTest,
    ::testing::Values(VodCase{"LastEntryIsAuto",
                              {1, PlayInfo({{"FHD", "https://v/fhd.m3u8"}, {"AUTO", "https://v/auto.m3u8"}})},
                              {"load https://v/auto.m3u8 playing"},
                              "vod_Url：https://v/fhd.m3u8"},
                      VodCase{"OtherwiseTheFirst",
                              {1, PlayInfo({{"AUTO", "https://v/a.m3u8"}, {"HD", "https://v/hd.m3u8"}})},
                              {"load https://v/a.m3u8 playing"},
                              "vod_Url：https://v/a.m3u8"},
                      VodCase{"NoEntries", {1, PlayInfo({})}, {}, ""},
                      VodCase{"Refused",
                              {1, R"({"code":404,"message":"vod video not found"})"},
                              {},
                              R"(GetVodVideoUrl==>{"code":404,"message":"vod video not found"})"},
                      VodCase{"Unreadable", {1, "<html>"}, {}, "GetVodVideoUrl==><html>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one look-up through five failures, the automatic repeats between them, and a manual
// retry that succeeds.
TEST_F(FilmTest, AFailedLookupIsAskedAgainAtOnceThenAfterGrowingPauses) {
    StartFilm(Video("f001", 2, 1, "", "vod-f001"));
    ASSERT_TRUE(film->stateView);
    EXPECT_EQ(film->stateView->state(), ListStateView::State::Hidden);
    // One failure for each automatic ask below: the first, the immediate repeat, and those after
    // 1, 2 and 4 s. The sixth ask, made by the button, then gets the good answer.
    for (int i = 0; i < 5; ++i) vod.replies.push_back({2, std::nullopt});
    // The first failure is asked again on the next frames, then after 1, 2 and 4 s.
    ASSERT_TRUE(tickUntil([&] { return vod.asked.size() == 2; }, 6)) << "asked again at once";
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "GetVodVideoUrl==>ConnectionError"));
    // Waits until the second failure has been taken from the queue (5 - 2 = 3), not just until the
    // second ask, because the 1 s pause runs from the failure.
    ASSERT_TRUE(tickUntil([&] { return vod.replies.size() == 3; }, 6));
    frames(2);
    EXPECT_EQ(film->stateView->state(), ListStateView::State::Failed) << "the screen says so";
    EXPECT_NE(film->stateView->Text_Title->text().find(Text(ListStateView::kFilmFailed)), std::string::npos);
    // The detail line tells the viewer the pause before the next ask, 1 s at this point.
    EXPECT_NE(film->stateView->Text_Detail->text().find("1"), std::string::npos)
        << film->stateView->Text_Detail->text();
    for (float pause : {1.0f, 2.0f, 4.0f}) {
        const size_t asked = vod.asked.size();
        // Brackets each pause: for 2 s there is no ask at 1.7 s, and exactly one by 2.1 s.
        Advance(pause - 0.3);  // counted from the failure, a frame after the ask
        EXPECT_EQ(vod.asked.size(), asked) << "not before " << pause << " s";
        Advance(0.4);
        EXPECT_EQ(vod.asked.size(), asked + 1) << "after " << pause << " s";
        // Lets the new failure arrive, so the next pause starts counting before the next round
        // measures it.
        frames(2);
    }
    EXPECT_EQ(FilmPlayer::VodRetryDelay(30), 30.0f) << "capped";

    // The button asks at once, whatever the pause; the answer opens the film and hides the card.
    const size_t asked = vod.asked.size();
    // The answer is queued before the press, so the same few frames can carry the ask, the answer
    // and the load. No automatic ask is due within them, so it must be the button that asked.
    vod.replies.push_back({1, PlayInfo({{"SD", "https://v/sd.m3u8"}})});
    film->stateView->Button_Retry->press();
    ASSERT_TRUE(tickUntil([&] { return vod.asked.size() == asked + 1; }, 3)) << "the button asks at once";
    frames(3);
    EXPECT_EQ(Loads(), std::vector<std::string>{"load https://v/sd.m3u8 playing"});
    EXPECT_FALSE(film->isVodLookupRunning());
    EXPECT_EQ(film->stateView->state(), ListStateView::State::Hidden);
}

// The second film is opened while the first one's look-up is still unanswered. The late answer
// must be dropped, or it would replace the film now on screen.
TEST_F(FilmTest, ALookupForAnEarlierFilmNeverOpensIt) {
    StartFilm(Video("f001", 2, 1, "", "vod-f001"));
    film->OpenPlayer(Video("f005", 2, 1, "https://cdn.test/f005.mp4"));
    vod.replies.push_back({1, PlayInfo({{"SD", "https://v/f001.m3u8"}})});
    frames(4);
    EXPECT_EQ(Loads(), std::vector<std::string>{"load https://cdn.test/f005.mp4 playing"});
}

TEST_F(FilmTest, EveryDisplayTakesTheMaterialOfTheFormat) {
    // The record's format and the material it must give: only format 2 is side by side, while 1
    // and 3 are flat.
    struct Case {
        int format;
        const char* shader;
        bool sideBySide;
    };
    for (Case c : {Case{1, PlayerDisplay::kFlatShader, false}, Case{2, PlayerDisplay::kSideBySideShader, true},
                   Case{3, PlayerDisplay::kFlatShader, false}}) {
        SCOPED_TRACE(c.format);
        // The long load delay keeps the first picture away, so the checks below see the displays
        // still on their default picture.
        StartFilm(Video("f00" + std::to_string(c.format), 2, c.format, "https://cdn.test/x.mp4"),
                  MediaScript{.loadDelay = 5});
        ASSERT_EQ(film->DisplayUGUIs.size(), 2u);
        const auto& expected = c.sideBySide ? film->PlayerDefaultTexture_3D : film->PlayerDefaultTexture;
        // Both displays are set up, not just the one in view, so switching the view mode later
        // finds the other ready.
        for (auto& ref : film->DisplayUGUIs) {
            PlayerDisplay* d = ref.get();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->material()->shader(), c.shader);
            EXPECT_EQ(d->defaultPicture().rgba, expected.rgba);
            EXPECT_EQ(d->scaleMode(), c.sideBySide ? ScaleMode::Stretch : ScaleMode::FitInside);
            EXPECT_TRUE(d->enabled());
        }
        // Before the first picture the fixed view shows the default picture, one eye of it for 3D.
        PlayerDisplay* shown = film->DisplayUGUIs[0].get();
        EXPECT_TRUE(shown->showingDefault());
        // z is the width of the uv rectangle: 0.5 takes one half of a side-by-side picture, 1 the
        // whole of a flat one.
        EXPECT_EQ(shown->RawImage_Video->uvRect().z, c.sideBySide ? 0.5f : 1.0f);
    }
    // If the two default pictures were equal, the comparison in the loop could not tell whether
    // the right one was chosen.
    EXPECT_NE(film->PlayerDefaultTexture.rgba, film->PlayerDefaultTexture_3D.rgba);
}

// An interaction restarts the six seconds. At 5.9 s after the press the film has run for 9.9 s, so
// a panel still counting from the start would be gone; at 6.1 s it must be.
TEST_F(FilmTest, ThePanelHidesSixSecondsAfterTheLastInteraction) {
    StartFilm(Video("f002", 2, 1, "https://cdn.test/f002.mp4"), MediaScript{.duration = 600});
    EXPECT_TRUE(PanelShown());
    Advance(4.0);
    film->Button_PlayVideo->press();  // pause, and six more seconds
    Advance(5.9);
    EXPECT_TRUE(PanelShown());
    Advance(0.2);
    EXPECT_FALSE(PanelShown());

    film->Button_ShowCanvasVideoControl[0]->press();
    tick();
    EXPECT_TRUE(PanelShown());
    // Minimise takes effect within the press, so no frame is run before the check.
    film->Button_Minimize->press();
    EXPECT_FALSE(PanelShown());
}

// The view itself changes in one frame, while the control panel travels to its new pose over many.
TEST_F(FilmTest, SwitchingTheViewModeGlidesThePanelToTheOtherPose) {
    int mode = 1;
    StartFilm(Video("f002", 2, 1, "https://cdn.test/f002.mp4"));
    // The source reads the local by reference, so assigning mode is enough to switch the view on
    // the next frame. 1 is the fixed view, 2 the VR view.
    film->viewModeSource = [&mode] { return mode; };
    tick();
    EXPECT_NEAR(PanelY(), -3.0f, 1e-4f);
    EXPECT_TRUE(film->Canvas_FixedView->object().activeSelf());
    EXPECT_FALSE(film->Canvas_VRView->object().activeSelf());

    mode = 2;
    tick();
    EXPECT_FALSE(film->isFixedView);
    EXPECT_FALSE(film->Canvas_FixedView->object().activeSelf());
    EXPECT_TRUE(film->Canvas_VRView->object().activeSelf());
    // A 60 Hz frame covers a sixtieth of the way.
    EXPECT_NEAR(PanelY(), -3.0f + (-8.0f + 3.0f) / 60.0f, 1e-4f);
    // Ten seconds of frames are enough even if each covers only a sixtieth of what is left: 5 *
    // (59/60)^600 is about 0.0002, under the tolerance of 0.001.
    frames(600);
    EXPECT_NEAR(PanelY(), -8.0f, 1e-3f);
    EXPECT_NEAR(film->Canvas_VideoControl->transform().eulerAngles().x, 30.0f, 0.05f);
    EXPECT_NEAR(film->Canvas_VideoControl->transform().position().z, 7.0f, 1e-4f);

    mode = 1;
    frames(600);
    EXPECT_NEAR(PanelY(), -3.0f, 1e-3f);
    EXPECT_NEAR(film->Canvas_VideoControl->transform().eulerAngles().x, 0.0f, 0.05f);

    // Without a source it follows the view-mode component; undecided keeps the view.
    film->viewModeSource = nullptr;
    mode = 0;
    tick();
    EXPECT_TRUE(film->isFixedView);
    VyrViewMode* viewMode = VyrViewMode::instance();
    ASSERT_NE(viewMode, nullptr);
    frames(2);
    // With no source set, a change on the component alone must reach the film on the next frame.
    viewMode->SetViewModeState(EnumViewMode::VR);
    tick();
    EXPECT_FALSE(film->isFixedView);
    EXPECT_TRUE(film->Canvas_VRView->object().activeSelf());
}

TEST_F(FilmTest, TheBufferBarStopsAtNinetyPercent) {
    StartFilm(Video("f002", 2, 1, "https://cdn.test/f002.mp4"), MediaScript{.duration = 100});
    frames(2);
    // The fill is the end of the furthest range over the duration, capped at 0.9. With {0, 20} and
    // {40, 99} the gap is ignored: 99 / 100 is cut to 0.9. No ranges at all bring the bar back to
    // 0 from the fill before.
    for (auto [ranges, fill] : std::vector<std::pair<std::vector<TimeRange>, float>>{
             {{{0, 50}}, 0.5f}, {{{0, 20}, {40, 99}}, 0.9f}, {{{0, 100}}, 0.9f}, {{}, 0.0f}}) {
        backend->setBuffered(ranges);
        tick();
        EXPECT_FLOAT_EQ(film->Image_Buffer->fillAmount(), fill);
    }
}

TEST_F(FilmTest, TheTimeReadsInHoursMinutesAndSeconds) {
    StartFilm(Video("f002", 2, 1, "https://cdn.test/f002.mp4"), MediaScript{.duration = 7200});
    frames(2);
    // 3725 s is 1 h, 2 min and 5 s. The two frames that follow add about 0.03 s of playing, too
    // little to change the label or leave the slider's tolerance.
    film->m_Player()->seek(3725);
    frames(2);
    EXPECT_EQ(film->Text_PlayTimeDuration->text(), "01:02:05 / 02:00:00");
    EXPECT_NEAR(film->Slider_PlayProgress->value(), 3725.0f / 7200.0f, 1e-4f);
}

TEST_F(FilmTest, ReleasingTheSliderSeeksThereAndResumes) {
    StartFilm(Video("f002", 2, 1, "https://cdn.test/f002.mp4"), MediaScript{.duration = 7200});
    frames(2);
    // Paused first, so that playing at the end can only come from releasing the slider.
    film->PauseVideo();
    frames(2);
    // Press a quarter along the track, through the mouse and the event system.
    engine::render::Camera* cam = engine::render::Camera::main(engine);
    ASSERT_NE(cam, nullptr);
    // The corners are read straight after this, so the layout must have placed the slider first.
    engine::ui::Canvas::layoutAll(engine);
    glm::vec3 c[4];
    engine::ui::rectOf(film->Slider_PlayProgress->object()).worldCorners(c);
    // From the first corner, a quarter of the way along the track and half of its height, so the
    // pointer is well inside the slider.
    glm::vec3 at = c[0] + (c[3] - c[0]) * 0.25f + (c[1] - c[0]) * 0.5f;
    engine.input().setMousePosition(glm::vec2(cam->worldToScreenPoint(at)));
    tick();
    // Press and release are in separate frames, so the film sees the slider held for a frame in
    // between; the flag must be up only then.
    engine.input().setMouseButton(engine::MouseButton::Left, true);
    tick();
    EXPECT_TRUE(film->IsSliderPlayProgress);
    engine.input().setMouseButton(engine::MouseButton::Left, false);
    tick();
    EXPECT_FALSE(film->IsSliderPlayProgress);
    EXPECT_NEAR(film->Slider_PlayProgress->value(), 0.25f, 0.002f);
    frames(2);
    EXPECT_TRUE(film->isPlaying());
    // A quarter of 7200 s is 1800 s. The slider's tolerance of 0.002 is worth 14.4 s of film, and
    // 0.1 s covers what has played since the release.
    EXPECT_NEAR(film->m_Player()->currentTime(), 1800.0, 7200 * 0.002 + 0.1);
    bool sought = false;
    // Compares only the start of the call, because the exact time depends on where the pointer
    // lands; a target within 14.5 s of 1800 begins with 1.
    for (const auto& call : backend->calls()) sought = sought || call.rfind("seek 1", 0) == 0;
    EXPECT_TRUE(sought);
}

TEST_F(FilmTest, APlaybackErrorShowsTheLocalizedHintInRed) {
    MediaScript broken;
    // The load fails after 0.1 s; the 12 frames below last 0.2 s at 60 Hz.
    broken.loadDelay = 0.1;
    broken.failWith = VideoErrorCode::LoadFailed;
    StartFilm(Video("f002", 2, 1, "https://cdn.test/missing.mp4"), broken);
    frames(12);
    EXPECT_TRUE(film->isLoadError);
    EXPECT_EQ(film->Text_Hint->text(), Text(410));
    EXPECT_EQ(film->Text_Hint->color(), glm::vec4(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(film->Image_IsBuffering->fillAmount(), 0.0f);
    // A film that never played does not count as a view.
    EXPECT_TRUE(browse.asked.empty());

    // The next film must load normally, so the failing script is replaced before it is opened.
    // Opening it has to clear both the error flag and the hint.
    backend->setDefaultScript(MediaScript{});
    film->OpenPlayer(Video("f003", 2, 1, "https://cdn.test/f003.mp4"));
    frames(2);
    EXPECT_FALSE(film->isLoadError);
    EXPECT_EQ(film->Text_Hint->text(), "");
}

TEST_F(FilmTest, TheSpinnerTurnsWhileStalled) {
    StartFilm(Video("f002", 2, 1, "https://cdn.test/f002.mp4"));
    frames(3);
    EXPECT_FLOAT_EQ(film->Image_IsBuffering->fillAmount(), 0.0f);
    backend->setStalled(true);
    tick();
    float before = film->Image_IsBuffering->fillAmount();
    tick(0.1);
    // The ring fills by the frame's time in seconds, so a frame of 0.1 s adds 0.1.
    EXPECT_NEAR(film->Image_IsBuffering->fillAmount() - before, 0.1f, 1e-4f);
    // Twelve more steps add 1.2, more than a full turn, so the fill has to wrap round to stay
    // below 1.
    for (int i = 0; i < 12; ++i) {
        tick(0.1);
        EXPECT_LT(film->Image_IsBuffering->fillAmount(), 1.0f);
    }
    backend->setStalled(false);
    tick();
    EXPECT_FLOAT_EQ(film->Image_IsBuffering->fillAmount(), 0.0f);
}

// Each way out starts from a fresh film, because the way before it has already left the scene.
TEST_F(FilmTest, BackHomeAndQuitLeaveForTheMainScene) {
    for (const char* way : {"back key", "home key", "quit button"}) {
        SCOPED_TRACE(way);
        StartFilm(Video("f002", 2, 1, "https://cdn.test/f002.mp4"));
        // Beyond the six seconds. The keys must work with the panel hidden, while the quit button
        // needs the panel brought back first.
        Advance(7.0);  // the panel, with the quit button, has hidden itself
        ASSERT_FALSE(PanelShown());
        std::string w = way;
        if (w == "quit button") {
            film->OnClickShowCanvasVideoControl();
            film->Button_Quit->press();
        } else {
            // Through the dispatcher, as the service's keys arrive.
            VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver.Enqueue(
                {w == "back key" ? VyrSDK::VyrXRKeyEvent::BACK : VyrSDK::VyrXRKeyEvent::HOME, "", ""});
        }
        // The scene change takes several frames, so up to 300 are allowed for it.
        EXPECT_TRUE(tickUntil([&] { return ActiveScene() == "VyrSpace"; }, 300)) << ActiveScene();
    }
}

TEST_F(FilmTest, StartedWithoutAFilmItSaysSoAndPlaysNothing) {
    StartFilm(nullptr);
    EXPECT_EQ(film->Text_Hint->text(), Text(411));
    // Having no film is a notice, not a playback error, so it must not be red.
    EXPECT_NE(film->Text_Hint->color(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(film->Text_VideoTitle->text(), "");
    EXPECT_EQ(film->Text_PlayTimeDuration->text(), "00:00:00 / 00:00:00");
    EXPECT_EQ(film->Image_PlayPause->sprite(), film->videoPlayPauseSprite[1]);
    // The panel's timeout runs without a film too.
    Advance(6.1);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(backend->loadCount(), 0);
    EXPECT_TRUE(vod.asked.empty() && browse.asked.empty());
}

}  // namespace
