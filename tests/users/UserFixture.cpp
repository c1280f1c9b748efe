/*
 * Serves the user pages in tests without a network. Each overridden request turns its arguments
 * into one line of text and hands it to Answer with the method's name, the key under which
 * standing and queued replies are filed. UserJson and VideoPage build reply bodies, and User
 * builds a record directly. The fixture registers templates, adds the pages and gives their
 * manager the scripted client; tests then sign in, open a page and run frames until tiles appear.
 */
#include "UserFixture.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/AnimLoading.h"
#include "content/JsonRecord.h"
#include "scenes/UserPageScene.h"
#include "service/VyrTouch.h"
#include "users/ContentVideosUser.h"

namespace vyrtest {

namespace {
std::string N(int n) { return std::to_string(n); }
// Tests compare this wording literally: page 1 of size 6 reads "page 1, size 6".
std::string Paging(int page, int size) { return "page " + N(page) + ", size " + N(size); }
}  // namespace

// Default replies, so a test scripts just the requests it cares about. The lists answer with an
// empty page, which ends them without tiles or retries.
ScriptedUsers::ScriptedUsers() {
    for (const char* m : {"GetUserVideos", "GetMyPrivateVideos", "GetUserCollectHistory", "GetUserLikeHistory",
                          "GetUserBrowseHistory", "GetUserVideosByUserId"})
        standing[m] = {1, R"({"code":200,"data":[]})"};
    // The first number is the transport result and the second the body, so this request arrives
    // but carries a 404 inside.
    standing["GetUserInfoById"] = {1, R"({"code":404,"data":null,"message":"user not found"})"};
    standing["AddUserFollow"] = {1, R"({"code":200,"data":1,"result":true})"};
    standing["SetVideoPublic"] = {1, R"({"code":200,"result":true})"};
}

// The token parameter is unnamed here and in the methods below, so it does not appear in the
// recorded text.
engine::Routine ScriptedUsers::GetUserInfoById(std::string, std::string userId, RequestCallback done) {
    return Answer("GetUserInfoById", "GetUserInfoById(" + userId + ")", std::move(done));
}
engine::Routine ScriptedUsers::AddUserFollow(std::string, std::string target, int state, RequestCallback done) {
    return Answer("AddUserFollow", "AddUserFollow(" + target + ", " + N(state) + ")", std::move(done));
}
engine::Routine ScriptedUsers::GetUserVideos(std::string, int page, int size, RequestCallback done) {
    return Answer("GetUserVideos", "GetUserVideos(" + Paging(page, size) + ")", std::move(done));
}
engine::Routine ScriptedUsers::GetMyPrivateVideos(std::string, int page, int size, RequestCallback done) {
    return Answer("GetMyPrivateVideos", "GetMyPrivateVideos(" + Paging(page, size) + ")", std::move(done));
}
engine::Routine ScriptedUsers::GetUserCollectHistory(std::string, int page, int size, RequestCallback done) {
    return Answer("GetUserCollectHistory", "GetUserCollectHistory(" + Paging(page, size) + ")", std::move(done));
}
engine::Routine ScriptedUsers::GetUserLikeHistory(std::string, int page, int size, RequestCallback done) {
    return Answer("GetUserLikeHistory", "GetUserLikeHistory(" + Paging(page, size) + ")", std::move(done));
}
engine::Routine ScriptedUsers::GetUserBrowseHistory(std::string, int page, int size, RequestCallback done) {
    return Answer("GetUserBrowseHistory", "GetUserBrowseHistory(" + Paging(page, size) + ")", std::move(done));
}
engine::Routine ScriptedUsers::GetUserVideosByUserId(std::string, std::string userId, int page, int size,
                                                     RequestCallback done) {
    return Answer("GetUserVideosByUserId", "GetUserVideosByUserId(" + userId + ", " + Paging(page, size) + ")",
                  std::move(done));
}
engine::Routine ScriptedUsers::SetVideoPublic(std::string, std::string id, bool isPublic, RequestCallback done) {
    return Answer("SetVideoPublic", "SetVideoPublic(" + id + ", " + (isPublic ? "true" : "false") + ")",
                  std::move(done));
}

std::string UserJson(const std::string& id, const std::string& nickname, int likes, int followers, int fans,
                     bool hasFollow) {
    return nlohmann::json{{"code", 200},
                          {"data",
                           {{"id", id},
                            {"nickname", nickname},
                            {"likes_num", likes},
                            {"followers_num", followers},
                            {"fans_num", fans},
                            {"has_follow", hasFollow}}}}
        .dump();
}

// For id "2002" and no nickname this gives meta_id "882002" and nickname "User 2002". Fields not
// set here keep their defaults.
LumoraSpace::UserInfoRef User(const std::string& id, const std::string& nickname) {
    auto u = std::make_shared<LumoraSpace::DataUserInfo>();
    u->id = id;
    u->meta_id = "88" + id;
    u->nickname = nickname.empty() ? "User " + id : nickname;
    return u;
}

// Starts from an explicit array so that no videos gives "data":[] and not null. Entries must not
// be null, as each is dereferenced.
std::string VideoPage(const LumoraSpace::VideoInfoList& videos) {
    nlohmann::json data = nlohmann::json::array();
    // ToJson yields text; parsing it back makes each element an object instead of a quoted string.
    for (auto& v : videos) data.push_back(nlohmann::json::parse(LumoraSpace::ToJson(*v)));
    return nlohmann::json{{"code", 200}, {"data", data}}.dump();
}

// The back list is static and may hold entries from an earlier test, so it is emptied first.
// Templates are registered before the pages are added, and the scripted client is in place before
// the first tick.
UserPageTest::UserPageTest() {
    VyrTouch::GlobalBack.clear();
    AnimLoading::RegisterTemplate(engine);
    scenes::RegisterUserPageTemplates(engine);
    scenes::AddUserPages(engine);
    pages = UserPageManager::instance();
    pages->content = users;
    tick();
}

UserPageTest::~UserPageTest() { VyrTouch::GlobalBack.clear(); }

void UserPageTest::SignIn(const std::string& id, const std::string& nickname) {
    // The numbers are likes 5, followers 6 and fans 7.
    config->HandleUserInfoReply(1, UserJson(id, nickname, 5, 6, 7));
}

UserPageController* UserPageTest::controllerOf(engine::SceneObject* page) {
    return page ? page->getComponent<UserPageController>() : nullptr;
}

UserPageController* UserPageTest::top() const { return controllerOf(pages->lockUserPage()); }

// A null page or a missing grid gives an empty result, but list is used as an index unchecked.
std::vector<PreVideoUser*> UserPageTest::tiles(UserPageController* page, int list) {
    std::vector<PreVideoUser*> out;
    if (!page) return out;
    ContentVideosUser* grid = page->ContentVideosUsers[list].get();
    if (!grid) return out;
    for (auto& t : grid->ListContentObj)
        if (PreVideoUser* tile = t.get()) out.push_back(tile);
    // ListContentObj need not follow the order on screen, so tiles are ordered by their place
    // among siblings.
    std::sort(out.begin(), out.end(),
              [](PreVideoUser* a, PreVideoUser* b) { return a->object().siblingIndex() < b->object().siblingIndex(); });
    return out;
}

// Returns false if the limit of 600 is reached first. More than n tiles also counts as success.
bool UserPageTest::tickUntilTiles(UserPageController* page, int list, size_t n) {
    std::function<bool()> made = [page, list, n] { return tiles(page, list).size() >= n; };
    return tickUntil(made, 600);
}

}  // namespace vyrtest
