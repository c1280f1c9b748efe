/*
 * Carries viewer parameters from a scan to the display in two steps: a scan stores a differing
 * result as pending, and a reload makes it current and pushes it to the attached display. The
 * screen size takes its own path, read from Screen each time it is applied.
 */
#include "engine/render/StereoViewer.h"

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/XRDisplaySubsystem.h"

namespace engine::xr {

void StereoViewer::scanDeviceParameters() {
    // With no source set, default ViewerParameters count as found.
    std::optional<ViewerParameters> found = source_ ? source_() : std::optional<ViewerParameters>(ViewerParameters{});
    if (!found) {
        Log::warning("StereoViewer==>no viewer parameters found");
        return;
    }
    if (current_ && current_->interLensDistance == found->interLensDistance &&
        current_->resolutionScale == found->resolutionScale)
        return;
    pending_ = found;
    // The first parameters have nothing to replace mid-frame: take them now.
    if (!current_) reloadDeviceParameters();
}

void StereoViewer::reloadDeviceParameters() {
    if (!pending_) return;
    current_ = pending_;
    pending_.reset();
    if (display_) applyTo(*display_);
}

void StereoViewer::updateScreenParams() {
    if (display_) display_->setScreenSize(Screen::width(), Screen::height());
}

void StereoViewer::attach(XRDisplaySubsystem* display) {
    display_ = display;
    if (display_) applyTo(*display_);
}

void StereoViewer::applyTo(XRDisplaySubsystem& display) const {
    display.setScreenSize(Screen::width(), Screen::height());
    // Until a scan has succeeded, only the screen size is set.
    if (!current_) return;
    display.setEyeSeparation(current_->interLensDistance);
    display.setEyeTextureResolutionScale(current_->resolutionScale);
}

}  // namespace engine::xr
