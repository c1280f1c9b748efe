/*
 * Starts the film or the interactive scene for a test and gives back its player component. A start
 * puts the video record in the static hand-over slot, registers a scene whose builder makes the
 * shell, the backend and the screen, then loads it and ticks. The builder leaves backend and film
 * or story in the fixture and, unless realRequests is set, routes the screen's requests to reply
 * queues that the test fills. The flags realRequests and realDecoder are read while the builder
 * runs, so they have to be set before the start.
 */
#pragma once
// The two player scenes, loaded as the application loads them, on the
// scripted playback backend, with content requests answered from a script.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/SceneTransferStation.h"
#include "app/VyrSpaceConfig.h"
#include "content/DataVideoInfo.h"
#include "content/RequestCallback.h"
#include "engine/media/ScriptedBackend.h"
#include "i18n/VyrSpaceLanguage.h"
#include "local/LocalResumeCtrl.h"
#include "players/FilmPlayer.h"
#include "players/VyrInteractivePlayer.h"
#include "scenes/FilmScene.h"
#include "scenes/InteractiveScene.h"
#include "scenes/PersistentShell.h"
#include "support/AppFixture.h"

namespace playertest {

// Passed to the request's callback as it stands; a default one carries code 1 and no text.
struct Reply {
    int code = 1;
    std::optional<std::string> text;
};

// Each request waits for the next queued reply (at least one frame, unless
// atOnce: then a queued reply answers inside the call, as a fast network
// can) and records what was asked.
class ScriptedRequests {
public:
    std::vector<std::string> asked;
    std::deque<Reply> replies;
    bool atOnce = false;

    // The parameters are taken by value so that they stay in the coroutine's frame across the
    // waits. With atOnce set but the queue empty, the frame wait still comes first, then the
    // routine stays until the test queues a reply.
    engine::Routine Answer(std::string what, LumoraSpace::RequestCallback cb) {
        asked.push_back(what);
        if (!atOnce || replies.empty()) co_await engine::NextFrame{};
        co_await engine::WaitUntil{[this] { return !replies.empty(); }};
        // The reply is copied and taken off the queue before the callback runs, so a request made
        // from inside the callback meets the next reply, not this one again.
        Reply r = replies.front();
        replies.pop_front();
        cb(r.code, r.text);
    }
};

inline LumoraSpace::VideoInfoRef Video(std::string id, int type, int format, std::string url, std::string vod = "",
                                       std::string title = "") {
    auto v = std::make_shared<LumoraSpace::DataVideoInfo>();
    v->id = std::move(id);
    v->type = type;
    v->format_type = format;
    v->video_url = std::move(url);
    v->vod_videoid = std::move(vod);
    v->title = std::move(title);
    return v;
}

// A folder of its own for one test, removed with it.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        // The process id keeps parallel test runs apart and the counter keeps folders within one
        // process apart: process 4711 gets vyr-players-4711-0, then vyr-players-4711-1.
        path_ = std::filesystem::temp_directory_path() /
                ("vyr-players-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code the removal reports a failure without a filesystem_error, which would
        // end the process if it left a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would name the same folder, and the first of the two to go would delete it under the
    // other.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

class PlayerSceneTest : public vyrtest::AppTest {
protected:
    PlayerSceneTest() {
        // The film's position is kept in the user's data folder: this test's own.
        ::setenv("XDG_DATA_HOME", dataHome.str().c_str(), 1);
        // The slot is static and outlives the fixture; clearing it here and in the destructor
        // keeps one test's record out of the next test's start.
        app::SceneTransferStation<LumoraSpace::DataVideoInfo>::transferData = nullptr;
    }
    ~PlayerSceneTest() override { app::SceneTransferStation<LumoraSpace::DataVideoInfo>::transferData = nullptr; }

    // The library's store of this test (user's data folder).
    std::string StoreFolder() const { return dataHome.str() + "/vyrspace"; }
    // The resume offer of the film screen.
    LocalResumeCtrl* Resume() const { return engine.findObjectOfType<LocalResumeCtrl>(true); }

    // Loads the film scene with video as the hand-over record (none: started directly).
    FilmPlayer* StartFilm(LumoraSpace::VideoInfoRef video, engine::media::MediaScript script = {}) {
        if (video) app::SceneTransferStation<LumoraSpace::DataVideoInfo>::AddData(video);
        engine.scenes().registerScene({"VyrFilm",
                                       [this, script](engine::Engine& e) {
                                           scenes::BuildPersistentShell(e);
                                           std::unique_ptr<engine::media::ScriptedBackend> b;
                                           // With realDecoder b stays null, so BuildFilmScreen
                                           // gets no backend and the backend field is null;
                                           // Loads() dereferences that field and can't be used
                                           // then.
                                           if (!realDecoder) {
                                               b = std::make_unique<engine::media::ScriptedBackend>(e);
                                               b->setDefaultScript(script);
                                           }
                                           backend = b.get();
                                           film = scenes::BuildFilmScreen(e, std::move(b));
                                           if (realRequests) return;
                                           film->playInfoRequest = [this](std::string id, std::string format,
                                                                          LumoraSpace::RequestCallback cb) {
                                               return vod.Answer(id + " " + format, std::move(cb));
                                           };
                                           film->browseRequest = [this](std::string token, std::string id,
                                                                        LumoraSpace::RequestCallback cb) {
                                               return browse.Answer(token + " " + id, std::move(cb));
                                           };
                                       },
                                       {}});
        engine.scenes().loadScene("VyrFilm");
        tick();
        return film;
    }

    // Works as StartFilm does, but on the scripted backend in either case: realDecoder has no
    // effect here.
    VyrInteractivePlayer* StartInteractive(LumoraSpace::VideoInfoRef video, engine::media::MediaScript script = {}) {
        if (video) app::SceneTransferStation<LumoraSpace::DataVideoInfo>::AddData(video);
        engine.scenes().registerScene({"VyrInteractiveVideo",
                                       [this, script](engine::Engine& e) {
                                           scenes::BuildPersistentShell(e);
                                           auto b = std::make_unique<engine::media::ScriptedBackend>(e);
                                           b->setDefaultScript(script);
                                           backend = b.get();
                                           story = scenes::BuildInteractiveScreen(e, std::move(b));
                                           if (realRequests) return;
                                           story->plotRequest = [this](std::string id,
                                                                       LumoraSpace::RequestCallback cb) {
                                               return plots.Answer(id, std::move(cb));
                                           };
                                       },
                                       {}});
        engine.scenes().loadScene("VyrInteractiveVideo");
        tick();
        return story;
    }

    std::string Text(int id) const {
        VyrSpaceConfig* c = VyrSpaceConfig::instance();
        return c && c->m_Language ? c->m_Language->GetLanguageInfoById(id).value_or("?") : "?";
    }
    std::vector<std::string> Loads() const {
        std::vector<std::string> out;
        for (const auto& c : backend->calls())
            if (c.rfind("load ", 0) == 0) out.push_back(c);
        return out;
    }
    // Runs whole frames until the game clock has moved on by seconds.
    void Advance(double seconds, double dt = 1.0 / 60.0) {
        // The small allowance absorbs rounding in the summed clock: 2.5 s at 1/60 s is 150 frames,
        // and a sum a hair below 2.5 would otherwise cost a 151st.
        double until = engine.time().time() + seconds - 1e-9;
        while (engine.time().time() < until) tick(dt);
    }

    // Built before the constructor's body, which needs its path for XDG_DATA_HOME.
    TempFolder dataHome;
    // Integration: the content client's requests, and for the film the real decoder.
    bool realRequests = false;
    bool realDecoder = false;
    // Borrowed from the screen that was given the backend, so it's valid only while its owner
    // lives.
    engine::media::ScriptedBackend* backend = nullptr;
    FilmPlayer* film = nullptr;
    VyrInteractivePlayer* story = nullptr;
    ScriptedRequests vod, browse, plots;
};

}  // namespace playertest
