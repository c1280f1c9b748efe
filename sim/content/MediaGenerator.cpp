/*
 * Builds the media folder by running ffmpeg in two batches: first the clips, then the HLS
 * renditions, covers and avatars. Ensure collects the command lines, RunAll runs one batch in
 * parallel, and DrawText supplies the label filter for clips and avatars. Everything is written to
 * a scratch folder beside the target, a marker file goes in last, and a rename publishes the
 * result. The marker alone decides whether a later start skips the work.
 */
#include "MediaGenerator.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Catalogue.h"

extern char** environ;

namespace sim {

namespace fs = std::filesystem;

namespace {
// A folder without a marker of this name counts as unfinished and is replaced, so changing the
// name makes existing installations build their media again.
constexpr const char* kMarker = ".complete-v1";
}

std::string MediaGenerator::DrawText(const std::string& text, int size, const std::string& y) const {
    std::string f = "drawtext=";
    // Without a usable font file the option is left out and ffmpeg falls back to its own choice of
    // font.
    if (!font_.empty() && fs::exists(font_)) f += "fontfile=" + font_ + ":";
    return f + "text='" + text + "':fontsize=" + std::to_string(size) +
           ":fontcolor=white:box=1:boxcolor=black@0.55:boxborderw=12:x=(w-tw)/2:y=" + y;
}

// Starts every command before waiting for one, so no command in a batch may need another's output.
// The result starts from error, which must therefore be empty on entry.
bool MediaGenerator::RunAll(const std::vector<std::vector<std::string>>& commands, std::string& error) {
    std::vector<pid_t> pids;
    for (const auto& command : commands) {
        std::vector<char*> argv;
        argv.reserve(command.size() + 1);
        for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            error = "cannot start " + command.front();
            // The placeholder keeps pids in step with commands, and the wait loop skips it;
            // waitpid on -1 would wait for any child at all.
            pid = -1;
        }
        pids.push_back(pid);
    }
    bool ok = error.empty();
    for (size_t i = 0; i < pids.size(); ++i) {
        if (pids[i] < 0) continue;
        int status = 0;
        // Waiting goes on after a failure, so no ffmpeg is still writing when the caller deletes
        // the scratch folder.
        waitpid(pids[i], &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ok = false;
            error = "ffmpeg failed making " + commands[i].back();
        }
    }
    return ok;
}

bool MediaGenerator::Ensure(const std::string& mediaDir, const std::vector<std::string>& userIds, std::string& error) {
    if (fs::exists(fs::path(mediaDir) / kMarker)) return true;
    std::error_code ec;
    // A sibling of the target, so the final rename stays within one parent folder; the process id
    // keeps instances that start together apart.
    fs::path scratch = mediaDir + ".partial-" + std::to_string(getpid());
    fs::remove_all(scratch, ec);
    for (const char* sub : {"clips", "covers", "avatars", "hls"}) fs::create_directories(scratch / sub, ec);
    if (ec) {
        error = "cannot create " + scratch.string() + ": " + ec.message();
        return false;
    }
    const std::string base = ffmpeg_;
    auto ffmpeg = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {base, "-hide_banner", "-nostdin", "-loglevel", "error", "-y"});
        return args;
    };

    // Two batches because the HLS and cover commands read the finished MP4 files.
    std::vector<std::vector<std::string>> clips, derived;
    for (const Catalogue::Clip& c : Catalogue::Clips()) {
        // The label scales with the picture: a clip 720 high gets text of size 90.
        std::string graph = c.source + "," + DrawText(c.label, c.height / 8, "(h-th)/2") + ",format=yuv420p";
        std::string mp4 = (scratch / "clips" / (c.name + ".mp4")).string();
        // A key frame exactly every 30 frames, with scene-cut detection off, gives regular cut
        // points. The HLS step copies the stream without encoding and can only split it at key
        // frames.
        clips.push_back(ffmpeg({"-filter_complex", graph, "-t", std::to_string(c.seconds), "-c:v", "libx264", "-preset",
                                "ultrafast", "-g", "30", "-keyint_min", "30", "-sc_threshold", "0", "-movflags",
                                "+faststart", mp4}));
        fs::create_directories(scratch / "hls" / c.name, ec);
        derived.push_back(ffmpeg({"-i", mp4, "-c", "copy", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0",
                                  "-hls_playlist_type", "vod", "-hls_segment_filename",
                                  (scratch / "hls" / c.name / "seg%03d.ts").string(),
                                  (scratch / "hls" / c.name / "index.m3u8").string()}));
        // A height of -2 follows the aspect ratio, rounded to an even number: 1920x1080 becomes
        // 480x270.
        derived.push_back(ffmpeg({"-ss", "1", "-i", mp4, "-frames:v", "1", "-vf", "scale=480:-2", "-q:v", "4",
                                  (scratch / "covers" / (c.name + ".jpg")).string()}));
    }
    static const char* colours[] = {"0xd9534f", "0x2f7ed8", "0x3c9d5d", "0x8e44ad", "0xe67e22", "0x16a085"};
    for (size_t i = 0; i < userIds.size(); ++i) {
        // Colours repeat after six users: index 7 takes entry 1, the same as index 1.
        std::string source = std::string("color=c=") + colours[i % 6] + ":s=256x256:r=1," +
                             DrawText(userIds[i], 64, "(h-th)/2");
        derived.push_back(ffmpeg({"-filter_complex", source, "-frames:v", "1",
                                  (scratch / "avatars" / (userIds[i] + ".png")).string()}));
    }
    if (!RunAll(clips, error) || !RunAll(derived, error)) {
        fs::remove_all(scratch, ec);
        return false;
    }
    // Written only after both batches succeeded; the temporary stream is closed at the end of this
    // statement, before the rename.
    std::ofstream(scratch / kMarker) << "made by ffmpeg\n";
    // Another instance on the same folder may have finished first: keep its copy.
    auto theirs = [&] {
        if (!fs::exists(fs::path(mediaDir) / kMarker)) return false;
        fs::remove_all(scratch, ec);
        return true;
    };
    if (theirs()) return true;
    // A rename cannot replace a folder that has files in it.
    fs::remove_all(mediaDir, ec);  // an unfinished leftover
    fs::rename(scratch, mediaDir, ec);
    // Another instance can move its folder in between the check and the rename. When theirs
    // returns false it has not touched ec, so the rename's error is still there for the next test.
    if (ec && theirs()) return true;
    if (ec) {
        error = "cannot move media into " + mediaDir + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace sim
