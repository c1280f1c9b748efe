#pragma once
// Sits in the main scene. On the run's first start it builds the persistent
// main UI root and the start-instruction component; afterwards it only brings
// the root back into view when the main scene returns and parks it far away
// when the scene is left.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class VyrSpaceManager : public engine::Component {
public:
    static constexpr const char* kRootName = "LumoraSpace_Main";
    static constexpr float kParkedZ = 10000.0f;

    // Once per run; ResetRun() starts a new one (tests), dropping the old root.
    static inline bool isFirstStart = false;
    static inline engine::Ref<engine::SceneObject> objLumoraSpace;

    // Resource path of the main UI root's template, set in the scene.
    std::string lumoraSpaceTemplate;
    // Development start instruction (JSON), used only off the device.
    std::string appStartInfo;
    // Development aid off the device: stand in for the absent system service
    // and signal app-ready right away, as the Enter key would.
    bool appReadyAtStart = false;

    void CreateLumoraSpaceMain();
    void ExecuteInstructionByAppStartData();

    static void ResetRun();

protected:
    void onStart() override;
    void onDisable() override;
};
