/*
 * Loads one tab of a user page, page by page, and adds the videos as tiles. LoadVideosData picks
 * the request from the tab and the page's owner and starts it as a routine; its callback clears
 * the loading flag and passes the reply to LoadUserVideo, which adds tiles, marks the end or
 * reports a failure. The paging fields link these steps: InitData resets them, and the page number
 * moves on only after a page that held videos.
 */
#include "users/ContentVideosUser.h"

#include "app/VyrSpaceConfig.h"
#include "browse/VideoListReply.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "users/UserContentClient.h"
#include "users/UserPageController.h"

using LumoraSpace::EnumPageTypeUser;
using LumoraSpace::EnumVideoTag;

void ContentVideosUser::OnContentCreate() {
    InitData();
    templatePath = "Prefabs/UserPage/";
    templateName = "PreVideoUser";
}

void ContentVideosUser::OnContentStart() {
    userPageController();
    if (!animLoading) {
        animLoading = AnimLoading::AddAnimLoading(ParentPanel.get());
        // Below the tiles, where the next page will appear.
        if (AnimLoading* a = animLoading.get())
            engine::ui::rectOf(a->object()).place({0.5f, 0.0f}, {0.5f, 0.5f}, {0, 56}, {0.64f, 0.64f});
    }
}

void ContentVideosUser::OnContentUpdate() {
    // The state view says "loading" itself while the list is empty.
    const bool viewShows = stateView && stateView->state() != ListStateView::State::Hidden;
    if (AnimLoading* a = animLoading.get()) a->isLoading = isLoadVideoIng && !viewShows;
    if (engine::ui::Text* empty = Text_Empty.get()) {
        // An empty list counts as known only after a reply without videos; while loading or after
        // a failure the label stays hidden. Tiles still queued count as content.
        const bool none = isLoadPageEnd && ListContentObj.empty() && QueueContentObjs.empty();
        if (empty->object().activeSelf() != none) empty->object().setActive(none);
    }
}

std::string ContentVideosUser::EmptyTitle() const { return Text_Empty ? "" : BaseContentVideos::EmptyTitle(); }

UserPageController* ContentVideosUser::userPageController() {
    // The lookup through the parents is repeated until it finds the page, then the cached
    // reference is used.
    if (!m_UserPageController) m_UserPageController = object().getComponentInParent<UserPageController>();
    return m_UserPageController.get();
}

// The refresh comes first, so the paging state is back at page 1 before the list opens.
void ContentVideosUser::OpenPage() {
    RefreshContent();
    OpenContent();
}

void ContentVideosUser::ClosePage() { CloseContent(); }

void ContentVideosUser::RefreshContent() {
    InitData();
    InitContent();
}

void ContentVideosUser::InitData() {
    isLoadVideoIng = false;
    canAddPageIndex = false;
    isLoadPageEnd = false;
    pageIndex = 1;
    loadPagesize = kPageSize;
}

std::string ContentVideosUser::VideoTag() {
    const UserPageController* page = userPageController();
    // Without a page controller the list is treated as the signed-in user's own.
    if (!page || page->isLocalUser) {
        switch (m_pageType) {
            case EnumPageTypeUser::Works: return ToString(EnumVideoTag::user_Works);
            case EnumPageTypeUser::Privacy: return ToString(EnumVideoTag::user_Privacy);
            case EnumPageTypeUser::Collect: return ToString(EnumVideoTag::user_Collect);
            case EnumPageTypeUser::Likes: return ToString(EnumVideoTag::user_Likes);
            case EnumPageTypeUser::History: return ToString(EnumVideoTag::user_History);
        }
        return "";
    }
    return m_pageType == EnumPageTypeUser::Works ? ToString(EnumVideoTag::otherUser_Works) : "";
}

void ContentVideosUser::LoadVideosData(int pageSize) {
    UserPageController* page = userPageController();
    if (!page) return;
    const std::string tag = VideoTag();
    // Tabs hidden on another user's page have no list to fetch.
    if (tag.empty()) return;
    // One request at a time, and none after the end. The checks that return early all come before
    // the flag is set, because a return after it would block later loads until InitData.
    if (isLoadVideoIng || isLoadPageEnd) return;
    isLoadVideoIng = true;
    // The step is taken here rather than when the reply arrives. If page 1 brought videos, this
    // call asks for page 2; should that fail, canAddPageIndex stays false and the next call asks
    // for page 2 again.
    if (canAddPageIndex) {
        canAddPageIndex = false;
        ++pageIndex;
    }
    const std::string token = VyrSpaceConfig::hasInstance() ? VyrSpaceConfig::instance()->m_localToken() : "";
    UserContentClient& content = page->Content();
    // The reply may arrive after this list is gone, so the callback holds a reference it can test
    // instead of a bare pointer. The tag is copied, so the tiles carry the one that was valid when
    // the request started.
    engine::Ref<ContentVideosUser> self(this);
    auto done = [self, tag](int code, const std::optional<std::string>& text) {
        ContentVideosUser* grid = self.get();
        if (!grid) return;
        // Cleared before the reply is read, so that failed and empty replies also allow another
        // load.
        grid->isLoadVideoIng = false;
        grid->LoadUserVideo(code, text, tag);
    };
    // Only the works tab gets this far for another user, since the other tabs have an empty tag
    // and returned above.
    if (!page->isLocalUser) {
        const std::string userId = page->m_UserInfo ? page->m_UserInfo->id : "";
        startRoutine(content.GetUserVideosByUserId(token, userId, pageIndex, pageSize, done));
        return;
    }
    switch (m_pageType) {
        case EnumPageTypeUser::Works: startRoutine(content.GetUserVideos(token, pageIndex, pageSize, done)); break;
        case EnumPageTypeUser::Privacy:
            startRoutine(content.GetMyPrivateVideos(token, pageIndex, pageSize, done));
            break;
        case EnumPageTypeUser::Collect:
            startRoutine(content.GetUserCollectHistory(token, pageIndex, pageSize, done));
            break;
        case EnumPageTypeUser::Likes: startRoutine(content.GetUserLikeHistory(token, pageIndex, pageSize, done)); break;
        case EnumPageTypeUser::History:
            startRoutine(content.GetUserBrowseHistory(token, pageIndex, pageSize, done));
            break;
    }
}

void ContentVideosUser::LoadUserVideo(int code, const std::optional<std::string>& result, const std::string& videoTag) {
    VideoListReply reply = VideoListReply::Read(object().name(), code, result);
    if (!reply.ok) {
        LoadFailed(reply.failure, reply.httpStatus);
        return;
    }
    LoadSucceeded();
    // An empty page is the sign of the end; a short one is not. With 6 per page and 8 videos, page
    // 2 brings 2 and page 3 ends the list.
    if (reply.root.data.empty()) {
        isLoadPageEnd = true;
        return;
    }
    AddContentPreVideos(reply.root.data, videoTag);
    canAddPageIndex = true;
}
