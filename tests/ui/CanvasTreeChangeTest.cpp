// A canvas remembers the objects it visited last frame and walks the next
// frame in that order; whatever changed in the tree between two frames, it
// must draw exactly what a canvas seeing the tree for the first time draws.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/DrawList.h"
#include "engine/render/Drawable.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Edits the object tree of one long-lived canvas step by step and compares what it draws with a
// new canvas built from a copy of that tree. draw() collects a canvas under a fixed view and keeps
// its positions, colours and indices as plain values, which stay valid after the canvas is gone.
// copyTree() makes the reference tree, so whatever an edit changes must also be copied there. The
// edits add up: each one starts from the tree the one before left behind.
struct Drawn {
    std::vector<glm::vec3> positions;
    std::vector<glm::u8vec4> colors;
    std::vector<uint32_t> indices;
};

Drawn draw(Canvas& canvas) {
    render::CameraView view;
    view.pixels = {400, 300};
    // Maps pixels to clip space: x = 0 lands on -1 and x = 400 on 400 * 2 / 400 - 1 = 1, and
    // likewise y over 300. glm indexes columns first, so [3] is the translation.
    view.viewProjection = glm::mat4(1.0f);
    view.viewProjection[0][0] = 2.0f / 400;
    view.viewProjection[1][1] = 2.0f / 300;
    view.viewProjection[3] = glm::vec4(-1, -1, 0, 1);
    view.shareAtlas = false;
    render::DrawList list;
    canvas.collect(view, list);
    Drawn d;
    for (const render::Vertex& v : list.vertices) {
        d.positions.push_back(v.position);
        d.colors.push_back(v.color);
    }
    d.indices = list.indices;
    return d;
}

class CanvasTreeChange : public vyrtest::EngineTest {
protected:
    SceneObject* makeCanvas() {
        SceneObject* o = engine.createObject("Canvas");
        auto* c = o->addComponent<Canvas>();
        c->setRenderMode(RenderMode::ScreenSpaceOverlay);
        c->setScreenSize({400, 300});
        return o;
    }
    SceneObject* box(SceneObject* parent, const std::string& name, float x, glm::vec4 colour) {
        SceneObject* o = engine.createObject(name, parent);
        RectTransform& r = rectOf(*o);
        r.setSizeDelta({20, 10});
        r.setAnchoredPosition({x, 0});
        o->addComponent<Image>()->setColor(colour);
        return o;
    }
    // The tree under from copied below to: names, rectangles, image colours, active flags.
    void copyTree(SceneObject& from, SceneObject* to) {
        // Children are created in index order, each before its own children, so the copy has the
        // same sibling order and with it the same drawing order.
        for (size_t i = 0; i < from.childCount(); ++i) {
            SceneObject& c = *from.child(i);
            SceneObject* copy = engine.createObject(c.name(), to);
            RectTransform& r = rectOf(c);
            rectOf(*copy).setSizeDelta(r.sizeDelta());
            rectOf(*copy).setAnchoredPosition(r.anchoredPosition());
            if (auto* img = c.getComponent<Image>()) copy->addComponent<Image>()->setColor(img->color());
            copy->setActive(c.activeSelf());
            copyTree(c, copy);
        }
    }
};

TEST_F(CanvasTreeChange, DrawsWhatAFreshCanvasDrawsAfterEachChange) {
    SceneObject* root = makeCanvas();
    SceneObject* a = box(root, "a", -100, {1, 0, 0, 1});
    SceneObject* b = box(root, "b", 0, {0, 1, 0, 1});
    SceneObject* c = box(b, "c", 30, {0, 0, 1, 1});
    box(root, "d", 100, {1, 1, 0, 1});
    SceneObject* plain = engine.createObject("plain", root);  // a rectangle without a graphic yet
    rectOf(*plain).setSizeDelta({40, 40});

    // The order matters: c moves under a before b is destroyed, so c outlives its first parent.
    // The lambdas capture by reference because they run later, in the loop below.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"a child inserted first",
         [&] {
             // A new child goes to the end, so it is moved to the front, ahead of objects the
             // canvas has already visited.
             box(root, "e", -150, {1, 0, 1, 1})->setAsFirstSibling();
         }},
        {"siblings swapped", [&] { b->setSiblingIndex(0); }},
        {"an object hidden", [&] { a->setActive(false); }},
        {"hidden one shown again", [&] { a->setActive(true); }},
        {"a child moved to another parent", [&] { c->setParent(a); }},
        {"a graphic added to an object",
         [&] {
             plain->addComponent<Image>()->setColor({0, 1, 1, 1});
         }},
        {"an object destroyed",
         [&] {
             engine.destroyImmediate(b);
             // The object is gone, so the pointer is cleared; no later change may use b.
             b = nullptr;
         }},
    };
    Canvas& canvas = *root->getComponent<Canvas>();
    // Gives the canvas a frame to remember. Without it the first comparison would be between two
    // canvases that both see their tree for the first time.
    draw(canvas);
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        Drawn seen = draw(canvas);
        SceneObject* fresh = makeCanvas();
        copyTree(*root, fresh);
        Drawn expected = draw(*fresh->getComponent<Canvas>());
        // Removed before the next change so that reference canvases do not pile up in the engine;
        // expected holds its own copies.
        engine.destroyImmediate(fresh);
        // Two empty drawings would compare equal and prove nothing, so the test stops here
        // instead.
        ASSERT_FALSE(expected.indices.empty());
        EXPECT_EQ(seen.positions, expected.positions);
        EXPECT_EQ(seen.colors, expected.colors);
        EXPECT_EQ(seen.indices, expected.indices);
        // And the next frame, walked in the changed order, again.
        Drawn again = draw(canvas);
        EXPECT_EQ(again.positions, expected.positions);
        EXPECT_EQ(again.colors, expected.colors);
    }
}

}  // namespace
