// The short-video player inside a feed, on scripted playback and a scripted
// content service.
#include "support/FeedFixture.h"
#include "engine/media/MediaPlayer.h"
#include "feed/EffectPlayerIsStalledCtrl.h"

using namespace vyrtest;
using engine::media::VideoErrorCode;
using engine::media::VideoEventType;
using LumoraSpace::VideoInfoList;

namespace {

// Drives the centre player of an opened feed through its video record, its scripted playback
// backend and the scripted content service. Most tests change one of the three, run a few frames
// and compare the others: service calls are counted, loads are read from the backend, and likes
// and addresses are checked on the record itself. The records are shared with the feed, so a
// change by the player is visible to the test. Answers can be held back for some frames, which
// separates the state before and after they arrive. The stall pulse is tested at the end, as a
// plain function and inside the player.
class PlayerTest : public FeedTest {
protected:
    VyrSpacePlayer* centre() { return feed()->LockVyrSpacePlayer.get(); }
    // Keeps only the load commands, each with its address and whether it starts playing or paused,
    // so seeks and loop settings do not disturb the comparison.
    std::vector<std::string> loads(VyrSpacePlayer* p) {
        std::vector<std::string> out;
        for (auto& c : backend(p)->calls())
            if (c.rfind("load ", 0) == 0) out.push_back(c);
        return out;
    }
};

TEST_F(PlayerTest, EachVideoIsCountedOnceOnItsFirstPlayingFrame) {
    auto a = Video("a"), b = Video("b");
    openFeed({a, b}, 0);
    VyrSpacePlayer* p = centre();
    ASSERT_NE(p, nullptr);
    // No frame has run yet; opening the video alone must not count as a view.
    EXPECT_TRUE(content->callsOf("BrowseVideo").empty()) << "nothing counted before it plays";
    frames(5);
    EXPECT_EQ(content->callsOf("BrowseVideo"), std::vector<std::string>{"BrowseVideo(a)"});
    // A refresh with the same record must not count it twice, while another record in the same
    // view must count again: the mark belongs to the video and not to the view.
    p->RefreshInfo(a, true, true);  // the same record again
    frames(5);
    EXPECT_EQ(content->callsOf("BrowseVideo").size(), 1u);
    p->RefreshInfo(b, true, true);  // the view reused for another video
    frames(5);
    EXPECT_EQ(content->callsOf("BrowseVideo"), (std::vector<std::string>{"BrowseVideo(a)", "BrowseVideo(b)"}));
    // Neighbours hold their first frame and never count.
    for (VyrSpacePlayer* other : players(feed()))
        if (other != p) EXPECT_FALSE(other->isPlaying());
}

// One row per way of choosing the address: the entries already on the record, the address that
// must be opened, and whether the service has to be asked for it.
struct VodCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> cached;  // (Definition, PlayURL)
    const char* expectedUrl;
    bool lookedUp;
};

class VodTest : public PlayerTest, public ::testing::WithParamInterface<VodCase> {};

TEST_P(VodTest, PlayAddressComesFromTheCachedOrLookedUpEntries) {
    const VodCase& c = GetParam();
    auto v = Video("v");
    // With this id set, the player opens an address from the play entries and not the record's own
    // one.
    v->vod_videoid = "vod-1";
    for (auto& [def, url] : c.cached) {
        LumoraSpace::PlayInfoList e;
        e.Definition = def;
        e.PlayURL = url;
        v->vod_cacheInfo.PlayInfoList.push_back(e);
    }
    openFeed({v}, 0);
    frames(3);
    EXPECT_EQ(content->callsOf("VodGetPlayInfo").size(), c.lookedUp ? 1u : 0u);
    if (c.lookedUp) EXPECT_EQ(content->callsOf("VodGetPlayInfo")[0], "VodGetPlayInfo(vod-1, m3u8)");
    // Exactly one load, already playing: the centre must not first open something else while it
    // waits for the address.
    EXPECT_EQ(loads(centre()), std::vector<std::string>{std::string("load ") + c.expectedUrl + " playing"});
    EXPECT_TRUE(log.contains(std::string("PlayVideo_VodUrl：") + c.expectedUrl));
    if (c.lookedUp) {
        EXPECT_EQ(v->vod_cacheInfo.PlayInfoList.size(), 1u) << "kept on the record for the next refresh";
        // The answer was stored on the record, so this second refresh finds an entry and the
        // number of look-ups stays at one.
        centre()->RefreshInfo(v, true, true);
        frames(2);
        EXPECT_EQ(content->callsOf("VodGetPlayInfo").size(), 1u);
    }
}

// With SD and AUTO the last entry is AUTO and wins; with SD and HD the last one is not, so the
// first, SD, is used. An empty list leads to a look-up.
INSTANTIATE_TEST_SUITE_P(Addresses, VodTest,
                         ::testing::Values(VodCase{"NoEntriesLooksUp", {}, "https://vod.test/a.m3u8", true},
                                           VodCase{"LastIsAuto",
                                                   {{"SD", "https://vod.test/sd"}, {"AUTO", "https://vod.test/auto"}},
                                                   "https://vod.test/auto",
                                                   false},
                                           VodCase{"OtherwiseFirst",
                                                   {{"SD", "https://vod.test/sd"}, {"HD", "https://vod.test/hd"}},
                                                   "https://vod.test/sd",
                                                   false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, VodLookupIsRetriedAfterTransportFailuresAndDroppedForOtherContent) {
    // Two failures are queued, and the third request gets the fake's ordinary answer, hence three
    // calls, two log lines and one load.
    content->queued["VodGetPlayInfo"] = {{2, std::nullopt}, {2, std::nullopt}};
    auto v = Video("v");
    v->vod_videoid = "vod-1";
    openFeed({v}, 0);
    frames(10);
    EXPECT_EQ(content->callsOf("VodGetPlayInfo").size(), 3u);
    EXPECT_EQ(log.count("GetVodVideoUrl==>2"), 2u);
    EXPECT_EQ(loads(centre()), std::vector<std::string>{"load https://vod.test/a.m3u8 playing"});

    // A refusal is logged and opens nothing.
    content->queued["VodGetPlayInfo"] = {{1, R"({"code":500,"message":"no"})"}};
    auto w = Video("w");
    w->vod_videoid = "vod-2";
    // Drops the load of the first video, so that an empty list below means the refused look-up
    // opened nothing.
    backend(centre())->clearCalls();
    centre()->RefreshInfo(w, true, true);
    frames(5);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, R"(GetVodVideoUrl==>{"code":500)"));
    EXPECT_TRUE(loads(centre()).empty());
    EXPECT_FALSE(centre()->isOpenMedia()) << "the centre closes its media while the address is looked up";

    // A look-up still running when the view gets a plain video must not open over it.
    content->queued["VodGetPlayInfo"] = {
        {1, R"({"code":200,"data":{"PlayInfoList":[{"PlayURL":"https://vod.test/late"}]}})", 5}};
    // This look-up is held for five frames, and the next line gives the view a plain video before
    // it can finish.
    centre()->RefreshInfo(w, true, true);
    centre()->RefreshInfo(Video("x"), true, true);
    // Ten frames outlast the five-frame delay, so the late address has arrived by now; the last
    // load must still be that of x.
    frames(10);
    EXPECT_EQ(loads(centre()).back(), "load https://media.test/x.mp4 playing");
}

TEST_F(PlayerTest, LikesChangeTheRecordOnlyAfterTheServiceConfirms) {
    auto a = Video("a");
    openFeed({a}, 0);
    frames(2);
    VyrSpacePlayer* p = centre();

    // Without a login the request must stop before it reaches the service, and the user gets a
    // hint instead.
    config->userIsLogin = false;
    p->SetVideoLike(true);
    EXPECT_TRUE(content->callsOf("LikeVideo").empty());
    EXPECT_EQ(hintText->text(), "Please Login !");

    config->userIsLogin = true;
    // The record already carries the like, so asking for it again must log a warning and send
    // nothing; otherwise the count could go up twice for one user.
    a->is_like = true;
    p->SetVideoLike(true);
    EXPECT_TRUE(content->callsOf("LikeVideo").empty());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "点赞True:ISOver!"));
    a->is_like = false;

    // The answer is held for three frames: after two the record must be unchanged, after four it
    // must be updated.
    content->queued["LikeVideo"] = {{1, R"({"code":200,"data":[]})", 3}};
    p->OnClickButtonVideoLikes();
    EXPECT_EQ(content->callsOf("LikeVideo"), std::vector<std::string>{"LikeVideo(a, true)"});
    frames(2);
    EXPECT_FALSE(a->is_like) << "not before the answer";
    frames(2);
    EXPECT_TRUE(a->is_like);
    // Records start with 10 likes, so one confirmed like gives 11, on the record and in the text;
    // sprite 1 is the liked picture.
    EXPECT_EQ(a->likes, 11);
    EXPECT_EQ(p->Text_VideoLikes->text(), "11");
    EXPECT_EQ(static_cast<engine::ui::Image*>(p->Button_VideoLikes->targetGraphic())->sprite(), p->SpriteVideoLikes[1]);

    // Refused and failed requests change nothing.
    content->queued["LikeVideo"] = {{1, R"({"code":403})"}, {4, std::nullopt}};
    // Two attempts to take the like back, one refused by the service and one failing in transport.
    // The record is written only after a confirmation, so there is nothing to undo and it stays
    // liked with 11.
    p->SetVideoLike(false);
    frames(3);
    p->SetVideoLike(false);
    frames(3);
    EXPECT_TRUE(a->is_like);
    EXPECT_EQ(a->likes, 11);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "：VyrVideoAPI.IELikeVideo=>{\"code\":403}"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "：VyrVideoAPI.IELikeVideo=>DataProcessingError"));
}

TEST(LikeCountText, TenThousandsBecomeW) {
    // Counts below 10000 are printed as they are. From there on they are divided by 10000 and
    // rounded to one decimal, with a zero decimal left out: 12345 gives 1.2W and 99999 gives 10W.
    // The tie 12500, or 1.25, goes to the even digit and gives 1.2W.
    const std::pair<int, const char*> cases[] = {{0, "0"},        {9999, "9999"},  {10000, "1W"},     {12345, "1.2W"},
                                                 {12500, "1.2W"}, {15000, "1.5W"}, {123456, "12.3W"}, {99999, "10W"}};
    for (auto& [n, text] : cases) EXPECT_EQ(VyrSpacePlayer::GetvideoLikes(n), text) << n;
}

TEST_F(PlayerTest, FormatBadgeShowsThreeSecondsAndFlatVideosHaveNone) {
    openFeed({Video("3d", 2), Video("vr", 3), Video("flat", 1)}, 0);
    VyrSpacePlayer* p = centre();
    engine::ui::Image* badge = p->Image_VideoFormatType.get();
    // The badge sprites start with format 2 at index 0, and format 3 is at index 1.
    EXPECT_EQ(badge->sprite(), p->SpriteVideoFormatTypes[0]);
    EXPECT_EQ(badge->color().a, 1.0f);
    frames(170);  // 2.83 s
    EXPECT_EQ(badge->color().a, 1.0f);
    // Together 182 frames, or 3.03 s, so the badge has to vanish between the two checks.
    frames(12);
    EXPECT_EQ(badge->color().a, 0.0f);

    // Position 3 is the view just below the centre; its badge is set although it is not playing.
    auto* below = players(feed())[3];
    EXPECT_EQ(below->Image_VideoFormatType->sprite(), below->SpriteVideoFormatTypes[1]) << "the panoramic neighbour";
    // Reusing the view for a flat video must remove the sprite as well as the visibility, or the
    // old badge would remain on it.
    p->RefreshInfo(Video("flat2", 1), true, true);
    EXPECT_EQ(badge->sprite(), nullptr);
    EXPECT_EQ(badge->color().a, 0.0f);
}

TEST_F(PlayerTest, StallIndicatorAfterMoreThanOneSecondOnTheCentreOnly) {
    openFeed({Video("a"), Video("b")}, 0);
    frames(3);
    VyrSpacePlayer* p = centre();
    VyrSpacePlayer* next = players(feed())[3];
    backend(p)->setStalled(true);
    // The neighbour stalls as well, so the test can show that it is being the centre that brings
    // up the indicator, not the stall alone.
    backend(next)->setStalled(true);
    frames(55);  // 0.92 s
    EXPECT_FALSE(p->obj_IsStalled->activeSelf());
    // 65 frames make 1.08 s, just over the limit of one second.
    frames(10);
    EXPECT_TRUE(p->obj_IsStalled->activeSelf());
    EXPECT_GT(p->StallImages().at(0)->fillAmount(), 0.0f);
    EXPECT_FALSE(next->obj_IsStalled->activeSelf());
    // Once playback recovers, the indicator must hide and its fill go back to zero, so the next
    // stall starts from an empty ring.
    backend(p)->setStalled(false);
    frames(2);
    EXPECT_FALSE(p->obj_IsStalled->activeSelf());
    EXPECT_EQ(p->StallImages().at(0)->fillAmount(), 0.0f);
}

TEST_F(PlayerTest, DownloadStaysHiddenWhateverTheServiceSays) {
    auto a = Video("a");
    // The service allows the download here, and opening the video must set the flag on the record
    // back to false.
    a->can_download = true;
    openFeed({a}, 0);
    frames(2);
    VyrSpacePlayer* p = centre();
    EXPECT_FALSE(a->can_download);
    EXPECT_FALSE(p->Button_VideoDownload->object().activeSelf());
    // Calls the handler directly, past the hidden button: the handler checks the flag itself and
    // requests no file.
    p->OnClickButtonVideoDownload();
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "视频ID:a 视频下载属性为false！"));
    EXPECT_TRUE(content->callsOf("DownloadFile").empty());
}

TEST_F(PlayerTest, PlaybackEventsSetTheErrorStateAndTheEndAdvancesTheFeed) {
    openFeed({Video("a"), Video("b")}, 0);
    frames(2);
    VyrSpacePlayer* p = centre();
    // A marker text: the error must set the flag and write a log line but leave the hint alone.
    p->Text_Hint->setText("something");
    backend(p)->raiseEvent(VideoEventType::Error, VideoErrorCode::DecodeFailed);
    frames(1);
    EXPECT_TRUE(p->isLoadError);
    EXPECT_EQ(p->Text_Hint->text(), "something");
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "BaseMPlayer==>：DecodeFailed"));
    p->PlayVideo();  // the failed media was closed: this opens it again
    frames(2);
    EXPECT_FALSE(p->isLoadError);
    EXPECT_EQ(p->Text_Hint->text(), "");

    // The end of the clip is raised by hand, and the feed must slide on by itself; thirty frames
    // let that slide finish.
    backend(p)->raiseEvent(VideoEventType::FinishedPlaying);
    frames(30);
    EXPECT_EQ(feed()->ContentIndex(), 1);
}

TEST_F(PlayerTest, PlayButtonTogglesAndProgressFollowsTheMedia) {
    openFeed({Video("a")}, 0);
    // 61 frames are 1.02 s, so the text shows one full second and the slider about 0.102 of the
    // ten-second clip, inside the tolerance.
    frames(61);
    VyrSpacePlayer* p = centre();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->Text_PlayTimeDuration->text(), "00:01 / 00:10");
    EXPECT_NEAR(p->Slider_PlayProgress->value(), 0.1f, 0.01f);
    p->OnClickButtonPlayVideo();
    frames(2);
    EXPECT_FALSE(p->isPlaying());
    p->OnClickButtonPlayVideo();
    frames(2);
    EXPECT_TRUE(p->isPlaying());
    // A null record is the way to clear a view: it hides the UI, closes the media and sets the
    // time text back to zero.
    p->RefreshInfo(nullptr, false, true);
    EXPECT_FALSE(p->ViewUI->activeSelf());
    EXPECT_FALSE(p->isOpenMedia());
    EXPECT_EQ(p->Text_PlayTimeDuration->text(), "00:00 / 00:00");
}

}  // namespace

namespace {

TEST(StallPulse, PingPongsBetweenZeroAndOneAndAHalfOverThreeSeconds) {
    // The value rises with time up to 1.5 and then falls back, so 2.25 gives 3 - 2.25 = 0.75.
    // After three seconds it starts over, and 4.0 gives the same as 1.0.
    const std::pair<double, float> cases[] = {{0.0, 0.0f},   {0.75, 0.75f}, {1.5, 1.5f},
                                              {2.25, 0.75f}, {3.0, 0.0f},   {4.0, 1.0f}};
    for (auto& [t, v] : cases) EXPECT_FLOAT_EQ(EffectPlayerIsStalledCtrl::PingPong(t), v) << t;
}

TEST_F(PlayerTest, StallPulseWritesItsOwnMaterialAndRestsWhenHidden) {
    openFeed({Video("a")}, 0);
    frames(3);
    VyrSpacePlayer* p = centre();
    backend(p)->setStalled(true);
    // 75 frames are 1.25 s, past the one second after which the indicator appears, so the pulses
    // are running when they are read.
    frames(75);
    ASSERT_TRUE(p->obj_IsStalled->activeSelf());
    auto pulses = p->obj_IsStalled->getComponentsInChildren<EffectPlayerIsStalledCtrl>();
    ASSERT_EQ(pulses.size(), 3u);
    EffectPlayerIsStalledCtrl* e = pulses[0];
    ASSERT_NE(e->m_Mt, nullptr);
    EXPECT_NE(e->m_Mt, pulses[1]->m_Mt) << "each has its own copy";
    // The pulse follows the engine's clock and not the time since the indicator appeared, so the
    // expected value can be computed here from the same time; left and right get the same number.
    EXPECT_FLOAT_EQ(e->m_Mt->getFloat("_AlphaLX"), EffectPlayerIsStalledCtrl::PingPong(engine.time().time()));
    EXPECT_FLOAT_EQ(e->m_Mt->getFloat("_AlphaRX"), e->m_Mt->getFloat("_AlphaLX"));
    backend(p)->setStalled(false);
    frames(2);
    EXPECT_FALSE(p->obj_IsStalled->activeSelf());
    // The resting value lies outside the 0 to 1.5 range of the pulse, so it cannot be mistaken for
    // a value left over from the last running frame.
    EXPECT_EQ(e->m_MtAlphaValue, 2.0f);
}

}  // namespace
