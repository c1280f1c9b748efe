#pragma once
// The no-network badge: shown exactly when the configuration says the network
// is unreachable, except in the local player scene.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

class NetworkStateCtrl : public engine::Component {
public:
    engine::Ref<engine::SceneObject> obj_NetworkState;

protected:
    void onStart() override;
    void onFixedUpdate() override;
};
