#pragma once
// Advances every running tween of one engine after the frame's updates.
// Lives on a persistent object made on the first tween.
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace engine::ui {

struct TweenState;

class TweenDriver : public Component {
public:
    static TweenDriver& of(Engine& engine);
    void add(std::shared_ptr<TweenState> t) { tweens_.push_back(std::move(t)); }
    const std::vector<std::shared_ptr<TweenState>>& tweens() const { return tweens_; }
    size_t runningCount() const;

protected:
    void onLateUpdate() override;

private:
    std::vector<std::shared_ptr<TweenState>> tweens_;
};

}  // namespace engine::ui
