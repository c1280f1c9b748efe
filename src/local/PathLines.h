#pragma once
// Lays a file path out on a few lines of a label: paths have no spaces, so
// the label's own wrapping would leave them on one overlong line. Breaks go
// after a "/" where one fits, else between characters; when the lines run
// out, the start of the path gives way to "…", since the end names the file.
#include <functional>
#include <string>
#include <string_view>

// measure: width of a piece of text in the label's font.
std::string BreakPathIntoLines(const std::string& path, float width, int maxLines,
                               const std::function<float(std::string_view)>& measure);
