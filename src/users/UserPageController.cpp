/*
 * Draws one user page from a shared user record and updates that record from the service's
 * answers. OpenUserView stores the record, draws it, opens the current tab, registers with the
 * manager and starts a delayed fetch that writes fresh counters into the record and draws again. A
 * follow press runs through OnClickButtonfollowers and SetServerState_UserFollow to
 * OnFollowAnswer, and the button changes only once the service has confirmed. Before the first
 * opening m_UserInfo is null, so the drawing code treats null as an empty page.
 */
#include "users/UserPageController.h"

#include <charconv>
#include <chrono>

#include "app/GameHintManager.h"
#include "app/VyrSpaceConfig.h"
#include "content/RootData.h"
#include "content/VyrSpaceData.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiFactory.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "browse/ClassUserImg.h"
#include "users/ContentVideosUser.h"
#include "users/UserContentClient.h"
#include "users/UserPageManager.h"
#include "users/UserTexts.h"

using LumoraSpace::EnumPageTypeUser;

namespace {

const glm::vec4 kWhite{1, 1, 1, 1}, kBlue{0, 0, 1, 1}, kClear{0, 0, 0, 0};
// The selected tab's label: the house accent, readable on the dark page
// (pure blue is not).
const glm::vec4 kSelectedLabel = engine::ui::Theme{}.accent;

// Template parts may be unset, in which case the text is dropped.
void SetText(const engine::Ref<engine::ui::Text>& t, const std::string& value) {
    if (engine::ui::Text* text = t.get()) text->setText(value);
}

// An empty token counts as not signed in: a follow press then shows the login hint instead of
// sending.
std::string Token() { return VyrSpaceConfig::hasInstance() ? VyrSpaceConfig::instance()->m_localToken() : ""; }

}  // namespace

// The handlers hold a Ref and test it on each press, so a press that outlives the page does
// nothing.
void UserPageController::onCreate() {
    engine::Ref<UserPageController> self(this);
    if (engine::ui::Button* b = Button_Back.get())
        b->onClick().subscribe([self] {
            if (UserPageController* p = self.get()) p->CloseUserView();
        });
    // The index is captured by value; a reference to i would dangle once the loop ends.
    for (size_t i = 0; i < UserVideoButtons.size(); ++i)
        if (engine::ui::Button* b = UserVideoButtons[i].get())
            b->onClick().subscribe([self, i] {
                if (UserPageController* p = self.get()) p->OnClickUserVideoButtons(int(i));
            });
    if (engine::ui::Button* b = Button_AddUserFollow.get())
        b->onClick().subscribe([self] {
            if (UserPageController* p = self.get()) p->OnClickButtonfollowers();
        });
    Init();
}

// The default is chosen on first use, not at creation, because the manager calls SetContent only
// after the template has been instantiated.
UserContentClient& UserPageController::Content() {
    if (!content_) content_ = UserContentClient::Default();
    return *content_;
}

// Stopping the routines also drops a follow request whose answer would have cleared the handle, so
// the handle is cleared here by hand.
void UserPageController::Init() {
    stopAllRoutines();
    followRoutine_ = {};
    m_UserInfo.reset();
    RefreshUI();
}

// isLocalUser and m_UserInfo must be set before RefreshUI, which picks the visible tabs and the
// follow button from them.
void UserPageController::OpenUserView(bool isLocal, LumoraSpace::UserInfoRef userInfo) {
    IsOpen = true;
    if (engine::SceneObject* body = UserPage.get()) body->setActive(true);
    isLocalUser = isLocal;
    m_UserInfo = std::move(userInfo);
    RefreshUI();
    // As the tab's press would, also while the page is still being made.
    OnClickUserVideoButtons(int(curEnumUserVideoType));
    if (UserPageManager* manager = UserPageManager::instance()) manager->AddCacheUserPage(&object());
    // The token is read now, while the request goes out after kRefreshWait (0.2 s). The page shows
    // the counters it was opened with until the answer comes.
    if (m_UserInfo) startRoutine(IERefreshUserInfoByUserId(Token(), m_UserInfo->id, kRefreshWait));
}

// Leaves the manager's list first, because the manager reads the back button from this controller,
// which must still exist. Only the body of the signed-in user's page is hidden, so the object
// stays for the next opening.
void UserPageController::CloseUserView() {
    IsOpen = false;
    if (UserPageManager::hasInstance()) UserPageManager::instance()->RemoveCacheUserPage(&object());
    if (isLocalUser) {
        if (engine::SceneObject* body = UserPage.get()) body->setActive(false);
        return;
    }
    // Destroys this component along with its object, so no member may be touched after this call.
    engine().destroyImmediate(&object());
}

// A picture is requested only while the image has no sprite, so the redraw after a counter refresh
// does not load it again.
void UserPageController::RefreshAvatar() {
    engine::ui::Button* button = Button_UserImg.get();
    ClassUserImg* avatar = button ? button->object().getComponent<ClassUserImg>() : nullptr;
    if (!avatar) return;
    if (!m_UserInfo || m_UserInfo->headimg.empty()) avatar->Init();
    else if (avatar->Image_UserImg() && !avatar->Image_UserImg()->sprite()) avatar->RefreshUserImg(m_UserInfo->headimg);
}

std::string UserPageController::AgeText(const std::string& metaBirthdayTs) {
    if (metaBirthdayTs.empty()) return "";
    std::int64_t ms = 0;
    const char* end = metaBirthdayTs.data() + metaBirthdayTs.size();
    auto [ptr, ec] = std::from_chars(metaBirthdayTs.data(), end, ms);
    // The whole string must be a number: "12x" stops the parse before the end and gives an empty
    // age, as does a value too large for 64 bits.
    if (ec != std::errc() || ptr != end) return "";
    // Each step drops the remainder and a year counts as 365 days: 219000 hours are 9125 days and
    // show 25, while 218999 hours are 9124 days and show 24.
    auto days = std::chrono::duration_cast<std::chrono::hours>(VyrSpaceData::GetTimeInterval(ms)).count() / 24;
    return std::to_string(days / 365);
}

void UserPageController::RefreshUI() {
    const LumoraSpace::DataUserInfo* info = m_UserInfo.get();
    RefreshAvatar();
    SetText(Text_UserNickname, info ? info->nickname : "");
    SetText(Text_MetaId, info && !info->meta_id.empty() ? "ID：" + info->meta_id : "");
    if (engine::ui::Image* sex = Image_Sex.get()) sex->setSprite(Image_SexImgSprite[!info || info->sex == 0 ? 0 : 1]);
    SetText(Text_Birthday, info ? AgeText(info->meta_birthday_ts) : "");
    const bool hasIp = info && !info->ip_address.empty();
    if (engine::ui::Image* ip = Image_IpAddress.get()) ip->object().setActive(hasIp);
    if (hasIp) SetText(Text_IpAddress, info->ip_address);
    SetText(Text_Profile, info ? info->profile : "");
    SetText(Text_likes, info ? VyrSpaceData::GetNumStr(info->likes_num) : "");
    SetText(Text_followers_num, info ? VyrSpaceData::GetNumStr(info->followers_num) : "");
    SetText(Text_fans_num, info ? VyrSpaceData::GetNumStr(info->fans_num) : "");
    if (engine::ui::Button* follow = Button_AddUserFollow.get()) follow->object().setActive(!isLocalUser);
    if (info) SetUI_UserFollow(info->has_follow);
    // Another user's page keeps only tab 0; the signed-in user's page shows every tab.
    for (size_t i = 0; i < UserVideoButtons.size(); ++i)
        if (engine::ui::Button* tab = UserVideoButtons[i].get()) tab->object().setActive(isLocalUser || i == 0);
}

// Indices outside 0 to 4 are ignored before the cast, so the enum keeps a valid tab.
void UserPageController::OnClickUserVideoButtons(int index) {
    if (index < 0 || index >= kTabCount) return;
    curEnumUserVideoType = static_cast<EnumPageTypeUser>(index);
    for (size_t i = 0; i < UserVideoButtons.size(); ++i)
        if (engine::ui::Button* tab = UserVideoButtons[i].get())
            if (engine::ui::Text* label = tab->object().getComponentInChildren<engine::ui::Text>(true))
                label->setColor(int(i) == index ? kSelectedLabel : kWhite);
    // Closes every grid but the chosen one. The grids are walked separately from the buttons, so
    // the two lists may differ in length.
    for (size_t i = 0; i < ContentVideosUsers.size(); ++i) {
        ContentVideosUser* grid = ContentVideosUsers[i].get();
        if (!grid) continue;
        if (int(i) == index) grid->OpenPage();
        else grid->ClosePage();
    }
}

// The strings are taken by value because the body resumes after the wait, when the caller's own
// strings may be gone.
engine::Routine UserPageController::IERefreshUserInfoByUserId(std::string token, std::string userId, float waitTime) {
    co_await engine::WaitSeconds{waitTime};
    int code = 0;
    std::optional<std::string> text;
    bool answered = false;
    // Capturing locals by reference works because this frame is suspended, not gone, while the
    // request runs. If the request ends without calling back, answered stays false and the page is
    // left as it is.
    co_await Content().GetUserInfoById(token, userId, [&](int c, const std::optional<std::string>& t) {
        code = c;
        text = t;
        answered = true;
    });
    if (!answered) co_return;
    const std::string& name = object().name();
    // Two levels are checked: code 1 means the transport succeeded, and root.code 200 below means
    // the service accepted the request.
    if (code != 1) {
        engine::Log::error(name + "：" + LumoraSpace::TransportCodeName(code));
        co_return;
    }
    LumoraSpace::RootData<LumoraSpace::DataUserInfo> root;
    if (!text || !LumoraSpace::FromJson(*text, root) || root.code != 200) {
        engine::Log::warning(name + "：" + text.value_or(""));
        co_return;
    }
    // Only the counters: the record is shared (the configuration's local user
    // may be the same object) and the rest is what the page was opened with.
    if (m_UserInfo) {
        m_UserInfo->likes_num = root.data.likes_num;
        m_UserInfo->followers_num = root.data.followers_num;
        m_UserInfo->fans_num = root.data.fans_num;
    }
    RefreshUI();
}

void UserPageController::OnClickButtonfollowers() {
    const std::string token = Token();
    if (token.empty()) {
        if (GameHintManager* hint = GameHintManager::instance()) hint->HintLogin();
        return;
    }
    if (!m_UserInfo) return;
    // Asks for the opposite of the recorded state; the record itself stays unchanged until the
    // answer.
    SetServerState_UserFollow(!m_UserInfo->has_follow);
}

// One follow request at a time. Since has_follow changes only with the answer, a quick second
// press would send the same state again; it is dropped instead.
void UserPageController::SetServerState_UserFollow(bool isFollow) {
    if (followRoutine_ && isRunning(followRoutine_)) return;
    if (!m_UserInfo) return;
    const int state = isFollow ? 1 : 0;
    engine::Ref<UserPageController> self(this);
    // The callback keeps the requested state, so the answer applies what was asked for and not
    // whatever the record says by then.
    followRoutine_ =
        startRoutine(Content().AddUserFollow(Token(), m_UserInfo->id, state,
                                             [self, state](int code, const std::optional<std::string>& text) {
                                                 if (UserPageController* p = self.get())
                                                     p->OnFollowAnswer(state, code, text);
                                             }));
}

void UserPageController::OnFollowAnswer(int state, int code, const std::optional<std::string>& text) {
    // Cleared before any check, so a failed request also leaves the button ready for another
    // press.
    followRoutine_ = {};
    const std::string& name = object().name();
    if (code != 1) {
        engine::Log::error(name + "：" + LumoraSpace::TransportCodeName(code));
        return;
    }
    LumoraSpace::RootData<int> root;
    // Success is judged by the result flag here, not by code 200 as in the counter refresh. On
    // failure the record and the button keep their old state.
    if (!text || !LumoraSpace::FromJson(*text, root) || !root.result) {
        engine::Log::warning(name + "：" + text.value_or(""));
        return;
    }
    if (!m_UserInfo) return;
    m_UserInfo->has_follow = state == 1;
    SetUI_UserFollow(m_UserInfo->has_follow);
}

void UserPageController::SetUI_UserFollow(bool isFollow) {
    if (engine::ui::Button* b = Button_AddUserFollow.get()) {
        // Colours the button's target graphic if it is an Image, else an Image on the button's own
        // object. A followed user gets a transparent background, others a blue one.
        auto* image = dynamic_cast<engine::ui::Image*>(b->targetGraphic());
        if (!image) image = b->object().getComponent<engine::ui::Image>();
        if (image) image->setColor(isFollow ? kClear : kBlue);
    }
    SetText(Button_AddUserFollowTextInfo,
            isFollow ? UserTexts::Get(kTextFollowing, "已关注") : UserTexts::Get(kTextFollow, "关注"));
}

// The routine runs on the page, so Init's stopAllRoutines also ends a visibility request still
// under way.
void UserPageController::SendVideoPublic(const std::string& token, const std::string& id, bool isPublic) {
    startRoutine(Content().SetVideoPublic(token, id, isPublic, [](int, const std::optional<std::string>&) {}));
}
