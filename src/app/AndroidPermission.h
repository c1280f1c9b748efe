#pragma once
// Runtime permissions. The check and the request go through a backend: on the
// desktop every permission counts as granted; the device bridge installs its
// own when it attaches. Main thread only.
#include <functional>
#include <string>
#include <vector>

class AndroidPermission {
public:
    struct Backend {
        std::function<bool(const std::string&)> isGranted;
        // Asks the user; the answer is not awaited.
        std::function<void(const std::string&)> request;
    };

    static inline std::vector<std::string> permissionList;

    static Backend& backend();
    static void ResetBackend();  // back to the desktop form

    static void Init() {}
    static void InitAndroidPermission();
    static void GetPermission(const std::string& permission);
};
