/*
 * Creates, runs and destroys the stereo display; initialize must succeed first, since the other
 * steps return false while no display exists.
 */
#include "engine/render/StereoDisplayLoader.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/StereoViewer.h"

namespace engine::xr {

bool StereoDisplayLoader::initialize() {
    // A repeated call keeps the existing display and does not apply the viewer's parameters again.
    if (display_) return true;
    if (!Platform::isAndroid()) {
        Log::warning("StereoDisplayLoader==>no stereo display on " + Platform::name());
        return false;
    }
    display_ = std::make_unique<XRDisplaySubsystem>();
    viewer_.applyTo(*display_);
    return true;
}

bool StereoDisplayLoader::start() {
    if (!display_) return false;
    display_->start();
    return true;
}

bool StereoDisplayLoader::stop() {
    if (!display_) return false;
    display_->stop();
    return true;
}

bool StereoDisplayLoader::deinitialize() {
    if (!display_) return false;
    // Stopped before being destroyed, so callers need not call stop() first.
    display_->stop();
    display_.reset();
    return true;
}

}  // namespace engine::xr
