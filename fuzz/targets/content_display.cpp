// The display texts made from what a reply carries: counts, upload times and
// birthdays, for every video and user a reply holds.
#include "content/DataUserInfo.h"
#include "content/DataVideoInfo.h"
#include "content/RootData.h"
#include "content/VyrSpaceData.h"
#include "fuzz/FuzzTarget.h"
#include "users/UserPageController.h"

using namespace LumoraSpace;

namespace {
// Takes any int a reply can carry, negative ones included.
void CheckCount(int n) {
    const std::string text = VyrSpaceData::GetNumStr(n);
    VYR_FUZZ_CHECK(!text.empty(), "a count shows as nothing");
}
void CheckVideo(const DataVideoInfo& v) {
    CheckCount(v.num_views);
    CheckCount(v.likes);
    // An empty timestamp is skipped; any other text, even one that is no number, must still give
    // something to show.
    if (!v.createtime_ts.empty())
        VYR_FUZZ_CHECK(!VyrSpaceData::GetStrCreateTimeInfo(v.CreateTimeMs()).empty(),
                       "an upload time shows as nothing");
}
}  // namespace

// The same input is tried as a video list, a single video and a user. A shape that does not parse
// is passed over, not failed.
VYR_FUZZ_TARGET(content_display) {
    vyrfuzz::QuietLog();
    const std::string_view text = vyrfuzz::Text(data, size);
    RootData<VideoInfoList> list;
    if (FromJson(text, list))
        for (const VideoInfoRef& v : list.data) CheckVideo(*v);
    DataVideoInfo video;
    if (FromJson(text, video)) CheckVideo(video);
    RootData<DataUserInfo> user;
    if (FromJson(text, user)) {
        CheckCount(user.data.likes_num);
        CheckCount(user.data.fans_num);
        // The result is dropped: any text will do, as long as the call returns.
        UserPageController::AgeText(user.data.meta_birthday_ts);
    }
    return 0;
}
