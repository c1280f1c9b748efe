#pragma once
// Clips made once per test run with the ffmpeg command line into a temporary
// folder, and a real-time wait for libmpv (which plays on its own clock).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/media/MediaPlayer.h"
#include "engine/media/MediaSettings.h"
#include "support/EngineFixture.h"

namespace mediatest {

// Runs a shell command line built from fixed parts and temp paths; true on exit 0.
bool run(const std::string& command);

// The shared clip folder, made on first use and removed at exit.
class Clips {
public:
    static const Clips& get();
    std::filesystem::path dir;
    std::string shortClip;  // 1 s, 25 fps, 160x90, red picture, with a sine track
    std::string longClip;   // 6 s, 25 fps, 160x90, moving test picture
    std::string notMedia;   // a text file
    std::string missing;    // a path that does not exist
    std::string garbled;    // a valid index over scrambled video data
    std::string quadrants;  // 2 s, 25 fps, 160x90: red | green over blue | white
    std::string tallClip;   // 1 s, 25 fps, 90x160, grey
    bool ok = false;
};

struct RecordedEvent {
    engine::media::VideoEventType type;
    engine::media::VideoErrorCode error;
};

class RealPlayerTest : public vyrtest::EngineTest {
protected:
    RealPlayerTest();
    engine::media::MediaPlayer* makePlayer();
    bool saw(engine::media::VideoEventType type) const;
    int count(engine::media::VideoEventType type) const;
    bool waitFor(const std::function<bool()>& pred, double seconds = 10.0) { return tickUntilReal(pred, seconds); }

    engine::media::ScopedMediaSettings settings_;
    std::vector<RecordedEvent> events;
};

}  // namespace mediatest
