/*
 * Checks each startup permission through a replaceable backend and requests those not yet granted.
 * InitAndroidPermission rebuilds the list and passes each entry to GetPermission; with the desktop
 * backend the check succeeds, so no request is made.
 */
#include "app/AndroidPermission.h"

#include <exception>
#include <stdexcept>

#include "app/Debug.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kAndroidPermissionResets = engine::ProcessState::onReset("AndroidPermission", [] {
    AndroidPermission::ResetBackend();
    AndroidPermission::permissionList.clear();
});
}  // namespace

namespace {
AndroidPermission::Backend desktopBackend() {
    return {[](const std::string&) { return true; }, [](const std::string&) {}};
}
}  // namespace

AndroidPermission::Backend& AndroidPermission::backend() {
    static Backend b = desktopBackend();
    return b;
}

void AndroidPermission::ResetBackend() { backend() = desktopBackend(); }

void AndroidPermission::InitAndroidPermission() {
    permissionList = {"android.permission.READ_EXTERNAL_STORAGE", "android.permission.WRITE_EXTERNAL_STORAGE",
                      "android.permission.CAMERA"};
    for (const std::string& p : permissionList) GetPermission(p);
}

void AndroidPermission::GetPermission(const std::string& permission) {
    try {
        Backend& b = backend();
        // An empty isGranted counts as not granted and leads on to the request; if that is empty
        // too, the throw below becomes an error line.
        if (b.isGranted && b.isGranted(permission)) {
            engine::Log::info("权限已获取：" + permission);
            return;
        }
        if (!b.request) throw std::runtime_error("no permission request available");
        b.request(permission);
        engine::Log::info("正在获取权限：" + permission);
    } catch (const std::exception& e) {
        // Stopping the error here lets InitAndroidPermission go on to the remaining permissions.
        Tools::Debug::LogError(std::string("ToolAndroidPermission==>Error: ") + e.what());
    }
}
