// Video pictures drawn by libmpv with the GL renderer (SDL's offscreen driver
// on Mesa's software rasteriser), beside the software path they replace.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "MediaFixtures.h"
#include "engine/core/SceneObject.h"
#include "engine/media/DisplaySurface.h"
#include "engine/media/RenderTextureSink.h"
#include "engine/render/Camera.h"
#include "engine/media/SphereMaterialApplier.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "support/SuiteWindow.h"

using namespace engine;
using engine::media::MediaPlayer;
using engine::media::VideoEventType;

namespace {

// Used both for the window and for the canvas reference resolution; the pixel positions in the
// checks below rely on the two being equal.
constexpr int kScreenW = 320, kScreenH = 240;

// Colours of the quadrant clip, after its trip through 4:2:0 video.
bool within(glm::ivec3 a, glm::ivec3 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
// Loose enough for the colour loss of lossy video, yet far too tight to confuse two of the
// quadrant colours, which differ by 255 in at least one channel.
bool near(glm::ivec3 a, glm::ivec3 b) { return within(a, b, 24); }
const glm::ivec3 kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

class GpuPictureTest : public mediatest::RealPlayerTest {
protected:
    // Runs once for each test suite derived from this fixture, so the tests of a suite share one
    // window and GL context while each builds its own renderer.
    static void SetUpTestSuite() { window_.open(kScreenW, kScreenH); }
    static void TearDownTestSuite() { window_.close(); }

    // A machine without offscreen GL or ffmpeg skips these tests instead of failing them. The
    // window is tested first, so its reason is the one reported when both are absent.
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen GL: " << window_.skipReason();
        if (!mediatest::Clips::get().ok) GTEST_SKIP() << "ffmpeg could not make the clips";
    }
    void TearDown() override {
        // Players (and their render contexts) first, as at a scene change.
        for (SceneObject* root : engine.allRoots()) engine.destroyImmediate(root);
        tick();
        closeRenderer();
    }

    // Called by each test that wants GL and not by SetUp, because some cases need a player that
    // starts with no GL renderer present. It must come before show, which places the video on the
    // canvas only if there is one.
    void openRenderer() {
        renderer = std::make_unique<render::GLRenderer>([] { return window_->drawableSize(); });
        renderSystem = std::make_unique<render::RenderSystem>(engine, *renderer);
        auto* cam = engine.createObject("Main Camera")->addComponent<render::Camera>();
        cam->setMain(true);
        cam->setBackgroundColor({0, 0, 0, 1});
        canvasObject = engine.createObject("Canvas");
        auto* canvas = canvasObject->addComponent<ui::Canvas>();
        canvas->setWorldCamera(cam);
        canvas->setReferenceResolution({kScreenW, kScreenH});  // canvas units are window pixels
    }
    // The render system was built on a reference to the renderer, so it has to go first. Calling
    // this twice does no harm, as a reset of an empty pointer does nothing; TearDown relies on
    // that after tests that closed the renderer themselves.
    void closeRenderer() {
        renderSystem.reset();
        renderer.reset();
    }

    // A player shown by a raw image filling the lower-left 160x90 of the window.
    struct Shown {
        MediaPlayer* player = nullptr;
        media::DisplaySurface* surface = nullptr;
        std::shared_ptr<media::RenderTextureSink> sink;
        ui::RawImage* image = nullptr;
    };
    // Opens the clip paused and returns once its first picture has reached the surface, so callers
    // can check pixels straight away. The sink and its target are in place before the media opens,
    // so no picture comes without somewhere to go.
    Shown show(const std::string& clip) {
        Shown s;
        s.player = makePlayer();
        s.sink = std::make_shared<media::RenderTextureSink>(render::Texture::create(2, 2));
        s.surface = s.player->object().addComponent<media::DisplaySurface>();
        s.surface->setTarget(s.sink);
        s.surface->setScaleMode(media::ScaleMode::Stretch);
        // Without a renderer there is no canvas either: the picture then ends in the sink's
        // texture, and image stays null.
        if (canvasObject) {
            SceneObject* o = engine.createObject("Video", canvasObject);
            ui::rectOf(*o).place({0, 0}, {0, 0}, {0, 0}, {160, 90});
            s.image = o->addComponent<ui::RawImage>();
            // The image and the sink share one texture object, so each new picture shows up on
            // screen without setting the texture again.
            s.image->setTexture(s.sink->texture());
        }
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning Shown cannot do.
        EXPECT_TRUE(s.player->openMedia(clip, false));
        EXPECT_TRUE(waitFor([&] { return s.player->hasFrame() && s.surface->shownVersion() > 0; }));
        tick();
        return s;
    }

    struct Frame {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        glm::ivec3 at(int x, int y) const {  // from the bottom-left
            // The rows are stored top first while y counts upwards, so the row is flipped. In a
            // window 240 high, y = 10 reads row 229.
            const uint8_t* p = &px[(size_t(h - 1 - y) * w + x) * 4];
            return {p[0], p[1], p[2]};
        }
    };
    // Ticks first, so the pixels read back are those of a newly drawn frame. The null target
    // stands for the window.
    Frame screen() {
        tick();
        Frame f;
        f.px = renderer->readPixels(nullptr, f.w, f.h);
        return f;
    }

    static glm::ivec3 pictureAt(const media::VideoImage& img, int x, int y) {  // from the top-left
        const uint8_t* p = img.pixel(x, y);
        return {p[0], p[1], p[2]};
    }
    // The seams of the clip lie at column 80 and row 44. The samples keep 34 pixels or more away
    // from them, where colours bleeding across an edge cannot reach.
    static void expectQuadrants(const media::VideoImage& img) {
        ASSERT_EQ(img.width, 160);
        ASSERT_EQ(img.height, 90);
        EXPECT_PRED2(near, pictureAt(img, 20, 10), kRed);
        EXPECT_PRED2(near, pictureAt(img, 140, 10), kGreen);
        EXPECT_PRED2(near, pictureAt(img, 20, 80), kBlue);
        EXPECT_PRED2(near, pictureAt(img, 140, 80), kWhite);
    }
    // The raw image covers (0, 0)-(160, 90) of the window.
    static void expectQuadrantsOnScreen(const Frame& f) {
        // y runs upwards here, so the red and green top row is found at y = 80, where
        // expectQuadrants has it at row 10. A picture drawn upside down would swap red with blue.
        EXPECT_PRED2(near, f.at(20, 80), kRed);
        EXPECT_PRED2(near, f.at(140, 80), kGreen);
        EXPECT_PRED2(near, f.at(20, 10), kBlue);
        EXPECT_PRED2(near, f.at(140, 10), kWhite);
        // Well outside the raw image, so it must show the camera's black background.
        EXPECT_EQ(f.at(250, 150), glm::ivec3(0, 0, 0));
    }

    static inline vyrtest::SuiteWindow window_;
    std::unique_ptr<render::GLRenderer> renderer;
    std::unique_ptr<render::RenderSystem> renderSystem;
    SceneObject* canvasObject = nullptr;
};


struct PathCase {
    const char* name;
    bool glRenderer;  // the program draws with GL
    bool gpuSetting;  // MediaSettings::gpuPictures
    bool expectGpu;
};

class PicturePathTest : public GpuPictureTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PicturePathTest, TheTestPatternArrivesWithItsColoursTheRightWayUp) {
    const PathCase& c = GetParam();
    // Starts from the current settings, so only the one under test changes. The scoped object has
    // to be in place before show creates and opens the player.
    media::MediaSettings s = media::MediaSettings::current();
    s.gpuPictures = c.gpuSetting;
    media::ScopedMediaSettings scoped(s);
    if (c.glRenderer) openRenderer();

    Shown v = show(mediatest::Clips::get().quadrants);
    ASSERT_TRUE(v.player->hasFrame());
    EXPECT_EQ(v.player->drawsOnGpu(), c.expectGpu);
    // A texture libmpv draws into is a render target, and one filled from memory is not, which
    // shows from the outside which path was taken.
    EXPECT_EQ(v.sink->texture()->isRenderTarget(), c.expectGpu);
    EXPECT_EQ(v.sink->texture()->width(), 160);
    EXPECT_EQ(v.sink->texture()->height(), 90);
    // The CPU picture: the software path's own, read back from the GPU on request.
    expectQuadrants(v.player->frame());
    if (c.glRenderer) expectQuadrantsOnScreen(screen());
}

INSTANTIATE_TEST_SUITE_P(Paths, PicturePathTest,
                         ::testing::Values(PathCase{"GpuWithGlRenderer", true, true, true},
                                           PathCase{"SoftwareWhenTurnedOff", true, false, false},
                                           PathCase{"SoftwareWithoutGlRenderer", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GpuPictureTest, NewPicturesKeepArrivingWhilePlaying) {
    openRenderer();
    Shown v = show(mediatest::Clips::get().longClip);
    uint64_t first = v.player->frameVersion();
    v.player->play();
    // Ten pictures beyond the first are awaited, and the surface must then be on the player's
    // latest one, not a frame behind.
    ASSERT_TRUE(waitFor([&] { return v.player->frameVersion() >= first + 10; }));
    EXPECT_EQ(v.surface->shownVersion(), v.player->frameVersion());
    EXPECT_TRUE(v.sink->texture()->isRenderTarget());
}

// After libmpv draws, the renderer's own drawing must come out as without it:
// its target and viewport, blending, and uploads of new CPU textures.
TEST_F(GpuPictureTest, RendererStateSurvivesAPictureDrawnInTheMiddleOfItsWork) {
    openRenderer();
    Shown v = show(mediatest::Clips::get().quadrants);
    ASSERT_TRUE(v.player->drawsOnGpu());

    auto target = render::Texture::createRenderTarget(64, 32);
    renderer->beginFrame();
    // The clear covers the whole 64 x 32 target but the viewport is its right half. If libmpv's
    // drawing left its own viewport or target behind, the quads would land in the wrong place.
    renderer->setTarget(target.get(), {32, 0, 32, 32}, glm::vec4(0, 0, 0, 1), true);
    // A second surface attaching draws the current picture at once, here.
    auto extra = render::Texture::create(2, 2);
    v.player->attachPictureTarget(extra);
    ASSERT_TRUE(extra->isRenderTarget());
    ASSERT_EQ(extra->width(), 160);

    // Odd-sized CPU texture, made after the picture: unpack state must be the renderer's.
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    auto stripes = render::Texture::fromPixels(3, 1, px);
    // Without filtering the three texels stay hard bands, each about 10.7 pixels wide: red from x
    // = 32, green from about 43, blue from about 53. The samples at 36, 48 and 60 lie inside them.
    stripes->setFilter(render::TextureFilter::Nearest);
    render::DrawList list;
    list.viewProjection = glm::mat4(1.0f);  // clip space: the quad fills the viewport
    const glm::vec3 corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const glm::vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    list.addQuad(corners, uvs, {1, 1, 1, 1}, stripes.get(), std::nullopt);
    // Half-transparent white over all of it: blending must be on.
    list.addQuad(corners, uvs, {1, 1, 1, 0.5f}, nullptr, std::nullopt);
    renderer->draw(list);
    int w = 0, h = 0;
    // Read before endFrame, so the pixels belong to the same frame as the picture drawn in its
    // middle.
    std::vector<uint8_t> out = renderer->readPixels(target.get(), w, h);
    renderer->endFrame();
    ASSERT_EQ(w, 64);
    auto at = [&](int x, int y) {  // from the top-left
        const uint8_t* p = &out[(size_t(y) * w + x) * 4];
        return glm::ivec3(p[0], p[1], p[2]);
    };
    EXPECT_PRED2(near, at(10, 16), glm::ivec3(0, 0, 0));  // outside the viewport: only cleared
    EXPECT_PRED3(within, at(36, 16), glm::ivec3(255, 128, 128), 4);
    EXPECT_PRED3(within, at(48, 16), glm::ivec3(128, 255, 128), 4);
    EXPECT_PRED3(within, at(60, 16), glm::ivec3(128, 128, 255), 4);

    // And the frame as a whole still shows the video where it belongs.
    expectQuadrantsOnScreen(screen());
    // This target was attached by hand, past any surface, so it is detached by hand while the
    // texture is still alive.
    v.player->detachPictureTarget(extra.get());
}

class PictureSizeTest : public GpuPictureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PictureSizeTest, TheTextureFollowsThePictureSizeCappedAcrossFiles) {
    media::MediaSettings s = media::MediaSettings::current();
    s.maxFrameSide = 120;
    s.gpuPictures = GetParam();
    media::ScopedMediaSettings scoped(s);
    openRenderer();
    Shown v = show(mediatest::Clips::get().quadrants);
    // The longer side is cut from 160 to 120, and the shorter follows: 90 * 120 / 160 = 67.5,
    // rounded to 68. The tall clip gives the same two numbers the other way round.
    EXPECT_EQ(v.sink->texture()->width(), 120);
    EXPECT_EQ(v.sink->texture()->height(), 68);

    // Same player, surface and texture as before, so the texture has to change shape from 120 x 68
    // to 68 x 120 when the second file's picture comes.
    ASSERT_TRUE(v.player->openMedia(mediatest::Clips::get().tallClip, false));
    ASSERT_TRUE(waitFor([&] { return v.player->hasFrame() && !v.surface->showingDefault(); }));
    // The first picture counted for the new file is its own, at its own size.
    EXPECT_EQ(v.sink->texture()->width(), 68);
    EXPECT_EQ(v.sink->texture()->height(), 120);
    EXPECT_EQ(v.sink->texture()->isRenderTarget(), GetParam());
    EXPECT_PRED2(near, pictureAt(v.player->frame(), 30, 60), glm::ivec3(128, 128, 128));
}

INSTANTIATE_TEST_SUITE_P(Paths, PictureSizeTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Gpu" : "Software"); });

TEST_F(GpuPictureTest, AClosedPlayerGivesTheTextureBackForTheDefaultPicture) {
    openRenderer();
    Shown v = show(mediatest::Clips::get().quadrants);
    // A blue of 200 can be told from the clip's own 255 at the tolerance of 24, so an old picture
    // left in the texture would not pass.
    v.surface->setDefaultPicture(media::VideoImage::filled(4, 4, 0, 0, 200));
    v.player->closeMedia();
    tick();
    EXPECT_TRUE(v.surface->showingDefault());
    // The default picture comes from memory, so the texture must have turned back from a render
    // target into an ordinary one.
    EXPECT_FALSE(v.sink->texture()->isRenderTarget());
    Frame f = screen();
    // The centre of the raw image, which shows the shared texture stretched over 160 x 90.
    EXPECT_PRED2(near, f.at(80, 45), glm::ivec3(0, 0, 200));
}

// GL is not usable when the player starts (here: no context is current): one
// warning, and the pictures come in software.
TEST_F(GpuPictureTest, FallsBackToSoftwareWhenGlSetupFails) {
    openRenderer();
    SDL_Window* win = SDL_GL_GetCurrentWindow();
    SDL_GLContext ctx = SDL_GL_GetCurrentContext();
    ASSERT_NE(ctx, nullptr);
    MediaPlayer* p = makePlayer();
    // The context is taken away around openMedia alone and given back before anything is asserted,
    // so a failure cannot leave the later drawing and TearDown without one.
    SDL_GL_MakeCurrent(win, nullptr);
    bool opened = p->openMedia(mediatest::Clips::get().quadrants, false);
    SDL_GL_MakeCurrent(win, ctx);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(p->drawsOnGpu());
    // Counted exactly: a second warning, for instance one for each picture, would fail.
    EXPECT_EQ(log.count("GPU pictures unavailable"), 1u);
    ASSERT_TRUE(waitFor([&] { return p->hasFrame(); }));
    expectQuadrants(p->frame());
}

enum class Display { Flat, LeftEyeOfSideBySide, Sphere };
struct DisplayCase {
    const char* name;
    Display display;
};

// Shows one clip through the same display twice in a test, first in software and then on the GPU,
// and compares the two windows.
class SameOnBothPathsTest : public GpuPictureTest, public ::testing::WithParamInterface<DisplayCase> {
protected:
    // The window after the quadrant clip's first picture reaches the display.
    Frame showOn(bool gpu) {
        media::MediaSettings s = media::MediaSettings::current();
        s.gpuPictures = gpu;
        // Lasts until showOn returns, so the setting covers the player's whole life and is undone
        // before the other path is tried.
        media::ScopedMediaSettings scoped(s);
        openRenderer();
        MediaPlayer* player = makePlayer();
        auto sink = std::make_shared<media::RenderTextureSink>(render::Texture::create(2, 2));
        media::DisplaySurface* surface = nullptr;
        if (GetParam().display == Display::Sphere) {
            SceneObject* sphere = engine.createObject("Sphere");
            auto* mesh = sphere->addComponent<render::MeshRenderer>();
            mesh->setMesh(render::Mesh::insideOutSphere(50.0f));
            mesh->material()->setMainTexture(sink->texture());
            // The applier sits on a child object and gets its sink by hand. That sink fills the
            // texture already set as the sphere's material, so the sphere shows the video with no
            // renderer component acting as a sink.
            auto* applier = engine.createObject("Display", sphere)->addComponent<media::SphereMaterialApplier>();
            applier->setTarget(sink);
            applier->bind(player);
            surface = applier;
        } else {
            surface = player->object().addComponent<media::DisplaySurface>();
            surface->setTarget(sink);
            surface->setScaleMode(media::ScaleMode::Stretch);
            SceneObject* o = engine.createObject("Video", canvasObject);
            ui::rectOf(*o).stretch();
            auto* image = o->addComponent<ui::RawImage>();
            image->setTexture(sink->texture());
            // Half the width at full height: the left half of the picture, red over blue, is
            // spread over the whole window.
            if (GetParam().display == Display::LeftEyeOfSideBySide) image->setUvRect({0, 0, 0.5f, 1});
        }
        EXPECT_TRUE(player->openMedia(mediatest::Clips::get().quadrants, false));
        EXPECT_TRUE(waitFor([&] { return player->hasFrame() && surface->shownVersion() > 0; }));
        // Without this check a silent fall back to software would compare the software picture
        // with itself and pass.
        EXPECT_EQ(player->drawsOnGpu(), gpu);
        Frame f = screen();
        // The scene and the renderer are taken down here, players first, so that the second call
        // starts from nothing. The canvas died with its root, so its pointer is cleared.
        for (SceneObject* root : engine.allRoots()) engine.destroyImmediate(root);
        tick();
        closeRenderer();
        canvasObject = nullptr;
        return f;
    }
};

// The GPU picture reaches every kind of display the way the software one does.
TEST_P(SameOnBothPathsTest, TheGpuPictureLooksLikeTheSoftwareOne) {
    Frame software = showOn(false);
    Frame gpu = showOn(true);
    ASSERT_EQ(software.px.size(), gpu.px.size());
    double diff = 0;
    long coloured = 0;
    for (size_t i = 0; i < gpu.px.size(); i += 4) {
        // Only red, green and blue are compared; alpha is left out. The sum becomes an average per
        // channel below: a 320 x 240 window has 76800 pixels and so 230400 values.
        for (int c = 0; c < 3; ++c) diff += std::abs(int(gpu.px[i + c]) - int(software.px[i + c]));
        coloured += software.px[i] + software.px[i + 1] + software.px[i + 2] > 60;
    }
    diff /= double(gpu.px.size() / 4 * 3);
    // At least a quarter of the pixels, 19200 of 76800, must be visibly lit. Two black windows
    // would otherwise count as a perfect match.
    EXPECT_GT(coloured, long(gpu.px.size() / 4 / 4));  // the picture covers the view
    EXPECT_LT(diff, 4.0);
}

INSTANTIATE_TEST_SUITE_P(Displays, SameOnBothPathsTest,
                         ::testing::Values(DisplayCase{"Flat", Display::Flat},
                                           DisplayCase{"LeftEyeOfSideBySide", Display::LeftEyeOfSideBySide},
                                           DisplayCase{"Sphere", Display::Sphere}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Teardown { PlayerMidFrame, SurfaceFirst, RendererFirst, SceneChange };
struct TeardownCase {
    const char* name;
    Teardown order;
};

class TeardownTest : public GpuPictureTest, public ::testing::WithParamInterface<TeardownCase> {};

// Each order must be clean under the address sanitizer; afterwards frames go on.
TEST_P(TeardownTest, EndsCleanly) {
    openRenderer();
    // Used by the scene change case alone. The scene builds nothing, so whatever player is found
    // after loading it would be a leftover.
    engine.scenes().registerScene({"Empty", [](Engine&) {}, {}});
    Shown v = show(mediatest::Clips::get().longClip);
    v.player->play();
    // Several pictures have been drawn by now, so each order takes apart a path that is in use and
    // not one that is still starting.
    ASSERT_TRUE(waitFor([&] { return v.player->frameVersion() > 3; }));
    switch (GetParam().order) {
        case Teardown::PlayerMidFrame:
            // From its own event handler, while the frame's updates run.
            v.player->events().subscribe([this](MediaPlayer* p, VideoEventType, media::VideoErrorCode) {
                // Any event sets this off. The destroy is deferred, so the player is not deleted
                // underneath its own event call.
                engine.destroy(&p->object());
            });
            // Makes sure an event is coming, as plain playback might raise none for a while. After
            // the wait v.player dangles and must not be used.
            v.player->seek(1.0);
            ASSERT_TRUE(waitFor([&] { return engine.findObjectOfType<MediaPlayer>() == nullptr; }));
            break;
        case Teardown::SurfaceFirst:
            // The surface goes while its sink and texture still exist, and frames run before those
            // are let go as well, so each step is tried on its own.
            engine.destroyImmediate(v.surface);
            frames(3);
            v.sink.reset();
            // The image refers to the texture too, so dropping the sink alone would not release
            // it.
            v.image->setTexture(nullptr);
            frames(3);
            // Losing its display must not push the player off the GPU path.
            EXPECT_TRUE(v.player->drawsOnGpu());
            break;
        case Teardown::RendererFirst:
            // The player outlives the renderer here. It must give up its GL drawing during this
            // call, since the next line checks it with no tick between, and then get through
            // further frames without a renderer.
            closeRenderer();
            EXPECT_FALSE(v.player->drawsOnGpu());
            frames(5);
            break;
        case Teardown::SceneChange:
            engine.scenes().loadScene("Empty");
            // Gives the scene change frames to take effect in before the old player is looked for.
            frames(3);
            EXPECT_EQ(engine.findObjectOfType<MediaPlayer>(), nullptr);
            break;
    }
    // Runs for each order, so anything still pointing at a destroyed part is touched here while
    // the sanitizer watches.
    frames(3);
}

INSTANTIATE_TEST_SUITE_P(Orders, TeardownTest,
                         ::testing::Values(TeardownCase{"PlayerDestroyedMidFrame", Teardown::PlayerMidFrame},
                                           TeardownCase{"SurfaceAndTextureFirst", Teardown::SurfaceFirst},
                                           TeardownCase{"RendererFirst", Teardown::RendererFirst},
                                           TeardownCase{"SceneChange", Teardown::SceneChange}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
