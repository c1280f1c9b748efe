/*
 * Once a page is due, LoadVideoInfo finds the row for loadTag through SourceOf and runs its
 * request function, which attaches a Completion callback for that kind of list. The callback
 * clears the in-flight flag, then records a transport failure or passes the body to an appender
 * that adds to the feed's playList. Three flags steer this cycle: isLoadVideoIng blocks a second
 * request while one is pending, isLoadPageEnd stops loading, and canAddPageIndex lets the next
 * load move on a page. onStart has to find the feed first, since loading does nothing without it.
 */
#include "feed/LoadVyrSpaceVideoInfo.h"

#include <algorithm>

#include "app/VyrSpaceConfig.h"
#include "browse/TransportFailure.h"
#include "content/JsonRecord.h"
#include "content/RootData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"

using LumoraSpace::RootData;
using LumoraSpace::VideoInfoList;

namespace {
constexpr const char* kClass = "LoadVyrSpaceVideoInfo";
constexpr int kShortVideo = 1;
constexpr double kTriggerSeconds = 3.0;
}  // namespace

// One row per list a feed can be opened with, so the start-up check and the
// loader cannot disagree about which tags page in a list.
struct LoadVyrSpaceVideoInfo::ListSource {
    const char* tag;
    // Lists of another user need the opening video to say whose they are.
    bool needsStartVideo;
    // Starts the page request; an empty routine when there is nothing to ask.
    engine::Routine (*request)(LoadVyrSpaceVideoInfo& self, const std::string& token);
};

// Any tag that contains "HomePage" gets the home row, tested before the table; the other tags must
// match a row exactly. The rows are static, so the returned pointer stays valid.
const LoadVyrSpaceVideoInfo::ListSource* LoadVyrSpaceVideoInfo::SourceOf(const std::string& tag) {
    using Self = LoadVyrSpaceVideoInfo;
    static const ListSource kHomePage{"HomePage", false, [](Self& s, const std::string& token) {
                                          // A home tag other than the three below, such as plain
                                          // "HomePage", asks for format 0.
                                          int format = 0;
                                          if (s.loadTag == "HomePage_2d") format = 1;
                                          else if (s.loadTag == "HomePage_3d") format = 2;
                                          else if (s.loadTag == "HomePage_vr") format = 3;
                                          return s.content->GetVideosByTypeAndFormat(token, kShortVideo, format,
                                                                                     s.pageIndex, s.pageSize,
                                                                                     s.Completion(Kind::HomePage));
                                      }};
    static const ListSource kLists[] = {
        {"ShortVideos", false,
         [](Self& s, const std::string& token) {
             return s.content->GetVideosByTypeAndFormat(token, kShortVideo, 0, s.pageIndex, s.pageSize,
                                                        s.Completion(Kind::Catalogue));
         }},
        {"FollowUserVideos", false,
         [](Self& s, const std::string& token) {
             return s.content->GetFollowVideosList(token, s.pageIndex, s.pageSize, s.Completion(Kind::Catalogue));
         }},
        {"RecommendPage_FoodVideo", false,
         [](Self& s, const std::string& token) {
             return s.content->GetRecommendVideosByType(token, 80, s.pageIndex, s.pageSize,
                                                        s.Completion(Kind::Catalogue));
         }},
        {"RecommendPage_FitnessVideo", false,
         [](Self& s, const std::string& token) {
             return s.content->GetRecommendVideosByType(token, 81, s.pageIndex, s.pageSize,
                                                        s.Completion(Kind::Catalogue));
         }},
        {"RecommendPage_Yangsheng", false,
         [](Self& s, const std::string& token) {
             // The service's total bounds the last page.
             int count = s.m_VyrSpacePlayerSlideCtrl ? int(s.m_VyrSpacePlayerSlideCtrl->playList.size()) : 0;
             // With a total of 130 and 100 entries listed, 130 is less than 100 + 50, so the page
             // size drops to 30 and the list is marked complete. This request still goes out,
             // because LoadVideoInfo tested the end flag before calling here. A total of 0 means
             // not known, and a full page is asked for.
             if (s.videoTotal > 0 && s.videoTotal < count + s.pageSize) {
                 s.isLoadPageEnd = true;
                 s.pageSize = s.videoTotal - count;
                 // Nothing is left to ask for, so the empty routine tells LoadVideoInfo to start
                 // no request.
                 if (s.pageSize <= 0) return engine::Routine();
             }
             return s.content->GetRecommendVideosByType(token, 82, s.pageIndex, s.pageSize,
                                                        s.Completion(Kind::Yangsheng));
         }},
        {"user_Works", false,
         [](Self& s, const std::string& token) {
             return s.content->GetUserVideos(token, s.pageIndex, s.pageSize, s.Completion(Kind::User));
         }},
        {"user_Privacy", false,
         [](Self& s, const std::string& token) {
             return s.content->GetMyPrivateVideos(token, s.pageIndex, s.pageSize, s.Completion(Kind::User));
         }},
        {"user_Collect", false,
         [](Self& s, const std::string& token) {
             return s.content->GetUserCollectHistory(token, s.pageIndex, s.pageSize, s.Completion(Kind::User));
         }},
        {"user_Likes", false,
         [](Self& s, const std::string& token) {
             return s.content->GetUserLikeHistory(token, s.pageIndex, s.pageSize, s.Completion(Kind::User));
         }},
        {"otherUser_Works", true,
         [](Self& s, const std::string& token) {
             // Without the opening video's user_id there is no one to ask about, so the feed keeps
             // what it has.
             if (!s.startVideoInfo || s.startVideoInfo->user_id.empty()) {
                 s.loadsNothing_ = true;
                 return engine::Routine();
             }
             return s.content->GetUserVideosByUserId(token, s.startVideoInfo->user_id, s.pageIndex, s.pageSize,
                                                     s.Completion(Kind::User));
         }},
        {"SearchVideo", false,
         [](Self& s, const std::string&) {
             return s.content->QueryVideos(s.searchKeyword, s.pageIndex, s.pageSize, s.Completion(Kind::Catalogue));
         }},
    };
    if (tag.find("HomePage") != std::string::npos) return &kHomePage;
    for (const ListSource& source : kLists)
        if (tag == source.tag) return &source;
    return nullptr;
}

// False for an unknown tag and also for "otherUser_Works", whose request depends on an opening
// video that the tag alone cannot supply.
bool LoadVyrSpaceVideoInfo::LoadsList(const std::string& tag) {
    const ListSource* source = SourceOf(tag);
    return source && !source->needsStartVideo;
}

// Gives an empty token while no VyrSpaceConfig instance exists.
std::string LoadVyrSpaceVideoInfo::Token() const {
    return VyrSpaceConfig::hasInstance() ? VyrSpaceConfig::instance()->m_localToken() : std::string();
}

// The opening video has to be in the play list before this runs, as the first entry is taken as
// the picked one. With an empty list startVideoInfo keeps its value.
void LoadVyrSpaceVideoInfo::onStart() {
    m_VyrSpacePlayerSlideCtrl = getComponent<VyrSpacePlayerSlideCtrl>();
    if (VyrSpacePlayerSlideCtrl* feed = m_VyrSpacePlayerSlideCtrl.get(); feed && !feed->playList.empty())
        startVideoInfo = feed->playList.front();
}

// Without this, a request that never gets its answer would leave the flag set and block loading
// after the component is enabled again.
void LoadVyrSpaceVideoInfo::onDisable() { isLoadVideoIng = false; }

void LoadVyrSpaceVideoInfo::onUpdate() {
    VyrSpacePlayerSlideCtrl* feed = m_VyrSpacePlayerSlideCtrl.get();
    if (!feed) return;
    // With 100 entries and a page size of 50, loading starts from index 50. The cast to int
    // matters for short lists: 1 - 50 gives -49, so a feed holding only its opening video loads at
    // once.
    if (feed->ContentIndex() < int(feed->playList.size()) - pageSize) return;
    // Unscaled time keeps the interval independent of the game's time scale. loadTime starts at
    // -100, so the first trigger does not wait.
    double now = engine().time().unscaledTime();
    if (now - loadTime > kTriggerSeconds) {
        loadTime = now;
        LoadVideoInfo();
    }
}

// Mirrors the test in onUpdate: after a trigger at 10 s, this gives 2 at 11 s and stays at 0 from
// 13 s on.
double LoadVyrSpaceVideoInfo::nextAttemptIn() const {
    return std::max(0.0, loadTime + kTriggerSeconds - engine().time().unscaledTime());
}

void LoadVyrSpaceVideoInfo::RetryNow() {
    if (isLoadVideoIng || isLoadPageEnd) return;
    // The frame trigger then waits its usual time after this attempt.
    loadTime = engine().time().unscaledTime();
    LoadVideoInfo();
}

void LoadVyrSpaceVideoInfo::LoadVideoInfo() {
    if (isLoadVideoIng || isLoadPageEnd) return;
    VyrSpacePlayerSlideCtrl* feed = m_VyrSpacePlayerSlideCtrl.get();
    if (!feed) return;
    // Set before the request exists, so that a reply which arrives immediately clears the flag
    // instead of being overwritten by it.
    isLoadVideoIng = true;
    // The first load finds the flag false and asks for page 1. In lists read by AppendCatalogue
    // only a page with entries sets it, so a failed page is asked for again under the same number.
    if (canAddPageIndex) {
        canAddPageIndex = false;
        ++pageIndex;
    }
    const ListSource* source = SourceOf(loadTag);
    if (!source) {
        engine::Log::warning(std::string(kClass) + "==>未知 loadTag :" + loadTag);
        loadsNothing_ = true;
        return;
    }
    engine::Routine request = source->request(*this, Token());
    if (!request) return;
    startRoutine(std::move(request));
}

LumoraSpace::RequestCallback LoadVyrSpaceVideoInfo::Completion(Kind kind) {
    return [this, kind](int code, const std::optional<std::string>& text) {
        isLoadVideoIng = false;
        // Drops the old total before the reply is read; only a page with entries sets it again.
        if (kind == Kind::Yangsheng) videoTotal = 0;
        if (code != 1) {
            RecordTransportFailure(code);
            if (kind == Kind::HomePage)
                engine::Log::error(std::string(kClass) + ".GetVideosByTypeAndFormat==>" + std::to_string(code));
            return;
        }
        // A success without text is read as an empty body and left for ReadPage to judge.
        const std::string body = text.value_or("");
        if (kind == Kind::User) {
            AddlistVideoInfoForUserContent(body);
            return;
        }
        // An unreadable or empty page leaves the start entry where it is.
        if (AppendCatalogue(body) && kind == Kind::Yangsheng) RemoveStartEntries();
    };
}

void LoadVyrSpaceVideoInfo::AddlistVideoInfo(const std::string& result) { AppendCatalogue(result); }

void LoadVyrSpaceVideoInfo::RecordTransportFailure(int code) {
    TransportFailure failure = TransportFailureOf(code);
    lastFailure_ = failure.why;
    lastHttpStatus_ = failure.httpStatus;
}

// Two checks in order: the text must parse, and the service's own code must be 200. That code is
// separate from the transport code 1 tested in Completion. The HTTP status is reset because the
// failures recorded here come from a reply that did arrive.
bool LoadVyrSpaceVideoInfo::ReadPage(const std::string& result, RootData<VideoInfoList>& page) {
    lastHttpStatus_ = 0;
    if (!LumoraSpace::FromJson(result, page)) lastFailure_ = LoadFailure::Unreadable;
    else if (page.code != 200) lastFailure_ = LoadFailure::Refused;
    else lastFailure_ = LoadFailure::None;
    return lastFailure_ == LoadFailure::None;
}

bool LoadVyrSpaceVideoInfo::AppendCatalogue(const std::string& result) {
    VyrSpacePlayerSlideCtrl* feed = m_VyrSpacePlayerSlideCtrl.get();
    RootData<VideoInfoList> page;
    if (!ReadPage(result, page)) {
        engine::Log::warning(std::string(kClass) + ".AddlistVideoInfo==>" + result);
        return false;
    }
    // An empty page is how the end of the list is recognised; it is not recorded as a failure.
    if (page.data.empty()) {
        isLoadPageEnd = true;
        return false;
    }
    videoTotal = page.total;
    if (feed)
        for (auto& v : page.data)
            if (v) feed->playList.push_back(v);
    canAddPageIndex = true;
    return true;
}

// Removes all entries with the opening video's id, including a copy in the page just added: [S]
// followed by a page [A, S, B] ends as [A, B].
void LoadVyrSpaceVideoInfo::RemoveStartEntries() {
    VyrSpacePlayerSlideCtrl* feed = m_VyrSpacePlayerSlideCtrl.get();
    if (!feed || !startVideoInfo) return;
    const std::string id = startVideoInfo->id;
    auto& list = feed->playList;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& v) { return v && v->id == id; }), list.end());
}

// Appends a page and, until isRefreshIndex is set, looks for the picked video in it. The feed must
// still have its single opening entry at the front, because that entry is erased when the real one
// turns up.
void LoadVyrSpaceVideoInfo::AddlistVideoInfoForUserContent(const std::string& result) {
    VyrSpacePlayerSlideCtrl* feed = m_VyrSpacePlayerSlideCtrl.get();
    RootData<VideoInfoList> page;
    if (!ReadPage(result, page)) {
        engine::Log::warning(std::string(kClass) + ".AddlistVideoInfo(User)==>" + result);
        return;
    }
    if (page.data.empty()) {
        isLoadPageEnd = true;
        return;
    }
    videoTotal = page.total;
    if (!feed) return;
    // Without a picked video there is nothing to find: the list continues in order.
    if (!startVideoInfo) isRefreshIndex = true;
    int found = -1;
    for (auto& v : page.data) {
        if (!v) continue;
        feed->playList.push_back(v);
        // Only the first copy replaces the single start entry.
        if (!isRefreshIndex && found < 0 && v->id == startVideoInfo->id) {
            feed->playList.erase(feed->playList.begin());
            // The size is read after the erase, so it gives the copy's final place: [S] plus A, B,
            // S has four entries, three after the erase, and found is 2.
            found = int(feed->playList.size()) - 1;
        }
    }
    if (!isRefreshIndex) {
        if (found >= 0) {
            isRefreshIndex = true;
            // Moves the feed only after the whole page is in the list, so the index and the
            // entries after it are in place.
            feed->SetContentIndex(found);
        } else {
            // The picked video is further on, so the next page is requested now without waiting
            // for the frame trigger. This works because Completion has already cleared the
            // in-flight flag; an empty page ends the search.
            canAddPageIndex = true;
            LoadVideoInfo();
        }
    }
    canAddPageIndex = true;
}
