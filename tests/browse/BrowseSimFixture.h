#pragma once
// An engine pointed at the substitute service this binary started, with the
// tile templates registered and published test pictures.
#include <filesystem>
#include <string>
#include <vector>

#include "support/ContentNetFixture.h"
#include "engine/render/Texture.h"
#include "scenes/AppScenes.h"

namespace vyrtest {

class BrowseSimTest : public ContentNetTest {
protected:
    void SetUp() override {
        ContentNetTest::SetUp();
        engine::net::HttpClient::shared().setExtraCaFile(sim->caFile());
    }

    // A picture of w x h in the service's cover folder; its URL.
    std::string publishCover(int w, int h) {
        const std::string name = "zz-cover-" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        const std::string path = sim->dataDir() + "/media/covers/" + name;
        if (!std::filesystem::exists(path)) {
            std::vector<uint8_t> px(size_t(w) * h * 4, 180);
            const std::string scratch = path + ".tmp" + std::to_string(getpid());
            engine::render::writePng(scratch, w, h, px.data());
            std::filesystem::rename(scratch, path);
        }
        return sim->url() + "media/covers/" + name;
    }
};

}  // namespace vyrtest
