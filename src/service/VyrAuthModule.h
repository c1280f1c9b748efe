#pragma once
// The auth module: the login token and the logout callback.
#include <string>

#include "service/VyrBaseModule.h"
#include "service/VyrMessageQueue.h"

namespace VyrSDK {

class VyrAuthModule : public VyrBaseModule {
public:
    explicit VyrAuthModule(const std::string& operatorPath);

    std::string GetTag() const override { return "VyrAuth"; }
    void ClearVyrMessage() override;

    // The login token; "" without the service.
    std::string getToken();

    // Nothing drains it yet: bounded, keeping the newest.
    static inline VyrMessageQueue<bool> QueueASMessageAuthLogoutReceiver{16, "QueueASMessageAuthLogoutReceiver"};
};

}  // namespace VyrSDK
