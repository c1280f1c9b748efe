#pragma once
// A feed whose content requests go to a substitute service that the suite
// starts once (real HTTPS on loopback) instead of the scripted client.
#include "content/VyrVideoAPI.h"
#include "engine/net/HttpClient.h"
#include "support/FeedFixture.h"
#include "support/SimProcess.h"

namespace vyrtest {

class FeedOnServiceTest : public FeedTest {
protected:
    static inline SimProcess* sim = nullptr;
    static void SetUpTestSuite() {
        if (!sim) sim = new SimProcess();
    }
    static void TearDownTestSuite() {
        delete sim;
        sim = nullptr;
    }

    FeedOnServiceTest() : FeedTest(false, sim && sim->running() ? sim->url() : "", sim ? sim->caFile() : "") {
        manager->content = FeedContentClient::Default();
    }
    ~FeedOnServiceTest() override {
        LumoraSpace::VyrVideoAPI::Reset();
        engine::net::HttpClient::shared().setExtraCaFile("");
    }
};

}  // namespace vyrtest
