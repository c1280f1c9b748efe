#pragma once
// Shared by the local-video tests: temporary folder trees, two tiny clips
// made once per run with the ffmpeg command line, and an engine with the
// local player scene on a scripted playback backend.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/media/ScriptedBackend.h"
#include "support/AppFixture.h"

namespace localtest {

// A fresh folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Creates an empty file (and its folders); returns its full path.
    std::string touch(const std::string& relative) const;
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

struct Clips {
    static const Clips& get();
    std::filesystem::path dir;
    std::string twoSeconds;  // 2 s, 25 fps, 160x90
    std::string notMedia;    // text with a video's name
    bool ok = false;
};

// A 0.2 s (or seconds) clip of the given size named file in a folder shared
// by the run, made once with extra encoder and muxer options; "" if ffmpeg
// failed. A source with ';' is a whole lavfi graph (size and length its own).
std::string MakeFormatClip(const std::string& file, const std::string& size, const std::string& extra,
                           double seconds = 0.2, const std::string& source = "testsrc2");

// The local player scene on a scripted backend, with a configuration whose
// scan folder is folder (built as a later scene, so it polls no user).
class LocalSceneTest : public vyrtest::AppTest {
protected:
    LocalSceneTest();
    ~LocalSceneTest() override;
    void startScene(const std::string& scanFolder);

    // The user's data folder (the library's store) for this test alone.
    TempDir dataHome;
    engine::media::ScriptedBackend* backend = nullptr;
    engine::media::MediaScript script;  // the backend's default media
    // Plays through libmpv instead of the scripted backend.
    bool realPlayback = false;
    std::string sceneName = "LocalPlayerUnderTest";
};

}  // namespace localtest
