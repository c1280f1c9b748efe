#pragma once
// The one entry point for playing an online video: films and interactive
// videos go to their own scenes, everything else opens a short-video feed
// (with a loader that continues the list it came from). Keeps the stack of
// open feeds, receives the service's custom commands and reports the playing
// video's state back to the service. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "app/BaseMonoSingleton.h"
#include "content/DataVideoInfo.h"
#include "feed/FeedContentClient.h"
#include "service/IVyrMenuEventCustom.h"

class VyrSpacePlayerSlideCtrl;

class VyrSpacePlayerManager : public app::BaseMonoSingleton<VyrSpacePlayerManager>, public IVyrMenuEventCustom {
public:
    static constexpr const char* kFeedTemplate = "VyrSpacePlayerSlide";

    engine::Ref<VyrSpacePlayerSlideCtrl> lockPlayer;
    std::vector<engine::Ref<VyrSpacePlayerSlideCtrl>> cachePlayerPages;
    bool isAutoPlayNext = false;
    // Handed to every feed this manager opens.
    std::shared_ptr<FeedContentClient> content = FeedContentClient::Default();

    // Last states reported to the service; every new centre video resets them.
    static inline bool vyrtouchStatePlay = false;
    static inline bool vyrtouchStateLike = false;
    static inline bool vyrtouchStateDanmu = false;

    void OpenPlayerView(const std::string& videoTag, const LumoraSpace::VideoInfoRef& startVideoInfo);
    void OpenPlayerView(const LumoraSpace::VideoInfoList& videoInfos, int startIndex);
    // A feed of the search results for keyword, from the first.
    VyrSpacePlayerSlideCtrl* OpenSearchResults(const std::string& keyword);
    VyrSpacePlayerSlideCtrl* CreatePlayer(LumoraSpace::VideoInfoRef startVideoInfo, const std::string& loadTag);
    VyrSpacePlayerSlideCtrl* CreatePlayer(const LumoraSpace::VideoInfoList* startVideoInfo, int startVideoContentIndex,
                                          const std::string& loadTag);

    void AddCachePlayer(VyrSpacePlayerSlideCtrl* feed);
    void RemoveCachePlayer(VyrSpacePlayerSlideCtrl* feed);
    void AutoPlayNext();

    void OnCUSTOM(const std::optional<std::string>& customValue, const std::optional<std::string>& json) override;

    void UpdateVideoStateToAS();
    static void UpdateVideoStateToAS(const LumoraSpace::DataVideoInfo& videoInfo);

    // Back to the start-of-run state (tests).
    static void ResetReportedStates();

protected:
    void OnSingletonDestroy() override;
    void onStart() override;
    void onUpdate() override;

private:
    VyrSpacePlayerSlideCtrl* InstantiateFeed();
    static void LoadPlayerScene(const LumoraSpace::VideoInfoRef& video, const char* sceneName);
};
