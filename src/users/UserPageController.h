#pragma once
// One user page: the profile (avatar, nickname, ID, sex, age, IP region,
// profile text, counters), the follow button on other users' pages and the
// list tabs. Opening registers the page with the manager (its back button on
// the global back stack, the feed hidden) and refreshes the counters from the
// service; closing hides the signed-in user's page and destroys any other.
// Warnings and errors go to the platform log. Main thread only.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "content/DataUserInfo.h"
#include "content/Enums.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

class ContentVideosUser;
class UserContentClient;

class UserPageController : public engine::Component {
public:
    static constexpr int kTabCount = 5;
    static constexpr float kRefreshWait = 0.2f;
    static constexpr int kTextFollowing = 30, kTextFollow = 4;

    // Parts of the page template.
    engine::Ref<engine::ui::Button> Button_Back;
    engine::Ref<engine::SceneObject> UserPage;
    engine::Ref<engine::ui::Button> Button_UserImg;  // carries a ClassUserImg
    engine::Ref<engine::ui::Text> Text_UserNickname, Text_MetaId, Text_Birthday, Text_IpAddress, Text_Profile;
    engine::Ref<engine::ui::Image> Image_Sex;
    std::array<engine::ui::SpritePtr, 2> Image_SexImgSprite;  // sex 0, any other
    engine::Ref<engine::ui::Image> Image_IpAddress;
    engine::Ref<engine::ui::Text> Text_likes, Text_followers_num, Text_fans_num;
    engine::Ref<engine::ui::Button> Button_followers, Button_fans;
    engine::Ref<engine::ui::Button> Button_AddUserFollow;
    engine::Ref<engine::ui::Text> Button_AddUserFollowTextInfo;
    std::vector<engine::Ref<engine::ui::Button>> UserVideoButtons;   // by EnumPageTypeUser
    std::vector<engine::Ref<ContentVideosUser>> ContentVideosUsers;  // same indices

    bool IsOpen = false;
    bool isLocalUser = false;
    LumoraSpace::UserInfoRef m_UserInfo;
    LumoraSpace::EnumPageTypeUser curEnumUserVideoType = LumoraSpace::EnumPageTypeUser::Works;

    void OpenUserView(bool isLocal, LumoraSpace::UserInfoRef userInfo);
    void CloseUserView();
    void Init();
    void RefreshUI();
    void OnClickUserVideoButtons(int index);
    void OnClickButtonfollowers();
    void SetServerState_UserFollow(bool isFollow);
    void SetUI_UserFollow(bool isFollow);
    engine::Routine IERefreshUserInfoByUserId(std::string token, std::string userId, float waitTime);

    // The age shown for a birthday in milliseconds since 1970 UTC; empty when
    // there is none or it is not a number.
    static std::string AgeText(const std::string& metaBirthdayTs);

    // Sends a video's visibility, answered by nobody (the tiles' selector).
    void SendVideoPublic(const std::string& token, const std::string& id, bool isPublic);

    UserContentClient& Content();
    void SetContent(std::shared_ptr<UserContentClient> client) { content_ = std::move(client); }
    bool followPending() const { return static_cast<bool>(followRoutine_); }

protected:
    void onCreate() override;

private:
    void OnFollowAnswer(int state, int code, const std::optional<std::string>& text);
    void RefreshAvatar();

    std::shared_ptr<UserContentClient> content_;
    engine::RoutineHandle followRoutine_;
};
