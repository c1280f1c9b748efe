/*
 * Builds the video clips the media tests play, and the base fixture that runs a player on a real
 * backend. The first call to Clips::get makes a folder for this process, runs ffmpeg once per
 * clip, writes a text file and a scrambled copy of a good clip, and keeps the combined result in
 * ok, which tests must check before they use a path. The folder goes when the static holder is
 * destroyed. RealPlayerTest turns sound output off, and makePlayer records each event of its
 * player in the shared events list, which saw and count read.
 */
#include "MediaFixtures.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace mediatest {

// Both output streams are discarded, so a failing command shows up as nothing but a false result.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

namespace {
struct ClipDir {
    Clips clips;
    // The error_code overload keeps a failed removal from throwing out of a destructor at exit. An
    // empty path means no folder was ever set.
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
        // The process id keeps test programs running side by side out of each other's folder.
        c.dir = std::filesystem::temp_directory_path() / ("vyr-media-clips-" + std::to_string(::getpid()));
        std::filesystem::create_directories(c.dir);
        c.shortClip = (c.dir / "short.mp4").string();
        c.longClip = (c.dir / "long.mp4").string();
        c.notMedia = (c.dir / "notes.mp4").string();
        c.missing = (c.dir / "nowhere.mp4").string();
        const std::string ff = "ffmpeg -nostdin -y -loglevel error ";
        bool ok = run(ff +
                      "-f lavfi -i color=c=red:s=160x90:r=25:d=1 -f lavfi -i sine=f=440:d=1 "
                      "-c:v libx264 -pix_fmt yuv420p -g 5 -c:a aac -shortest -movflags +faststart " +
                      c.shortClip) &&
                  run(ff +
                      "-f lavfi -i testsrc2=s=160x90:r=25:d=6 -c:v libx264 -pix_fmt yuv420p -g 25 "
                      "-movflags +faststart " +
                      c.longClip);
        c.quadrants = (c.dir / "quadrants.mp4").string();
        c.tallClip = (c.dir / "tall.mp4").string();
        // The rows are 44 and 46 high, not 45 each: 4:2:0 video wants even sizes, and 44 + 46
        // still gives 90. The && chain skips the remaining ffmpeg runs after the first failure.
        ok = ok &&
             run(ff +
                 "-filter_complex \"color=c=red:s=80x44:r=25:d=2[a];color=c=lime:s=80x44:r=25:d=2[b];"
                 "color=c=blue:s=80x46:r=25:d=2[c];color=c=white:s=80x46:r=25:d=2[d];"
                 "[a][b]hstack[top];[c][d]hstack[bottom];[top][bottom]vstack,format=yuv420p\" "
                 "-c:v libx264 -g 5 -movflags +faststart " +
                 c.quadrants) &&
             run(ff + "-f lavfi -i color=c=gray:s=90x160:r=25:d=1 -c:v libx264 -pix_fmt yuv420p -movflags +faststart " +
                 c.tallClip);
        std::ofstream(c.notMedia) << "This is a shopping list, not a video.\n";
        std::string plain = (c.dir / "plain.mp4").string();
        ok = ok &&
             run(ff + "-f lavfi -i testsrc2=s=160x90:r=25:d=1 -c:v libx264 -pix_fmt yuv420p -movflags +faststart " +
                 plain);
        c.garbled = (c.dir / "garbled.mp4").string();
        if (ok) {
            std::ifstream in(plain, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), {});
            std::string garbled = bytes;
            size_t mdat = garbled.find("mdat");
            uint32_t x = 12345;
            // Faststart puts the index ahead of mdat, so scrambling from there to the end of the
            // file leaves the index readable. The npos test matters because npos + 8 wraps round
            // to 7, which would scramble the file's head instead.
            for (size_t i = mdat + 8; mdat != std::string::npos && i < garbled.size(); ++i) {
                // A fixed seed and wrapping unsigned arithmetic give the same garbage on each run,
                // so the decoder meets the same input.
                x = x * 1103515245u + 12345u;
                garbled[i] = char(x >> 24);
            }
            std::ofstream(c.garbled, std::ios::binary) << garbled;
            ok = mdat != std::string::npos;
        }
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
    // Subscribed before the caller gets the player, so events raised by its first openMedia are
    // recorded too.
    p->events().subscribe([this](engine::media::MediaPlayer*, engine::media::VideoEventType t,
                                 engine::media::VideoErrorCode e) {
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

// Under ThreadSanitizer: the FFmpeg and libmpv decoder threads synchronise
// in code built without instrumentation, so their own buffer hand-overs read
// as races. Only accesses made from inside those libraries are left out,
// plus libmpv's render-context lock, which it releases in a tail call that
// leaves our frame on top of the stack.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libavcodec.so.59\ncalled_from_lib:libavutil.so.57\ncalled_from_lib:libavformat.so.59\n"
           "called_from_lib:libswscale.so.6\ncalled_from_lib:libmpv.so.2\n"
           "race:libavcodec.so.59\nrace:libavutil.so.57\nrace:libmpv.so.2\n"
           "mutex:engine::media::MpvBackend::create\n";
}
