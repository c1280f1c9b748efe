/*
 * Fades a mask in and out around a scene change by moving colorA a little on each poll from the
 * base class's load routine, and points the canvases below it at the new camera after each
 * refresh.
 */
#include "app/GameSceneManagerForVyrSpace.h"

#include <algorithm>

#include "app/CanvasRetarget.h"

void GameSceneManagerForVyrSpace::onStart() {
    refreshSubscription_ = engine::ScopedSubscription<const std::string&>(ActionSceneRefresh,
                                                                          [this](const std::string&) {
                                                                              RetargetCanvases(object());
                                                                          });
    if (auto* mask = Image_SceneMask.get()) colorA = mask->alpha();
}

void GameSceneManagerForVyrSpace::applyMask() {
    if (auto* mask = Image_SceneMask.get()) mask->setAlpha(colorA);
}

bool GameSceneManagerForVyrSpace::OnSceneLoadStart() {
    if (colorA < 1.0f) {
        // A 0.02 s frame adds 0.06, so going from 0 to 1 takes 17 calls.
        colorA = std::min(1.0f, colorA + 3.0f * float(engine().time().deltaTime()));
        applyMask();
        return false;
    }
    return true;
}

bool GameSceneManagerForVyrSpace::OnSceneLoadEnd() {
    if (colorA > 0.0f) {
        colorA = std::max(0.0f, colorA - 3.0f * float(engine().time().deltaTime()));
        applyMask();
        return false;
    }
    return true;
}
