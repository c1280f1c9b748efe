#include "engine/core/ProcessState.h"

#include <utility>

namespace engine {
namespace {

struct Entry {
    std::string owner;
    std::function<void()> reset;
};

// A function-local static: registrations run during static initialisation of
// other translation units, in an order nobody controls.
std::vector<Entry>& registry() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

bool ProcessState::onReset(std::string owner, std::function<void()> reset) {
    registry().push_back({std::move(owner), std::move(reset)});
    return true;
}

void ProcessState::resetAll() {
    for (auto& entry : registry()) entry.reset();
}

std::vector<std::string> ProcessState::owners() {
    std::vector<std::string> out;
    for (auto& entry : registry()) out.push_back(entry.owner);
    return out;
}

}  // namespace engine
