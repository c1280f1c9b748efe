#pragma once
// Keeps one feed's play list filled from the content service while the user
// slides through it: the list the feed was opened from (its load tag) is
// requested a page at a time once the user is within a page of its end. For
// the user lists it also finds the picked video in the loaded pages and moves
// the feed there. It keeps how the last request went, so the feed can say
// why it has nothing to show. Lives on the feed's object; main thread only.
#include <memory>
#include <optional>
#include <string>

#include "browse/ListStateView.h"
#include "content/DataVideoInfo.h"
#include "content/RootData.h"
#include "engine/core/Component.h"
#include "feed/FeedContentClient.h"

class VyrSpacePlayerSlideCtrl;

class LoadVyrSpaceVideoInfo : public engine::Component {
public:
    std::string loadTag;
    // The words a "SearchVideo" feed lists the results of.
    std::string searchKeyword;
    int pageIndex = 1;
    int pageSize = 50;
    LumoraSpace::VideoInfoRef startVideoInfo;
    int videoTotal = 0;

    std::shared_ptr<FeedContentClient> content = FeedContentClient::Default();

    void SetInfo(const std::string& tag) { loadTag = tag; }
    void LoadVideoInfo();
    void AddlistVideoInfo(const std::string& result);
    void AddlistVideoInfoForUserContent(const std::string& result);

    // Asks for the page now instead of at the next trigger (nothing while a
    // request is in flight or the list is complete).
    void RetryNow();

    bool isLoading() const { return isLoadVideoIng; }
    bool isEnd() const { return isLoadPageEnd; }
    // The tag names no list to load: the feed keeps what it was opened with.
    bool loadsNothing() const { return loadsNothing_; }
    // How the last answered request failed (None after a page was read).
    LoadFailure lastFailure() const { return lastFailure_; }
    long lastHttpStatus() const { return lastHttpStatus_; }
    // Seconds until the frame trigger asks again (0 when it may now).
    double nextAttemptIn() const;

    // Whether a feed opened with tag has a list to page in.
    static bool LoadsList(const std::string& tag);

protected:
    void onStart() override;
    void onUpdate() override;
    void onDisable() override;

private:
    enum class Kind { Catalogue, HomePage, Yangsheng, User };
    struct ListSource;
    // The row of the list tag pages in; nullptr for a tag with no list.
    static const ListSource* SourceOf(const std::string& tag);
    // Clears the in-flight flag, then hands a reply to the appender of its kind.
    LumoraSpace::RequestCallback Completion(Kind kind);
    // true when the page added entries.
    bool AppendCatalogue(const std::string& result);
    void RemoveStartEntries();
    std::string Token() const;
    // Reads a page; records why it failed. True for a readable code 200.
    bool ReadPage(const std::string& result, LumoraSpace::RootData<LumoraSpace::VideoInfoList>& page);
    void RecordTransportFailure(int code);

    bool canAddPageIndex = false;
    bool isLoadVideoIng = false;
    bool isLoadPageEnd = false;
    bool isRefreshIndex = false;
    bool loadsNothing_ = false;
    LoadFailure lastFailure_ = LoadFailure::None;
    long lastHttpStatus_ = 0;
    double loadTime = -100;
    engine::Ref<VyrSpacePlayerSlideCtrl> m_VyrSpacePlayerSlideCtrl;
};
