// Several players starting at once on a machine without a sound device,
// beside the program's own SDL window: libmpv must pick one of its listed
// outputs (never SDL's, which would initialise the program's SDL from its
// own threads) and fall back to the null output. Many rounds, since the
// crash this guards against came in a few starts out of many.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MediaFixtures.h"
#include "engine/core/SceneObject.h"
#include "engine/media/MpvBackend.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Window.h"

using engine::media::MediaPlayer;
using engine::media::MpvBackend;
using engine::media::VideoEventType;

namespace {

constexpr int kRounds = 15;
constexpr int kPlayers = 5;

// Points every sound system at nothing for the test's life.
class NoSoundDevice {
public:
    explicit NoSoundDevice(const std::filesystem::path& dir) {
        std::filesystem::create_directories(dir / "runtime");
        std::ofstream(dir / "asound.conf") << "# no devices\n";
        set("SDL_AUDIODRIVER", std::nullopt);  // the program's SDL as a user would have it
        set("PULSE_SERVER", "unix:" + (dir / "no-pulse").string());
        set("PIPEWIRE_REMOTE", (dir / "no-pipewire").string());
        set("ALSA_CONFIG_PATH", (dir / "asound.conf").string());
        set("XDG_RUNTIME_DIR", (dir / "runtime").string());
    }
    ~NoSoundDevice() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }

private:
    void set(const char* name, std::optional<std::string> value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

engine::media::MediaSettings withSound() {
    engine::media::MediaSettings s;
    s.audioOutput = true;
    return s;
}

class NoSoundDeviceTest : public mediatest::RealPlayerTest {};

TEST_F(NoSoundDeviceTest, ManyPlayersStartingAtOnceFallBackToTheNullOutput) {
    ASSERT_TRUE(mediatest::Clips::get().ok);
    NoSoundDevice quiet(mediatest::Clips::get().dir / "no-sound");
    engine::media::ScopedMediaSettings sound(withSound());
    EXPECT_EQ(MpvBackend::audioOutputList(true).find("sdl"), std::string::npos);

    // The program's own SDL, live on this thread, as in a windowed start.
    engine::render::WindowOptions o;
    o.headless = true;
    o.width = 64;
    o.height = 64;
    std::string error;
    std::unique_ptr<engine::render::Window> window = engine::render::Window::open(o, &error);
    std::unique_ptr<engine::render::GLRenderer> gl;
    if (window) gl = std::make_unique<engine::render::GLRenderer>([&] { return window->drawableSize(); });

    for (int round = 0; round < kRounds; ++round) {
        std::vector<MediaPlayer*> players;
        for (int i = 0; i < kPlayers; ++i) {
            players.push_back(makePlayer());
            ASSERT_TRUE(players.back()->openMedia(mediatest::Clips::get().shortClip, true));  // it has a sound track
        }
        // The output each player opened, as soon as it says.
        std::vector<std::string> outputs(players.size());
        bool started = waitFor([&] {
            bool all = true;
            for (size_t i = 0; i < players.size(); ++i) {
                auto* b = static_cast<MpvBackend*>(players[i]->backend());
                if (b && outputs[i].empty()) outputs[i] = b->audioOutput();
                all = all && players[i]->hasFrame() && !outputs[i].empty();
            }
            return all;
        });
        for (size_t i = 0; i < players.size(); ++i) {
            auto* b = static_cast<MpvBackend*>(players[i]->backend());
            ASSERT_TRUE(b);
            EXPECT_TRUE(players[i]->hasFrame()) << "round " << round << ", player " << i << ": no picture";
            EXPECT_EQ(outputs[i], "null") << "round " << round << ", player " << i;
            EXPECT_TRUE(b->refusedOptions().empty()) << "round " << round << ": " << b->refusedOptions().front();
        }
        ASSERT_TRUE(started) << "round " << round << ": not every player started with sound";
        for (MediaPlayer* p : players) engine.destroy(&p->object());
        tick();
    }
    EXPECT_FALSE(saw(VideoEventType::Error));
    EXPECT_EQ(log.count("option not accepted"), 0u);
    for (engine::SceneObject* root : engine.allRoots()) engine.destroyImmediate(root);
    tick();
    gl.reset();
}

}  // namespace
