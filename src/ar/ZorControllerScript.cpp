/*
 * Passes this component's start, frame and destroy hooks to the shared VyrARController, ending it
 * only if this copy began it.
 */
#include "ar/ZorControllerScript.h"

#include "ar/VyrARController.h"

namespace VyrAR {

void ZorControllerScript::onStart() {
    started_ = true;
    VyrARController::Instance().Init();
}

void ZorControllerScript::onUpdate() { VyrARController::Instance().Update(); }

void ZorControllerScript::onDestroy() {
    if (started_) VyrARController::Instance().Destroy();
}

}  // namespace VyrAR
