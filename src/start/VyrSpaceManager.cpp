/*
 * Builds the main UI root once per run and marks it persistent; later starts only move it back to
 * the origin. The flag and the root are static, so a later manager finds what an earlier one
 * built. The start-instruction component is created after the root, because it looks the root up
 * by name.
 */
#include "start/VyrSpaceManager.h"

#include "content/JsonRecord.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/platform/Platform.h"
#include "service/VyrXRClientModule.h"
#include "start/VyrSpaceStart.h"

void VyrSpaceManager::ResetRun() {
    isFirstStart = false;
    if (engine::SceneObject* root = objLumoraSpace.get()) root->engine().destroyImmediate(root);
    objLumoraSpace = nullptr;
}

namespace {
[[maybe_unused]] const bool kVyrSpaceManagerResets = engine::ProcessState::onReset("VyrSpaceManager",
                                                                                   [] { VyrSpaceManager::ResetRun(); });
}  // namespace

void VyrSpaceManager::onStart() {
    if (!isFirstStart) {
        // Set before building, so a missing template is reported once and not tried again in this
        // run.
        isFirstStart = true;
        CreateLumoraSpaceMain();
    }
    if (engine::SceneObject* root = objLumoraSpace.get()) root->transform().setPosition({0.0f, 0.0f, 0.0f});
}

void VyrSpaceManager::onDisable() {
    // The root is only moved, not deactivated, and onStart sets it back to zero.
    if (engine::SceneObject* root = objLumoraSpace.get()) root->transform().setPosition({0.0f, 0.0f, kParkedZ});
}

void VyrSpaceManager::CreateLumoraSpaceMain() {
    engine::SceneObject* root = engine().resources().instantiate(lumoraSpaceTemplate, nullptr);
    if (!root) {
        engine::Log::error("VyrSpaceManager==>no main UI template \"" + lumoraSpaceTemplate + "\"");
    } else {
        // VyrSpaceStart finds the root by this name to switch its pointer input.
        root->setName(kRootName);
        engine().markPersistent(root);
        objLumoraSpace = root;
    }
    // Runs even when the template was missing, so the start instruction is still handled.
    ExecuteInstructionByAppStartData();
}

void VyrSpaceManager::ExecuteInstructionByAppStartData() {
    engine::SceneObject* holder = engine().createObject("VyrSpaceStart");
    auto* start = holder->addComponent<VyrSpaceStart>();
    holder->setParent(&object(), false);
    if (engine::Platform::isAndroid()) return;
    if (!appStartInfo.empty()) {
        LumoraSpace::DataAppStart data;
        std::string error;
        // Off the device VyrSpaceStart reads no instruction itself, so it is handed over here,
        // before app-ready is queued. Unreadable text leaves it without one.
        if (LumoraSpace::ReadAppStart(appStartInfo, data, error)) start->dataAppStart = std::move(data);
        else engine::Log::warning("VyrSpaceManager==>development start instruction unreadable: " + error);
    }
    if (appReadyAtStart) VyrSDK::VyrXRClientModule::QueueASMessageAppReadyReceiver.Enqueue(true);
}
