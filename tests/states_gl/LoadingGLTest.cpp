// The loading state as drawn: while the service has not answered, the home
// page's card says so in the UI language under a spinner in the house
// accent that turns from frame to frame without its picture being changed.
#include <gtest/gtest.h>

#include "app/AnimLoading.h"
#include "browse/ContentVideosHomePage.h"
#include "browse/VyrVideoUIManager.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"
#include "scenes/AppScenes.h"
#include "service/VyrTouch.h"
#include "states_gl/StatesGL.h"

namespace statesgl {
namespace {

class LoadingGL : public StatesGLTest {
protected:
    void TearDown() override {
        if (sim) sim->setFailure("GetVideosByTypeAndFormat=none");
        VyrTouch::GlobalBack.clear();
        StatesGLTest::TearDown();
    }
};

int AccentPixels(const Picture& p) {
    const glm::ivec3 accent(glm::round(glm::vec3(engine::ui::Theme{}.accent) * 255.0f));
    int n = 0;
    for (size_t i = 0; i + 3 < p.px.size(); i += 4)
        n += std::abs(p.px[i] - accent.r) < 30 && std::abs(p.px[i + 1] - accent.g) < 30 &&
             std::abs(p.px[i + 2] - accent.b) < 30;
    return n;
}

TEST_F(LoadingGL, TheCardSaysLoadingUnderATurningSpinner) {
    ASSERT_TRUE(sim->setFailure("GetVideosByTypeAndFormat=stall"));
    VyrSpaceConfig::instance()->m_VyrServerType = VyrServerType::china;
    scenes::RegisterAppScenes(engine);
    ASSERT_TRUE(engine.scenes().loadScene("VyrSpace"));
    frames(2);
    auto found = engine.findObjectsOfType<ContentVideosHomePage>(true);
    ASSERT_FALSE(found.empty());
    ListStateView* view = found.front()->stateView.get();
    ASSERT_TRUE(view && view->Spinner);
    frames(40);  // fully faded in
    ASSERT_EQ(view->state(), ListStateView::State::Loading);
    ExpectTitleIsTheTablesText(view, ListStateView::kLoading, "", "loading");

    auto* spinner = view->Spinner->getComponent<AnimLoading>();
    auto* image = view->Spinner->getComponent<engine::ui::Image>();
    ASSERT_TRUE(spinner && image && image->sprite());
    const auto texture = image->sprite()->texture;
    const uint64_t version = texture->version();
    Picture a = shot("loading-a");
    frames(7);
    Picture b = shot("loading-b");
    EXPECT_GT(AccentPixels(a), 100) << "the arc is drawn in the accent";
    EXPECT_GT(a.differing(b), 100) << "it turns from frame to frame";
    EXPECT_NE(spinner->angle, 0.0f);
    EXPECT_EQ(image->sprite()->texture, texture);
    EXPECT_EQ(texture->version(), version) << "without a new picture";
    // The home page's own indicator stays out of the way while the card speaks.
    EXPECT_FALSE(found.front()->animLoading->isLoading);
}

}  // namespace
}  // namespace statesgl
