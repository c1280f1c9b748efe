#pragma once
// Opens user pages: one page for the signed-in user, created on first use and
// reused, and a fresh page for every other user opened, stacked on top of
// each other and of the short-video feed. The open pages are kept oldest
// first; each open page has its back button on the global back stack, so
// BACK closes them from the top down. An open page hides the feed; closing
// one shows the feed again. The feed's like changes reach the likes list
// through a UserPageLikeListener the manager puts on its own object (the
// feed knows only its listener interface). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/BaseMonoSingleton.h"
#include "content/DataUserInfo.h"
#include "content/DataVideoInfo.h"

class UserContentClient;
class UserPageController;

class UserPageManager : public app::BaseMonoSingleton<UserPageManager> {
public:
    static constexpr const char* kPageTemplate = "Prefabs/UserPage/UserPageController_Base";

    engine::Ref<engine::SceneObject> parentUserPage;  // from the scene
    engine::Ref<engine::SceneObject> localUserPage;
    // Handed to every page this manager creates.
    std::shared_ptr<UserContentClient> content;

    void OpenUserPage(LumoraSpace::UserInfoRef userInfo, bool isLocal);
    void AddCacheUserPage(engine::SceneObject* page);
    void RemoveCacheUserPage(engine::SceneObject* page);

    // After the wearer liked or unliked a video: the signed-in user's likes
    // list shows the video at its top, or hides it.
    static void RefreshContentVideosUsers_Like(const LumoraSpace::VideoInfoRef& videoInfo);

    engine::SceneObject* lockUserPage() const { return lockUserPage_.get(); }
    const std::vector<engine::Ref<engine::SceneObject>>& cacheUserPages() const { return cacheUserPages_; }

protected:
    void OnSingletonCreate() override;
    void OnSingletonDestroy() override;

private:
    engine::SceneObject* CreatePage(const std::string& name);
    bool LoadPageTemplate();

    engine::Ref<engine::SceneObject> lockUserPage_;
    std::vector<engine::Ref<engine::SceneObject>> cacheUserPages_;
    bool pageTemplateLoaded_ = false;
    static inline engine::Ref<UserPageController> lockUserPageController;
};
