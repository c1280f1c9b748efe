#pragma once
// Screens drawn with GL on SDL's offscreen driver against the substitute
// service this binary started: the main screen as the "VyrSpace" scene builds
// it, or the film screen on the scripted playback backend with the real
// content client. Pictures are also written to the build folder
// (states-*.png) for a look.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browse/ListStateView.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "support/ContentNetFixture.h"
#include "support/SuiteWindow.h"

namespace statesgl {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    // Pixels whose colour differs from other's by more than tolerance in a channel.
    int differing(const Picture& other, int tolerance = 24) const;
};

class StatesGLTest : public vyrtest::ContentNetTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    Picture shot(const std::string& name);
    // The view's title drawn as shown, blanked, and with the language table's
    // text set again: the first and last agree, the blank one differs in the text.
    void ExpectTitleIsTheTablesText(ListStateView* view, int id, const std::string& value, const std::string& name);
    void ExpectCardDrawn(ListStateView* view, const std::string& name);

    static inline vyrtest::SuiteWindow window_;
    std::unique_ptr<engine::render::GLRenderer> renderer;
    std::unique_ptr<engine::render::RenderSystem> renderSystem;
};

}  // namespace statesgl
