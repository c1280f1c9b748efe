#pragma once
// MD5 digests as 32 lower-case hexadecimal digits. Stateless; any thread.
#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>

class ToolMD5 {
public:
    // Of the UTF-8 bytes; an empty (or null) text logs an error and gives "".
    static std::string GetMD5(std::string_view content);
    static std::string GetMD5(const char* content);
    static std::string GetMD5(std::span<const std::uint8_t> data);
    // From the stream's position to its end; "" if reading fails.
    static std::string GetMD5(std::istream& stream);
    // True when the digests differ, ignoring letter case.
    static bool HaveModify(std::string_view curMD5, std::string_view preMD5);
};
