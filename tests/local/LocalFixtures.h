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
    std::string twoSeconds;   // 2 s, 25 fps, 160x90
    std::string notMedia;     // text with a video's name
    bool ok = false;
};

// The local player scene on a scripted backend, with a configuration whose
// scan folder is folder (built as a later scene, so it polls no user).
class LocalSceneTest : public vyrtest::AppTest {
protected:
    LocalSceneTest();
    ~LocalSceneTest() override;
    void startScene(const std::string& scanFolder);

    engine::media::ScriptedBackend* backend = nullptr;
    engine::media::MediaScript script;  // the backend's default media
    // Plays through libmpv instead of the scripted backend.
    bool realPlayback = false;
    std::string sceneName = "LocalPlayerUnderTest";
};

}  // namespace localtest
