// The command line and its environment: one argument per input line (the
// last newline is optional); a line "@NAME=value" is an environment variable
// instead. What the parse accepts goes on as the program takes it: the
// device options, and the start instructions of the command line and of the
// simulated device.
#include <map>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "fuzz/FuzzTarget.h"
#include "sim/device/DeviceConfig.h"
#include "start/DataAppStart.h"

VYR_FUZZ_TARGET(command_line) {
    vyrfuzz::QuietLog();
    const std::string_view text = vyrfuzz::Text(data, size);
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string line(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        start = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        size_t eq = line.find('=');
        if (line.size() > 1 && line[0] == '@' && eq != std::string::npos)
            env[line.substr(1, eq - 1)] = line.substr(eq + 1);
        else args.push_back(std::move(line));
    }

    app::AppSettings settings;
    app::ParseResult parsed = app::ParseCommandLine(args, settings, [&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
    VYR_FUZZ_CHECK(parsed.ok == parsed.error.empty(), "a parse result and its error disagree");
    if (!parsed.ok) return 0;
    if (!settings.serverUrlOverride.empty())
        VYR_FUZZ_CHECK(settings.serverUrlOverride.back() == '/', "a server URL without its final slash");

    LumoraSpace::DataAppStart instruction;
    std::string error;
    if (!settings.startInstruction.empty()) LumoraSpace::ReadAppStart(settings.startInstruction, instruction, error);
    vyrsim::DeviceConfig device;
    if (vyrsim::DeviceConfig::FromOptions(parsed.options.device, device, error) && !device.startData.empty())
        LumoraSpace::ReadAppStart(device.startData, instruction, error);
    return 0;
}
