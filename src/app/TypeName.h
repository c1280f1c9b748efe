#pragma once
// The unqualified class name of T ("VyrSpaceConfig"), for objects named after
// their type.
#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

namespace app {

template <typename T>
std::string TypeName() {
    int status = 0;
    char* raw = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : typeid(T).name();
    std::free(raw);
    if (auto lt = name.find('<'); lt != std::string::npos) name = name.substr(0, lt);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

}  // namespace app
