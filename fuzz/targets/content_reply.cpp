// Content-service replies: the envelope with every payload the endpoints
// read, and the records on their own (a reply text goes to each).
#include "content/DataInteractiveVideo.h"
#include "content/DataLocalVideoScene.h"
#include "content/DataUserInfo.h"
#include "content/DataVideoInfo.h"
#include "content/RootData.h"
#include "content/VodVideoInfo.h"
#include "fuzz/RoundTrip.h"

using namespace LumoraSpace;

VYR_FUZZ_TARGET(content_reply) {
    vyrfuzz::QuietLog();
    const std::string_view text = vyrfuzz::Text(data, size);
    vyrfuzz::CheckRecord<RootData<VideoInfoList>>(text);
    vyrfuzz::CheckRecord<RootData<DataUserInfo>>(text);
    vyrfuzz::CheckRecord<RootData<VodVideoInfo>>(text);
    vyrfuzz::CheckRecord<RootData<std::vector<DataInteractiveVideo>>>(text);
    vyrfuzz::CheckRecord<RootData<int>>(text);
    vyrfuzz::CheckRecord<DataVideoInfo>(text);
    vyrfuzz::CheckRecord<DataLocalVideoScene>(text);

    // A nested record is never null, whatever the reply held.
    RootData<VideoInfoList> list;
    if (FromJson(text, list))
        for (const VideoInfoRef& video : list.data) VYR_FUZZ_CHECK(video != nullptr, "a list element read as null");
    return 0;
}
