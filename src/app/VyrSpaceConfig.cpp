/*
 * Settles edition, service address, folders and request layer once at creation, then keeps two
 * things fresh: reachability, probed from fixed updates, and the user record, polled by a routine.
 * Init fixes the edition before the fallback address, which depends on it. The probe's result
 * gates each further poll, and a readable reply updates the user and the login flag, which in turn
 * sets the polling pace.
 */
#include "app/VyrSpaceConfig.h"

#include <memory>

#include "app/AppSettings.h"
#include "app/CanvasRetarget.h"
#include "app/Debug.h"
#include "app/GameSceneManager.h"
#include "app/LumoraHelper.h"
#include "app/ToolDeviceState.h"
#include "content/RootData.h"
#include "content/VyrSpaceData.h"
#include "content/VyrVideoAPI.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/platform/Platform.h"

using engine::Log;

namespace {
// The request layer builds every content address on the base URL held here.
[[maybe_unused]] const bool kServerBase = (
    LumoraSpace::VyrVideoAPI::ServerBase() =
        [] {
            // The address is read at each call, so a later change of vyrServerAPI takes effect;
            // without a configuration the base is empty.
            VyrSpaceConfig* config = VyrSpaceConfig::hasInstance() ? VyrSpaceConfig::instance() : nullptr;
            return config ? config->m_DataLumoraHelper.vyrServerAPI : std::string();
        },
    true);
}  // namespace

std::string ToString(VyrServerType t) {
    switch (t) {
        case VyrServerType::china: return "china";
        case VyrServerType::overSeas: return "overSeas";
        case VyrServerType::testServer: return "testServer";
    }
    // A value outside the three editions prints as its number: 7 gives "7".
    return std::to_string(static_cast<int>(t));
}

VyrSpaceConfig::UserInfoRequest& VyrSpaceConfig::DefaultUserInfoRequest() {
    static UserInfoRequest request;
    return request;
}

namespace {
// A test's replacement request ends with the test. (The language and touch
// hooks below are wiring installed once at start, not state.)
[[maybe_unused]] const bool kVyrSpaceConfigResets = engine::ProcessState::onReset("VyrSpaceConfig", [] {
    VyrSpaceConfig::DefaultUserInfoRequest() = nullptr;
});
}  // namespace

std::function<engine::Ref<VyrSpaceLanguage>(engine::SceneObject&)>& VyrSpaceConfig::LanguageComponent() {
    static std::function<engine::Ref<VyrSpaceLanguage>(engine::SceneObject&)> add;
    return add;
}

std::function<engine::Ref<VyrTouch>(engine::SceneObject&)>& VyrSpaceConfig::TouchComponent() {
    static std::function<engine::Ref<VyrTouch>(engine::SceneObject&)> add;
    return add;
}

void VyrSpaceConfig::OnSingletonCreate() {
    Tools::Debug::isEnableLog = app::AppSettings::Current().logEnabled;
    engine().markPersistent(&object());
    engine().time().setTargetFrameRate(60);
    // Defaults fill only empty slots, so a request or probe set earlier is kept. This has to
    // precede Init, which installs the content client's request if the slot is still empty.
    if (!userInfoRequest) userInfoRequest = DefaultUserInfoRequest();
    if (!networkProbe) networkProbe = [] { return ToolDeviceState::GetNetworkConnectionStatus(); };
    Init();
}

void VyrSpaceConfig::Init() {
    const app::AppSettings& settings = app::AppSettings::Current();
    Log::info("VyrSpaceConfig==>Lumora视频 版本号：【V" + VyrVersion + "】");

    LumoraTool::LumoraHelper helper;
    m_DataLumoraHelper.vyrServerType = helper.GetAppType();
    const std::string appType = m_DataLumoraHelper.vyrServerType.value_or("");
    Log::info("VyrSpaceConfig==>获取Lumora中心版本类型：【" + appType + "】");

    if (m_DataLumoraHelper.vyrServerType) {
        // A missing or unknown type leaves the edition as it was, china by default. The match is
        // exact and differs from ToString: "overseas" is recognised, "overSeas" is not.
        if (appType == "china") m_VyrServerType = VyrServerType::china;
        else if (appType == "overseas") m_VyrServerType = VyrServerType::overSeas;
        else if (appType == "test") m_VyrServerType = VyrServerType::testServer;
    }
    Log::info("VyrSpaceConfig==>初始化Lumora视频版本类型：【" + ToString(m_VyrServerType) + "】");

    std::optional<std::string> host = helper.GetHost();
    Log::info("VyrSpaceConfig==>获取Lumora中心服务端地址：【" + host.value_or("") + "】");
    // A reported host wins over every setting, the override included; a null and an empty host
    // both count as not reported.
    if (!host || host->empty()) {
        std::string fallback;
        switch (m_VyrServerType) {
            case VyrServerType::china: fallback = settings.chinaServerUrl; break;
            case VyrServerType::overSeas: fallback = settings.overseasServerUrl; break;
            case VyrServerType::testServer: fallback = settings.testServerUrl; break;
        }
        if (!settings.serverUrlOverride.empty()) fallback = settings.serverUrlOverride;
        // With no address from the edition or the override, vyrServerAPI keeps its earlier value.
        // For testServer without an override, testServerUrl is taken.
        if (!fallback.empty()) m_DataLumoraHelper.vyrServerAPI = fallback;
    } else {
        m_DataLumoraHelper.vyrServerAPI = *host;
    }
    Log::info("VyrSpaceConfig==>vyrServerAPI刷新：【" + m_DataLumoraHelper.vyrServerAPI + "】");

    VyrSpaceData::InitRequestLayer(settings.caFile);
    // The content client's user poll, unless a test set one.
    if (!userInfoRequest)
        userInfoRequest = [](std::string token, LumoraSpace::RequestCallback callback) {
            return LumoraSpace::VyrVideoAPI::IEGetUserInfo(std::move(token), std::move(callback));
        };

    m_DataLumoraHelper.isAutoPlayNext = helper.IsAutoPlay();
    Log::info(std::string("VyrSpaceConfig==>短视频模块是否自动播放下一个：【") +
              (m_DataLumoraHelper.isAutoPlayNext ? "True" : "False") + "】");

    if (engine::Platform::isAndroid()) {
        vyrVideoSavePath = "/sdcard/Movies/VyrVideos";
        vyrVideoLoadPaths = {"/sdcard/Movies", "/sdcard/DCIM"};
    } else {
        vyrVideoSavePath = settings.saveDir;
        // Only the first scan folder is used: {A, B} loads from {A}. The empty test guards
        // front(), which needs an element.
        vyrVideoLoadPaths = settings.scanDirs.empty() ? std::vector<std::string>{}
                                                      : std::vector{settings.scanDirs.front()};
    }
    Log::info("VyrSpaceConfig==>初始化成功！");

    // The language component reads m_VyrServerType at creation: edition first.
    if (LanguageComponent()) m_Language = LanguageComponent()(object());
    if (TouchComponent()) vyrTouch = TouchComponent()(object());
}

void VyrSpaceConfig::onStart() {
    // Only a start in the scene with build index 0 begins polling by itself; after a start
    // elsewhere, RefreshLocalUserInfo has to be called.
    if (engine().activeScene().buildIndex() == 0) RefreshLocalUserInfo();
    refreshSubscription_ = engine::ScopedSubscription<const std::string&>(GameSceneManager::ActionSceneRefresh,
                                                                          [this](const std::string&) {
                                                                              RetargetCanvases(object());
                                                                          });
}

void VyrSpaceConfig::onFixedUpdate() { CheckNetWork(); }

void VyrSpaceConfig::CheckNetWork() {
    double now = engine().clock().now();
    // Probes are more than three seconds apart: after one at 10.0, a call at 12.9 does nothing and
    // one at 13.1 probes again. In between IsNetWork keeps the last result; without a probe the
    // network counts as reachable.
    if (now - timeDetection > 3.0) {
        timeDetection = float(now);
        IsNetWork = networkProbe ? networkProbe() : true;
    }
}

const std::string& VyrSpaceConfig::m_localToken() {
    // Only a non-empty token is kept for good; while there is none, each call asks the source
    // again.
    if (!_localToken.empty()) return _localToken;
    _localToken = engine::Platform::isAndroid() ? VyrSpaceData::localToken() : app::AppSettings::Current().devToken;
    return _localToken;
}

void VyrSpaceConfig::RefreshLocalUserInfo() {
    if (m_localToken().empty()) {
        Log::warning("VyrSpaceConfig.RefreshLocalUserInfo==>localToken IsNullOrEmpty !");
        return;
    }
    // The old routine stops before the new one starts, so two polls do not run side by side. An
    // empty token returns above and leaves a running poll alone.
    stopRoutine(pollingRoutine_);
    pollingRoutine_ = startRoutine(IERefreshUserInfoByToken(m_localToken()));
}

// Failures end in two ways. A transport code other than 1 or an unreadable body returns early and
// leaves user and login flag alone, so a brief outage logs nobody out. A readable reply with a
// code other than 200, such as 401, clears the user and sets userIsLogin to false.
void VyrSpaceConfig::HandleUserInfoReply(int transportCode, const std::optional<std::string>& text) {
    if (transportCode != 1) {
        Log::error(object().name() + "：" + LumoraSpace::TransportCodeName(transportCode));
        return;
    }
    LumoraSpace::RootData<LumoraSpace::DataUserInfo> envelope;
    if (!text || !LumoraSpace::FromJson(*text, envelope)) {
        Log::error("VyrSpaceConfig==>用户信息返回无法解析");
        return;
    }
    if (envelope.code == 200) {
        _localUserInfo = std::make_shared<LumoraSpace::DataUserInfo>(std::move(envelope.data));
    } else {
        _localUserInfo = nullptr;
        Log::error("VyrSpaceConfig==>" + envelope.message);
    }
    userIsLogin = _localUserInfo != nullptr;
}

// Repeats until stopped: send, pause, wait for the network, and go round once the reply is in. The
// token is taken by value because the coroutine outlives the call, and it stays fixed for the
// routine's life; a changed token needs a new routine.
engine::Routine VyrSpaceConfig::IERefreshUserInfoByToken(std::string token) {
    Log::info("VyrSpaceConfig==>通过Token获取用户信息==>!");
    auto inFlight = std::make_shared<bool>(false);
    // The login flag is read when a pause begins, so a login lengthens the next pause, not the
    // current one.
    auto pause = [this] { return engine::WaitSeconds{userIsLogin ? 10.0 : 5.0}; };
    for (;;) {
        if (!*inFlight) {
            *inFlight = true;
            auto callback = [this, inFlight](int code, const std::optional<std::string>& text) {
                HandleUserInfoReply(code, text);
                *inFlight = false;  // last, whatever the reply
            };
            if (userInfoRequest) {
                co_await userInfoRequest(token, callback);
            } else {
                Log::error("VyrSpaceConfig==>no user-info request is installed");
                *inFlight = false;
            }
        }
        // This pause also follows the branch without a request, so the loop cannot spin.
        co_await pause();
        for (;;) {
            co_await engine::WaitUntil{[this] { return IsNetWork; }};
            // A late reply costs another whole pause. Logged out and online, if the request
            // returns at 0 seconds and its reply comes at 7, the checks fall at 5 and 10, and the
            // next request goes out at 10.
            if (!*inFlight) break;
            co_await pause();
        }
    }
}
