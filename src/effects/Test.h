#pragma once
// A placeholder component scenes may carry; it does nothing.
#include "engine/core/Component.h"

class Test : public engine::Component {
protected:
    void onStart() override {}
};
