#include "MediaFixtures.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace mediatest {

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

namespace {
struct ClipDir {
    Clips clips;
    ~ClipDir() {
        std::error_code ec;
        if (!clips.dir.empty()) std::filesystem::remove_all(clips.dir, ec);
    }
};
}  // namespace

const Clips& Clips::get() {
    static ClipDir holder = [] {
        ClipDir h;
        Clips& c = h.clips;
        c.dir = std::filesystem::temp_directory_path() / ("vyr-media-clips-" + std::to_string(::getpid()));
        std::filesystem::create_directories(c.dir);
        c.shortClip = (c.dir / "short.mp4").string();
        c.longClip = (c.dir / "long.mp4").string();
        c.notMedia = (c.dir / "notes.mp4").string();
        c.missing = (c.dir / "nowhere.mp4").string();
        const std::string ff = "ffmpeg -nostdin -y -loglevel error ";
        bool ok = run(ff + "-f lavfi -i color=c=red:s=160x90:r=25:d=1 -f lavfi -i sine=f=440:d=1 "
                           "-c:v libx264 -pix_fmt yuv420p -g 5 -c:a aac -shortest -movflags +faststart " + c.shortClip) &&
                  run(ff + "-f lavfi -i testsrc2=s=160x90:r=25:d=6 -c:v libx264 -pix_fmt yuv420p -g 25 "
                           "-movflags +faststart " + c.longClip);
        std::ofstream(c.notMedia) << "This is a shopping list, not a video.\n";
        c.ok = ok;
        return h;
    }();
    return holder.clips;
}

static engine::media::MediaSettings quietSettings() {
    engine::media::MediaSettings s;
    s.audioOutput = false;
    return s;
}

RealPlayerTest::RealPlayerTest() : settings_(quietSettings()) {}

engine::media::MediaPlayer* RealPlayerTest::makePlayer() {
    auto* p = engine.createObject("Player")->addComponent<engine::media::MediaPlayer>();
    p->events().subscribe([this](engine::media::MediaPlayer*, engine::media::VideoEventType t, engine::media::VideoErrorCode e) {
        events.push_back({t, e});
    });
    return p;
}

bool RealPlayerTest::saw(engine::media::VideoEventType type) const { return count(type) > 0; }

int RealPlayerTest::count(engine::media::VideoEventType type) const {
    int n = 0;
    for (auto& e : events) n += e.type == type;
    return n;
}

}  // namespace mediatest

// libmpv and the FFmpeg libraries keep a few process-lifetime allocations
// (codec tables, the mpv core's global state) that are never freed at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libmpv.so\nleak:libavcodec.so\nleak:libavformat.so\nleak:libavutil.so\n"
           "leak:libavfilter.so\nleak:libfontconfig.so\nleak:libgnutls.so\nleak:libp11-kit.so\n";
}
