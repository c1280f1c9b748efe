/*
 * Helpers for form bodies: one measures text in UTF-16 units, the other serialises fields in
 * order. Both go byte by byte and report no error on malformed UTF-8.
 */
#include "engine/net/HttpRequest.h"

namespace engine::net {

size_t Utf16Length(const std::string& utf8) {
    size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        // A lead byte from 0xF0 up needs a surrogate pair: "a€😀" counts 1 + 1 + 2 = 4.
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::string UrlEncodeForm(const std::vector<FormField>& fields) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    auto encode = [&](const std::string& s) {
        for (unsigned char c : s) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                c == '.' || c == '~') {
                out += char(c);
            } else if (c == ' ') {
                out += '+';
            } else {
                out += '%';
                // "é" is the bytes C3 A9, so it becomes %C3%A9.
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += '&';
        encode(fields[i].name);
        out += '=';
        encode(fields[i].value);
    }
    return out;
}

}  // namespace engine::net
