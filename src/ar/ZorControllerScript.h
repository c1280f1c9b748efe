#pragma once
// Ties the AR client bridge to the scene: start before the first frame, poll
// every frame, stop when destroyed. A copy destroyed before its first frame
// (a later scene's duplicate) never started the bridge, so it does not stop
// the one the live copy runs.
#include "engine/core/Component.h"

namespace VyrAR {

class ZorControllerScript : public engine::Component {
protected:
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    bool started_ = false;
};

}  // namespace VyrAR
