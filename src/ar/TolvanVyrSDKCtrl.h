#pragma once
// Once per run: on the glasses, swaps every scene's mouse-and-keyboard input
// module for the touch-pad pointer module and wakes the "InteractionManager"
// (the ray cursor); on every platform, puts a copy of the gaze point in front
// of the main camera. Runs again after each scene load; a later copy, such as
// the one in the next scene, destroys itself at creation.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

class TolvanVyrSDKCtrl : public engine::Component {
public:
    static constexpr const char* kGazepointTemplate = "VyrSDKGazepoint";

    // The gaze point's template, by resource path.
    std::string gazepoint = kGazepointTemplate;
    engine::Ref<engine::SceneObject> InteractionManager;
    static inline bool IsInit = false;

    void SceneSetup();

protected:
    void onCreate() override;
    void onDestroy() override;

private:
    engine::ScopedSubscription<const std::string&> sceneRefresh_;
    bool accepted_ = false;
};
