#pragma once
// Base of the service modules: a handle to the service's Java manager object
// (null when the service is unavailable) and the module's static queues.
// Main thread only, except the queues (see VyrMessageQueue).
#include <string>

#include "engine/platform/JavaValue.h"

namespace VyrSDK {

class VyrBaseModule {
public:
    virtual ~VyrBaseModule() = default;
    VyrBaseModule(const VyrBaseModule&) = delete;
    VyrBaseModule& operator=(const VyrBaseModule&) = delete;

    virtual std::string GetTag() const = 0;
    virtual void ClearVyrMessage() = 0;

    // Logs GetTag() + " module is null." when there is no operator.
    bool IsOperatorReady() const;
    void Release();

    static constexpr const char* vyrXROperatorPath = "com.vyr.ar.ovrin.VyrXROperatorManager";

protected:
    // Takes the operator only; each module then clears its own queues and
    // registers its proxy (a base constructor cannot reach the override).
    explicit VyrBaseModule(const std::string& operatorPath);
    // Registers the proxy with registration(proxy), when connected.
    void RegisterProxy(const std::string& registration, engine::java::JavaRef proxy);

    engine::java::JavaRef Operator;
};

}  // namespace VyrSDK
