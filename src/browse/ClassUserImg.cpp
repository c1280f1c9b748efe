/*
 * Shows a user's picture and opens that user's page on a press. A user id is first resolved to a
 * record by a web request; a record, fetched or handed in, is stored and its headimg address
 * loaded through the file cache, decoded, shrunk if large and put on the Image. The user request
 * and the picture load each have a routine handle, so a newer call replaces the older one of its
 * kind, and Init stops both.
 */
#include "browse/ClassUserImg.h"

#include <filesystem>

#include "app/Debug.h"
#include "browse/BrowseRoutes.h"
#include "content/RootData.h"
#include "content/VyrVideoAPI.h"
#include "engine/core/SceneObject.h"
#include "tools/ToolFileCache.h"
#include "tools/ToolFileProcess.h"

using LumoraSpace::UserInfoRef;

engine::ui::Button* ClassUserImg::Button_UserImg() {
    if (!_Button_UserImg) _Button_UserImg = object().getComponent<engine::ui::Button>();
    return _Button_UserImg.get();
}

engine::ui::Image* ClassUserImg::Image_UserImg() {
    if (!_Image_UserImg) _Image_UserImg = object().getComponent<engine::ui::Image>();
    return _Image_UserImg.get();
}

void ClassUserImg::onCreate() {
    // Kept because a loaded picture changes the colour to white; Init puts this one back.
    if (engine::ui::Image* image = Image_UserImg()) placeholderColor_ = image->color();
    if (engine::ui::Button* b = Button_UserImg()) b->onClick().subscribe([this] { OnClickButtonUserImg(); });
}

void ClassUserImg::Init() {
    m_UserInfo.reset();
    stopAllRoutines();
    // A stopped routine never reaches its own line that clears the handle, so both are cleared
    // here.
    pictureRoutine_ = {};
    userDataRoutine_ = {};
    isLoadingUserImg = false;
    if (engine::ui::Image* image = Image_UserImg()) {
        image->setSprite(nullptr);
        image->setColor(placeholderColor_);
    }
    UserIconTex.reset();
}

void ClassUserImg::RefreshUserImg(const std::string& url) {
    // The older load is stopped first, so its picture cannot arrive after the newer one and
    // replace it.
    if (pictureRoutine_) stopRoutine(pictureRoutine_);
    pictureRoutine_ = {};
    // An inactive object or an empty address starts nothing and leaves the present picture on
    // show.
    if (!object().activeInHierarchy() || url.empty()) return;
    isLoadingUserImg = true;
    pictureRoutine_ = startRoutine(IELoadPicture(url));
}

engine::Routine ClassUserImg::IELoadPicture(std::string url) {
    co_await ToolFileCache::Load(url, [this](const std::string& path, const ToolFileCache::Bytes& bytes) {
        OnPictureLoaded(path, bytes);
    });
    // The cache does not call back when a download fails; the load is over
    // all the same.
    isLoadingUserImg = false;
    pictureRoutine_ = {};
}

void ClassUserImg::OnPictureLoaded(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    isLoadingUserImg = false;
    if (bytes.empty()) return;
    engine::render::TexturePtr texture = ToolFileProcess::ConvertBytesToTexture2D(bytes);
    // Bytes that are not a picture leave the current one in place.
    if (!texture) {
        Tools::Debug::LogWarning(object().name() + "：头像不是图片 " + path);
        return;
    }
    UserIconTex = texture;
    if (UserIconTex->width() * UserIconTex->height() > kMaxPixels) {
        ToolFileProcess::ResizeTexture(UserIconTex, kShrunkSize, kShrunkSize);
        // A cache hit is reported as "file://...", which names no file, so
        // only a fresh download is rewritten small.
        std::error_code ec;
        // With the error code argument, a path that cannot be checked gives false instead of
        // throwing.
        if (std::filesystem::is_regular_file(path, ec)) {
            ToolFileProcess::Bytes jpg = ToolFileProcess::EncodeToJPG(*UserIconTex);
            // A failed write costs only the smaller file on disk: it is logged, and the texture in
            // memory is still shown below.
            try {
                if (!jpg.empty()) ToolFileProcess::WriteFileByFileStream(path, jpg);
            } catch (const std::exception& e) {
                Tools::Debug::LogWarning(object().name() + "：" + e.what());
            }
        }
    }
    if (engine::ui::Image* image = Image_UserImg()) {
        image->setSprite(engine::ui::Sprite::fromTexture(UserIconTex));
        image->setColor(glm::vec4(1.0f));
    }
}

void ClassUserImg::RefreshUserDataByDataUserInfo(UserInfoRef dataUserInfo, const std::function<void()>& callComplete) {
    if (!dataUserInfo) {
        Tools::Debug::LogWarning("ClassUserImg.RefreshUserDataByDataUserInfo==>dataUserInfo Null！");
        return;
    }
    m_UserInfo = std::move(dataUserInfo);
    // Runs once the record is stored but before its picture is requested, so the callback can read
    // m_UserInfo but must not count on the new picture. It must also leave m_UserInfo set, as the
    // next line reads it.
    if (callComplete) callComplete();
    RefreshUserImg(m_UserInfo->headimg);
}

void ClassUserImg::RefreshUserDataByUserId(const std::string& token, const std::string& userId,
                                           std::function<void()> callComplete) {
    if (userId.empty()) {
        Tools::Debug::LogWarning("ClassUserImg.RefreshUserDataByUserId==>userId Null！");
        return;
    }
    if (userDataRoutine_) stopRoutine(userDataRoutine_);
    userDataRoutine_ = startRoutine(IERefreshUserData(token, userId, std::move(callComplete)));
}

engine::Routine ClassUserImg::IERefreshUserData(std::string token, std::string userId,
                                                std::function<void()> callComplete) {
    // The callback writes to these by reference; they live in the coroutine's frame, which lasts
    // while it waits for the request.
    int code = 0;
    std::optional<std::string> text;
    bool done = false;
    co_await LumoraSpace::VyrVideoAPI::IEGetUserInfoById(token, userId,
                                                         [&](int c, const std::optional<std::string>& t) {
                                                             code = c;
                                                             text = t;
                                                             done = true;
                                                         });
    // Cleared before the checks, so every early exit below also leaves no stale handle.
    userDataRoutine_ = {};
    // Tells a request that ended without calling back from one that answered with code 0.
    if (!done) co_return;
    if (code != 1) {
        Tools::Debug::LogError(object().name() + "：" + LumoraSpace::TransportCodeName(code));
        co_return;
    }
    LumoraSpace::RootData<LumoraSpace::DataUserInfo> root;
    bool parsed = text && LumoraSpace::FromJson(*text, root);
    // Two codes must agree: the transport's 1 above and the body's own 200 here. A reply that
    // arrives with code 1 but carries 500 in its body is logged, and the earlier user stays in
    // place.
    if (!parsed || root.code != 200) {
        Tools::Debug::LogWarning(object().name() + "：" + text.value_or(""));
        co_return;
    }
    RefreshUserDataByDataUserInfo(std::make_shared<LumoraSpace::DataUserInfo>(std::move(root.data)), callComplete);
}

void ClassUserImg::OnClickButtonUserImg() {
    // Until a record has arrived, and again after Init, a press is logged and opens nothing.
    if (!m_UserInfo || m_UserInfo->id.empty()) {
        Tools::Debug::LogWarning("ClassUserImg.OnClickButtonUserImg==>异常 UserId Null ！");
        return;
    }
    BrowseRoutes::OpenUserPage(m_UserInfo, false);
}
