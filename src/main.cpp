// vyrspace: the application's entry point on the desktop.
#include <malloc.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "app/SkipSplash.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"
#include "engine/core/StopSignal.h"
#include "engine/media/MediaSettings.h"
#include "engine/net/WebSocketConnection.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/platform/Platform.h"
#include "scenes/AppScenes.h"
#include "start/DataAppStart.h"
#include "sim/device/SimulatedDevice.h"

namespace {

// The window's pixels as shown, opaque, to a PNG.
bool writeScreenshot(engine::render::Renderer& renderer, const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint8_t> px = renderer.readPixels(nullptr, w, h);
    if (px.empty()) return false;
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return engine::render::writePng(path, w, h, px.data());
}

}  // namespace

int main(int argc, char** argv) {
    // Decoder threads allocate frames in malloc arenas of their own (up to
    // eight per core by default) and free them on others; with five players
    // the arenas' free space, not the heap, grew without end. Few arenas
    // keep it bounded.
    mallopt(M_ARENA_MAX, 4);

    std::vector<std::string> args(argv + 1, argv + argc);
    app::AppSettings& settings = app::AppSettings::Current();
    app::ParseResult parsed = app::ParseCommandLine(args, settings, nullptr,
                                                    [](const std::string& text, std::string& why) {
                                                        LumoraSpace::DataAppStart instruction;
                                                        return LumoraSpace::ReadAppStart(text, instruction, why);
                                                    });
    if (!parsed.ok) {
        if (parsed.showUsage)
            std::fprintf(stderr, "vyrspace: %s\n\n%s", parsed.error.c_str(), app::UsageText().c_str());
        else std::fprintf(stderr, "vyrspace: %s (see vyrspace --help)\n", parsed.error.c_str());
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

    // One stop path for every mode: SDL would turn the signals into a quit
    // event only while it pumps a window; ours reach the frame loop always.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    engine::StopSignal::install(std::chrono::seconds(10));

    // Media streams trust the same extra anchor as the content service.
    engine::media::MediaSettings::current().caFile = settings.caFile;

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

    SkipSplash::BeforeSplashScreen();
    engine::render::WindowOptions windowOptions;
    windowOptions.headless = opts.headless;
    windowOptions.fullscreen = opts.fullscreen;
    std::string windowError;
    // Headless with no picture asked for: nothing is seen, so the frames run
    // on the null renderer instead of software GL.
    const bool draw = !opts.headless || !opts.screenshot.empty();
    std::unique_ptr<engine::render::Window> window = draw ? engine::render::Window::open(windowOptions, &windowError)
                                                          : nullptr;
    std::unique_ptr<engine::render::Renderer> renderer;
    if (!draw) {
        renderer = std::make_unique<engine::render::NullRenderer>();
    } else if (window) {
        engine::render::Window* w = window.get();
        renderer = std::make_unique<engine::render::GLRenderer>([w] { return w->drawableSize(); });
    } else {
        if (!opts.screenshot.empty()) {
            std::fprintf(stderr, "vyrspace: cannot take a screenshot: %s\n", windowError.c_str());
            return 1;
        }
        engine::Log::warning("vyrspace==>no window (" + windowError + "), running without drawing");
        renderer = std::make_unique<engine::render::NullRenderer>();
    }

    int status = 0;
    {
        engine::SteadyClock clock;
        engine::Engine engine(clock);
        engine.resources().setAssetDir(app::AppSettings::AssetDir());
        engine::Log::info("vyrspace==>shipped data from " + engine.resources().assetDir());
        if (device) device->setOnFinish([&engine] { engine.requestQuit(); });
        engine::render::RenderSystem renderSystem(engine, *renderer);
        long drawn = 0;
        const long shotFrame = opts.frames > 0 ? opts.frames : 1;
        bool shotTaken = false;
        renderSystem.frameDrawn().subscribe([&] {
            // Read before the swap, so the picture is the frame about to be shown.
            if (++drawn == shotFrame && !opts.screenshot.empty() && !shotTaken) {
                shotTaken = true;
                if (!writeScreenshot(*renderer, opts.screenshot)) {
                    engine::Log::error("vyrspace==>cannot write screenshot " + opts.screenshot);
                    status = 1;
                }
            }
        });

        scenes::RegisterAppScenes(engine);
        std::string first = opts.scene.empty() ? "VyrSpace" : opts.scene;
        if (!engine.scenes().loadScene(first)) return 2;

        engine::FramePump pump(engine);
        if (window) window->pumpEvents(engine.input());
        pump.run(opts.frames, [&] {
            if (!window) return true;
            window->swap();
            return window->pumpEvents(engine.input());
        });
        if (device) device->setOnFinish({});  // the engine ends with this scope
        if (int sig = engine::StopSignal::signalNumber())
            engine::Log::info(std::string("vyrspace==>stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
        if (!opts.screenshot.empty() && !shotTaken && !engine::StopSignal::requested()) {
            engine::Log::error("vyrspace==>no frame was drawn for the screenshot");
            status = 1;
        }
    }
    renderer.reset();
    window.reset();
    SkipSplash::Wait();
    // Connections the scenes dropped finish closing in the background.
    engine::net::WebSocketConnection::ShutdownNetwork(std::chrono::seconds(3));
    engine::StopSignal::uninstall();
    return status;
}
