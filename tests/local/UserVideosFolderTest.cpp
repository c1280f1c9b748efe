// The user's videos folder from the XDG user-dirs file.
#include <gtest/gtest.h>

#include "local/UserVideosFolder.h"

namespace {

TEST(UserVideosFolderTest, ReadsTheVideosLineOnly) {
    using UserVideosFolder::ParseLine;
    EXPECT_EQ(ParseLine("XDG_VIDEOS_DIR=\"$HOME/Videos\"", "/home/a"), "/home/a/Videos");
    EXPECT_EQ(ParseLine("  XDG_VIDEOS_DIR=\"/media/films\"\r", "/home/a"), "/media/films");
    EXPECT_EQ(ParseLine("XDG_MUSIC_DIR=\"$HOME/Music\"", "/home/a"), "");
    EXPECT_EQ(ParseLine("# XDG_VIDEOS_DIR=\"$HOME/Videos\"", "/home/a"), "");
    // "$HOME/" alone turns the folder off; relative values are not folders.
    EXPECT_EQ(ParseLine("XDG_VIDEOS_DIR=\"$HOME/\"", "/home/a"), "");
    EXPECT_EQ(ParseLine("XDG_VIDEOS_DIR=\"Videos\"", "/home/a"), "");
    EXPECT_EQ(ParseLine("XDG_VIDEOS_DIR=$HOME/Videos", "/home/a"), "");
}

}  // namespace
