#pragma once
// Brings up the stereo display: once the screen is landscape it initialises
// the XR loader and starts its subsystems, trying again on a later frame if
// that fails. While the display runs the screen stays awake at full
// brightness.
#include "engine/core/Component.h"

class PlyviaStartup : public engine::Component {
public:
    // A start is under way (across the whole run).
    static inline bool StartingXR = false;

    void StopXR();

protected:
    void onStart() override;
    void onUpdate() override;

private:
    engine::Routine StartXR();
    engine::RoutineHandle startRoutine_;
};
