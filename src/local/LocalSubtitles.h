#pragma once
// Subtitle files beside a video: the same name with ".srt", ".ass", ".ssa"
// or ".vtt", with or without a language between ("movie.en.srt"). Files
// that are too large or not UTF-8 text are refused, each with a reason.
//
// Threading: FindSubtitles reads the folder and the files: run it on a worker.
#include <cstdint>
#include <string>
#include <vector>

struct SubtitleFile {
    std::string path;
    std::string language;  // "" when the name gives none
};

struct SubtitleScan {
    std::vector<SubtitleFile> files;   // in name order
    std::vector<std::string> refused;  // "movie.en.srt: not a text file"
};

namespace LocalSubtitles {

constexpr std::uintmax_t kMiB = std::uintmax_t{1024} * 1024;
constexpr std::uintmax_t kMaxBytes = 4 * kMiB;
constexpr int kMaxFiles = 32;

SubtitleScan FindSubtitles(const std::string& videoPath);
// The first bytes of a subtitle file read as text: UTF-8 (a byte-order mark allowed), no NUL.
bool LooksLikeText(const std::string& bytes);

}  // namespace LocalSubtitles
