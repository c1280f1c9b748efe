// The desktop player keys in the short-video feed: Space and the seeks drive
// the centre player; Up and Down stay the feed's previous / next video (no
// volume); a wheel notch and Page Down / Page Up move the feed by one video.
#include "support/FeedFixture.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/MediaSettings.h"
#include "players/PlayerHotkeys.h"

using namespace vyrtest;
using engine::Key;

namespace {

class FeedKeys : public FeedTest {
protected:
    engine::media::ScopedMediaSettings level{engine::media::MediaSettings{}};
    void tap(Key k) {
        engine.input().pressKey(k);
        tick();
        engine.input().releaseKey(k);
        tick();
    }
    LumoraSpace::VideoInfoList videos(int n) {
        LumoraSpace::VideoInfoList list;
        for (int i = 0; i < n; ++i) list.push_back(Video(std::to_string(i)));
        return list;
    }
    std::string centre() { return feed()->LockVyrSpacePlayer->m_VideoInfo->id; }
};

TEST_F(FeedKeys, SpaceSeeksAndTheWheelDriveTheFeedAndUpDownStayItsOwn) {
    mediaScript.duration = 60;
    openFeed(videos(5), 1);
    frames(30);
    ASSERT_EQ(centre(), "1");
    VyrSpacePlayer* player = feed()->LockVyrSpacePlayer.get();
    ASSERT_TRUE(player->isPlaying());

    tap(Key::Space);
    EXPECT_FALSE(player->isPlaying());
    tap(Key::Space);
    EXPECT_TRUE(player->isPlaying());
    const double t = player->m_Player()->currentTime();
    tap(Key::Right);
    EXPECT_NEAR(player->m_Player()->currentTime(), t + 5, 0.2);

    // Down is the next video, as the controller's "next"; the volume stays.
    tap(Key::Down);
    frames(30);
    EXPECT_EQ(centre(), "2");
    EXPECT_DOUBLE_EQ(engine::media::MediaSettings::current().volume, 100);
    tap(Key::M);
    EXPECT_TRUE(backend(feed()->LockVyrSpacePlayer.get())->muted());
    tap(Key::M);

    // One wheel notch toward the user: next; away: previous; half notches wait for the rest.
    engine.input().addScroll(-1);
    frames(30);
    EXPECT_EQ(centre(), "3");
    engine.input().addScroll(0.5f);
    frames(30);
    EXPECT_EQ(centre(), "3");
    engine.input().addScroll(0.5f);
    frames(30);
    EXPECT_EQ(centre(), "2");
    tap(Key::PageDown);
    frames(30);
    EXPECT_EQ(centre(), "3");
}

}  // namespace
