/*
 * Fetches a Kotlin-style singleton over the Java bridge: the class, its static Companion, then
 * getInstance() on that. Each failure ends as a logged null, so callers have one case to check.
 */
#include "service/VyrAndroidPlugin.h"

#include "engine/core/Log.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"

namespace VyrSDK {

engine::java::JavaRef VyrAndroidPlugin::getInstanceK(const std::string& clazzPath) {
    if (!engine::Platform::isAndroid()) {
        engine::Log::info("getInstanceK " + clazzPath + " empty. platform " + engine::Platform::name());
        return nullptr;
    }
    try {
        engine::java::JavaClass clazz(clazzPath);
        engine::java::JavaRef companion = clazz.getStaticObject("Companion");
        // Thrown only to reach the catch below, which logs it like a bridge error; calling through
        // the null reference would not.
        if (!companion) throw engine::java::JavaError("NoSuchFieldError: " + clazzPath + ".Companion is null");
        return companion->callObject("getInstance");
    } catch (const engine::java::JavaError& e) {
        // Unavailable, exactly as off the device.
        engine::Log::error("getInstanceK " + clazzPath + " ==> " + e.what());
        return nullptr;
    }
}

}  // namespace VyrSDK
