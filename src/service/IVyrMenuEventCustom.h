#pragma once
// The receiver of the service's custom commands (the player manager).
#include <optional>
#include <string>

class IVyrMenuEventCustom {
public:
    virtual ~IVyrMenuEventCustom() = default;
    // Both texts exactly as the service sent them, nulls included.
    virtual void OnCUSTOM(const std::optional<std::string>& customValue, const std::optional<std::string>& json) = 0;
};
