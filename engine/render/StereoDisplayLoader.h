#pragma once
// The loader of the side-by-side stereo display. Only an Android runtime
// (the glasses, or the desktop with the simulated device) has a display to
// drive; anywhere else initialise fails with a log line.
#include <memory>

#include "engine/render/XRDisplaySubsystem.h"
#include "engine/render/XRLoader.h"

namespace engine::xr {

class StereoViewer;

class StereoDisplayLoader : public XRLoader {
public:
    // The viewer must outlive the loader.
    explicit StereoDisplayLoader(StereoViewer& viewer) : viewer_(viewer) {}

    std::string name() const override { return "StereoDisplayLoader"; }
    bool initialize() override;
    bool start() override;
    bool stop() override;
    bool deinitialize() override;
    XRDisplaySubsystem* display() override { return display_.get(); }

private:
    StereoViewer& viewer_;
    std::unique_ptr<XRDisplaySubsystem> display_;
};

}  // namespace engine::xr
