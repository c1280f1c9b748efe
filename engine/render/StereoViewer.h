#pragma once
// The viewer the stereo display drives: its device parameters (the distance
// between the lenses, the eye texture scale) and the screen they apply to.
// Parameters are found by a scan; a scan that finds new ones leaves them
// pending until reloaded, so a running display does not change mid-frame.
// Main thread only.
#include <functional>
#include <optional>

namespace engine::xr {

class XRDisplaySubsystem;

struct ViewerParameters {
    float interLensDistance = 0.064f;  // world units (metres)
    float resolutionScale = 1.0f;
};

class StereoViewer {
public:
    // Where a scan looks; the built-in viewer unless replaced (tests). An
    // empty answer means no viewer was found.
    using ScanSource = std::function<std::optional<ViewerParameters>()>;
    void setScanSource(ScanSource source) { source_ = std::move(source); }

    bool hasDeviceParameters() const { return current_.has_value(); }
    // Looks for the viewer's parameters; a result that differs from the
    // current ones becomes pending.
    void scanDeviceParameters();
    bool isDeviceParametersChanged() const { return pending_.has_value(); }
    void reloadDeviceParameters();
    // Re-reads the screen's resolution for the display.
    void updateScreenParams();
    std::optional<ViewerParameters> parameters() const { return current_; }

    // The display this viewer configures (null: none); takes the current
    // parameters at once.
    void attach(XRDisplaySubsystem* display);
    void applyTo(XRDisplaySubsystem& display) const;

private:
    ScanSource source_;
    std::optional<ViewerParameters> current_, pending_;
    XRDisplaySubsystem* display_ = nullptr;
};

}  // namespace engine::xr
