// The feed's danmu client: the list of the centre video, the items of each
// second, the global switch, and the items' flight.
#include <set>

#include <nlohmann/json.hpp>

#include "support/FeedFixture.h"
#include "danmu/DanMuControl.h"
#include "danmu/WebSocketClientDanmu.h"
#include "engine/media/MediaPlayer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask.h"

using namespace vyrtest;

namespace {

// {"code":200,"data":{"danmus":[...],"count":count}} with (second, text) entries.
std::string List(const std::vector<std::pair<int, std::string>>& items, int count = -1) {
    nlohmann::json danmus = nlohmann::json::array();
    int id = 1;
    for (auto& [second, text] : items)
        danmus.push_back({{"id", id++}, {"userid", "u"}, {"videoid", "a"}, {"content", text}, {"danmuTime", second}});
    // A negative count means the real number of items. Passing another value makes the reported
    // count disagree with the array, as List of three items with count 2 does.
    int n = count < 0 ? int(items.size()) : count;
    return nlohmann::json{{"code", 200}, {"message", ""}, {"data", {{"danmus", danmus}, {"count", n}}}}.dump();
}

class DanmuTest : public FeedTest {
protected:
    DanmuTest() { mediaScript.duration = 30; }
    // The feed holds the client through a more general type; the cast gives null if another kind
    // of client is installed.
    WebSocketClientDanmu* client() { return dynamic_cast<WebSocketClientDanmu*>(feed()->m_WebSocketClientDanmu.get()); }
    std::vector<DanMuControl*> flying() {
        std::vector<DanMuControl*> out;
        // The false argument leaves out inactive objects, so items that were put away into the
        // pool do not count as flying.
        for (auto* c : client()->object().getComponentsInChildren<DanMuControl>(false)) out.push_back(c);
        return out;
    }
    engine::media::MediaPlayer* media() { return feed()->LockVyrSpacePlayer->m_Player(); }
    // Frames until the centre video's position reaches the second.
    void playTo(int second) {
        // The position is cut to whole seconds, so 12.0 and 12.9 both count as 12. The limit of
        // 4000 frames is about 66 seconds at 60 frames a second.
        ASSERT_TRUE(tickUntil([&] { return int(media()->currentTime()) >= second; }, 4000));
    }
};

TEST_F(DanmuTest, AddressesFollowTheContentService) {
    // Only the scheme changes, https to wss; host, port and path are kept.
    EXPECT_EQ(WebSocketClientDanmu::WebSocketAddress("https://h.test:8443/api/uc/v3") + "/connect/42",
              "wss://h.test:8443/api/uc/v3/connect/42");
    // The switch is static, shared by every client. It is set before the feed opens so that the
    // first page already fetches its list.
    IDanmuClient::danmuSwitch = true;
    openFeed({Video("42")}, 0);
    frames(3);
    EXPECT_EQ(client()->webSocketUrlDanmuSend,
              WebSocketClientDanmu::WebSocketAddress(client()->httpsUrlDanmuReceive) + "/connect");
    EXPECT_EQ(content->callsOf("GetVideoDanMuInfo"),
              std::vector<std::string>{"GetVideoDanMuInfo(" + client()->httpsUrlDanmuReceive + "/obtain/42)"});
}

TEST_F(DanmuTest, AtMostTwentyItemsPerSecondAndAgainAfterASeekBack) {
    std::vector<std::pair<int, std::string>> items;
    // Five more than one second may show. The single item at second 13 then tells whether the
    // surplus is dropped or carried over: 20 + 1 gives 21, while a carry-over would give more.
    for (int i = 0; i < 25; ++i) items.push_back({12, "d" + std::to_string(i)});
    items.push_back({13, "later"});
    content->standing["GetVideoDanMuInfo"] = {1, List(items)};
    IDanmuClient::danmuSwitch = true;
    openFeed({Video("a")}, 0);
    playTo(12);
    frames(1);
    EXPECT_EQ(flying().size(), 20u);
    playTo(13);
    frames(1);
    EXPECT_EQ(flying().size(), 21u);
    // Lands before second 12, so playback passes it once more. The 21 earlier items are still in
    // flight, and 20 new ones make 41.
    media()->seek(11.2);
    playTo(12);
    frames(1);
    EXPECT_EQ(flying().size(), 41u) << "passing second 12 again shows its items again";
}

// New items (none reused from the pool) keep the lane they were given through
// the first layout pass, and fly inside the picture, which clips them.
TEST_F(DanmuTest, TheFirstTwentyItemsFlyOnSeveralLanesInsideThePicture) {
    std::vector<std::pair<int, std::string>> items;
    for (int i = 0; i < 20; ++i) items.push_back({2, "danmu " + std::to_string(i)});
    content->standing["GetVideoDanMuInfo"] = {1, List(items)};
    IDanmuClient::danmuSwitch = true;
    openFeed({Video("a")}, 0);
    playTo(2);
    frames(1);
    std::vector<DanMuControl*> d = flying();
    ASSERT_EQ(d.size(), 20u);
    std::vector<glm::vec2> given;
    // Recorded before the layout pass, which could otherwise move a newly created item without the
    // test noticing.
    for (auto* c : d) given.push_back(glm::vec2(c->transform().localPosition()));
    engine::ui::Canvas::layoutAll(engine);
    std::set<float> lanes;
    for (size_t i = 0; i < d.size(); ++i) {
        glm::vec2 p(d[i]->transform().localPosition());
        EXPECT_EQ(p, given[i]) << "the layout keeps the place the item was given";
        EXPECT_EQ(p.x, 960.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 499.0f);
        lanes.insert(p.y);
    }
    // Lanes are random, so a few may coincide; asking for 10 different ones out of 20 items leaves
    // ample room for that.
    EXPECT_GE(lanes.size(), 10u) << "twenty random lanes out of 500 hardly ever share";

    engine::ui::RectTransform& area = engine::ui::rectOf(client()->object());
    ASSERT_NE(client()->object().getComponent<engine::ui::RectMask>(), nullptr) << "the area clips its items";
    // The area against the centre page's picture, both from the top-left of
    // their screen-sized parents (the canvas; the page, wherever it scrolled).
    glm::vec3 a[4], canvas[4], picture[4], page[4];
    area.worldCorners(a);
    engine::ui::rectOf(feed()->object()).worldCorners(canvas);
    VyrSpacePlayer* centre = feed()->LockVyrSpacePlayer.get();
    engine::ui::rectOf(centre->DisplayVideo->object()).worldCorners(picture);
    engine::ui::rectOf(centre->object()).worldCorners(page);
    // Corners 0 and 2 are the lower left and upper right, which together fix an upright rectangle.
    // Subtracting corner 1, the parent's top left, removes the offset of a scrolled page.
    for (int i : {0, 2}) {
        EXPECT_NEAR(a[i].x - canvas[1].x, picture[i].x - page[1].x, 0.01f) << "corner " << i;
        EXPECT_NEAR(a[i].y - canvas[1].y, picture[i].y - page[1].y, 0.01f) << "corner " << i;
    }
    // Every lane lies wholly inside the area; items enter from its right edge.
    frames(120);
    engine::ui::Canvas::layoutAll(engine);
    for (auto* c : d) {
        glm::vec3 q[4];
        engine::ui::rectOf(c->object()).worldCorners(q);
        // The lower edge must be above the area's lower edge and the upper edge below its upper
        // one; the third check compares the item's left edge with the area's right edge.
        EXPECT_GT(q[0].y, a[0].y);
        EXPECT_LT(q[2].y, a[2].y);
        EXPECT_LT(q[0].x, a[2].x) << "two seconds in, every item has entered the picture";
    }
}

TEST_F(DanmuTest, EntriesPastTheReportedCountAreNotShown) {
    content->standing["GetVideoDanMuInfo"] = {1, List({{2, "one"}, {2, "two"}, {2, "three"}}, 2)};
    IDanmuClient::danmuSwitch = true;
    openFeed({Video("a")}, 0);
    playTo(2);
    frames(1);
    std::vector<std::string> texts;
    for (auto* d : flying()) texts.push_back(d->Text_Danmu->text());
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
}

TEST_F(DanmuTest, SwitchingOffHidesEveryItemAndDropsTheList) {
    content->standing["GetVideoDanMuInfo"] = {1, List({{1, "x"}, {1, "y"}})};
    IDanmuClient::danmuSwitch = true;
    openFeed({Video("a")}, 0);
    playTo(1);
    frames(1);
    ASSERT_EQ(flying().size(), 2u);
    IDanmuClient::danmuSwitch = false;
    // Flipping the switch only sets a value; the client acts on it during the following frames.
    frames(2);
    EXPECT_TRUE(flying().empty());
    EXPECT_EQ(client()->curRootDataDanmus, nullptr);
    // Discards the calls recorded so far, so that the count below covers just the fetch caused by
    // switching on again.
    content->take();
    IDanmuClient::danmuSwitch = true;
    frames(2);
    EXPECT_EQ(content->callsOf("GetVideoDanMuInfo").size(), 1u) << "switched on: fetched again";
}

TEST_F(DanmuTest, ACommandDanmuShowsAtOnceEvenWithoutAUserAndFliesTwentySeconds) {
    IDanmuClient::danmuSwitch = true;
    openFeed({Video("a")}, 0);
    frames(2);
    // No user is signed in and no list was prepared. The item still appears at once, because
    // showing it does not wait for the sending, which ends in the warning checked below.
    manager->OnCUSTOM("danmu", R"({"danMu":"你好"})");
    ASSERT_EQ(flying().size(), 1u);
    DanMuControl* d = flying()[0];
    EXPECT_EQ(d->Text_Danmu->text(), "你好");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "WebSocketClientDanmu.SendDanmu==>userId Is Null !"));
    EXPECT_GE(d->moveSpeed, 5.0f);
    EXPECT_LE(d->moveSpeed, 14.0f);
    EXPECT_EQ(d->m_Image->color().a, 0.6f);
    float x0 = d->transform().localPosition().x;
    EXPECT_EQ(x0, 960.0f);
    frames(60);
    EXPECT_LT(d->transform().localPosition().x, x0) << "flies leftward";
    // Together with the 60 frames above this makes 1140 frames, 19 seconds, so the item must still
    // be there. The next 70 bring it to 1210, just past 20 seconds.
    frames(60 * 19 - 60);
    EXPECT_EQ(flying().size(), 1u);
    frames(70);
    EXPECT_TRUE(flying().empty()) << "put away after 20 seconds";
    manager->OnCUSTOM("danmu", R"({"danMu":"again"})");
    EXPECT_EQ(flying().size(), 1u);
    EXPECT_EQ(flying()[0], d) << "the pooled item is reused";
    // The time shown has to restart on reuse; left at its old value of about 20 seconds, the item
    // would be put away again almost at once.
    EXPECT_EQ(d->showTime, 0.0f);
}

}  // namespace
