// vyrspace: the application's entry point on the desktop.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "scenes/AppScenes.h"
#include "sim/device/SimulatedDevice.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::AppSettings& settings = app::AppSettings::Current();
    app::ParseResult parsed = app::ParseCommandLine(args, settings);
    if (!parsed.ok) {
        std::fprintf(stderr, "vyrspace: %s\n\n%s", parsed.error.c_str(), app::UsageText().c_str());
        return 2;
    }
    const app::RunOptions& opts = parsed.options;
    if (opts.help) {
        std::fputs(app::UsageText().c_str(), stdout);
        return 0;
    }
    if (opts.version) {
        std::printf("vyrspace %s\n", VYR_VERSION);
        return 0;
    }

    // With the simulated device the program runs as on the glasses.
    std::unique_ptr<vyrsim::SimulatedDevice> device;
    if (!settings.deviceSimSocket.empty()) {
        vyrsim::DeviceConfig deviceConfig;
        std::string error;
        if (!vyrsim::DeviceConfig::FromOptions(opts.device, deviceConfig, error) ||
            !(device = vyrsim::SimulatedDevice::Start(settings.deviceSimSocket, deviceConfig, error))) {
            std::fprintf(stderr, "vyrspace: %s\n", error.c_str());
            return 2;
        }
        engine::Platform::setSdcardRoot(settings.sdcardRoot);
    }

    engine::SteadyClock clock;
    engine::Engine engine(clock);
    if (device) device->setOnFinish([&engine] { engine.requestQuit(); });
    scenes::RegisterAppScenes(engine);
    std::string first = opts.scene.empty() ? "VyrSpace" : opts.scene;
    if (!engine.scenes().loadScene(first)) return 2;

    engine::FramePump pump(engine);
    pump.run(opts.frames);
    return 0;
}
