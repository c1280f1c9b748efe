// XR start-up: only a device with a stereo display starts it; a failure is
// logged and tried again; a running display keeps the screen awake.
#include <gtest/gtest.h>

#include "ViewFixture.h"
#include "ar/PlyviaStartup.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/render/XRDisplaySubsystem.h"
#include "engine/render/XRManager.h"

namespace {

using engine::xr::XRManager;
using vyrtest::ViewTest;

class XRStartupTest : public ViewTest {
protected:
    // A scene without the view objects, so this start-up is the only one.
    PlyviaStartup* addStartup() {
        // The builder adds nothing. Callers choose the platform and screen size before this call,
        // because the start-up acts on both; the component is added after the load's own tick, so
        // the caller's frames drive the start.
        engine.scenes().registerScene({"Bare", [](engine::Engine&) {}, {}});
        loadViewScene("Bare");
        return engine.createObject("PlyviaStartup")->addComponent<PlyviaStartup>();
    }
};

TEST_F(XRStartupTest, DesktopHasNoStereoDisplayAndTriesAgainAfterTheFailure) {
    addStartup();
    frames(2);
    EXPECT_TRUE(log.contains("Current Screen Config START XR"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "no stereo display on LinuxDesktop"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error,
                             "Initializing XR Failed. Check Editor or Player log for details."));
    EXPECT_FALSE(XRManager::isDisplayActive());
    EXPECT_FALSE(log.contains("Starting XR..."));
    frames(6);
    // At least two, because the test asks only for another try after the failure, not for how many
    // fit into these frames.
    EXPECT_GE(log.count("Initializing XR..."), 2u);
}

TEST_F(XRStartupTest, OnTheGlassesTheDisplayStartsOnALandscapeScreen) {
    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    engine::Screen::setCurrentResolution(1080, 1920);  // portrait: wait
    addStartup();
    frames(3);
    EXPECT_FALSE(log.contains("Initializing XR..."));

    engine::Screen::setCurrentResolution(2560, 1440);
    ASSERT_TRUE(tickUntil([] { return XRManager::isDisplayActive(); }, 10));
    EXPECT_TRUE(log.contains("Starting XR..."));
    // The flag marks a start under way, so it must be down again once the display runs.
    EXPECT_FALSE(PlyviaStartup::StartingXR);
    EXPECT_EQ(log.count("Initializing XR..."), 1u);
    frames(3);  // running: no further start
    EXPECT_EQ(log.count("Initializing XR..."), 1u);

    // A start-up in a later scene finds the display running.
    engine.createObject("PlyviaStartup2")->addComponent<PlyviaStartup>();
    tick();
    EXPECT_TRUE(log.contains("Ovrin XRSetting Scale: 1, w: 2560, h: 1440"));
    // These are process-wide screen settings, like the resolution set above; ResetShared puts them
    // back through Screen::reset.
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::kNeverSleep);
    EXPECT_FLOAT_EQ(engine::Screen::brightness(), 1.0f);
}

TEST_F(XRStartupTest, StopXRTakesTheDisplayDown) {
    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    PlyviaStartup* startup = addStartup();
    ASSERT_TRUE(tickUntil([] { return XRManager::isDisplayActive(); }, 10));
    // No tick follows, so StopXR must finish within the call: the display is down and the loader
    // let go when it returns.
    startup->StopXR();
    EXPECT_TRUE(log.contains("Stopping XR..."));
    EXPECT_TRUE(log.contains("XR stopped completely."));
    EXPECT_FALSE(XRManager::isDisplayActive());
    EXPECT_EQ(XRManager::instance().activeLoader(), nullptr);
}

TEST_F(XRStartupTest, AStartCutShortDoesNotBlockTheNextOne) {
    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    PlyviaStartup* startup = addStartup();
    tick();  // the start waits for the loader here
    ASSERT_TRUE(PlyviaStartup::StartingXR);
    // StartingXR is static and outlives the component. If it stayed set after the owner was
    // destroyed in mid-start, the next start-up would find a start that nobody finishes. The
    // startup pointer is dead after this line.
    engine.destroyImmediate(&startup->object());
    EXPECT_FALSE(PlyviaStartup::StartingXR);

    engine.createObject("PlyviaStartup2")->addComponent<PlyviaStartup>();
    EXPECT_TRUE(tickUntil([] { return XRManager::isDisplayActive(); }, 10));
}

TEST_F(XRStartupTest, NewViewerParametersWaitForAReload) {
    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    engine::xr::ViewerParameters params;
    params.interLensDistance = 0.06f;
    params.resolutionScale = 0.5f;
    // The source holds params by reference, so changing params later changes what the next scan
    // returns. It is set before the start-up is added, so the display already starts with these
    // values.
    XRManager::instance().viewer().setScanSource([&] { return std::optional(params); });
    addStartup();
    ASSERT_TRUE(tickUntil([] { return XRManager::isDisplayActive(); }, 10));
    engine::xr::XRDisplaySubsystem* d = XRManager::activeDisplay();
    EXPECT_FLOAT_EQ(d->eyeSeparation(), 0.06f);
    // The scale of 0.5 applies to both sides: 1920 becomes 960 and 1080 becomes 540.
    EXPECT_EQ(d->eyeTextureWidth(), 960);
    EXPECT_EQ(d->eyeTextureHeight(), 540);

    params.interLensDistance = 0.07f;
    engine::xr::StereoViewer& viewer = XRManager::instance().viewer();
    // A scan only notes that the parameters differ; the running display keeps 0.06 until the
    // reload applies 0.07 and clears the mark. The same display object is read throughout, so the
    // reload must work without a restart.
    viewer.scanDeviceParameters();
    EXPECT_TRUE(viewer.isDeviceParametersChanged());
    EXPECT_FLOAT_EQ(d->eyeSeparation(), 0.06f);
    viewer.reloadDeviceParameters();
    EXPECT_FLOAT_EQ(d->eyeSeparation(), 0.07f);
    EXPECT_FALSE(viewer.isDeviceParametersChanged());
}

}  // namespace
