// The message vocabulary: wire names and the passback record's JSON.
#include <gtest/gtest.h>

#include "service/DataVyrPassbackVideoInfo.h"
#include "service/EnumVyrMessage.h"

namespace {

// Pins the text that messages take on the wire: a table ties each enum value to its number, its
// name and the parse back, and a record is serialised and compared as one exact string, key order
// included.
TEST(EnumVyrMessageWire, NamesRoundTripExactly) {
    const std::vector<std::pair<EnumVyrMessage, const char*>> names = {
        {EnumVyrMessage::last, "last"},           {EnumVyrMessage::next, "next"},
        {EnumVyrMessage::play, "play"},           {EnumVyrMessage::pause, "pause"},
        {EnumVyrMessage::likeTrue, "likeTrue"},   {EnumVyrMessage::likeFalse, "likeFalse"},
        {EnumVyrMessage::download, "download"},   {EnumVyrMessage::user_info, "user_info"},
        {EnumVyrMessage::danmu, "danmu"},         {EnumVyrMessage::danmu_on, "danmu_on"},
        {EnumVyrMessage::danmu_off, "danmu_off"}, {EnumVyrMessage::video_seek, "video_seek"},
    };
    // The position in the table is the expected number, from last = 0 to video_seek = 11, so a new
    // entry must stand at its own value.
    for (int code = 0; code < int(names.size()); ++code) {
        auto [m, name] = names[code];
        EXPECT_EQ(static_cast<int>(m), code);
        EXPECT_EQ(ToString(m), name);
        EXPECT_EQ(ParseEnumVyrMessage(name), m);
    }
    // Parsing takes exact names: neither another case nor the number of a member (next is 1) is
    // accepted.
    EXPECT_EQ(ParseEnumVyrMessage("Next"), std::nullopt);
    EXPECT_EQ(ParseEnumVyrMessage("video"), std::nullopt);  // sent, but not a member
    EXPECT_EQ(ParseEnumVyrMessage("1"), std::nullopt);
}

TEST(PassbackVideoInfo, JsonKeysAreTheFieldsInOrder) {
    // Neighbouring flags alternate (play true, VR false, like true, download false, danmu true),
    // so swapping two neighbours changes the JSON. The quotes in the title test escaping.
    DataVyrPassbackVideoInfo info("Ada", "https://a/h.png", true, "v9", "标题 \"x\"", false, 12, 345, true, false,
                                  true);
    EXPECT_EQ(info.ToJson(),
              R"({"nickname":"Ada","user_headimg":"https://a/h.png","videoIsPlay":true,"videoId":"v9",)"
              R"("videoTitle":"标题 \"x\"","videoIsVR":false,"videoLikes":12,"videoViews":345,"videoIsLike":true,)"
              R"("can_download":false,"danmuSwitch":true})");
}

}  // namespace
