#pragma once
// Puts a UI button on the global back stack: the BACK key clicks it.
#include "engine/core/Component.h"
#include "service/IVyrBackButton.h"

class VyrBackButton : public engine::Component, public IVyrBackButton {
public:
    void ClickBack() override;
};
