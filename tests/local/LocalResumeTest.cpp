// Resume: the position of a local file is kept while it plays and offered
// when it opens again (after the screen and its store went and came back),
// "Start over" forgets it, and the end of a file marks it watched instead.
#include <gtest/gtest.h>

#include "LocalFixtures.h"
#include "app/VyrSpaceConfig.h"
#include "engine/core/Engine.h"
#include "i18n/VyrSpaceLanguage.h"
#include "local/DataLocalVideos.h"
#include "local/LocalResumeCtrl.h"
#include "local/PlaylistVideoInfoCtrl.h"
#include "local/VyrPlaylistUI.h"
#include "local/VyrPlayerUIManager.h"

namespace localtest {
namespace {

class ResumeTest : public LocalSceneTest {
protected:
    ResumeTest() {
        engine.scenes().registerScene({"Empty", [](engine::Engine&) {}, {}});
        script.duration = 600;
    }
    void start() {
        startScene(folder.str());
        ui = engine.findObjectOfType<VyrPlayerUIManager>();
        resume = engine.findObjectOfType<LocalResumeCtrl>();
        ASSERT_TRUE(ui && resume);
        // The prompt's texts below are the English ones, whatever the machine's language.
        VyrSpaceConfig::instance()->m_Language->m_languageType = "en";
        tick();
    }
    // Opens the film and waits for the store's answer (read on its own thread).
    void open() {
        ui->SetMediaPlayerState(film, 1, true, false);
        frames(2);
        ASSERT_TRUE(tickUntilReal([&] { return resume->answered(); }));
    }
    // Leaves the screen (its store closes, writing what is left) and comes back.
    void restart() {
        engine.scenes().loadScene("Empty");
        tick();
        ASSERT_FALSE(DataLocalVideos::hasInstance());
        start();
    }
    void seconds(double s) { frames(int(s * 60 + 0.5)); }

    TempDir folder;
    const std::string film = "/media/film.mp4";
    VyrPlayerUIManager* ui = nullptr;
    LocalResumeCtrl* resume = nullptr;
};

TEST_F(ResumeTest, ThePositionIsOfferedAfterARestartAndResumeGoesThere) {
    start();
    open();
    EXPECT_LT(resume->offeredPosition(), 0);
    ui->m_Player->seek(400);
    seconds(3.4);
    ASSERT_NEAR(ui->m_Player->currentTime(), 403.4, 0.3);
    restart();
    open();
    ASSERT_NEAR(resume->offeredPosition(), 403.4, 0.3);
    EXPECT_TRUE(resume->Panel_Resume->activeSelf());
    EXPECT_EQ(resume->Text_Resume->text(), "Resume from 06:43");
    EXPECT_TRUE(log.contains("\"film.mp4\" offered: Resume from 06:43"));
    // Playing from the start meanwhile does not overwrite the kept position.
    seconds(3);
    resume->Button_Resume->press();
    frames(2);
    EXPECT_NEAR(ui->m_Player->currentTime(), 403.4, 0.5);
    EXPECT_FALSE(resume->Panel_Resume->activeSelf());
}

TEST_F(ResumeTest, StartOverForgetsThePositionAndAnUnansweredPromptGoes) {
    start();
    open();
    ui->m_Player->seek(100);
    seconds(1);
    restart();
    open();
    ASSERT_GT(resume->offeredPosition(), 0);
    resume->Button_StartOver->press();
    frames(2);
    EXPECT_FALSE(resume->Panel_Resume->activeSelf());
    restart();
    open();
    EXPECT_LT(resume->offeredPosition(), 0);

    // Unanswered, the prompt goes after a while and playback carries on from the start.
    seconds(8);
    restart();
    open();
    ASSERT_NEAR(resume->offeredPosition(), 8, 0.5);
    seconds(LocalResumeCtrl::kPromptSeconds + 0.5);
    EXPECT_FALSE(resume->Panel_Resume->activeSelf());
    EXPECT_LT(resume->offeredPosition(), 0);
}

TEST_F(ResumeTest, NearTheEndTheFileIsWatchedAndNothingIsOffered) {
    start();
    open();
    ui->m_Player->seek(590);
    seconds(2);
    restart();
    open();
    EXPECT_LT(resume->offeredPosition(), 0);
    auto state = DataLocalVideos::instance()->Store().get(film);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->watched);
    EXPECT_EQ(state->position, 0);
    EXPECT_EQ(state->duration, 600);
}

TEST_F(ResumeTest, PlaylistEntriesShowHowFarEachFileWasWatched) {
    const std::string half = folder.touch("half.mp4"), seen = folder.touch("seen.mp4"), fresh = folder.touch("new.mp4");
    start();
    LibraryStore& store = DataLocalVideos::instance()->Store();
    LocalFileState h;
    h.key = half;
    h.position = 150;
    h.duration = 600;
    store.put(h);
    LocalFileState w;
    w.key = seen;
    w.duration = 600;
    w.watched = true;
    store.put(w);
    auto* playlist = engine.findObjectOfType<VyrPlaylistUI>();
    ASSERT_TRUE(playlist);
    ASSERT_TRUE(tickUntilReal([&] { return playlist->ListPlaylistUrl.size() == 3 && store.loaded(); }, 10));
    seconds(1.1);
    for (size_t i = 0; i < 3; ++i) {
        auto* e = playlist->ContentPlaylist->object().child(i)->getComponent<PlaylistVideoInfoCtrl>();
        const bool isHalf = e->videoUrl == half, isSeen = e->videoUrl == seen;
        EXPECT_EQ(e->Image_Progress->object().activeSelf(), isHalf) << e->videoUrl;
        if (isHalf) EXPECT_FLOAT_EQ(e->Image_Progress->anchorMax().x, 0.25f);
        EXPECT_EQ(e->Panel_Watched->activeSelf(), isSeen) << e->videoUrl;
    }
    (void)fresh;
}

struct TextCase {
    double seconds;
    const char* text;
};

TEST(ResumeText, MinutesAndHours) {
    for (TextCase c : {TextCase{754, "Resume from 12:34"}, TextCase{59.9, "Resume from 00:59"},
                       TextCase{3725, "Resume from 1:02:05"}})
        EXPECT_EQ(LocalResumeCtrl::ResumeText(c.seconds), c.text);
    EXPECT_TRUE(LocalResumeCtrl::NearEnd(571, 600));
    EXPECT_FALSE(LocalResumeCtrl::NearEnd(569, 600));
    EXPECT_TRUE(LocalResumeCtrl::NearEnd(8, 10));  // 3 s of a short clip
    EXPECT_FALSE(LocalResumeCtrl::NearEnd(5, 0));
}

}  // namespace
}  // namespace localtest
