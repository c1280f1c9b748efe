#pragma once
// The root of a UI tree. Screen-space canvases sit in front of a camera at
// the plane distance (or, without a camera, over the whole window) and are
// referenceResolution units big along the window's tighter axis, scaled to
// fit; world-space canvases are placed like any object. Canvases draw in
// sorting order; within one, in hierarchy order, parents first.
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/Ray.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

struct UiHit {
    Graphic* graphic = nullptr;
    float distance = 0;
    glm::vec3 worldPosition{0.0f};
    int depth = 0;  // draw order within the canvas
};

class Canvas : public render::Drawable {
public:
    Canvas();
    ~Canvas() override;
    RenderMode renderMode() const { return mode_; }
    void setRenderMode(RenderMode m) { mode_ = m; }
    render::Camera* worldCamera() const { return camera_.get(); }
    void setWorldCamera(render::Camera* c) { camera_ = c; }
    float planeDistance() const { return planeDistance_; }
    void setPlaneDistance(float d) { planeDistance_ = d; }
    int sortingOrder() const override { return sortingOrder_; }
    void setSortingOrder(int o) { sortingOrder_ = o; }
    glm::vec2 referenceResolution() const { return reference_; }
    void setReferenceResolution(glm::vec2 r) { reference_ = r; }
    // Pixels per canvas unit for text on a world-space canvas.
    void setWorldPixelsPerUnit(float p) { worldPixelsPerUnit_ = p; }

    // Screen-space modes: window pixels per canvas unit.
    float scaleFactor() const;
    // The camera that turns screen points into rays; null for the overlay.
    render::Camera* eventCamera() const;
    bool isOverlay() const;
    glm::ivec2 screenSize() const;
    void setScreenSize(glm::ivec2 s) { screen_ = s; }

    // Places the canvas and every rectangle below it.
    void layout();
    static void layoutAll(const Engine& engine);
    static std::vector<Canvas*> all(const Engine& engine);

    // The ray through a screen point for this canvas.
    std::optional<render::Ray> rayThrough(glm::vec2 screen) const;
    // Graphics under the ray that take hits, honouring masks.
    void raycast(const render::Ray& ray, std::vector<UiHit>& out);
    // Local point in rect's plane hit by the ray; false when it misses the plane.
    // The pointer's point in rect's plane, through rect's canvas.
    static bool pointerToLocal(const RectTransform& rect, const class PointerEventData& data, glm::vec2& local);
    static bool rayToLocal(const RectTransform& rect, const render::Ray& ray, glm::vec2& local,
                           float* distance = nullptr);

    render::DrawQueue drawQueue() const override;
    bool drawsFor(const render::Camera& camera) const override;
    void collect(const render::CameraView& view, render::DrawList& out) override;

private:
    // What the canvas made from one graphic's kept mesh, reused while the
    // mesh's version stays: its bounds, and its copy on the glyph atlas.
    struct Derived {
        const GraphicMesh* boundsOf = nullptr;
        uint64_t boundsVersion = 0;
        glm::vec3 lo{0.0f}, hi{0.0f};
        const GraphicMesh* copyOf = nullptr;
        uint64_t copyVersion = 0;  // 0: no copy kept
        GraphicMesh onAtlas;
        int page = -1;  // the copy's atlas page and its generation
        uint64_t generation = 0;
    };
    // What a UI pass needs of one object's components, found once and kept
    // while the object's component list stays the same.
    struct Node {
        const SceneObject* object = nullptr;
        std::vector<Ref<Component>> seen;
        RectTransform* rect = nullptr;
        class LayoutGroup* group = nullptr;
        bool mask = false;
        bool canvas = false;
        std::vector<Graphic*> graphics;
        std::vector<Derived> derived;  // one per graphic
    };
    Node& node(SceneObject& o);
    // n brought up to date with o's components (rebuilt when they changed).
    static Node& refresh(Node& n, SceneObject& o);
    // The layout walk visits the tree in the order the last one did: while
    // it does, each node is the next of that walk's, found without hashing.
    Node& nodeInPreviousOrder(SceneObject& o);
    // The drawing pass walks the tree in the order the layout just did:
    // the nodes it found are taken in turn instead of looked up again.
    Node& nodeInLayoutOrder(SceneObject& o);
    const GraphicMesh& onAtlas(const GraphicMesh& m, Derived& d, const render::Texture* previous);
    // Whether m drawn through mvp lies wholly outside the target or the
    // scissor (so leaving it out changes no pixel).
    bool outside(const GraphicMesh& m, Derived& d, const glm::mat4& mvp, const render::CameraView& view,
                 const std::optional<glm::ivec4>& scissor);

    void layoutNode(SceneObject& o);
    void drawNode(SceneObject& o, const glm::mat4& parentWorld, std::optional<glm::ivec4> scissor,
                  const render::CameraView& view, render::DrawList& out, float ppu);
    void raycastNode(SceneObject& o, const glm::mat4& parentWorld, const render::Ray& ray, std::vector<UiHit>& out,
                     int& depth);
    static bool rayToPlane(const glm::mat4& world, const render::Ray& ray, glm::vec2& local, float* distance);

    RenderMode mode_ = RenderMode::ScreenSpaceCamera;
    Ref<render::Camera> camera_;
    float planeDistance_ = 100.0f;
    int sortingOrder_ = 0;
    glm::vec2 reference_{1920.0f, 1080.0f};
    float worldPixelsPerUnit_ = 1.0f;
    glm::ivec2 screen_{1920, 1080};
    std::unordered_map<const SceneObject*, Node> nodes_;
    size_t nodesVisited_ = 0;
    std::vector<Node*> layoutOrder_;    // the last layout's nodes, in visiting order
    std::vector<Node*> previousOrder_;  // the layout before it's, while this one walks
    size_t layoutCursor_ = 0;
    size_t drawCursor_ = 0;
    GraphicMesh scratch_;
};

}  // namespace engine::ui
