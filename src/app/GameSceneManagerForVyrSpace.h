#pragma once
// The scene loader with a full-screen mask that fades in before a change and
// out after it, at 3 opacity units per second of frame time.
#include "app/GameSceneManager.h"
#include "engine/ui/Image.h"

class GameSceneManagerForVyrSpace : public GameSceneManager {
public:
    engine::Ref<engine::ui::Image> Image_SceneMask;
    float colorA = 0.0f;

protected:
    bool OnSceneLoadStart() override;
    bool OnSceneLoadEnd() override;
    void onStart() override;

private:
    void applyMask();
    engine::ScopedSubscription<const std::string&> refreshSubscription_;
};
