// Hits through a camera's ray and through a pointer's own world ray, on
// canvases that are not overlays.
#include <gmock/gmock.h>

#include "engine/render/Camera.h"
#include "engine/ui/BaseInputModule.h"
#include "engine/ui/Button.h"
#include "tests/ui/UiFixture.h"

using namespace engine;
using namespace engine::ui;

namespace vyrtest {
namespace {

// Clicks buttons on canvases that stand in the scene rather than lying flat over the window, then
// checks how a canvas sizes itself to a window. Each button appends its name to the shared events
// list when clicked, so a test reads back who was hit and in what order. One test goes through the
// mouse at screen points. The other puts RayModule in the mouse's place, which turns a world ray
// into a hit and presses on it. The parameterised part uses no pointer and only reads the
// rectangle after a layout.
class CanvasRaycastTest : public UiTest {
protected:
    CanvasRaycastTest() : UiTest({1280, 720}) {}

    render::Camera* makeCamera() {
        SceneObject* o = engine.createObject("Main Camera");
        o->transform().setPosition({5, 1, -3});
        o->transform().setEulerAngles({10, 30, 0});
        auto* c = o->addComponent<render::Camera>();
        c->setMain(true);
        c->setScreenSize(renderer.screenSize());
        return c;
    }
    Button* button(SceneObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
        Image* img = imageBox(parent, name, pos, size);
        auto* b = img->object().addComponent<Button>();
        // The name is captured by value, because the reference parameter is gone by the time a
        // click runs this.
        b->onClick().subscribe([this, name] { events.push_back(name); });
        return b;
    }
};

TEST_F(CanvasRaycastTest, CanvasInFrontOfACameraTakesClicksAtItsScreenPoints) {
    render::Camera* cam = makeCamera();
    auto* c = canvas->getComponent<Canvas>();
    c->setRenderMode(RenderMode::ScreenSpaceCamera);
    c->setWorldCamera(cam);
    c->setPlaneDistance(50);
    // Canvas units: 1920 x 1080 on a 1280 x 720 window.
    button(canvas, "Left", {100, 100}, {300, 200});
    button(canvas, "Right", {1500, 800}, {300, 200});
    Canvas::layoutAll(engine);
    EXPECT_NEAR(glm::distance(canvas->transform().position(), cam->transform().position()), 50, 1e-3);

    // Each point is the centre of a button in canvas units, turned into pixels by 2/3: Left's
    // (250, 200) becomes about (166.7, 133.3).
    click(glm::vec2(250, 200) * (720.0f / 1080));
    click(glm::vec2(1650, 900) * (720.0f / 1080));
    click({640, 360});  // between them: nothing
    EXPECT_THAT(events, ::testing::ElementsAre("Left", "Right"));
}

// Presses along a world ray, as a controller's pointer does.
class RayModule : public BaseInputModule {
public:
    render::Ray ray;
    void process() override {
        data.eventSystem = eventSystem();
        data.worldRay = ray;
        eventSystem()->raycastAll(data, raycastCache_);
        // The hit has to be in data before the press, since processPress gets it through no other
        // argument.
        data.pointerCurrentRaycast = findFirstRaycast(raycastCache_);
        raycastCache_.clear();
        // Pressed and released in the same frame, so one tick is one whole click.
        processPress(data, true, true);
    }
    PointerEventData data;
};

TEST_F(CanvasRaycastTest, WorldRayHitsTheNearerWorldCanvas) {
    makeCamera();
    auto place = [&](const std::string& name, float z) {
        SceneObject* o = engine.createObject(name);
        auto* c = o->addComponent<Canvas>();
        c->setRenderMode(RenderMode::WorldSpace);
        rectOf(*o).setSizeDelta({400, 200});
        o->transform().setPosition({0, 0, z});
        // At this scale the 400 by 200 rectangle measures 4 by 2 world units.
        o->transform().setLocalScale(glm::vec3(0.01f));
        button(o, name, {0, 0}, {400, 200});
        return o;
    };
    place("Far", 20);
    SceneObject* nearCanvas = place("Near", 10);
    mouse->setEnabled(false);
    auto* m = eventSystem->object().addComponent<RayModule>();
    m->ray = {{0, 0, 0}, {0, 0, 1}};
    tick();
    EXPECT_THAT(events, ::testing::ElementsAre("Near"));
    // The ray starts at the origin with a direction of length 1 and Near lies at z = 10, so the
    // distance is 10.
    EXPECT_NEAR(m->data.pointerPressRaycast.distance, 10, 1e-3);

    // The ray is unchanged; with Near inactive it goes on to Far behind it.
    nearCanvas->setActive(false);
    tick();
    m->ray = {{0, 0, 0}, {0, 1, 0}};  // pointing away from both
    tick();
    EXPECT_THAT(events, ::testing::ElementsAre("Near", "Far"));
}

}  // namespace
}  // namespace vyrtest

namespace vyrtest {
namespace {

// A window in pixels and the canvas size expected for it. The scale is the smaller of width / 1920
// and height / 1080: a 1080 x 1080 window gives 0.5625 and so 1920 x 1920 units, while 2560 x 1080
// gives 1 and keeps its own size.
struct FitCase {
    const char* name;
    glm::ivec2 window;
    glm::vec2 canvasUnits;
};

class CanvasFitTest : public UiTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(CanvasFitTest, ReferenceSizeFitsTheTighterAxis) {
    auto* c = canvas->getComponent<Canvas>();
    c->setScreenSize(GetParam().window);
    c->layout();
    Rect r = rectOf(*canvas).rect();
    EXPECT_NEAR(r.width, GetParam().canvasUnits.x, 1e-2);
    EXPECT_NEAR(r.height, GetParam().canvasUnits.y, 1e-2);
    EXPECT_NEAR(r.width * c->scaleFactor(), GetParam().window.x, 1e-2);
}

// The last argument names each case after its name field, so those names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Windows, CanvasFitTest,
                         ::testing::Values(FitCase{"Native", {1920, 1080}, {1920, 1080}},
                                           FitCase{"Smaller", {1280, 720}, {1920, 1080}},
                                           FitCase{"Wider", {2560, 1080}, {2560, 1080}},
                                           FitCase{"Square", {1080, 1080}, {1920, 1920}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vyrtest
