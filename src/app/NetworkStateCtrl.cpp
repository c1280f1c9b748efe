/*
 * Hides the badge at start, then decides its visibility afresh on each fixed update; while no
 * configuration exists, the network counts as reachable.
 */
#include "app/NetworkStateCtrl.h"

#include "app/VyrSpaceConfig.h"
#include "engine/core/Engine.h"

void NetworkStateCtrl::onStart() {
    if (auto* badge = obj_NetworkState.get()) badge->setActive(false);
}

void NetworkStateCtrl::onFixedUpdate() {
    auto* badge = obj_NetworkState.get();
    if (!badge) return;
    bool offline = VyrSpaceConfig::hasInstance() && !VyrSpaceConfig::instance()->IsNetWork;
    badge->setActive(offline && engine().activeScene().name() != "VyrPlayerLocal");
}
