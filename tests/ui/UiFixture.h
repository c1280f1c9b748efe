/*
 * Builds a small UI scene before each test and turns pointer gestures into engine frames. SetUp
 * makes the render system first, then the event system with its mouse module, then the canvas that
 * tests hang their objects on. The pointer helpers write to the engine's input and then tick, so a
 * test can check the outcome as soon as a helper returns. EventRecorder appends to a log that the
 * test passes in, which gives one ordered history across several objects.
 */
#pragma once
// A headless UI: a fresh engine, a null renderer of a chosen window size,
// an event system with the mouse module, and an overlay canvas. Pointer
// helpers feed the engine's input between frames like the window does.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/MouseKeyboardInputModule.h"
#include "support/EngineFixture.h"

namespace vyrtest {

// Writes "<object>:<event>" for every pointer and selection event it gets.
class EventRecorder : public engine::Component,
                      public engine::ui::PointerEnterHandler,
                      public engine::ui::PointerExitHandler,
                      public engine::ui::PointerDownHandler,
                      public engine::ui::PointerUpHandler,
                      public engine::ui::PointerClickHandler {
public:
    // The log is kept by reference, so the vector must stay alive for as long as events can
    // arrive.
    explicit EventRecorder(std::vector<std::string>& log) : log_(log) {}
    void onPointerEnter(engine::ui::PointerEventData&) override { add("enter"); }
    void onPointerExit(engine::ui::PointerEventData&) override { add("exit"); }
    void onPointerDown(engine::ui::PointerEventData&) override { add("down"); }
    void onPointerUp(engine::ui::PointerEventData&) override { add("up"); }
    void onPointerClick(engine::ui::PointerEventData&) override { add("click"); }

private:
    void add(const char* what) { log_.push_back(object().name() + ":" + what); }
    std::vector<std::string>& log_;
};

class UiTest : public EngineTest {
protected:
    // The default size lets the class serve directly as a fixture; derived fixtures pass their own
    // size, which has to be fixed before SetUp runs.
    explicit UiTest(glm::ivec2 screen = {1920, 1080}) : renderer(screen) {}

    void SetUp() override {
        renderSystem = std::make_unique<engine::render::RenderSystem>(engine, renderer);
        engine::SceneObject* es = engine.createObject("EventSystem");
        eventSystem = es->addComponent<engine::ui::EventSystem>();
        mouse = es->addComponent<engine::ui::MouseKeyboardInputModule>();
        canvas = makeCanvas("Canvas", 0);
    }

    engine::SceneObject* makeCanvas(const std::string& name, int sortingOrder) {
        engine::SceneObject* o = engine.createObject(name);
        auto* c = o->addComponent<engine::ui::Canvas>();
        c->setRenderMode(engine::ui::RenderMode::ScreenSpaceOverlay);
        // The size is handed over here once, in the renderer's pixels.
        c->setScreenSize(renderer.screenSize());
        c->setSortingOrder(sortingOrder);
        return o;
    }

    // A child with a rectangle from the parent's bottom-left, in canvas units.
    engine::SceneObject* box(engine::SceneObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
        engine::SceneObject* o = engine.createObject(name, parent);
        // The zero pairs tie the rectangle to the parent's bottom-left, so `pos` is its lower left
        // corner whatever size the parent has.
        engine::ui::rectOf(*o).place({0, 0}, {0, 0}, pos, size);
        return o;
    }
    engine::ui::Image* imageBox(engine::SceneObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
        return box(parent, name, pos, size)->addComponent<engine::ui::Image>();
    }

    void moveTo(glm::vec2 p) {
        engine.input().setMousePosition(p);
        tick();
    }
    void press(glm::vec2 p) {
        // Position and button are set before the same tick, so the press arrives at `p` even
        // without a move first.
        engine.input().setMousePosition(p);
        engine.input().setMouseButton(engine::MouseButton::Left, true);
        tick();
    }
    void release(glm::vec2 p) {
        engine.input().setMousePosition(p);
        engine.input().setMouseButton(engine::MouseButton::Left, false);
        tick();
    }
    void click(glm::vec2 p) {
        // Moving first gives hovering a frame of its own before the button goes down.
        moveTo(p);
        press(p);
        release(p);
    }
    // Drags in even steps, one frame each.
    void drag(glm::vec2 from, glm::vec2 to, int steps) {
        press(from);
        // The last step lands on `to`, so the release adds no movement. From y 400 to 200 in 4
        // steps the moves go to 350, 300, 250 and 200.
        for (int i = 1; i <= steps; ++i) moveTo(from + (to - from) * (float(i) / steps));
        release(to);
    }

    // Declared before the render system built on it, so it is destroyed after it.
    engine::render::NullRenderer renderer;
    std::unique_ptr<engine::render::RenderSystem> renderSystem;
    engine::ui::EventSystem* eventSystem = nullptr;
    engine::ui::MouseKeyboardInputModule* mouse = nullptr;
    engine::SceneObject* canvas = nullptr;
    std::vector<std::string> events;
};

}  // namespace vyrtest
