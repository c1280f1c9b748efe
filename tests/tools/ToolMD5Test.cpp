// MD5 text form against the published test suite, the three input kinds,
// and the case-blind comparison.
#include <gtest/gtest.h>

#include <sstream>

#include "app/Debug.h"
#include "engine/core/Log.h"
#include "tools/ToolMD5.h"

namespace {

// Checks ToolMD5 against known digests, feeding each text through the string, byte vector and
// stream overloads so that all three must agree. The other tests cover where the inputs differ:
// the stream's read position, and empty input, which is an error for text but not for bytes. The
// last one covers the comparison of two digests.
struct Vector {
    const char* input;
    const char* digest;
};

// RFC 1321, appendix A.5, plus a UTF-8 text.
const Vector kVectors[] = {
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
};

TEST(ToolMD5, KnownDigestsFromTextBytesAndStream) {
    for (const Vector& v : kVectors) {
        std::string s = v.input;
        EXPECT_EQ(ToolMD5::GetMD5(s), v.digest) << s;
        std::vector<std::uint8_t> b(s.begin(), s.end());
        EXPECT_EQ(ToolMD5::GetMD5(b), v.digest) << s;
        std::istringstream in(s);
        EXPECT_EQ(ToolMD5::GetMD5(in), v.digest) << s;
    }
}

TEST(ToolMD5, StreamDigestStartsAtTheCurrentPosition) {
    std::istringstream in("xyzabc");
    // Skips "xyz", so only "abc" is hashed and the digest equals the one for "abc" in the table.
    // The overload must not rewind the stream.
    in.seekg(3);
    EXPECT_EQ(ToolMD5::GetMD5(in), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(ToolMD5, EmptyTextIsAnErrorButEmptyBytesHaveADigest) {
    engine::LogCapture log;
    Tools::Debug::isEnableLog = false;  // the error is written regardless
    EXPECT_EQ(ToolMD5::GetMD5(std::string()), "");
    // A null pointer is handled like an empty string: an empty result and one more error line,
    // hence two in the list below.
    EXPECT_EQ(ToolMD5::GetMD5(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(log.texts(engine::LogLevel::Error), (std::vector<std::string>{"文件内容为空", "文件内容为空"}));
    // For bytes, zero length is valid input and gives MD5's digest of an empty message.
    EXPECT_EQ(ToolMD5::GetMD5(std::vector<std::uint8_t>{}), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(ToolMD5, HaveModifyIgnoresCaseOnly) {
    struct Case {
        const char* cur;
        const char* pre;
        bool modified;
    };
    // Besides case, the rows cover a change in the last digit, a text one digit short, and empty
    // values: two empty ones count as unchanged, one empty and one filled as modified.
    const Case cases[] = {
        {"900150983cd24fb0d6963f7d28e17f72", "900150983CD24FB0D6963F7D28E17F72", false},
        {"900150983cd24fb0d6963f7d28e17f72", "900150983cd24fb0d6963f7d28e17f72", false},
        {"900150983cd24fb0d6963f7d28e17f72", "900150983cd24fb0d6963f7d28e17f73", true},
        {"900150983cd24fb0d6963f7d28e17f72", "900150983cd24fb0d6963f7d28e17f7", true},
        {"", "", false},
        {"", "a", true},
    };
    for (const Case& c : cases) EXPECT_EQ(ToolMD5::HaveModify(c.cur, c.pre), c.modified) << c.cur << " / " << c.pre;
}

}  // namespace
