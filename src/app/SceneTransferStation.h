#pragma once
// Static hand-over slot between scenes, one per record type. The sender sets
// it before the load; the receiving player reads it at start and clears it.
#include <memory>
#include <utility>

namespace app {

template <typename TData>
class SceneTransferStation {
public:
    static inline std::shared_ptr<TData> transferData;

    static void AddData(std::shared_ptr<TData> data) { transferData = std::move(data); }
    // Reads and clears the slot.
    static std::shared_ptr<TData> Take() { return std::exchange(transferData, nullptr); }
};

}  // namespace app
