#pragma once
// XR management for the process: which loader is up, its subsystems, and the
// viewer of the stereo display. Initialising tries the loaders in order and
// finishes on the next frame (a display comes up between frames); the first
// loader that initialises becomes the active one. Main thread only.
//
// Process-wide like the screen it drives; reset() puts the start-of-run state
// back (tests).
#include <memory>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/render/StereoViewer.h"
#include "engine/render/XRLoader.h"

namespace engine::xr {

class XRDisplaySubsystem;

class XRManager {
public:
    static XRManager& instance();
    // Deinitialises, forgets every loader and puts the stereo loader back.
    static void reset();
    // The running display of the active loader, or null.
    static XRDisplaySubsystem* activeDisplay();
    static bool isDisplayActive() { return activeDisplay() != nullptr; }

    void setLoaders(std::vector<std::unique_ptr<XRLoader>> loaders);
    XRLoader* activeLoader() const { return active_; }
    bool isInitializationComplete() const { return complete_; }

    // Await it: done once a loader is active or every loader failed.
    Routine initializeLoader();
    void deinitializeLoader();
    void startSubsystems();
    void stopSubsystems();

    StereoViewer& viewer() { return viewer_; }

private:
    XRManager();

    std::vector<std::unique_ptr<XRLoader>> loaders_;
    XRLoader* active_ = nullptr;
    bool complete_ = false;
    bool initializing_ = false;
    StereoViewer viewer_;
};

}  // namespace engine::xr
