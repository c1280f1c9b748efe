#include "engine/render/XRManager.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/render/StereoDisplayLoader.h"
#include "engine/render/XRDisplaySubsystem.h"

namespace engine::xr {

XRManager::XRManager() { loaders_.push_back(std::make_unique<StereoDisplayLoader>(viewer_)); }

XRManager& XRManager::instance() {
    static XRManager manager;
    return manager;
}

namespace {
// A stereo display left running would draw the next test's frames side by side.
[[maybe_unused]] const bool kXRManagerResets = engine::ProcessState::onReset("XRManager", [] { XRManager::reset(); });
}  // namespace

void XRManager::reset() {
    XRManager& m = instance();
    m.deinitializeLoader();
    m.loaders_.clear();
    m.loaders_.push_back(std::make_unique<StereoDisplayLoader>(m.viewer_));
    m.initializing_ = false;
    m.viewer_ = StereoViewer{};
}

XRDisplaySubsystem* XRManager::activeDisplay() {
    XRManager& m = instance();
    if (!m.active_) return nullptr;
    XRDisplaySubsystem* d = m.active_->display();
    return d && d->running() ? d : nullptr;
}

void XRManager::setLoaders(std::vector<std::unique_ptr<XRLoader>> loaders) {
    deinitializeLoader();
    loaders_ = std::move(loaders);
}

Routine XRManager::initializeLoader() {
    if (initializing_) {
        co_await WaitUntil{[this] { return !initializing_; }};
        co_return;
    }
    if (active_) {  // up already, e.g. after a start that was cut short
        viewer_.attach(active_->display());
        complete_ = true;
        co_return;
    }
    initializing_ = true;
    complete_ = false;
    // A routine stopped mid-way must not leave the manager initialising forever.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{initializing_};
    for (auto& loader : loaders_) {
        if (loader->initialize()) {
            active_ = loader.get();
            break;
        }
    }
    // Attached now, so parameters found while the display comes up reach it.
    viewer_.attach(active_ ? active_->display() : nullptr);
    co_await NextFrame{};
    complete_ = active_ != nullptr;
}

void XRManager::deinitializeLoader() {
    if (!active_) return;
    active_->stop();
    active_->deinitialize();
    active_ = nullptr;
    complete_ = false;
    viewer_.attach(nullptr);
}

void XRManager::startSubsystems() {
    if (!active_) {
        Log::warning("XRManager==>no active loader: nothing to start");
        return;
    }
    if (!active_->start()) Log::error("XRManager==>" + active_->name() + " did not start");
}

void XRManager::stopSubsystems() {
    if (active_) active_->stop();
}

}  // namespace engine::xr
