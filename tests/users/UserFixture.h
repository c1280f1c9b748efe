#pragma once
// The user pages on the feed fixture: the page and tile templates, the pages'
// canvas and manager, and a content client for the pages that answers from a
// script and records every request.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "support/FeedFixture.h"
#include "users/PreVideoUser.h"
#include "users/UserContentClient.h"
#include "support/ScriptedReplies.h"
#include "users/UserPageController.h"
#include "users/UserPageManager.h"

namespace vyrtest {

class ScriptedUsers : public UserContentClient, public ScriptedReplies {
public:
    ScriptedUsers();

    engine::Routine GetUserInfoById(std::string token, std::string userId, RequestCallback done) override;
    engine::Routine AddUserFollow(std::string token, std::string targetUsers, int state, RequestCallback done) override;
    engine::Routine GetUserVideos(std::string token, int page, int pagesize, RequestCallback done) override;
    engine::Routine GetMyPrivateVideos(std::string token, int page, int pagesize, RequestCallback done) override;
    engine::Routine GetUserCollectHistory(std::string token, int page, int pagesize, RequestCallback done) override;
    engine::Routine GetUserLikeHistory(std::string token, int page, int pagesize, RequestCallback done) override;
    engine::Routine GetUserBrowseHistory(std::string token, int page, int pagesize, RequestCallback done) override;
    engine::Routine GetUserVideosByUserId(std::string token, std::string userId, int page, int pagesize,
                                          RequestCallback done) override;
    engine::Routine SetVideoPublic(std::string token, std::string id, bool isPublic, RequestCallback done) override;
};

// A user record as the service sends it.
std::string UserJson(const std::string& id, const std::string& nickname, int likes = 0, int followers = 0, int fans = 0,
                     bool hasFollow = false);
LumoraSpace::UserInfoRef User(const std::string& id, const std::string& nickname = "");
// {"code":200,"data":[...]} of these videos.
std::string VideoPage(const LumoraSpace::VideoInfoList& videos);
// Whether the object exists and shows (itself and every parent active).
inline bool Shown(const engine::SceneObject* o) { return o && o->activeInHierarchy(); }

class UserPageTest : public FeedTest {
protected:
    std::shared_ptr<ScriptedUsers> users = std::make_shared<ScriptedUsers>();
    UserPageManager* pages = nullptr;

    UserPageTest();
    ~UserPageTest() override;

    // The configuration's signed-in user, as the user poll would set it.
    void SignIn(const std::string& id, const std::string& nickname);
    UserPageController* top() const;
    static UserPageController* controllerOf(engine::SceneObject* page);
    // The tiles of a page's list, shown or hidden, in sibling order.
    static std::vector<PreVideoUser*> tiles(UserPageController* page, int list);
    // Runs frames until the list has made n tiles.
    bool tickUntilTiles(UserPageController* page, int list, size_t n);
};

}  // namespace vyrtest
