#pragma once
// Ties the AR client bridge to the scene: start before the first frame, poll
// every frame, stop when destroyed.
#include "engine/core/Component.h"

namespace VyrAR {

class ZorControllerScript : public engine::Component {
protected:
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;
};

}  // namespace VyrAR
