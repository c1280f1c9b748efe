#pragma once
// Reaches the system service's Java singletons.
#include <string>

#include "engine/platform/JavaValue.h"

namespace VyrSDK {

class VyrAndroidPlugin {
public:
    // The class's Companion.getInstance(), or null off Android or when the
    // class, its "Companion" or the instance cannot be had.
    static engine::java::JavaRef getInstanceK(const std::string& clazzPath);
};

}  // namespace VyrSDK
