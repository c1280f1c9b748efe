// Danmu: the list reply of a video and the message sent over the WebSocket
// (the same JSON the service stores and hands back).
#include "danmu/DataVideoDanMu.h"
#include "danmu/RootDataDanmus.h"
#include "fuzz/RoundTrip.h"

VYR_FUZZ_TARGET(danmu) {
    vyrfuzz::QuietLog();
    const std::string_view text = vyrfuzz::Text(data, size);
    vyrfuzz::CheckRecord<RootDataDanmus>(text);
    vyrfuzz::CheckRecord<DataVideoDanMu>(text);

    // What the client sends is always one readable JSON object, whatever
    // bytes the wearer's text or the ids hold.
    const size_t third = size / 3;
    DataVideoDanMu message(std::string(text.substr(0, third)), std::string(text.substr(third, third)),
                           std::string(text.substr(2 * third)), int(size));
    DataVideoDanMu back;
    VYR_FUZZ_CHECK(LumoraSpace::FromJson(LumoraSpace::ToJson(message), back), "a sent danmu is not readable JSON");
    VYR_FUZZ_CHECK(back.danmuTime == int(size), "a sent danmu lost its second");
    return 0;
}
