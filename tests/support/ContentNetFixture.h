#pragma once
// An engine with the configuration pointed at a substitute service that this
// test binary started, and a component to run request routines on.
#include <memory>
#include <optional>
#include <string>

#include "support/SimProcess.h"
#include "app/AppSettings.h"
#include "app/VyrSpaceConfig.h"
#include "content/ToolWebRequest.h"
#include "content/VyrVideoAPI.h"
#include "engine/net/HttpClient.h"
#include "start/VyrSpaceManager.h"
#include "support/EngineFixture.h"

namespace vyrtest {

class Runner : public engine::Component {};

struct Outcome {
    int calls = 0;
    int code = 0;
    std::optional<std::string> text;
};

class ContentNetTest : public EngineTest {
protected:
    static inline SimProcess* sim = nullptr;

    static void SetUpTestSuite() {
        if (!sim) sim = new SimProcess({"--stall-seconds", "13"});
    }
    static void TearDownTestSuite() {
        delete sim;
        sim = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(sim && sim->running()) << (sim ? sim->error() : "no service");
        app::AppSettings::Reset();
        VyrSpaceManager::ResetRun();
        app::AppSettings& s = app::AppSettings::Current();
        s.devToken = "";  // no user poll of its own in these tests
        s.serverUrlOverride = sim->url();
        s.caFile = sim->caFile();
        LumoraSpace::VyrVideoAPI::Reset();
        VyrSpaceConfig::instance();
        runner = engine.createObject("Runner")->addComponent<Runner>();
    }
    void TearDown() override {
        LumoraSpace::VyrVideoAPI::Reset();
        LumoraSpace::ToolWebRequest::useHttpClient = true;
        LumoraSpace::ToolWebRequest::EnableLog = false;
        app::AppSettings::Reset();
        VyrSpaceManager::ResetRun();
        engine::net::HttpClient::shared().setExtraCaFile(sim ? sim->caFile() : "");
    }

    // A callback that records what it was given.
    static LumoraSpace::RequestCallback Capture(const std::shared_ptr<Outcome>& out) {
        return [out](int code, const std::optional<std::string>& text) {
            ++out->calls;
            out->code = code;
            out->text = text;
        };
    }

    // Runs the routine on the runner until it has called back (or the watchdog fires).
    std::shared_ptr<Outcome> Run(const std::function<engine::Routine(LumoraSpace::RequestCallback)>& make,
                                 double timeoutSeconds = 15) {
        auto out = std::make_shared<Outcome>();
        runner->startRoutine(make(Capture(out)));
        tickUntilReal([&] { return out->calls > 0; }, timeoutSeconds);
        return out;
    }

    Runner* runner = nullptr;
};

}  // namespace vyrtest
