// vyrspace: the application's entry point on the desktop.
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"
#include "engine/media/MediaSettings.h"
#include "scenes/AppScenes.h"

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

    // Media streams trust the same extra anchor as the content service.
    engine::media::MediaSettings::current().caFile = settings.caFile;

    engine::SteadyClock clock;
    engine::Engine engine(clock);
    scenes::RegisterAppScenes(engine);
    std::string first = opts.scene.empty() ? "VyrSpace" : opts.scene;
    if (!engine.scenes().loadScene(first)) return 2;

    engine::FramePump pump(engine);
    pump.run(opts.frames);
    return 0;
}
