#pragma once
// Static hand-over slot between scenes, one per record type. The sender sets
// it before the load; the receiving player reads it at start and clears it.
// Every slot a program uses empties with engine::ProcessState::resetAll().
#include <memory>
#include <utility>

#include "app/TypeName.h"
#include "engine/core/ProcessState.h"

namespace app {

template <typename TData>
class SceneTransferStation {
public:
    static inline std::shared_ptr<TData> transferData;

    static void AddData(std::shared_ptr<TData> data) {
        (void)kResets;
        transferData = std::move(data);
    }
    // Reads and clears the slot.
    static std::shared_ptr<TData> Take() {
        (void)kResets;
        return std::exchange(transferData, nullptr);
    }

private:
    // Named by AddData and Take, so each slot type in use registers once.
    static inline const bool kResets = engine::ProcessState::onReset("SceneTransferStation<" + TypeName<TData>() + ">",
                                                                     [] { transferData = nullptr; });
};

}  // namespace app
