#pragma once
// The envelope of every content-service reply; code 200 is success.
#include <string>

#include "content/JsonRecord.h"

namespace LumoraSpace {

template <typename T>
struct RootData {
    int code = 0;
    T data{};
    std::string otherValue;
    std::string message;
    bool result = false;
    int total = 0;

    template <class V>
    void fields(V&& v) {
        v("code", code);
        v("data", data);
        v("otherValue", otherValue);
        v("message", message);
        v("result", result);
        v("total", total);
    }
};

}  // namespace LumoraSpace
