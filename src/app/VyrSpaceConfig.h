#pragma once
// The one configuration object: edition, content-service base URL, token,
// logged-in user, reachability and folders. Lives on an object of the first
// scene and survives every scene change; everything else reads it through
// VyrSpaceConfig::instance().
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseMonoSingleton.h"
#include "content/DataUserInfo.h"
#include "content/RequestCallback.h"
#include "engine/core/Event.h"

class VyrSpaceLanguage;
class VyrTouch;

enum class VyrServerType : int { china = 0, overSeas = 1, testServer = 2 };
std::string ToString(VyrServerType t);

struct DataLumoraHelper {
    std::string vyrServerAPI;                  // ends with "/"
    std::optional<std::string> vyrServerType;  // app type as reported (may be null)
    bool isAutoPlayNext = false;
};

class VyrSpaceConfig : public app::BaseMonoSingleton<VyrSpaceConfig> {
public:
    // The request the polling routine sends (IEGetUserInfo of the content
    // client unless a test replaces it).
    using UserInfoRequest = std::function<engine::Routine(std::string token, LumoraSpace::RequestCallback)>;

    std::string VyrVersion = VYR_VERSION;
    VyrServerType m_VyrServerType = VyrServerType::china;
    bool userIsLogin = false;
    std::string vyrVideoSavePath;
    std::vector<std::string> vyrVideoLoadPaths;
    engine::Ref<VyrSpaceLanguage> m_Language;
    engine::Ref<VyrTouch> vyrTouch;
    DataLumoraHelper m_DataLumoraHelper;
    bool IsNetWork = true;
    float timeDetection = 0.0f;

    UserInfoRequest userInfoRequest;
    std::function<bool()> networkProbe;  // ToolDeviceState unless replaced

    const std::string& m_localToken();
    const LumoraSpace::UserInfoRef& m_localUserInfo() const { return _localUserInfo; }

    void Init();
    void RefreshLocalUserInfo();
    engine::Routine IERefreshUserInfoByToken(std::string token);
    void CheckNetWork();
    void HandleUserInfoReply(int transportCode, const std::optional<std::string>& text);

    // The request a new configuration takes (tests); IEGetUserInfo when empty.
    static UserInfoRequest& DefaultUserInfoRequest();

    // How Init adds the language and the touch components, which live in
    // folders above this one: each installs its own from its file.
    static std::function<engine::Ref<VyrSpaceLanguage>(engine::SceneObject&)>& LanguageComponent();
    static std::function<engine::Ref<VyrTouch>(engine::SceneObject&)>& TouchComponent();

protected:
    void OnSingletonCreate() override;
    void onStart() override;
    void onFixedUpdate() override;

private:
    std::string _localToken;
    LumoraSpace::UserInfoRef _localUserInfo;
    engine::RoutineHandle pollingRoutine_;
    engine::ScopedSubscription<const std::string&> refreshSubscription_;
};
