/*
 * Breaks a path greedily: characters are added to the current line until its measured width
 * exceeds the limit, then the line is cut and measuring resumes on the next. Only afterwards is
 * the line count checked, and surplus lines are dropped from the front.
 */
#include "local/PathLines.h"

#include <vector>

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; stepping over them keeps a multi-byte character
// in one piece.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string BreakPathIntoLines(const std::string& path, float width, int maxLines,
                               const std::function<float(std::string_view)>& measure) {
    if (path.empty() || maxLines < 1) return path;
    std::vector<std::string> lines;
    size_t start = 0, lastSlash = std::string::npos;
    size_t i = 0;
    while (i < path.size()) {
        size_t next = i + 1;
        while (next < path.size() && isContinuation(static_cast<unsigned char>(path[next]))) ++next;
        // Requiring i > start leaves at least one character on each line, so the loop advances
        // even when a single character is wider than the label.
        if (next - start > 0 && i > start && measure(std::string_view(path).substr(start, next - start)) > width) {
            // lastSlash is the index just after a slash. With room for four equal characters,
            // "/a/bcd" overflows at "c" and is cut at 3, giving "/a/" and "bcd".
            size_t cut = (lastSlash != std::string::npos && lastSlash > start) ? lastSlash : i;
            lines.push_back(path.substr(start, cut - start));
            start = cut;
            lastSlash = std::string::npos;
            continue;  // measure this character again on the new line
        }
        if (path[i] == '/') lastSlash = next;
        i = next;
    }
    lines.push_back(path.substr(start));

    if (int(lines.size()) > maxLines) {
        lines.erase(lines.begin(), lines.end() - maxLines);
        // Make room for the mark on the first kept line.
        std::string& first = lines.front();
        const std::string mark = "…";
        // If nothing fits beside the mark, the line empties and the mark stands alone.
        while (!first.empty() && measure(mark + first) > width) {
            size_t cut = 1;
            while (cut < first.size() && isContinuation(static_cast<unsigned char>(first[cut]))) ++cut;
            first.erase(0, cut);
        }
        first = mark + first;
    }
    std::string out;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k) out += '\n';
        out += lines[k];
    }
    return out;
}
