#pragma once
// Hand-over record for opening a local file in the local player scene.
#include <string>

#include "content/JsonRecord.h"

namespace LumoraSpace {

struct DataLocalVideoScene {
    std::string locationVideoPath;
    int type = 0;  // 1, 2, 3: the local player's render modes; others keep the mode

    template <class V>
    void fields(V&& v) {
        v("locationVideoPath", locationVideoPath);
        v("type", type);
    }
};

}  // namespace LumoraSpace
