// The main screen's look in every shape it takes: tab labels of long
// languages, the focused search box, the overseas edition's fewer chips, the
// selected chip's colour and a window that is not 16:9.
#include <cmath>
#include <cstdlib>
#include <optional>

#include "browse/ContentVideosHomePage.h"
#include "browse/ContentVideosRecommendPage.h"
#include "browse/VyrVideoUIManager.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/AppFixture.h"
#include "support/FakeService.h"

namespace {

using engine::ui::rectOf;

// WCAG relative luminance and contrast ratio of two opaque colours.
double Luminance(glm::vec4 c) {
    // Undoes the sRGB curve for one channel in 0..1: near black it is a straight line, above that
    // a power, so 0.5 comes out as about 0.214. Alpha plays no part, hence opaque colours only.
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double Contrast(glm::vec4 a, glm::vec4 b) {
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05
    // keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21.
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Left and right edges of an object's rectangle in world space.
std::pair<float, float> Span(engine::SceneObject& o) {
    // Corners 0 and 2 are diagonally opposite, bottom-left and top-right, so their x values are
    // the two edges as long as the rectangle is not rotated.
    glm::vec3 c[4];
    rectOf(o).worldCorners(c);
    return {c[0].x, c[2].x};
}

class MainScreenLook : public vyrtest::AppTest {
protected:
    // Empty when LC_ALL was not set, which the destructor must tell apart from a value to put
    // back.
    std::optional<std::string> savedLocale_;
    MainScreenLook() {
        vyrtest::ResetServiceBridge();
        app::AppSettings::Current().serverUrlOverride = "https://127.0.0.1:9/";  // nothing answers there
        // Copied into a string at once, because a later setenv may invalidate the pointer getenv
        // returned.
        if (const char* l = std::getenv("LC_ALL")) savedLocale_ = l;
    }
    ~MainScreenLook() override {
        if (savedLocale_) setenv("LC_ALL", savedLocale_->c_str(), 1);
        else unsetenv("LC_ALL");
        // The window test changes this shared resolution, so the usual size is put back for
        // whatever runs next.
        engine::Screen::setCurrentResolution(1920, 1080);
        vyrtest::ResetServiceBridge();
    }
    // Locale and edition are set before the scene loads, so that they hold while it is built. The
    // edition is written on each call, so no test depends on what an earlier one chose. The result
    // may be null, and callers assert on it.
    VyrVideoUIManager* open(const char* locale, app::Edition edition = app::Edition::China) {
        setenv("LC_ALL", locale, 1);
        app::AppSettings::Current().edition = edition;
        EXPECT_TRUE(engine.scenes().loadScene("VyrSpace"));
        frames(4);
        // Brings the rectangles up to date, since the tests measure them straight away.
        engine::ui::Canvas::layoutAll(engine);
        return VyrVideoUIManager::instance();
    }
};

class TabLabels : public MainScreenLook, public ::testing::WithParamInterface<const char*> {};

TEST_P(TabLabels, EveryTabHoldsItsLabelAndTheRowEndsBeforeTheFocusedSearchBox) {
    VyrVideoUIManager* ui = open(GetParam());
    ASSERT_NE(ui, nullptr);
    // Far left of any tab, so the first one passes the overlap check.
    float lastRight = -1e9f;
    for (auto& ref : ui->MainButtons) {
        engine::ui::Button* b = ref.get();
        ASSERT_NE(b, nullptr);
        auto [left, right] = Span(b->object());
        EXPECT_GE(left, lastRight) << "tabs do not overlap";
        engine::ui::Text* label = b->object().getComponentInChildren<engine::ui::Text>();
        // The preferred width is in the label's own units and the span in world units; the
        // button's scale converts one to the other.
        float scale = b->transform().lossyScale().x;
        EXPECT_LE(label->preferredWidth() * scale, right - left) << label->text() << " fits its tab";
        EXPECT_GE(label->fontSize(), 16.0f) << "still readable";
        lastRight = right;
    }
    // The search box at its focused width.
    rectOf(ui->Image_SearchBoxBG->object()).setSizeWithCurrentAnchors(engine::ui::Axis::Horizontal, 400);
    // Without a new layout pass the box could still be measured at its old width.
    engine::ui::Canvas::layoutAll(engine);
    EXPECT_LT(lastRight, Span(ui->Image_SearchBoxBG->object()).first) << "the focused search box covers no tab";
}

// Test names may hold only letters, digits and underscores, so "en_US.UTF-8" becomes "en". A
// second locale of the same language would produce a duplicate name.
INSTANTIATE_TEST_SUITE_P(Languages, TabLabels,
                         ::testing::Values("en_US.UTF-8", "ru_RU.UTF-8", "zh_CN.UTF-8", "vi_VN.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

TEST_F(MainScreenLook, TheOverseasEditionClosesUpOverItsHiddenChips) {
    VyrVideoUIManager* ui = open("en_US.UTF-8", app::Edition::Overseas);
    ASSERT_NE(ui, nullptr);
    ui->OnClickMainButtons(1);  // the recommend page, laid out while shown
    frames(2);
    engine::ui::Canvas::layoutAll(engine);
    auto* page = engine.findObjectOfType<ContentVideosRecommendPage>();
    ASSERT_NE(page, nullptr);
    std::vector<engine::SceneObject*> shown;
    for (auto& b : page->ButtonsPageChildSwitch)
        if (b && b->object().activeSelf()) shown.push_back(&b->object());
    ASSERT_EQ(shown.size(), page->ButtonsPageChildSwitch.size() - 3) << "three categories are China's only";
    float scale = shown[0]->transform().lossyScale().x;
    // Neighbouring visible chips must be 14 canvas units apart, give or take half a unit. A hole
    // left by a hidden chip would widen the gap by that chip's width.
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_NEAR(Span(*shown[i]).first - Span(*shown[i - 1]).second, 14 * scale, 0.5f * scale) << "chip " << i;
}

TEST_F(MainScreenLook, TheSelectedChipReadsAtFourAndAHalfToOne) {
    open("en_US.UTF-8");
    auto* home = engine.findObjectOfType<ContentVideosHomePage>();
    ASSERT_NE(home, nullptr);
    // No click comes first: the first chip is expected to be selected when the scene opens.
    engine::ui::Button* chip = home->ButtonsPageChildSwitch[0].get();
    glm::vec4 label = chip->object().getComponentInChildren<engine::ui::Text>()->color();
    glm::vec4 background = chip->object().getComponent<engine::ui::Image>()->color();
    EXPECT_GE(Contrast(label, background), 4.5) << "selected label on its chip";
    // A control for the measure: this blue has a luminance of about 0.09, so it fails on any
    // background lighter than itself but below about 0.58.
    EXPECT_LT(Contrast(glm::vec4(0x16 / 255.0f, 0x2C / 255.0f, 0xFD / 255.0f, 1), background), 4.5)
        << "the old blue did not (the measure is sound)";
}

TEST_F(MainScreenLook, ANarrowWindowShowsTheWholeScreenLetterboxed) {
    VyrVideoUIManager* ui = open("en_US.UTF-8");
    ASSERT_NE(ui, nullptr);
    engine::render::Camera* camera = engine::render::Camera::main(engine);
    for (glm::ivec2 window : {glm::ivec2(1920, 1080), glm::ivec2(1440, 1080), glm::ivec2(1080, 1080)}) {
        SCOPED_TRACE(std::to_string(window.x) + " x " + std::to_string(window.y));
        // The screen and the camera are both told the new size, and frames run before the corners
        // are read.
        engine::Screen::setCurrentResolution(window.x, window.y);
        camera->setScreenSize(window);
        frames(2);
        glm::vec3 c[4];
        rectOf(*ui->object().parent()).worldCorners(c);  // the main canvas
        glm::vec3 bottomLeft = camera->worldToScreenPoint(c[0]), topRight = camera->worldToScreenPoint(c[2]);
        EXPECT_GE(bottomLeft.x, -1.0f);
        EXPECT_LE(topRight.x, window.x + 1.0f) << "no side cut off";
        // The narrower of the window's width and a 16:9 picture of its height: 1440 x 1080 gives
        // min(1440, 1920) = 1440, so the bars fall above and below.
        EXPECT_NEAR(topRight.x - bottomLeft.x, std::min<float>(window.x, window.y * 16.0f / 9.0f), 2.0f)
            << "as wide as fits";
    }
}

}  // namespace
