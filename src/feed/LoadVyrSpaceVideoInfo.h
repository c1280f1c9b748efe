#pragma once
// Keeps one feed's play list filled from the content service while the user
// slides through it: the list the feed was opened from (its load tag) is
// requested a page at a time once the user is within a page of its end. For
// the user lists it also finds the picked video in the loaded pages and moves
// the feed there. Lives on the feed's object; main thread only.
#include <memory>
#include <optional>
#include <string>

#include "content/DataVideoInfo.h"
#include "engine/core/Component.h"
#include "feed/FeedContentClient.h"

class VyrSpacePlayerSlideCtrl;

class LoadVyrSpaceVideoInfo : public engine::Component {
public:
    std::string loadTag;
    int pageIndex = 1;
    int pageSize = 50;
    LumoraSpace::VideoInfoRef startVideoInfo;
    int videoTotal = 0;

    std::shared_ptr<FeedContentClient> content = FeedContentClient::Default();

    void SetInfo(const std::string& tag) { loadTag = tag; }
    void LoadVideoInfo();
    void AddlistVideoInfo(const std::string& result);
    void AddlistVideoInfoForUserContent(const std::string& result);

    bool isLoading() const { return isLoadVideoIng; }
    bool isEnd() const { return isLoadPageEnd; }

protected:
    void onStart() override;
    void onUpdate() override;
    void onDisable() override;

private:
    enum class Kind { Catalogue, HomePage, Yangsheng, User };
    // Clears the in-flight flag, then hands a reply to the appender of its kind.
    LumoraSpace::RequestCallback Completion(Kind kind);
    // true when the page added entries.
    bool AppendCatalogue(const std::string& result);
    void RemoveStartEntries();
    std::string Token() const;

    bool canAddPageIndex = false;
    bool isLoadVideoIng = false;
    bool isLoadPageEnd = false;
    bool isRefreshIndex = false;
    double loadTime = -100;
    engine::Ref<VyrSpacePlayerSlideCtrl> m_VyrSpacePlayerSlideCtrl;
};
