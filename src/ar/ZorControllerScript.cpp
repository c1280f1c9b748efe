#include "ar/ZorControllerScript.h"

#include "ar/VyrARController.h"

namespace VyrAR {

void ZorControllerScript::onStart() { VyrARController::Instance().Init(); }
void ZorControllerScript::onUpdate() { VyrARController::Instance().Update(); }
void ZorControllerScript::onDestroy() { VyrARController::Instance().Destroy(); }

}  // namespace VyrAR
