#pragma once
// The body of the service's "danmu" command.
#include <string>

#include "content/JsonRecord.h"

struct ASDataDanmu {
    std::string danMu;

    template <class V>
    void fields(V&& v) {
        v("danMu", danMu);
    }
};
