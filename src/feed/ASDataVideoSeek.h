#pragma once
// Duration and position of the playing video in milliseconds, exchanged with
// the system service as JSON ("total", "current").
#include "content/JsonRecord.h"

struct ASDataVideoSeek {
    double total = 0;
    double current = 0;

    template <class V>
    void fields(V&& v) {
        v("total", total);
        v("current", current);
    }
};
