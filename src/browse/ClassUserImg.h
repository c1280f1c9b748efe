#pragma once
// A user's picture on an object that also carries an image and a button.
// Pictures come through the file cache (a routine on this component, so
// deactivating the object stops the load), so each is downloaded once; one
// larger than 512 x 512 is shrunk to 128 x 128 on its first download, in
// memory and in the cache. Pressing opens the user's page once a user record
// is known.
#include <functional>
#include <string>

#include "content/DataUserInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

class ClassUserImg : public engine::Component {
public:
    static constexpr int kMaxPixels = 512 * 512;
    static constexpr int kShrunkSize = 128;

    bool isLoadingUserImg = false;

    engine::ui::Button* Button_UserImg();
    engine::ui::Image* Image_UserImg();
    const LumoraSpace::UserInfoRef& userInfo() const { return m_UserInfo; }
    const engine::render::TexturePtr& userIconTex() const { return UserIconTex; }

    void Init();
    void RefreshUserImg(const std::string& url);
    void RefreshUserDataByDataUserInfo(LumoraSpace::UserInfoRef dataUserInfo,
                                       const std::function<void()>& callComplete);
    void RefreshUserDataByUserId(const std::string& token, const std::string& userId,
                                 std::function<void()> callComplete);
    void OnClickButtonUserImg();

protected:
    void onCreate() override;

private:
    void OnPictureLoaded(const std::string& path, const std::vector<std::uint8_t>& bytes);
    engine::Routine IELoadPicture(std::string url);
    engine::Routine IERefreshUserData(std::string token, std::string userId, std::function<void()> callComplete);

    // The underscore names are the component's documented field names.
    engine::Ref<engine::ui::Button> _Button_UserImg;  // NOLINT(bugprone-reserved-identifier)
    engine::Ref<engine::ui::Image> _Image_UserImg;    // NOLINT(bugprone-reserved-identifier)
    LumoraSpace::UserInfoRef m_UserInfo;
    engine::RoutineHandle userDataRoutine_;
    engine::render::TexturePtr UserIconTex;
    engine::RoutineHandle pictureRoutine_;
    // The image's own colour tints the empty placeholder; a picture shows untinted.
    glm::vec4 placeholderColor_{1.0f};
};
