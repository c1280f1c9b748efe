// Tiles from the shipped templates: covers over TLS (shrunk when large, the
// fallback when missing or failed, only the latest record's cover on a reused
// tile), the home tile's fields and the recommend tile's badge.
#include <gtest/gtest.h>

#include "BrowseSimFixture.h"
#include "browse/AssetsResourcesLoad.h"
#include "browse/PreVideoHomePage.h"
#include "browse/PreVideoRecommendPage.h"
#include "engine/core/Resources.h"
#include "scenes/MainScreen.h"

namespace {

using LumoraSpace::DataVideoInfo;
using LumoraSpace::VideoInfoRef;

// Checks video tiles made from the app's own templates, with covers fetched from the substitute
// service. A shared video record is built, a tile is instantiated, and SetVideoInfo fills the tile
// and starts any cover download. A download ends in real time, not after a fixed number of frames,
// so tests wait for it before looking at the texture. Where nothing should be fetched, they
// compare the service's request count before and after. Init blanks a tile, though a tile may also
// take a new record without it.
VideoInfoRef record(const std::string& id, const std::string& cover, int type = 1) {
    auto r = std::make_shared<DataVideoInfo>();
    r->id = id;
    r->type = type;
    r->title = "Title " + id;
    r->nickname = "Author " + id;
    r->likes = 12345;
    r->video_cover_img = cover;
    return r;
}

class Tiles : public vyrtest::BrowseSimTest {
protected:
    void SetUp() override {
        BrowseSimTest::SetUp();
        scenes::RegisterBrowseTemplates(engine);
    }
    template <typename T>
    T* make(const char* name) {
        engine::SceneObject* o = engine.resources().instantiate(std::string("Prefabs/") + name);
        return o ? o->getComponent<T>() : nullptr;
    }
    // Returns after a failed download as well as a finished one, so callers must check the texture
    // themselves.
    void waitCover(BaseContentPreVideo* tile) {
        ASSERT_TRUE(tickUntilReal([&] { return !tile->coverLoading(); }, 15));
    }
};

TEST_F(Tiles, CoversLargerThan640x360AreStoredAt640x360) {
    struct Case {
        int w, h, storedW, storedH;
    };
    // 1280x720 is halved, while 640x360 sits exactly on the limit and is kept. 480x480 is taller
    // than 360 yet stays whole; it has the same 230400 pixels as 640x360.
    for (Case c : {Case{1280, 720, 640, 360}, Case{640, 360, 640, 360}, Case{480, 480, 480, 480}}) {
        auto* tile = make<PreVideoHomePage>("PreVideoHomePage");
        ASSERT_TRUE(tile);
        tile->SetVideoInfo({"HomePage_all", 0, record("v1", publishCover(c.w, c.h))});
        EXPECT_TRUE(tile->coverLoading());
        waitCover(tile);
        ASSERT_TRUE(tile->videoCoverTex()) << c.w;
        EXPECT_EQ(tile->videoCoverTex()->width(), c.storedW);
        EXPECT_EQ(tile->videoCoverTex()->height(), c.storedH);
        EXPECT_EQ(tile->RawImage_VideoCoverImg->texture(), tile->videoCoverTex());
    }
}

TEST_F(Tiles, MissingOrFailedCoverShowsTheFallback) {
    auto* tile = make<PreVideoHomePage>("PreVideoHomePage");
    size_t mark = sim->recordCount();
    tile->SetVideoInfo({"HomePage_all", 0, record("v1", "")});
    EXPECT_FALSE(tile->coverLoading());
    ASSERT_TRUE(AssetsResourcesLoad::DefaultVideoCover());
    EXPECT_EQ(tile->RawImage_VideoCoverImg->texture(), AssetsResourcesLoad::DefaultVideoCover());
    // Five more frames give a late request time to reach the service before the count is checked.
    frames(5);
    EXPECT_EQ(sim->recordsSince(mark).size(), 0u);

    const std::string missing = sim->url() + "media/covers/no-such-cover.jpg";
    tile->Init();
    tile->SetVideoInfo({"HomePage_all", 0, record("v2", missing)});
    waitCover(tile);
    EXPECT_EQ(tile->RawImage_VideoCoverImg->texture(), AssetsResourcesLoad::DefaultVideoCover());
    // The transport's failure code ("-1" from the HTTP client library) sits between.
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "PreVideoHomePage(Clone)：加载视频封面Error！\n"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, " " + missing));
    // The fallback fills the cover now: showing the tile again asks nothing.
    mark = sim->recordCount();
    // The mark was taken again after the failed fetch, so that request is not counted and only a
    // retry would show up.
    tile->RefreshUI();
    frames(5);
    EXPECT_EQ(sim->recordsSince(mark).size(), 0u);
}

TEST_F(Tiles, AReusedTileShowsOnlyTheLatestCover) {
    auto* tile = make<PreVideoRecommendPage>("PreVideoRecommendPage");
    tile->SetVideoInfo({"RecommendPage_All", 0, record("a", publishCover(1280, 720))});
    ASSERT_TRUE(tile->coverLoading());
    // The second record arrives while the first cover is still loading, with no Init between. The
    // widths tell the covers apart: 640 would be the shrunk first picture, 480 is the second.
    tile->SetVideoInfo({"RecommendPage_All", 1, record("b", publishCover(480, 480))});
    waitCover(tile);
    // Once loading has ended, 30 more frames give the first cover a chance to arrive late and
    // overwrite the second.
    frames(30);
    ASSERT_TRUE(tile->videoCoverTex());
    EXPECT_EQ(tile->videoCoverTex()->width(), 480);
    EXPECT_EQ(tile->m_PreVideo.videoInfo->id, "b");
}

TEST_F(Tiles, HomeTileNeverOffersADownloadAndPressOpensThePlayer) {
    auto* tile = make<PreVideoHomePage>("PreVideoHomePage");
    VideoInfoRef r = record("v7", "");
    r->can_download = true;
    // The tile works on the same object that r points to, so the change reaches every holder of
    // the record.
    tile->SetVideoInfo({"HomePage_3d", 0, r});
    EXPECT_FALSE(r->can_download) << "the shared record is switched off";
    EXPECT_FALSE(tile->Button_VideoDownload->object().activeSelf());
    EXPECT_EQ(tile->Text_Nickname->text(), "Author v7");
    EXPECT_EQ(tile->Text_VideoTitle->text(), "Title v7");
    // 12345 likes are shown in units of ten thousand: 1.2345 becomes 1.2 with one decimal.
    EXPECT_EQ(tile->Text_VideoLikes->text(), "1.2W");
    EXPECT_FALSE(tile->Image_DownloadProgress->object().activeSelf());

    tile->Button_PlayVideo->press();
    EXPECT_TRUE(log.contains("BrowseRoutes.OpenPlayerView==>HomePage_3d v7"));

    tile->Init();
    EXPECT_EQ(tile->Text_Nickname->text(), "");
    EXPECT_EQ(tile->Text_VideoLikes->text(), "");
}

TEST_F(Tiles, RecommendBadgeByType) {
    auto* tile = make<PreVideoRecommendPage>("PreVideoRecommendPage");
    struct Case {
        int type;
        int sprite;  // -1: no badge
    };
    // One tile takes all four types in turn, those with a badge first, so type 1 must clear the
    // sprite left by type 10 and not merely find none.
    for (Case c : {Case{2, 0}, Case{10, 1}, Case{1, -1}, Case{83, -1}}) {
        tile->SetVideoInfo({"RecommendPage_All", 0, record("v", "", c.type)});
        if (c.sprite < 0) {
            EXPECT_FALSE(tile->Image_VideoType->enabled()) << c.type;
            EXPECT_FALSE(tile->Image_VideoType->sprite()) << c.type;
        } else {
            EXPECT_TRUE(tile->Image_VideoType->enabled()) << c.type;
            EXPECT_EQ(tile->Image_VideoType->sprite(), tile->SpritesVideoType[size_t(c.sprite)]) << c.type;
        }
    }
}

}  // namespace
