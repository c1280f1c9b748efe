// Names built from outside input: which are kept, and where the saved-video
// name goes when the URL's extension is not a safe name.
#include <gtest/gtest.h>

#include "tools/ToolMD5.h"
#include "tools/ToolSafePath.h"

namespace {

TEST(ToolSafePath, Names) {
    const std::pair<std::string, bool> cases[] = {
        {"a.png", true},
        {"png?v=2", true},
        {"#.exe", true},
        {"%2e%2e%2f", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"...", true},
        {"a/b", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {"a\nb", false},
        {"a\x7f", false},
        {"头像.png", true},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(ToolSafePath::IsSafeName(name), safe) << name;

    const std::pair<const char*, bool> paths[] = {
        {"png", true},     {"b/c", true}, {"example/img/avatar", true}, {"/x", false}, {"x/", false}, {"a//b", false},
        {"a/../b", false}, {"", false},
    };
    for (auto [path, safe] : paths) EXPECT_EQ(ToolSafePath::IsSafeRelativePath(path), safe) << path;
}

TEST(ToolSafePath, DownloadFilePath) {
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    struct Case {
        const char* url;
        std::string expected;  // relative to the folder
    };
    const Case cases[] = {
        {"https://v.example/clip.mp4", md5 + ".mp4"},
        {"https://v.example/clip.mp4?sig=1", md5 + ".mp4?sig=1"},
        {"https://v.example/a/clip.mp4?p=../../x.mkv", md5 + ".mkv"},  // a safe name as it is
        {"https://v.example/a/clip.mp4?p=a.b/c", md5 + ".mp4"},        // a "/" after the last "."
        {"https://v.example/dir.d/clip", md5},                         // no extension at all
        {"https://v.example/a\\..\\clip.webm", md5 + ".webm"},
        {"https://x.example/../../../etc/z", md5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToolSafePath::DownloadFilePath("/save", md5, c.url), "/save/" + c.expected) << c.url;

    // A name that is itself not safe is replaced by a digest.
    const std::string url = "https://v.example/clip.mp4?x=/";
    EXPECT_EQ(ToolSafePath::DownloadFilePath("/save", "../up", url),
              "/save/" + ToolMD5::GetMD5(std::string_view("../up\n" + url)) + ".mp4");
    // Too long for one name: the digest keeps it in the folder.
    const std::string longName(250, 'n');
    EXPECT_EQ(ToolSafePath::DownloadFilePath("/save", longName, "https://v.example/clip.mp4?" + std::string(40, 'q')),
              "/save/" + longName + ".mp4");
}

}  // namespace
