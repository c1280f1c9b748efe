#pragma once
// The local player's own texts by language-table ID, in the current
// language; the built-in English where there is no language component or
// the table has no text.
#include <string>

namespace LocalTexts {

inline constexpr int kDomeMode = 938;
inline constexpr int kLayoutMono = 939;
inline constexpr int kLayoutSideBySide = 940;
inline constexpr int kLayoutTopBottom = 941;
inline constexpr int kSwapEyes = 942;
inline constexpr int kResumeFrom = 943;  // "{0}" is the position
inline constexpr int kStartOver = 944;
inline constexpr int kTracks = 945;
inline constexpr int kAudio = 946;
inline constexpr int kSubtitles = 947;
inline constexpr int kSubtitlesOff = 948;
inline constexpr int kTrackNumber = 949;  // "{0}" is the track's number
inline constexpr int kNotUsed = 950;      // "{0}" is the reason
inline constexpr int kWatched = 951;
inline constexpr int kLookedIn = 952;
// Why a subtitle file is not used: "{0}" is its name; too large: "{1}" its
// size, "{2}" the limit, in megabytes.
inline constexpr int kSubtitleNotAFile = 953;
inline constexpr int kSubtitleTooLarge = 954;
inline constexpr int kSubtitleUnreadable = 955;
inline constexpr int kSubtitleNotText = 956;
// Every ID above, for tables of the texts.
inline constexpr int kAll[] = {kDomeMode,         kLayoutMono,       kLayoutSideBySide,
                               kLayoutTopBottom,  kSwapEyes,         kResumeFrom,
                               kStartOver,        kTracks,           kAudio,
                               kSubtitles,        kSubtitlesOff,     kTrackNumber,
                               kNotUsed,          kWatched,          kLookedIn,
                               kSubtitleNotAFile, kSubtitleTooLarge, kSubtitleUnreadable,
                               kSubtitleNotText};

std::string Get(int id, const std::string& fallback);
// Get with its "{0}" replaced by value.
std::string Format(int id, const std::string& fallback, const std::string& value);
// The language code in use, "" without a language component: a caption built
// in code is rebuilt when this changes.
std::string LanguageType();

}  // namespace LocalTexts
