/*
 * Creates user pages from one template, tracks which are open and keeps the back stack and the
 * feed in step with them. OpenUserPage picks or creates a page and calls its OpenUserView, which
 * calls back into AddCacheUserPage; CloseUserView likewise calls RemoveCacheUserPage. Those two
 * calls change the page list, the global back stack and the feed's visibility together, so pages
 * should be opened and closed through their controller. Like changes take a separate path,
 * straight to the tiles of the signed-in user's likes list.
 */
#include "users/UserPageManager.h"

#include <algorithm>

#include "app/Debug.h"
#include "app/VyrSpaceConfig.h"
#include "browse/BrowseRoutes.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "feed/VyrSpacePlayerManager.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "service/VyrTouch.h"
#include "users/ContentVideosUser.h"
#include "users/UserContentClient.h"
#include "users/UserPageController.h"
#include "users/UserPageLikeListener.h"

namespace {
// A press on an avatar leads here.
[[maybe_unused]] const bool kRoute = (
    BrowseRoutes::UserPageTarget() =
        [](const LumoraSpace::UserInfoRef& userInfo, bool isLocal) {
            if (UserPageManager* manager = UserPageManager::instance()) manager->OpenUserPage(userInfo, isLocal);
        },
    true);
}  // namespace

namespace {

// Index into ContentVideosUsers, which is ordered by EnumPageTypeUser.
constexpr int kLikesList = 3;

// Accepts null, so callers can pass a Ref whose object is gone.
UserPageController* ControllerOf(engine::SceneObject* page) {
    return page ? page->getComponent<UserPageController>() : nullptr;
}

engine::ui::Button* BackButtonOf(engine::SceneObject* page) {
    UserPageController* c = ControllerOf(page);
    return c ? c->Button_Back.get() : nullptr;
}

// The top feed, when one is open.
VyrSpacePlayerSlideCtrl* OpenFeed() {
    return VyrSpacePlayerManager::hasInstance() ? VyrSpacePlayerManager::instance()->lockPlayer.get() : nullptr;
}

}  // namespace

// A client set beforehand is kept; the default only fills the gap.
void UserPageManager::OnSingletonCreate() {
    if (!content) content = UserContentClient::Default();
    object().addComponent<UserPageLikeListener>();
}

void UserPageManager::OnSingletonDestroy() {
    // The pages go with this scene; their back buttons must not stay on the global stack.
    for (auto& page : cacheUserPages_)
        if (engine::ui::Button* back = BackButtonOf(page.get())) VyrTouch::RemoveGlobalBack(back);
    // Also drops entries whose button no longer exists, which the loop above cannot find through a
    // page.
    auto& stack = VyrTouch::GlobalBack;
    stack.erase(std::remove_if(stack.begin(), stack.end(), [](const auto& r) { return !r; }), stack.end());
    cacheUserPages_.clear();
    lockUserPage_.reset();
    // This Ref is static and outlives the manager, so it has to be cleared explicitly.
    lockUserPageController.reset();
}

// Only success is remembered. A missing template is looked up again, and logged again, at the next
// opening.
bool UserPageManager::LoadPageTemplate() {
    if (!pageTemplateLoaded_) pageTemplateLoaded_ = engine().resources().hasTemplate(kPageTemplate);
    if (!pageTemplateLoaded_) Tools::Debug::LogError(std::string("UserPageManager==>no template ") + kPageTemplate);
    return pageTemplateLoaded_;
}

// Returns null when the template cannot be instantiated or has no controller. In the second case
// the new object is destroyed so that it does not stay in the scene.
engine::SceneObject* UserPageManager::CreatePage(const std::string& name) {
    engine::SceneObject* parent = parentUserPage ? parentUserPage.get() : &object();
    engine::SceneObject* page = engine().resources().instantiate(kPageTemplate, parent);
    if (!page) return nullptr;
    UserPageController* controller = ControllerOf(page);
    if (!controller) {
        Tools::Debug::LogError(std::string("UserPageManager==>no page controller in ") + kPageTemplate);
        engine().destroyImmediate(page);
        return nullptr;
    }
    page->setName(name);
    // Must come before OpenUserView, whose requests would otherwise settle on the default client.
    controller->SetContent(content ? content : UserContentClient::Default());
    return page;
}

void UserPageManager::OpenUserPage(LumoraSpace::UserInfoRef userInfo, bool isLocal) {
    if (!userInfo || userInfo->id.empty()) {
        Tools::Debug::LogWarning("UserPageManager.OpenUserPage=>用户ID 为 Null！");
        return;
    }
    Tools::Debug::Log("UserPageManager.OpenUserPage==> 打开用户页 " + userInfo->id);
    if (!LoadPageTemplate()) return;

    // A feed started on this user's page: closing it reveals the page. Only a
    // feed in view is above that page; one hidden under it stays.
    VyrSpacePlayerSlideCtrl* feed = OpenFeed();
    engine::SceneObject* feedRoot = feed ? feed->parentVyrSpacePlayerSlide.get() : nullptr;
    if (feed && (feedRoot ? feedRoot : &feed->object())->activeInHierarchy()) {
        UserPageController* top = ControllerOf(lockUserPage_.get());
        // For example, with user 7's page on top and a feed in view above it, pressing user 7's
        // avatar presses the feed's back button instead of stacking a second page for user 7.
        if (top && top->m_UserInfo && top->m_UserInfo->id == userInfo->id) {
            if (engine::ui::Button* back = feed->Button_Back.get()) back->press();
            return;
        }
    }

    const LumoraSpace::UserInfoRef* local = VyrSpaceConfig::hasInstance()
                                                ? &VyrSpaceConfig::instance()->m_localUserInfo()
                                                : nullptr;
    engine::SceneObject* page = nullptr;
    // The ID is compared as well as the flag, so the signed-in user's own avatar leads to the
    // reusable page even when the caller passes isLocal as false.
    if (isLocal || (local && *local && (*local)->id == userInfo->id)) {
        // The Ref is empty before the first use or once the page's object is gone; either way a
        // new page is made.
        if (!localUserPage) localUserPage = CreatePage("UserPageController_Local");
        page = localUserPage.get();
        if (UserPageController* c = ControllerOf(page)) c->OpenUserView(true, std::move(userInfo));
    } else {
        page = CreatePage("UserPageController_Other");
        if (UserPageController* c = ControllerOf(page)) c->OpenUserView(false, std::move(userInfo));
    }
    if (!page) return;
    // AddCacheUserPage returns early for a page that is already listed, so the current page is set
    // here for that case too.
    lockUserPage_ = page;
    page->setAsLastSibling();
}

// Called from OpenUserView. A page is listed once, so reopening it does not push its back button a
// second time.
void UserPageManager::AddCacheUserPage(engine::SceneObject* page) {
    if (!page) return;
    for (auto& p : cacheUserPages_)
        if (p.get() == page) return;
    if (engine::ui::Button* back = BackButtonOf(page)) VyrTouch::GlobalBack.emplace_back(back);
    cacheUserPages_.emplace_back(page);
    lockUserPage_ = page;
    if (VyrSpacePlayerSlideCtrl* feed = OpenFeed()) feed->ShowPlayer(false);
}

void UserPageManager::RemoveCacheUserPage(engine::SceneObject* page) {
    auto it = std::find_if(cacheUserPages_.begin(), cacheUserPages_.end(),
                           [page](const auto& p) { return p.get() == page; });
    // A page that is not listed changes nothing, so closing twice neither touches the back stack
    // nor calls the feed again.
    if (it == cacheUserPages_.end()) return;
    if (engine::ui::Button* back = BackButtonOf(page)) VyrTouch::RemoveGlobalBack(back);
    cacheUserPages_.erase(it);
    // Pages that went with their objects some other way are no longer open either.
    cacheUserPages_.erase(std::remove_if(cacheUserPages_.begin(), cacheUserPages_.end(),
                                         [](const auto& p) { return !p; }),
                          cacheUserPages_.end());
    // The newest remaining page becomes current: with A and B open, closing B makes it A.
    if (cacheUserPages_.empty()) lockUserPage_.reset();
    else lockUserPage_ = cacheUserPages_.back();
    if (VyrSpacePlayerSlideCtrl* feed = OpenFeed()) feed->ShowPlayer(true);
}

// Acts only while the signed-in user's page is in view, and only on tiles the likes list already
// has; no tile is created here.
void UserPageManager::RefreshContentVideosUsers_Like(const LumoraSpace::VideoInfoRef& videoInfo) {
    if (!videoInfo || !hasInstance()) return;
    engine::SceneObject* local = instance()->localUserPage.get();
    if (!local || !local->activeInHierarchy()) return;
    UserPageController* controller = ControllerOf(local);
    lockUserPageController = controller;
    if (!controller || int(controller->ContentVideosUsers.size()) <= kLikesList) return;
    ContentVideosUser* likes = controller->ContentVideosUsers[kLikesList].get();
    if (!likes) return;
    // Tiles are matched by video ID, since the feed may hold a different record of the same video.
    // An unliked tile is hidden, not removed, so a later like can bring it back at the top.
    for (auto& ref : likes->ListContentObj) {
        PreVideoUser* tile = ref.get();
        if (!tile || !tile->m_PreVideo.videoInfo || tile->m_PreVideo.videoInfo->id != videoInfo->id) continue;
        if (videoInfo->is_like) {
            tile->object().setActive(true);
            tile->object().setAsFirstSibling();
        } else {
            tile->object().setActive(false);
        }
    }
}
