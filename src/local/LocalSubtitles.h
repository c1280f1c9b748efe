#pragma once
// Subtitle files beside a video: the same name with ".srt", ".ass", ".ssa"
// or ".vtt", with or without a language between ("movie.en.srt"). Files
// that are too large or not UTF-8 text are refused, each with a reason.
//
// Threading: FindSubtitles reads the folder and the files: run it on a
// worker. The reasons are put into words on the main thread (RefusalText, in
// the current language).
#include <cstdint>
#include <string>
#include <vector>

struct SubtitleFile {
    std::string path;
    std::string language;  // "" when the name gives none
};

struct SubtitleRefusal {
    enum class Why { NotARegularFile, TooLarge, Unreadable, NotText };
    std::string name;  // "movie.en.srt"
    Why why = Why::NotText;
    std::uintmax_t bytes = 0;  // TooLarge: the file's size
    bool operator==(const SubtitleRefusal&) const = default;
};

struct SubtitleScan {
    std::vector<SubtitleFile> files;       // in name order
    std::vector<SubtitleRefusal> refused;  // in name order
};

namespace LocalSubtitles {

constexpr std::uintmax_t kMiB = std::uintmax_t{1024} * 1024;
constexpr std::uintmax_t kMaxBytes = 4 * kMiB;
constexpr int kMaxFiles = 32;

SubtitleScan FindSubtitles(const std::string& videoPath);
// The first bytes of a subtitle file read as text: UTF-8 (a byte-order mark allowed), no NUL.
bool LooksLikeText(const std::string& bytes);
// "movie.en.srt: not a text file": in the current language (main thread), or
// the built-in English for the log (any thread).
std::string RefusalText(const SubtitleRefusal& refusal);
std::string RefusalLogText(const SubtitleRefusal& refusal);
// Sizes as the texts give them: whole megabytes, rounded up.
std::uintmax_t Megabytes(std::uintmax_t bytes);

}  // namespace LocalSubtitles
