/*
 * Fetches the short-video list page by page for the chosen picture format and hands the records to
 * the grid. SubTab turns the selected tab into a tag and a format, and LoadVideosData requests one
 * page with them. The answer arrives in a callback that adds tiles, marks the end of the list or
 * reports a failure. isLoadVideoIng, isLoadPageEnd and canAddPageIndex carry the paging state from
 * one call to the next.
 */
#include "browse/ContentVideosHomePage.h"

#include "browse/VideoListReply.h"
#include "content/VyrVideoAPI.h"

using LumoraSpace::EnumVideoFormat;
using LumoraSpace::EnumVideoTag;

std::pair<std::string, int> ContentVideosHomePage::SubTab(int index) {
    switch (index) {
        case 0: return {ToString(EnumVideoTag::HomePage_all), int(EnumVideoFormat::All)};
        case 1: return {ToString(EnumVideoTag::HomePage_2d), int(EnumVideoFormat::TwoDVideo)};
        case 2: return {ToString(EnumVideoTag::HomePage_3d), int(EnumVideoFormat::ThreeDVideo)};
        case 3: return {ToString(EnumVideoTag::HomePage_vr), int(EnumVideoFormat::PanoramicVideo)};
        default: return {"", int(EnumVideoFormat::All)};
    }
}

void ContentVideosHomePage::LoadVideosData(int pageSize) {
    if (isLoadVideoIng || isLoadPageEnd) return;
    isLoadVideoIng = true;
    // Only an answer with records sets canAddPageIndex, so a failed page is asked for again: after
    // page 1 arrives the next call requests 2, and if that fails the following call requests 2
    // once more.
    if (canAddPageIndex) {
        canAddPageIndex = false;
        ++pageIndex;
    }
    const auto sub = SubTab(PageChildIndex);
    const std::string tag = sub.first;
    const int format = sub.second;
    engine::Ref<ContentVideosHomePage> self(this);
    startRoutine(LumoraSpace::VyrVideoAPI::IEGetVideosByTypeAndFormat(
        VyrSpaceConfig::instance()->m_localToken(), 1, format, pageIndex, pageSize,
        [self, tag](int code, const std::optional<std::string>& text) {
            ContentVideosHomePage* page = self.get();
            if (!page) return;
            page->isLoadVideoIng = false;
            VideoListReply reply = VideoListReply::Read("ContentVideosHomePage", code, text, true);
            if (!reply.ok) {
                page->LoadFailed(reply.failure, reply.httpStatus);
                return;
            }
            page->LoadSucceeded();
            if (reply.root.data.empty()) {
                page->isLoadPageEnd = true;
                return;
            }
            page->AddContentPreVideos(reply.root.data, tag);
            page->canAddPageIndex = true;
        }));
}
