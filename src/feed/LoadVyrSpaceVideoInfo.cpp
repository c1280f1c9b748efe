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

bool LoadVyrSpaceVideoInfo::LoadsList(const std::string& tag) {
    static const char* const kLists[] = {"ShortVideos",
                                         "FollowUserVideos",
                                         "RecommendPage_FoodVideo",
                                         "RecommendPage_FitnessVideo",
                                         "RecommendPage_Yangsheng",
                                         "user_Works",
                                         "user_Privacy",
                                         "user_Collect",
                                         "user_Likes",
                                         "SearchVideo"};
    if (tag.find("HomePage") != std::string::npos) return true;
    for (const char* t : kLists)
        if (tag == t) return true;
    return false;
}

std::string LoadVyrSpaceVideoInfo::Token() const {
    return VyrSpaceConfig::hasInstance() ? VyrSpaceConfig::instance()->m_localToken() : std::string();
}

void LoadVyrSpaceVideoInfo::onStart() {
    m_VyrSpacePlayerSlideCtrl = getComponent<VyrSpacePlayerSlideCtrl>();
    if (VyrSpacePlayerSlideCtrl* feed = m_VyrSpacePlayerSlideCtrl.get(); feed && !feed->playList.empty())
        startVideoInfo = feed->playList.front();
}

void LoadVyrSpaceVideoInfo::onDisable() { isLoadVideoIng = false; }

void LoadVyrSpaceVideoInfo::onUpdate() {
    VyrSpacePlayerSlideCtrl* feed = m_VyrSpacePlayerSlideCtrl.get();
    if (!feed) return;
    if (feed->ContentIndex() < int(feed->playList.size()) - pageSize) return;
    double now = engine().time().unscaledTime();
    if (now - loadTime > kTriggerSeconds) {
        loadTime = now;
        LoadVideoInfo();
    }
}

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
    isLoadVideoIng = true;
    if (canAddPageIndex) {
        canAddPageIndex = false;
        ++pageIndex;
    }
    const std::string token = Token();
    FeedContentClient& c = *content;
    engine::Routine request;
    const std::string& tag = loadTag;
    if (tag.find("HomePage") != std::string::npos) {
        int format = 0;
        if (tag == "HomePage_2d") format = 1;
        else if (tag == "HomePage_3d") format = 2;
        else if (tag == "HomePage_vr") format = 3;
        request = c.GetVideosByTypeAndFormat(token, kShortVideo, format, pageIndex, pageSize,
                                             Completion(Kind::HomePage));
    } else if (tag == "ShortVideos") {
        request = c.GetVideosByTypeAndFormat(token, kShortVideo, 0, pageIndex, pageSize, Completion(Kind::Catalogue));
    } else if (tag == "FollowUserVideos") {
        request = c.GetFollowVideosList(token, pageIndex, pageSize, Completion(Kind::Catalogue));
    } else if (tag == "RecommendPage_FoodVideo") {
        request = c.GetRecommendVideosByType(token, 80, pageIndex, pageSize, Completion(Kind::Catalogue));
    } else if (tag == "RecommendPage_FitnessVideo") {
        request = c.GetRecommendVideosByType(token, 81, pageIndex, pageSize, Completion(Kind::Catalogue));
    } else if (tag == "RecommendPage_Yangsheng") {
        int count = int(feed->playList.size());
        if (videoTotal > 0 && videoTotal < count + pageSize) {
            isLoadPageEnd = true;
            pageSize = videoTotal - count;
            if (pageSize <= 0) return;
        }
        request = c.GetRecommendVideosByType(token, 82, pageIndex, pageSize, Completion(Kind::Yangsheng));
    } else if (tag == "user_Works") {
        request = c.GetUserVideos(token, pageIndex, pageSize, Completion(Kind::User));
    } else if (tag == "user_Privacy") {
        request = c.GetMyPrivateVideos(token, pageIndex, pageSize, Completion(Kind::User));
    } else if (tag == "user_Collect") {
        request = c.GetUserCollectHistory(token, pageIndex, pageSize, Completion(Kind::User));
    } else if (tag == "user_Likes") {
        request = c.GetUserLikeHistory(token, pageIndex, pageSize, Completion(Kind::User));
    } else if (tag == "otherUser_Works") {
        if (!startVideoInfo || startVideoInfo->user_id.empty()) {
            loadsNothing_ = true;
            return;
        }
        request = c.GetUserVideosByUserId(token, startVideoInfo->user_id, pageIndex, pageSize, Completion(Kind::User));
    } else if (tag == "SearchVideo") {
        request = c.QueryVideos(searchKeyword, pageIndex, pageSize, Completion(Kind::Catalogue));
    } else {
        engine::Log::warning(std::string(kClass) + "==>未知 loadTag :" + tag);
        loadsNothing_ = true;
        return;
    }
    startRoutine(std::move(request));
}

LumoraSpace::RequestCallback LoadVyrSpaceVideoInfo::Completion(Kind kind) {
    return [this, kind](int code, const std::optional<std::string>& text) {
        isLoadVideoIng = false;
        if (kind == Kind::Yangsheng) videoTotal = 0;
        if (code != 1) {
            RecordTransportFailure(code);
            if (kind == Kind::HomePage)
                engine::Log::error(std::string(kClass) + ".GetVideosByTypeAndFormat==>" + std::to_string(code));
            return;
        }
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

void LoadVyrSpaceVideoInfo::RemoveStartEntries() {
    VyrSpacePlayerSlideCtrl* feed = m_VyrSpacePlayerSlideCtrl.get();
    if (!feed || !startVideoInfo) return;
    const std::string id = startVideoInfo->id;
    auto& list = feed->playList;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& v) { return v && v->id == id; }), list.end());
}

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
            found = int(feed->playList.size()) - 1;
        }
    }
    if (!isRefreshIndex) {
        if (found >= 0) {
            isRefreshIndex = true;
            feed->SetContentIndex(found);
        } else {
            canAddPageIndex = true;
            LoadVideoInfo();
        }
    }
    canAddPageIndex = true;
}
