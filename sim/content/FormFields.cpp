/*
 * Turns a request body into a flat map of text fields and reads typed values back out of it. The
 * parse step picks a decoder from the Content-Type, and a body of any other or no type is read as
 * a URL-encoded form. It fills the map and the valid flag once; the getters then only look up and
 * convert, answering a missing or unusable value with a fallback or nullopt.
 */
#include "FormFields.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace sim {

namespace {

// The cast matters: tolower is undefined for the negative values a plain char may hold.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits on '&' and '=' before decoding, so an encoded %26 or %3D stays inside its key or value.
// In "a=1&&b&a=3" the empty pair is skipped, b gets an empty value and a ends as 3.
void parseUrlEncoded(const std::string& body, std::map<std::string, std::string>& out) {
    size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            std::string key = FormFields::urlDecode(pair.substr(0, eq));
            std::string value = eq == std::string::npos ? "" : FormFields::urlDecode(pair.substr(eq + 1));
            out[key] = value;
        }
        start = end + 1;
    }
}

// Walks from delimiter to delimiter and returns true only at the closing one, which has "--" after
// it. On false, the parts read before the break stay in out.
bool parseMultipart(const std::string& body, const std::string& contentType, std::map<std::string, std::string>& out) {
    auto b = contentType.find("boundary=");
    if (b == std::string::npos) return false;
    std::string boundary = contentType.substr(b + 9);
    if (!boundary.empty() && boundary.front() == '"') boundary = boundary.substr(1, boundary.find('"', 1) - 1);
    // Parameters after the boundary are cut off: "xy; charset=utf-8" becomes "xy", so the
    // delimiter is "--xy".
    auto semi = boundary.find(';');
    if (semi != std::string::npos) boundary.resize(semi);
    const std::string delimiter = "--" + boundary;
    size_t pos = body.find(delimiter);
    while (pos != std::string::npos) {
        pos += delimiter.size();
        if (body.compare(pos, 2, "--") == 0) return true;
        if (body.compare(pos, 2, "\r\n") != 0) return false;
        pos += 2;
        size_t headersEnd = body.find("\r\n\r\n", pos);
        if (headersEnd == std::string::npos) return false;
        std::string partHeaders = body.substr(pos, headersEnd - pos);
        // The line break before a delimiter belongs to the delimiter, so it is left out of the
        // value.
        size_t next = body.find("\r\n" + delimiter, headersEnd + 4);
        if (next == std::string::npos) return false;
        std::string value = body.substr(headersEnd + 4, next - headersEnd - 4);
        // Lowering keeps every offset, so the match is made without regard to case while the key
        // is cut from the original text.
        auto n = lower(partHeaders).find("name=\"");
        if (n != std::string::npos) {
            size_t close = partHeaders.find('"', n + 6);
            out[partHeaders.substr(n + 6, close - n - 6)] = value;
        }
        pos = next + 2;
    }
    return false;
}

}  // namespace

std::string FormFields::urlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size()) {
            // "%41" becomes 'A' and skips two more characters. A '%' without two hex digits after
            // it, as in "%zz" or a final "%4", is kept as it stands.
            int v = 0;
            auto [p, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, v, 16);
            if (ec == std::errc() && p == text.data() + i + 3) {
                out += char(v);
                i += 2;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

FormFields FormFields::parse(const SimRequest& request) {
    FormFields f;
    std::string type = lower(request.header("Content-Type").value_or(""));
    if (type.rfind("multipart/form-data", 0) == 0) {
        // Takes the header again unlowered, because the boundary is compared with the body case by
        // case.
        f.valid_ = parseMultipart(request.body, request.header("Content-Type").value_or(""), f.values_);
    } else if (type.rfind("application/json", 0) == 0) {
        // With exceptions off, bad JSON gives a discarded value, which is not an object and so
        // ends as invalid.
        auto j = nlohmann::json::parse(request.body, nullptr, false);
        if (j.is_object()) {
            // Values other than strings are stored as their JSON text: 5 as "5", true as "true",
            // null as "null".
            for (auto& [k, v] : j.items()) f.values_[k] = v.is_string() ? v.get<std::string>() : v.dump();
        } else {
            f.valid_ = false;
        }
    } else {
        parseUrlEncoded(request.body, f.values_);
    }
    return f;
}

std::optional<std::string> FormFields::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

int FormFields::integer(const std::string& key, int fallback) const {
    auto v = get(key);
    if (!v || v->empty()) return fallback;
    int out = 0;
    const char* end = v->data() + v->size();
    auto [p, ec] = std::from_chars(v->data(), end, out);
    // The whole text must be used up: "12" gives 12, while "12px", "+5" and a number too large for
    // int give the fallback.
    return ec == std::errc() && p == end ? out : fallback;
}

std::optional<bool> FormFields::boolean(const std::string& key) const {
    auto v = get(key);
    if (!v) return std::nullopt;
    std::string l = lower(*v);
    if (l == "true" || l == "1") return true;
    if (l == "false" || l == "0") return false;
    return std::nullopt;
}

}  // namespace sim
