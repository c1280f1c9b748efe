// The feed loader's paging against a scripted content service.
#include "support/FeedFixture.h"
#include "feed/LoadVyrSpaceVideoInfo.h"

using namespace vyrtest;
using LumoraSpace::VideoInfoList;

namespace {

// Checks when the feed loader asks for its next page and what it does with the answer. Answers are
// queued per service method and used up in order, each with a result value and a body; when a list
// has none left, the page that comes back ends it. A test opens a feed by tag, runs frames, then
// compares the recorded calls with the ids in the play list. Some tags replace or drop the start
// video, so the expected list length depends on the tag.
std::vector<std::string> Ids(int from, int to) {
    std::vector<std::string> ids;
    for (int i = from; i <= to; ++i) ids.push_back("p" + std::to_string(i));
    return ids;
}

class LoaderTest : public FeedTest {
protected:
    LoadVyrSpaceVideoInfo* loader() { return feed()->getComponent<LoadVyrSpaceVideoInfo>(); }
    std::vector<std::string> listIds() {
        std::vector<std::string> out;
        for (auto& v : feed()->playList) out.push_back(v->id);
        return out;
    }
    // Seconds of frames, recording the time of each new page request.
    std::vector<double> requestTimes(double seconds, const std::string& prefix) {
        // Counts calls before and after each tick and notes the time when the number grows. Calls
        // made before this point are not recorded, and several calls within one frame would give a
        // single time.
        std::vector<double> times;
        size_t seen = content->callsOf(prefix).size();
        for (int i = 0; i < int(seconds * 60); ++i) {
            tick();
            size_t now = content->callsOf(prefix).size();
            if (now > seen) times.push_back(engine.time().unscaledTime());
            seen = now;
        }
        return times;
    }
};

TEST_F(LoaderTest, HomePagePagesComeWithinAPageOfTheEndAtMostEveryThreeSeconds) {
    // Two full pages out of a total of 120, so the list is not complete after either of them.
    content->queued["GetVideosByTypeAndFormat"] = {{1, Page(Ids(1, 50), 120)}, {1, Page(Ids(51, 100), 120)}};
    manager->OpenPlayerView("HomePage_3d", Video("start"));
    frames(3);
    EXPECT_EQ(content->callsOf("GetVideosByTypeAndFormat"),
              std::vector<std::string>{"GetVideosByTypeAndFormat(type 1, format 2, page 1, size 50)"});
    // The start video stays in front of the 50 loaded ones.
    EXPECT_EQ(feed()->playList.size(), 51u);
    EXPECT_EQ(loader()->videoTotal, 120);
    frames(300);
    EXPECT_EQ(content->callsOf("GetVideosByTypeAndFormat").size(), 1u) << "index 0 is more than a page from the end";
    // With 51 entries, index 0 still has 51 from itself to the end, more than the page size of 50.
    // One slide to index 1 leaves 50, which is within a page and triggers page 2.
    feed()->SlideUp();
    std::vector<double> at = requestTimes(4, "GetVideosByTypeAndFormat");
    ASSERT_EQ(at.size(), 1u) << "page 2 once the index is within a page of the end";
    // The four seconds have passed by now, so this puts the request in their first half second.
    EXPECT_LT(at[0], engine.time().unscaledTime() - 3.5) << "as soon as the slide came to rest";
    EXPECT_EQ(content->callsOf("GetVideosByTypeAndFormat").back(),
              "GetVideosByTypeAndFormat(type 1, format 2, page 2, size 50)");
    EXPECT_EQ(feed()->playList.size(), 101u);
}

TEST_F(LoaderTest, RequestsAreSpacedByThreeSecondsAndFailuresRetryTheSamePage) {
    // A failed transport, a refusal and then a good page. The page number may advance only after a
    // good page, so the three requests must be identical.
    content->queued["GetVideosByTypeAndFormat"] = {{2, std::nullopt}, {1, R"({"code":500})"}, {1, Page({"x"}, 2)}};
    manager->OpenPlayerView("ShortVideos", nullptr);
    std::vector<double> at = requestTimes(10, "GetVideosByTypeAndFormat");
    // At least three, because loading may go on after the third answer within the ten seconds.
    ASSERT_GE(at.size(), 3u);
    // The gap is just over three seconds, with 0.1 s, or six frames, of room for the frame on
    // which the timer is noticed.
    EXPECT_GT(at[1] - at[0], 3.0);
    EXPECT_LT(at[1] - at[0], 3.1);
    EXPECT_EQ(content->callsOf("GetVideosByTypeAndFormat")[0],
              "GetVideosByTypeAndFormat(type 1, format 0, page 1, size 50)");
    EXPECT_EQ(content->callsOf("GetVideosByTypeAndFormat")[1],
              "GetVideosByTypeAndFormat(type 1, format 0, page 1, size 50)");
    EXPECT_EQ(content->callsOf("GetVideosByTypeAndFormat")[2],
              "GetVideosByTypeAndFormat(type 1, format 0, page 1, size 50)");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, R"(LoadVyrSpaceVideoInfo.AddlistVideoInfo==>{"code":500})"));
    // The empty feed plays its first video once the page is in.
    EXPECT_EQ(listIds(), std::vector<std::string>{"x"});
    EXPECT_EQ(feed()->LockVyrSpacePlayer->m_VideoInfo->id, "x");
    EXPECT_TRUE(feed()->LockVyrSpacePlayer->isPlaying());
}

TEST_F(LoaderTest, AnEmptyPageEndsTheList) {
    manager->OpenPlayerView("FollowUserVideos", Video("start"));
    // Ten seconds would fit several three-second intervals, so a single call shows that the empty
    // page stopped the loading.
    frames(600);
    EXPECT_EQ(content->callsOf("GetFollowVideosList"),
              std::vector<std::string>{"GetFollowVideosList(page 1, size 50)"});
    EXPECT_TRUE(loader()->isEnd());
    EXPECT_EQ(listIds(), std::vector<std::string>{"start"});
}

TEST_F(LoaderTest, UserListsFindThePickedVideoAndJumpThere) {
    // The picked video p120 is on the third page, so the loader has to read three pages before it
    // can find it.
    content->queued["GetUserLikeHistory"] = {
        {1, Page(Ids(1, 50), 140)}, {1, Page(Ids(51, 100), 140)}, {1, Page(Ids(101, 140), 140)}};
    auto start = Video("p120");
    manager->OpenPlayerView("user_Likes", start);
    // Ten frames are far less than three seconds: the pages of this search follow each other
    // without the usual spacing.
    frames(10);
    EXPECT_EQ(content->callsOf("GetUserLikeHistory"),
              (std::vector<std::string>{"GetUserLikeHistory(page 1, size 50)", "GetUserLikeHistory(page 2, size 50)",
                                        "GetUserLikeHistory(page 3, size 50)"}));
    // The list holds 140 entries and not 141, and p120 is found at index 119 because the ids start
    // at p1.
    ASSERT_EQ(feed()->playList.size(), 140u) << "the single start entry was replaced by the list's own copy";
    EXPECT_EQ(feed()->playList.front()->id, "p1");
    EXPECT_EQ(feed()->ContentIndex(), 119);
    EXPECT_EQ(feed()->LockVyrSpacePlayer->m_VideoInfo->id, "p120");
    // Index 119 of 140 is within a page of the end, so page 4 is requested even though the total
    // has been reached.
    frames(240);
    EXPECT_EQ(content->callsOf("GetUserLikeHistory").back(), "GetUserLikeHistory(page 4, size 50)")
        << "later pages by the frame trigger";
}

TEST_F(LoaderTest, HealthCategoryDropsTheStartEntryAndStopsAtTheTotal) {
    std::vector<std::string> first = Ids(1, 28);
    // The page now has 29 entries. Both the start entry and this copy must disappear, which leaves
    // the 28 ids expected below.
    first.insert(first.begin() + 5, "start");  // the service's own copy of the picked video
    // The second page brings one entry although two were asked for; the list must still end there.
    content->queued["GetRecommendVideosByType"] = {{1, Page(first, 30)}, {1, Page({"p29"}, 30)}};
    manager->OpenPlayerView("RecommendPage_Yangsheng", Video("start"));
    frames(3);
    EXPECT_EQ(listIds(), Ids(1, 28));
    // 28 entries of 30: the next page asks for the two still missing and is the last.
    frames(200);
    EXPECT_EQ(content->callsOf("GetRecommendVideosByType"),
              (std::vector<std::string>{"GetRecommendVideosByType(type 82, page 1, size 50)",
                                        "GetRecommendVideosByType(type 82, page 2, size 2)"}));
    EXPECT_TRUE(loader()->isEnd());
    // Another 6.7 seconds, enough for two more intervals if the loader had not stopped.
    frames(400);
    EXPECT_EQ(content->callsOf("GetRecommendVideosByType").size(), 2u);
}

TEST_F(LoaderTest, TagsWithoutAListShowOnlyTheStartVideo) {
    manager->OpenPlayerView("RecommendPage_Learn", Video("start"));
    // The wait covers two further intervals, so the single warning counted below means the loader
    // did not try again.
    frames(400);
    // callsOf matches by prefix, so "Get" covers the list requests of the service under one check.
    EXPECT_TRUE(content->callsOf("Get").empty());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "LoadVyrSpaceVideoInfo==>未知 loadTag :RecommendPage_Learn"));
    EXPECT_EQ(log.count("未知 loadTag"), 1u) << "loading stops after the first attempt";
    EXPECT_EQ(listIds(), std::vector<std::string>{"start"});

    auto noUser = Video("n");
    noUser->user_id = "";
    manager->OpenPlayerView("otherUser_Works", noUser);
    frames(400);
    EXPECT_TRUE(content->callsOf("GetUserVideosByUserId").empty());
}

}  // namespace
