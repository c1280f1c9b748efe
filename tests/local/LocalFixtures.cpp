/*
 * Gives the local-video tests their temporary folders, small clips and a ready player scene. The
 * clips come from the ffmpeg command line and lie in folders held by function statics, so tests in
 * one process share them until it exits. The scene fixture points the data folder at a temporary
 * one, clears the scene hand-over and registers the scene, but builds nothing yet. startScene sets
 * the scan folder and loads the scene; the builder reads realPlayback then, so a test sets that
 * and the script beforehand.
 */
#include "LocalFixtures.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "app/SceneTransferStation.h"
#include "app/VyrSpaceConfig.h"
#include "content/DataLocalVideoScene.h"
#include "engine/core/Engine.h"
#include "scenes/LocalPlayerScene.h"

namespace localtest {

namespace fs = std::filesystem;

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel runs apart and the counter keeps folders within one run apart,
    // as in vyr-local-4711-0 and vyr-local-4711-1.
    path_ = fs::temp_directory_path() / ("vyr-local-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code overload reports a failed removal without throwing, since an exception
    // leaving a destructor would end the program.
    fs::remove_all(path_, ec);
}

std::string TempDir::touch(const std::string& relative) const {
    fs::path p = path_ / relative;
    fs::create_directories(p.parent_path());
    // Opening the stream is what creates the file; one that already exists is emptied.
    std::ofstream(p).flush();
    return p.string();
}

namespace {
// A missing ffmpeg counts as failure too, because the shell then returns a non-zero status. Output
// is dropped, so callers learn of a failure only from the result.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Owns the folder that the paths in clips point into, so both last equally long.
struct ClipHolder {
    TempDir dir;
    Clips clips;
    ClipHolder() {
        Clips& c = clips;
        c.dir = dir.path();
        c.twoSeconds = (c.dir / "two.mp4").string();
        c.notMedia = (c.dir / "list.mp4").string();
        c.ok =
            run("ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=s=160x90:r=25:d=2 -c:v libx264 "
                "-pix_fmt yuv420p " +
                c.twoSeconds);
        std::ofstream(c.notMedia) << "milk, eggs, bread\n";
    }
};
}  // namespace

// The file name is the cache key: a later call with the same name gets the first clip, whatever
// size, options or source it asks for. Tests that share a name must therefore share the settings.
std::string MakeFormatClip(const std::string& file, const std::string& size, const std::string& extra, double seconds,
                           const std::string& source) {
    static TempDir dir;
    std::string path = (dir.path() / file).string();
    if (fs::exists(path)) return path;
    // A whole filter graph ("a;b;...") brings its own sizes and length.
    const std::string input = source.find(';') != std::string::npos
                                  ? "'" + source + "'"
                                  : source + "=s=" + size + ":r=25:d=" + std::to_string(seconds);
    // With the defaults and a size of 320x90 the input reads testsrc2=s=320x90:r=25:d=0.200000,
    // which is five frames.
    std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i " + input + " -c:v libx264 -pix_fmt yuv420p " +
                      extra + " '" + path + "'";
    return run(cmd) ? path : std::string();
}

const Clips& Clips::get() {
    static ClipHolder holder;
    return holder.clips;
}

LocalSceneTest::LocalSceneTest() {
    ::setenv("XDG_DATA_HOME", dataHome.str().c_str(), 1);
    // The hand-over is static and outlives a scene. A leftover entry would make this scene open
    // another test's clip, so it is cleared here and again at the end.
    app::SceneTransferStation<LumoraSpace::DataLocalVideoScene>::transferData = nullptr;
    engine.scenes().registerScene({sceneName,
                                   [this](engine::Engine& e) {
                                       e.createObject("VyrSpaceConfig")->addComponent<VyrSpaceConfig>();
                                       scenes::LocalPlayerSceneOptions options;
                                       if (!realPlayback)
                                           options.backend = [this, &e] {
                                               auto b = std::make_unique<engine::media::ScriptedBackend>(e);
                                               // The scene gets ownership of the backend. The
                                               // fixture's pointer only observes it, and it is
                                               // replaced when a reloaded scene builds another.
                                               backend = b.get();
                                               backend->setDefaultScript(script);
                                               return b;
                                           };
                                       scenes::BuildLocalPlayerScene(e, options);
                                   },
                                   {}});
}

LocalSceneTest::~LocalSceneTest() {
    app::SceneTransferStation<LumoraSpace::DataLocalVideoScene>::transferData = nullptr;
}

void LocalSceneTest::startScene(const std::string& scanFolder) {
    app::AppSettings::Current().scanDirs = {scanFolder};
    engine.scenes().loadScene(sceneName);
    tick(0.0);
}

}  // namespace localtest

// Under ThreadSanitizer: the FFmpeg and libmpv decoder threads synchronise
// in code built without instrumentation, so their own buffer hand-overs read
// as races. Only accesses made from inside those libraries are left out,
// plus libmpv's render-context lock, as the media tests do.
extern "C" const char* __tsan_default_suppressions() {
    // ThreadSanitizer finds this function by its C name and reads one rule per line. The library
    // names include their major version, so another release of FFmpeg or libmpv needs new lines.
    return "called_from_lib:libavcodec.so.59\ncalled_from_lib:libavutil.so.57\ncalled_from_lib:libavformat.so.59\n"
           "called_from_lib:libswscale.so.6\ncalled_from_lib:libmpv.so.2\n"
           "race:libavcodec.so.59\nrace:libavutil.so.57\nrace:libmpv.so.2\n"
           "mutex:engine::media::MpvBackend::create\n";
}
