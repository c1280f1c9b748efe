// The player scenes against the substitute content service over TLS on
// loopback: the film's play address, its view, a story's plot tree to an
// ending, and one film played through the real decoder.
#include "PlayerFixture.h"
#include "support/SimProcess.h"
#include "content/RootData.h"
#include "content/VyrVideoAPI.h"
#include "engine/media/MediaSettings.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "local/LibraryStore.h"
#include "players/PlayerDisplay.h"

using engine::media::MediaScript;

namespace {

// The development user of the fixture catalogue.
constexpr const char* kDevToken = "3f6c2a1e-8b4d-4c7a-9e2f-5d1b7a0c4e93";

class Runner : public engine::Component {};

class PlayersServiceTest : public playertest::PlayerSceneTest {
protected:
    // One service process serves the whole suite; it's made before the first test and cleared to
    // null after the last, so that a repeated run starts a new one.
    static inline vyrtest::SimProcess* sim = nullptr;

    static void SetUpTestSuite() {
        if (!sim) sim = new vyrtest::SimProcess();
    }
    static void TearDownTestSuite() {
        delete sim;
        sim = nullptr;
    }

    void SetUp() override {
        // A fatal failure here makes gtest skip the test body but not TearDown, which is why that
        // one checks sim for null too.
        ASSERT_TRUE(sim && sim->running()) << (sim ? sim->error() : "no service");
        app::AppSettings& s = app::AppSettings::Current();
        s.serverUrlOverride = sim->url();
        s.caFile = sim->caFile();
        LumoraSpace::VyrVideoAPI::Reset();
        VyrSpaceConfig::instance();
        // Read by the scene builder, so it's set before a test can start a scene; the screen then
        // keeps the request hooks it was built with.
        realRequests = true;
    }
    void TearDown() override {
        LumoraSpace::VyrVideoAPI::Reset();
        engine::net::HttpClient::shared().setExtraCaFile(sim ? sim->caFile() : "");
    }

    // A video record as the catalogue hands it out.
    LumoraSpace::VideoInfoRef Fetch(const std::string& id) {
        auto* runner = engine.createObject("Runner")->addComponent<Runner>();
        engine.markPersistent(&runner->object());
        std::optional<std::string> body;
        bool done = false;
        runner->startRoutine(LumoraSpace::VyrVideoAPI::IEGetVideoInfoById(kDevToken, id,
                                                                          [&](int code,
                                                                              const std::optional<std::string>& text) {
                                                                              // Set for a failed request too, so that one ends the
                                                                              // wait at once instead of running into the 15 s
                                                                              // limit.
                                                                              done = true;
                                                                              if (code == 1) body = text;
                                                                          }));
        EXPECT_TRUE(tickUntilReal([&] { return done; }, 15));
        LumoraSpace::RootData<LumoraSpace::VideoInfoRef> root;
        // Two codes have to agree: 1 from the request and 200 inside the JSON. The order matters,
        // as the body is read only once it's known to be there; any miss gives null.
        if (!body || !LumoraSpace::FromJson(*body, root) || root.code != 200 || !root.data) return nullptr;
        return root.data;
    }

    bool Requested(const std::string& target, const std::string& bodyPart) const {
        // Both parts have to be in the same record, as plain substrings: id=f001 isn't found in
        // videoid=vod-f001, so the two kinds of id don't mix.
        for (const auto& r : sim->records())
            if (r.target.find(target) != std::string::npos && r.body.find(bodyPart) != std::string::npos) return true;
        return false;
    }

    std::vector<engine::SceneObject*> Buttons() const {
        std::vector<engine::SceneObject*> out;
        if (engine::SceneObject* o = story->videoOptions.get())
            for (size_t i = 0; i < o->childCount(); ++i) out.push_back(o->child(i));
        return out;
    }
    // What went wrong, for a failure message.
    std::string Problems() const {
        std::string all;
        if (story) {
            engine::SceneObject* o = story->videoOptions.get();
            all += "plot " + story->m_VideoInfo.Id + " at " + std::to_string(story->videoCurrentTime) + "/" +
                   std::to_string(story->videoDuration) +
                   (o ? std::string(o->activeSelf() ? ", options shown:" : ", options hidden:")
                      : std::string(", no options"));
            for (engine::SceneObject* b : Buttons())
                all += " " + b->getComponentInChildren<engine::ui::Text>(true)->text();
            all += "\nservice saw:";
            for (const auto& r : sim->records()) all += " " + r.target + "?" + r.body;
            all += "\n";
        }
        for (auto level : {engine::LogLevel::Warning, engine::LogLevel::Error})
            for (const auto& t : log.texts(level)) all += t + "\n";
        return all;
    }
    // Waits for the choices, then picks the one with this caption.
    bool Choose(const std::string& caption) {
        // The wait ends when the options are shown, and the captions are then searched once: a
        // caption not among them gives false without more waiting.
        if (!tickUntilReal([&] { return story->videoOptions && story->videoOptions->activeSelf(); }, 30)) return false;
        for (engine::SceneObject* b : Buttons())
            if (b->getComponentInChildren<engine::ui::Text>(true)->text() == caption) {
                b->getComponentInChildren<engine::ui::Button>()->press();
                return true;
            }
        return false;
    }
};

}  // namespace

TEST_F(PlayersServiceTest, AFilmIsLookedUpInTheVodStorePlayedAndCounted) {
    auto record = Fetch("f001");
    ASSERT_TRUE(record);
    ASSERT_EQ(record->vod_videoid, "vod-f001");
    StartFilm(record, MediaScript{.duration = 5});
    ASSERT_TRUE(tickUntilReal([&] { return !Loads().empty(); }, 15));
    EXPECT_EQ(Loads(), std::vector<std::string>{"load " + sim->url() + "media/hls/film/index.m3u8 playing"});
    EXPECT_EQ(record->vod_cacheInfo.PlayInfoList.size(), 1u) << "kept on the shared record";
    EXPECT_TRUE(tickUntilReal([&] { return Requested("/BrowseVideo", "id=f001"); }, 15));
    // No wait is needed: the film address loaded above comes from this lookup.
    EXPECT_TRUE(Requested("/VodGetPlayInfoRequest", "videoid=vod-f001"));
}

// Played to a point, closed, and opened again on a new store: the offer
// names the time and takes the film there. The film's address is looked up
// anew each time.
TEST_F(PlayersServiceTest, AFilmIsOfferedFromWhereItWasLeftAfterARestart) {
    engine.scenes().registerScene({"Empty", [](engine::Engine&) {}, {}});
    auto record = Fetch("f001");
    ASSERT_TRUE(record);
    StartFilm(record, MediaScript{.duration = 3600});
    // Fixes the language, as the offer's text is compared word for word in English below.
    VyrSpaceConfig::instance()->m_Language->m_languageType = "en";
    ASSERT_TRUE(tickUntilReal([&] { return !Loads().empty() && film->isPlaying(); }, 15)) << Problems();
    LocalResumeCtrl* resume = Resume();
    // The offer's lookup is awaited before the seek, so the first opening's answer is settled
    // before the film jumps to the position to be kept.
    ASSERT_TRUE(resume && tickUntilReal([&] { return resume->answered(); }));
    film->m_Player()->seek(1234);
    // From 1234 the film runs 2.5 s to 1236.5, the position the store must then hold.
    Advance(2.5);
    engine.scenes().loadScene("Empty");
    tick();
    {
        // A second store on the same folder reads what was written there, not what the running
        // application has in memory; the scope ends it before the film starts again.
        LibraryStore store(StoreFolder());
        store.waitLoaded();
        auto kept = store.get(LibraryStore::KeyForVideoId("f001"));
        ASSERT_TRUE(kept);
        EXPECT_NEAR(kept->position, 1236.5, 0.3);
    }

    // The old backend belonged to the film scene just closed; StartFilm sets the pointer anew.
    backend = nullptr;
    // The first record holds the play info kept on it; a fresh one makes the film look its address
    // up again.
    auto again = Fetch("f001");
    ASSERT_TRUE(again);
    StartFilm(again, MediaScript{.duration = 3600});
    resume = Resume();
    ASSERT_TRUE(resume && tickUntilReal([&] { return resume->offeredPosition() > 0; }, 15)) << Problems();
    // 1236.5 s is 20 minutes (1200 s) and 36.5 s; the half second is cut off, not rounded up.
    EXPECT_EQ(resume->Text_Resume->text(), "Resume from 20:36");
    EXPECT_EQ(Loads(), std::vector<std::string>{"load " + sim->url() + "media/hls/film/index.m3u8 playing"});
    resume->Button_Resume->press();
    frames(2);
    EXPECT_NEAR(film->m_Player()->currentTime(), 1236.5, 0.5);
}

TEST_F(PlayersServiceTest, AStoryFollowsItsPlotTreeToAnEnding) {
    auto record = Fetch("iv01");
    ASSERT_TRUE(record);
    StartInteractive(record, MediaScript{.duration = 5});
    ASSERT_TRUE(Choose("相信她")) << Problems();
    ASSERT_TRUE(Choose("守在她身边")) << Problems();
    ASSERT_TRUE(tickUntilReal([&] { return story->IsEndInteractiveVideo; }, 20));
    // The back button has its own wait, as it may appear later than the end flag.
    ASSERT_TRUE(tickUntilReal([&] { return story->Button_Back->object().activeSelf(); }, 20));
    EXPECT_EQ(story->RawImage_End->texture(), story->TextureEnds[3]);
    EXPECT_EQ(story->m_VideoInfo.Id, "p111");
}

TEST_F(PlayersServiceTest, TheRealDecoderPlaysTheFilmStream) {
    engine::media::MediaSettings quiet;
    quiet.audioOutput = false;
    // The decoder gets the CA file through its own settings, apart from the one SetUp gives the
    // app.
    quiet.caFile = sim->caFile();
    engine::media::ScopedMediaSettings settings(quiet);
    realDecoder = true;
    auto record = Fetch("f002");
    ASSERT_TRUE(record);
    StartFilm(record);
    engine::media::MediaPlayer* mp = nullptr;
    // The player is fetched anew on each poll, as it may not exist at first; the pointer used
    // below is the one from the last poll.
    ASSERT_TRUE(tickUntilReal([&] { return (mp = film->m_Player()) && mp->hasFrame() && film->isPlaying(); }, 30))
        << Problems();
    EXPECT_FALSE(film->isLoadError);
    // No script is in play here, so this length can only come from the stream itself.
    EXPECT_GT(mp->duration(), 4.0);
    PlayerDisplay* shown = film->DisplayUGUIs[0].get();
    EXPECT_FALSE(shown->showingDefault());
    EXPECT_EQ(shown->videoTexture()->width(), mp->videoWidth());
    EXPECT_TRUE(tickUntilReal([&] { return Requested("/BrowseVideo", "id=f002"); }, 15));
}
