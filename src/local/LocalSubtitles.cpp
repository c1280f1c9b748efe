/*
 * Finds the subtitle files beside a video and puts refusals into words. FindSubtitles first
 * gathers candidates by name alone and sorts them, then checks them in turn: file type, size, and
 * a read of the start through LooksLikeText. Each one examined ends up in files or, at the first
 * check it fails, in refused with a reason code; the wording comes later, so the scan itself needs
 * no language table.
 */
#include "local/LocalSubtitles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "i18n/LanguageText.h"
#include "local/LocalTexts.h"

namespace fs = std::filesystem;

namespace LocalSubtitles {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool isSubtitleExtension(const std::string& ext) {
    const std::string e = lower(ext);
    return e == ".srt" || e == ".ass" || e == ".ssa" || e == ".vtt";
}

// A language tag as names carry it: "en", "pt-BR", "chi", "zh_Hans".
bool isLanguage(const std::string& s) {
    // Shape only, against no list of languages; the dot in "forced.en" fails it.
    if (s.size() < 2 || s.size() > 12) return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c) || c == '-' || c == '_'; });
}

// The text's ID and built-in English, "{0}" the name, "{1}" and "{2}" sizes.
std::pair<int, const char*> Wording(SubtitleRefusal::Why why) {
    switch (why) {
        case SubtitleRefusal::Why::NotARegularFile: return {LocalTexts::kSubtitleNotAFile, "{0}: not a regular file"};
        case SubtitleRefusal::Why::TooLarge:
            return {LocalTexts::kSubtitleTooLarge, "{0}: too large ({1} MB, at most {2} MB)"};
        case SubtitleRefusal::Why::Unreadable: return {LocalTexts::kSubtitleUnreadable, "{0}: cannot be read"};
        case SubtitleRefusal::Why::NotText: break;
    }
    return {LocalTexts::kSubtitleNotText, "{0}: not a text file"};
}

std::string Fill(const std::string& text, const SubtitleRefusal& r) {
    return FillPlaceholders(text, {r.name, std::to_string(Megabytes(r.bytes)), std::to_string(Megabytes(kMaxBytes))});
}

}  // namespace

// 4 MiB and one byte gives 5, so a file refused for its size never reads as equal to the limit of
// 4. Rounding after the division cannot overflow.
std::uintmax_t Megabytes(std::uintmax_t bytes) { return bytes / kMiB + (bytes % kMiB ? 1 : 0); }

std::string RefusalText(const SubtitleRefusal& refusal) {
    const auto [id, english] = Wording(refusal.why);
    return Fill(LocalTexts::Get(id, english), refusal);
}

std::string RefusalLogText(const SubtitleRefusal& refusal) { return Fill(Wording(refusal.why).second, refusal); }

bool LooksLikeText(const std::string& bytes) {
    size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0) return false;
        // The lead byte tells how many bytes follow: 0xC3 one, 0xE2 two, 0xF0 three; a stray 0x80
        // gives -1. A Latin-1 0xE9 before a plain letter asks for two continuation bytes and fails
        // below.
        int follow = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (follow < 0) return false;
        // A sequence cut by the end of the sample is fine.
        for (int k = 1; k <= follow && i + k < bytes.size(); ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 0x2) return false;
        i += size_t(follow) + 1;
    }
    return true;
}

SubtitleScan FindSubtitles(const std::string& videoPath) {
    SubtitleScan scan;
    const fs::path video(videoPath);
    const std::string stem = video.stem().string();
    std::error_code ec;
    // A folder that cannot be read sets ec instead of throwing, and the scan comes back empty.
    fs::directory_iterator it(video.parent_path(), ec), end;
    std::vector<fs::path> candidates;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        if (!isSubtitleExtension(p.extension().string())) continue;
        const std::string name = p.stem().string();  // "movie" or "movie.en"
        // For "movie", "movie.en" passes by its "movie." prefix; "movie2" and a bare "movie." do
        // not.
        if (name != stem && !(name.size() > stem.size() + 1 && name.compare(0, stem.size() + 1, stem + ".") == 0))
            continue;
        candidates.push_back(p);
    }
    // Folder order is unspecified; sorting settles the order of the result and which files the cap
    // leaves out.
    std::sort(candidates.begin(), candidates.end());
    for (const fs::path& p : candidates) {
        // Only accepted files count; what comes after the cap is neither listed nor refused.
        if (int(scan.files.size()) >= kMaxFiles) break;
        const std::string shown = p.filename().string();
        std::error_code e;
        auto refuse = [&](SubtitleRefusal::Why why, std::uintmax_t bytes = 0) {
            scan.refused.push_back({shown, why, bytes});
        };
        // Asked before opening, as opening a pipe could block the worker. A failed status query
        // lands here too.
        if (!fs::is_regular_file(p, e)) {
            refuse(SubtitleRefusal::Why::NotARegularFile);
            continue;
        }
        const std::uintmax_t size = fs::file_size(p, e);
        if (e) {
            refuse(SubtitleRefusal::Why::Unreadable);
            continue;
        }
        if (size > kMaxBytes) {
            refuse(SubtitleRefusal::Why::TooLarge, size);
            continue;
        }
        std::ifstream in(p, std::ios::binary);
        std::string head(std::min<std::uintmax_t>(size, 64 * std::uintmax_t{1024}), '\0');
        in.read(head.data(), std::streamsize(head.size()));
        head.resize(size_t(in.gcount()));
        // A short read sets eof along with the failure and is accepted; failure without eof means
        // the open or the read went wrong. An empty file passes as text.
        if (!in && !in.eof()) {
            refuse(SubtitleRefusal::Why::Unreadable);
            continue;
        }
        if (!LooksLikeText(head)) {
            refuse(SubtitleRefusal::Why::NotText);
            continue;
        }
        SubtitleFile f;
        f.path = p.string();
        const std::string middle = p.stem().string().size() > stem.size() ? p.stem().string().substr(stem.size() + 1)
                                                                          : "";
        if (isLanguage(middle)) f.language = middle;
        scan.files.push_back(std::move(f));
    }
    return scan;
}

}  // namespace LocalSubtitles
