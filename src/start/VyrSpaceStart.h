#pragma once
// Holds the start instruction, keeps the screen dark and the pointer off
// until the system service says the application is ready, then executes the
// instruction once.
#include <optional>

#include "content/Enums.h"
#include "engine/core/Component.h"
#include "start/DataAppStart.h"

class VyrSpaceStart : public engine::Component {
public:
    std::optional<LumoraSpace::DataAppStart> dataAppStart;
    bool isAppReadyReceiver = false;
    bool isExecute = false;

    void ExecuteInstruction();

protected:
    void onCreate() override;
    void onUpdate() override;

private:
    // Camera layers and pointer hit-testing of the main UI root, together.
    void SetScreenAndPointer(bool on);
    // The main camera's layers while the screen is dark: the scene's own
    // (which leave out the feed's panorama layer) come back afterwards.
    unsigned cullingMaskBefore_ = ~0u;
    void OpenTag(LumoraSpace::EnumVideoTag tag) const;
    void LoadSceneWith(LumoraSpace::EnumSceneName scene) const;
    void ClickMainButton(int index) const;
};
