/*
 * Loads the curated lists by category and tags each record for the grid. SubTab gives the category
 * to request and the tag for its tiles; the "all" tab instead derives a tag per record through
 * TagForType. LoadVideosData also uses the total from the last good answer, videosDataSum, to
 * decide when the list has ended. OnPageStart sets which category tabs the edition shows.
 */
#include "browse/ContentVideosRecommendPage.h"

#include "browse/VideoListReply.h"
#include "content/VyrVideoAPI.h"

using LumoraSpace::EnumVideoTag;

std::pair<int, std::string> ContentVideosRecommendPage::SubTab(int index) {
    switch (index) {
        case 0: return {0, ToString(EnumVideoTag::RecommendPage_All)};
        case 1: return {2, ToString(EnumVideoTag::RecommendPage_FilmVideo)};
        case 2: return {10, ToString(EnumVideoTag::RecommendPage_InteractiveVideo)};
        case 3: return {82, ToString(EnumVideoTag::RecommendPage_Yangsheng)};
        case 4: return {80, ToString(EnumVideoTag::RecommendPage_FoodVideo)};
        case 5: return {81, ToString(EnumVideoTag::RecommendPage_FitnessVideo)};
        case 6: return {83, ToString(EnumVideoTag::RecommendPage_Learn)};
        default: return {0, ""};
    }
}

// Record types are numbered differently from the request types in SubTab: film is requested with 2
// but its records carry 1, and interactive is requested with 10 but its records carry 2. The types
// 80 to 83 mean the same in both, so the two tables can't be merged as they are.
std::string ContentVideosRecommendPage::TagForType(int type, const std::string& previous) {
    switch (type) {
        case 1: return ToString(EnumVideoTag::RecommendPage_FilmVideo);
        case 2: return ToString(EnumVideoTag::RecommendPage_InteractiveVideo);
        case 80: return ToString(EnumVideoTag::RecommendPage_FoodVideo);
        case 81: return ToString(EnumVideoTag::RecommendPage_FitnessVideo);
        case 82: return ToString(EnumVideoTag::RecommendPage_Yangsheng);
        case 83: return ToString(EnumVideoTag::RecommendPage_Learn);
        default: return previous;
    }
}

void ContentVideosRecommendPage::InitData() {
    ContentVideosTabbedPage::InitData();
    // Zero means the total is not known yet. It keeps the end-of-list test in LoadVideosData from
    // cutting the first request of a restarted list by the previous tab's total.
    videosDataSum = 0;
}

void ContentVideosRecommendPage::OnPageStart() {
    VyrServerType edition = VyrSpaceConfig::instance()->m_VyrServerType;
    // The test server leaves the tabs as the scene has them. Otherwise tabs 2, 3 and 4
    // (interactive, Yangsheng, food) show only in the china edition.
    if (edition == VyrServerType::testServer) return;
    for (int i : {2, 3, 4})
        if (i < int(ButtonsPageChildSwitch.size()))
            if (engine::ui::Button* b = ButtonsPageChildSwitch[size_t(i)].get())
                b->object().setActive(edition == VyrServerType::china);
}

void ContentVideosRecommendPage::LoadVideosData(int pageSize) {
    if (isLoadVideoIng || isLoadPageEnd) return;
    isLoadVideoIng = true;
    if (canAddPageIndex) {
        canAddPageIndex = false;
        ++pageIndex;
    }
    const auto sub = SubTab(PageChildIndex);
    const int type = sub.first;
    const std::string tag = sub.second;
    const int tiles = int(ListContentObj.size());
    if (videosDataSum > 0 && pageSize + tiles >= videosDataSum) {
        isLoadPageEnd = true;
        pageSize = videosDataSum - tiles;
        if (pageSize < 0) {
            isLoadVideoIng = false;
            return;
        }
    }
    engine::Ref<ContentVideosRecommendPage> self(this);
    startRoutine(LumoraSpace::VyrVideoAPI::IEGetRecommendVideosByType(
        VyrSpaceConfig::instance()->m_localToken(), type, pageIndex, pageSize,
        [self, type, tag](int code, const std::optional<std::string>& text) {
            ContentVideosRecommendPage* page = self.get();
            if (!page) return;
            page->isLoadVideoIng = false;
            VideoListReply reply = VideoListReply::Read("ContentVideosRecommendPage", code, text);
            if (!reply.ok) {
                page->LoadFailed(reply.failure, reply.httpStatus);
                return;
            }
            page->LoadSucceeded();
            page->videosDataSum = reply.root.total;
            if (reply.root.data.empty()) {
                page->isLoadPageEnd = true;
                return;
            }
            if (type != 0) {
                page->AddContentPreVideos(reply.root.data, tag);
            } else {
                // A record without a known type, or a null one, takes the tag of the record before
                // it: types 1, 5, 80 become film, film, food. An unknown type at the head of a
                // page gets the "all" tag, since the carry-over starts anew with each answer.
                std::string previous = ToString(EnumVideoTag::RecommendPage_All);
                for (const auto& record : reply.root.data) {
                    previous = TagForType(record ? record->type : 0, previous);
                    page->AddContentPreVideos({record}, previous);
                }
            }
            page->canAddPageIndex = true;
        }));
}
