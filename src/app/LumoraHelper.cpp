/*
 * Asks a Java singleton for the app type, language, auto-play flag and host, and turns failures
 * into fallback values. Each query tests the platform first and fetches the object inside its try
 * block, so a missing singleton ends the same way as a failing call.
 */
#include "app/LumoraHelper.h"

#include "engine/core/Log.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"

namespace LumoraTool {

using engine::java::JavaError;
using engine::java::JavaRef;

JavaRef LumoraHelper::obj() {
    engine::java::JavaClass clazz("com.vyr.lumoraspace.LumoraOvrinTool");
    JavaRef companion = clazz.getStaticObject("Companion");
    // Null results are raised as JavaError too, so the queries need one catch and no null tests.
    if (!companion) throw JavaError("NullPointerException: com.vyr.lumoraspace.LumoraOvrinTool.Companion is null");
    JavaRef tool = companion->callObject("getInstance");
    if (!tool) throw JavaError("NullPointerException: LumoraOvrinTool.getInstance() returned null");
    return tool;
}

JavaRef LumoraHelper::currentActivity() { return engine::java::JavaBridge::currentActivity(); }

std::optional<std::string> LumoraHelper::GetAppType() {
    if (!engine::Platform::isAndroid()) return std::nullopt;
    try {
        return obj()->callString("getAppType", {currentActivity()});
    } catch (const JavaError& e) {
        engine::Log::error(e.what());
        return std::nullopt;
    }
}

std::optional<std::string> LumoraHelper::GetLanguage() {
    if (!engine::Platform::isAndroid()) return std::nullopt;
    try {
        return obj()->callString("getLanguage", {currentActivity()});
    } catch (const JavaError& e) {
        engine::Log::error(e.what());
        return std::nullopt;
    }
}

bool LumoraHelper::IsAutoPlay() {
    // The fallback equals a real "off", so callers cannot tell the two apart.
    if (!engine::Platform::isAndroid()) return false;
    try {
        return obj()->callBool("isAutoPlay", {currentActivity()});
    } catch (const JavaError& e) {
        engine::Log::error(e.what());
        return false;
    }
}

std::optional<std::string> LumoraHelper::GetHost() {
    if (!engine::Platform::isAndroid()) return std::nullopt;
    try {
        // Unlike the other three queries, this one passes no activity.
        return obj()->callString("getHost");
    } catch (const JavaError& e) {
        engine::Log::error(e.what());
        return std::nullopt;
    }
}

}  // namespace LumoraTool
