#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/LiveList.h"
#include "engine/ui/EventData.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"

namespace engine::ui {

render::Camera* Canvas::eventCamera() const {
    if (mode_ == RenderMode::ScreenSpaceOverlay) return nullptr;
    render::Camera* c = camera_.get();
    if (c && !c->isActiveAndEnabled()) c = nullptr;
    if (mode_ == RenderMode::WorldSpace && !c) c = render::Camera::main(engine());
    return c;
}

bool Canvas::isOverlay() const {
    return mode_ == RenderMode::ScreenSpaceOverlay || (mode_ == RenderMode::ScreenSpaceCamera && !eventCamera());
}

glm::ivec2 Canvas::screenSize() const {
    if (!isOverlay() && mode_ == RenderMode::ScreenSpaceCamera) return eventCamera()->pixelSize();
    return screen_;
}

float Canvas::scaleFactor() const {
    if (mode_ == RenderMode::WorldSpace) return 1.0f;
    glm::ivec2 px = screenSize();
    if (reference_.x <= 0 || reference_.y <= 0 || px.x <= 0 || px.y <= 0) return 1.0f;
    return std::min(px.x / reference_.x, px.y / reference_.y);
}

Canvas::Canvas() { render::LiveList<Canvas>::add(this); }
Canvas::~Canvas() { render::LiveList<Canvas>::remove(this); }

std::vector<Canvas*> Canvas::all(const Engine& engine) { return render::LiveList<Canvas>::of(engine); }

void Canvas::layoutAll(const Engine& engine) {
    for (Canvas* c : all(engine)) c->layout();
}

const Canvas::Node& Canvas::node(SceneObject& o) {
    ++nodesVisited_;
    Node& n = nodes_[&o];
    const auto& comps = o.components();
    bool same = n.seen.size() == comps.size();
    for (size_t i = 0; same && i < comps.size(); ++i) same = n.seen[i].get() == comps[i].get();
    if (same) return n;
    n = Node{};
    for (auto& c : comps) {
        Component* p = c.get();
        n.seen.emplace_back(p);
        if (auto* g = dynamic_cast<Graphic*>(p)) n.graphics.push_back(g);
        else if (auto* r = dynamic_cast<RectTransform*>(p)) n.rect = r;
        else if (auto* l = dynamic_cast<LayoutGroup*>(p)) n.group = l;
        else if (dynamic_cast<RectMask*>(p)) n.mask = true;
        else if (dynamic_cast<Canvas*>(p)) n.canvas = true;
    }
    return n;
}

void Canvas::layout() {
    // Forget objects gone since: the cache may not outgrow the tree by much.
    if (nodes_.size() > 64 && nodes_.size() > nodesVisited_ * 2) nodes_.clear();
    nodesVisited_ = 0;
    RectTransform& rt = rectOf(object());
    Transform& t = transform();
    if (mode_ == RenderMode::WorldSpace) {
        rt.setRootSize(rt.sizeDelta());
    } else {
        glm::ivec2 px = screenSize();
        float sf = scaleFactor();
        glm::vec2 size = glm::vec2(px) / sf;
        rt.setRootSize(size);
        if (render::Camera* cam = isOverlay() ? nullptr : eventCamera()) {
            float worldHeight = 2.0f * planeDistance_ * std::tan(glm::radians(cam->fieldOfView()) * 0.5f);
            float scale = worldHeight / size.y;
            Transform& ct = cam->transform();
            t.setPosition(ct.position() + ct.forward() * planeDistance_);
            t.setRotation(ct.rotation());
            t.setLocalScale(glm::vec3(scale));
        } else {
            t.setPosition({px.x * 0.5f, px.y * 0.5f, 0.0f});
            t.setRotation(glm::quat(1, 0, 0, 0));
            t.setLocalScale(glm::vec3(sf));
        }
    }
    for (size_t i = 0; i < object().childCount(); ++i) layoutNode(*object().child(i));
}

void Canvas::layoutNode(SceneObject& o) {
    if (!o.activeSelf()) return;
    const Node& n = node(o);
    if (n.canvas) return;  // a nested canvas lays itself out
    RectTransform* rt = n.rect;
    LayoutGroup* group = n.group;
    if (group && !group->enabled()) group = nullptr;
    if (rt) {
        if (group) group->layoutSelf(*rt);
        rt->applyLayout();
        if (group) group->layoutChildren(*rt);
    }
    for (size_t i = 0; i < o.childCount(); ++i) layoutNode(*o.child(i));
}

std::optional<render::Ray> Canvas::rayThrough(glm::vec2 screen) const {
    if (isOverlay()) return render::Ray{{screen.x, screen.y, -10000.0f}, {0.0f, 0.0f, 1.0f}};
    render::Camera* cam = eventCamera();
    if (!cam) return std::nullopt;
    return cam->screenPointToRay(screen);
}

bool Canvas::rayToLocal(const RectTransform& rect, const render::Ray& ray, glm::vec2& local, float* distance) {
    return rayToPlane(rect.transform().localToWorld(), ray, local, distance);
}

bool Canvas::rayToPlane(const glm::mat4& m, const render::Ray& ray, glm::vec2& local, float* distance) {
    if (glm::dot(ray.direction, ray.direction) < 1e-12f) return false;
    // Solved in the plane's own axes, so a zero depth scale (tiles appearing
    // from a flat scale) still maps points.
    glm::vec3 origin = glm::vec3(m[3]);
    glm::vec3 ex = glm::vec3(m[0]), ey = glm::vec3(m[1]);
    glm::vec3 normal = glm::cross(ex, ey);
    float denom = glm::dot(ray.direction, normal);
    if (std::fabs(denom) < 1e-12f) return false;
    float t = glm::dot(origin - ray.origin, normal) / denom;
    if (t < 0) return false;
    glm::vec3 d = ray.point(t) - origin;
    float a = glm::dot(ex, ex), b = glm::dot(ex, ey), c = glm::dot(ey, ey);
    float det = a * c - b * b;
    if (std::fabs(det) < 1e-20f) return false;
    float px = glm::dot(d, ex), py = glm::dot(d, ey);
    local = {(c * px - b * py) / det, (a * py - b * px) / det};
    if (distance) *distance = t;
    return true;
}

bool Canvas::pointerToLocal(const RectTransform& rect, const PointerEventData& data, glm::vec2& local) {
    Canvas* canvas = rect.object().getComponentInParent<Canvas>();
    if (!canvas) return false;
    std::optional<render::Ray> ray = data.worldRay && !canvas->isOverlay() ? data.worldRay
                                                                           : canvas->rayThrough(data.position);
    return ray && rayToLocal(rect, *ray, local);
}

void Canvas::raycast(const render::Ray& ray, std::vector<UiHit>& out) {
    int depth = 0;
    glm::mat4 world = transform().localToWorld();
    for (size_t i = 0; i < object().childCount(); ++i) raycastNode(*object().child(i), world, ray, out, depth);
}

void Canvas::raycastNode(SceneObject& o, const glm::mat4& parentWorld, const render::Ray& ray, std::vector<UiHit>& out,
                         int& depth) {
    if (!o.activeSelf()) return;
    const Node& n = node(o);
    if (n.canvas) return;
    RectTransform* rt = n.rect;
    glm::mat4 world = parentWorld * o.transform().localMatrix();
    bool planeDone = false, onPlane = false;
    glm::vec2 local;
    float dist = 0;
    if (rt && n.mask) {
        onPlane = rayToPlane(world, ray, local, &dist);
        planeDone = true;
        if (!onPlane || !rt->rect().contains(local)) return;  // clipped away
    }
    for (Graphic* g : n.graphics) {
        if (!g->enabled()) continue;
        int myDepth = depth++;
        if (!g->raycastTarget() || !rt) continue;
        if (!planeDone) {
            onPlane = rayToPlane(world, ray, local, &dist);
            planeDone = true;
        }
        if (onPlane && g->hitTest(local)) out.push_back({g, dist, ray.point(dist), myDepth});
    }
    for (size_t i = 0; i < o.childCount(); ++i) raycastNode(*o.child(i), world, ray, out, depth);
}

render::DrawQueue Canvas::drawQueue() const {
    return isOverlay() ? render::DrawQueue::Overlay : render::DrawQueue::Transparent;
}

bool Canvas::drawsFor(const render::Camera& camera) const {
    if (mode_ == RenderMode::ScreenSpaceCamera) return eventCamera() == &camera && camera.seesLayer(object().layer());
    return camera.seesLayer(object().layer());
}

void Canvas::collect(const render::CameraView& view, render::DrawList& out) {
    if (isOverlay()) screen_ = view.pixels;
    layout();
    float ppu = mode_ == RenderMode::WorldSpace ? worldPixelsPerUnit_ : scaleFactor();
    SceneObject* parent = object().parent();
    glm::mat4 parentWorld = parent ? parent->transform().localToWorld() : glm::mat4(1.0f);
    drawNode(object(), parentWorld, std::nullopt, view, out, ppu);
}

namespace {
std::optional<glm::ivec4> project(const glm::mat4& world, const Rect& r, const render::CameraView& view) {
    glm::vec2 lo{1e9f}, hi{-1e9f};
    const glm::vec2 pts[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
    for (auto p : pts) {
        glm::vec4 clip = view.viewProjection * world * glm::vec4(p, 0, 1);
        if (clip.w <= 0) return std::nullopt;
        glm::vec2 ndc = glm::vec2(clip) / clip.w;
        glm::vec2 px = (ndc * 0.5f + 0.5f) * glm::vec2(view.pixels);
        lo = glm::min(lo, px);
        hi = glm::max(hi, px);
    }
    glm::ivec2 a = glm::ivec2(glm::floor(lo)), b = glm::ivec2(glm::ceil(hi));
    return glm::ivec4(a.x, a.y, b.x - a.x, b.y - a.y);
}

// Plain rectangles take the atlas's white texel and small images their copy
// on the atlas, so they draw in one go with the text next to them.
void moveOntoAtlas(GraphicMesh& m, const render::Texture* previous) {
    render::GlyphAtlas& atlas = render::GlyphAtlas::shared();
    if (!m.texture) {
        render::GlyphAtlas::White w = atlas.white(previous);
        for (render::Vertex& v : m.vertices) v.uv = w.uv;
        m.texture = w.page;
        return;
    }
    if (!render::GlyphAtlas::takesImage(*m.texture)) return;
    for (const render::Vertex& v : m.vertices)
        if (v.uv.x < 0 || v.uv.x > 1 || v.uv.y < 0 || v.uv.y > 1) return;  // relies on clamping
    const render::AtlasGlyph& g = atlas.image(*m.texture);
    const render::Texture* page = atlas.page(g.page, g.generation);
    if (!page) return;
    for (render::Vertex& v : m.vertices) v.uv = g.uvMin + v.uv * (g.uvMax - g.uvMin);
    m.texture = page;
}

glm::ivec4 intersect(const glm::ivec4& a, const glm::ivec4& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
}  // namespace

void Canvas::drawNode(SceneObject& o, const glm::mat4& parentWorld, std::optional<glm::ivec4> scissor,
                      const render::CameraView& view, render::DrawList& out, float ppu) {
    if (!o.activeSelf()) return;
    const Node& n = node(o);
    if (&o != &object() && n.canvas) return;
    glm::mat4 world = parentWorld * o.transform().localMatrix();
    RectTransform* rt = n.rect;
    if (rt && n.mask) {
        if (auto s = project(world, rt->rect(), view)) scissor = scissor ? intersect(*scissor, *s) : *s;
    }
    if (scissor && (scissor->z == 0 || scissor->w == 0)) return;
    for (Graphic* g : n.graphics) {
        if (!g->enabled() || !rt) continue;
        scratch_.clear();
        const GraphicMesh& m = g->mesh(scratch_, ppu);
        if (m.indices.empty()) continue;
        if (view.shareAtlas && &m == &scratch_ && m.runs.empty())
            moveOntoAtlas(scratch_, out.commands.empty() ? nullptr : out.commands.back().texture);
        if (m.runs.empty()) {
            out.addTransformed(m.vertices.data(), 0, uint32_t(m.vertices.size()), m.indices.data(),
                               uint32_t(m.indices.size()), world, m.texture, scissor);
            continue;
        }
        for (const GraphicMesh::Run& run : m.runs) {
            if (run.indexCount == 0 || run.firstIndex + run.indexCount > m.indices.size()) continue;
            const uint32_t* first = m.indices.data() + run.firstIndex;
            auto [lo, hi] = std::minmax_element(first, first + run.indexCount);
            out.addTransformed(m.vertices.data(), *lo, *hi - *lo + 1, first, run.indexCount, world, run.texture,
                               scissor);
        }
    }
    for (size_t i = 0; i < o.childCount(); ++i) drawNode(*o.child(i), world, scissor, view, out, ppu);
}

}  // namespace engine::ui
