// The main screen on the side-by-side stereo display: each eye shows the
// whole screen, its top bar from the eye's left edge to its right edge.
#include "ScreensGL.h"

#include "engine/core/Routine.h"
#include "engine/platform/Platform.h"
#include "engine/render/XRManager.h"
#include "support/FakeService.h"

namespace vyrtest {
namespace {

class StereoMainScreen : public OnGL<AppTest> {
protected:
    StereoMainScreen() {
        ResetServiceBridge();
        app::AppSettings::Current().serverUrlOverride = "https://127.0.0.1:9/";  // nothing answers there
    }
    ~StereoMainScreen() override { ResetServiceBridge(); }

    // The main screen is already up (as after app-ready on the glasses).
    void startDisplay() {
        engine::ScopedRuntime android(engine::RuntimePlatform::Android);
        ASSERT_TRUE(startStereoDisplay());
    }
};

TEST_F(StereoMainScreen, EachEyeShowsTheTopBarToItsRightEnd) {
    ASSERT_TRUE(engine.scenes().loadScene("VyrSpace"));
    frames(4);
    startDisplay();
    frames(3);
    Frame f = frame();
    keep(f, "stereo-main");
    ASSERT_EQ(f.w, 1920);
    // The top bar's row, just below the picture's top edge.
    const int y = f.h - 6;
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
        const int x0 = eye * 960;
        const glm::ivec3 bar = f.at(x0 + 480, y);
        // The bar is lighter than the screen's background below it.
        EXPECT_GT(bar.r + bar.g + bar.b, f.brightness(x0 + 10, f.h - 130) * 3 + 15);
        for (int x : {x0, x0 + 1, x0 + 958, x0 + 959})
            EXPECT_TRUE(near(f.at(x, y), bar, 3)) << "column " << x << " is not the top bar";
    }
}

}  // namespace
}  // namespace vyrtest
