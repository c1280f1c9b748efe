/*
 * Draws, lays out and hit-tests one canvas's tree of objects. collect() is the drawing path: it
 * takes the target's size for an overlay, runs layout(), then walks the same tree with drawNode(),
 * which skips what lies outside the target or the masks. The walks share nodes_, a cache of each
 * object's components, and layout() leaves its nodes in layoutOrder_ so that the drawing right
 * after it can take them in turn. raycast() may come at another moment, so it looks its nodes up
 * by object and uses the transforms as they stand.
 */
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

// A chosen camera that is not active counts as none. A world-space canvas then falls back to the
// main camera, while a ScreenSpaceCamera canvas gets null and is treated as an overlay by
// isOverlay().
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

// The camera needs no null check here: a ScreenSpaceCamera canvas that is not an overlay has one
// by the definition of isOverlay().
glm::ivec2 Canvas::screenSize() const {
    if (!isOverlay() && mode_ == RenderMode::ScreenSpaceCamera) return eventCamera()->pixelSize();
    return screen_;
}

// The smaller ratio wins, so the reference area fits whole and the other axis gets extra units.
// With a 1920x1080 reference, a 2560x1080 window gives min(1.33, 1) = 1 and a canvas 2560 units
// wide. A zero or negative size gives 1, which keeps the divisions here and in layout() from
// dividing by a zero factor.
float Canvas::scaleFactor() const {
    if (mode_ == RenderMode::WorldSpace) return 1.0f;
    glm::ivec2 px = screenSize();
    if (reference_.x <= 0 || reference_.y <= 0 || px.x <= 0 || px.y <= 0) return 1.0f;
    return std::min(px.x / reference_.x, px.y / reference_.y);
}

Canvas::Canvas() { render::LiveList<Canvas>::add(this); }
Canvas::~Canvas() { render::LiveList<Canvas>::remove(this); }

std::vector<Canvas*> Canvas::all(const Engine& engine) { return render::LiveList<Canvas>::of(engine); }

// Nested canvases are in the list themselves, which is why layoutNode() may stop at them.
void Canvas::layoutAll(const Engine& engine) {
    for (Canvas* c : all(engine)) c->layout();
}

Canvas::Node& Canvas::node(SceneObject& o) {
    ++nodesVisited_;
    return refresh(nodes_[&o], o);
}

// Compares the object, the number of components and each pointer in order. Any difference rebuilds
// the whole node, which also drops the bounds and atlas copies in derived. Whether a component is
// enabled is not stored, since that can change without the list changing; the walks ask for it on
// use.
Canvas::Node& Canvas::refresh(Node& n, SceneObject& o) {
    const auto& comps = o.components();
    bool same = n.object == &o && n.seen.size() == comps.size();
    for (size_t i = 0; same && i < comps.size(); ++i) same = n.seen[i].get() == comps[i].get();
    if (same) return n;
    n = Node{};
    n.object = &o;
    for (auto& c : comps) {
        Component* p = c.get();
        n.seen.emplace_back(p);
        if (auto* g = dynamic_cast<Graphic*>(p)) n.graphics.push_back(g);
        else if (auto* r = dynamic_cast<RectTransform*>(p)) n.rect = r;
        else if (auto* l = dynamic_cast<LayoutGroup*>(p)) n.group = l;
        else if (dynamic_cast<RectMask*>(p)) n.mask = true;
        else if (dynamic_cast<Canvas*>(p)) n.canvas = true;
    }
    // Drawing pairs graphics[i] with derived[i], so both must have the same length.
    n.derived.resize(n.graphics.size());
    return n;
}

// The node is still refreshed, because the object may have gained or lost components since the
// last layout. The pointers in the order lists stay good while nodes_ grows, as an unordered_map
// does not move its elements; only clearing it ends them.
Canvas::Node& Canvas::nodeInPreviousOrder(SceneObject& o) {
    if (layoutCursor_ < previousOrder_.size() && previousOrder_[layoutCursor_]->object == &o) {
        ++nodesVisited_;
        return refresh(*previousOrder_[layoutCursor_++], o);
    }
    layoutCursor_ = previousOrder_.size();  // the tree changed here: look every node up from here
    return node(o);
}

// Does not refresh the node: the layout that filled the list has just done so, which is why
// drawing must follow layout() directly. Drawing also leaves the order when an empty scissor makes
// it skip an object's children, and then goes on by lookup.
Canvas::Node& Canvas::nodeInLayoutOrder(SceneObject& o) {
    if (drawCursor_ < layoutOrder_.size() && layoutOrder_[drawCursor_]->object == &o) {
        ++nodesVisited_;
        return *layoutOrder_[drawCursor_++];
    }
    drawCursor_ = layoutOrder_.size();  // out of step: look every node up from here
    return node(o);
}

void Canvas::layout() {
    // Forget objects gone since: the cache may not outgrow the tree by much.
    if (nodes_.size() > 64 && nodes_.size() > nodesVisited_ * 2) {
        // The order lists point into nodes_, so they must go with it: layoutOrder_ is emptied here
        // and the swap below makes it the previous order. nodesVisited_ counts lookups since the
        // last layout, drawing and raycasts included. With 300 nodes and 100 visits, 300 > 200
        // clears the cache.
        nodes_.clear();
        layoutOrder_.clear();
    }
    nodesVisited_ = 0;
    previousOrder_.swap(layoutOrder_);
    layoutOrder_.clear();
    layoutCursor_ = 0;
    drawCursor_ = 0;
    RectTransform& rt = rectOf(object());
    Transform& t = transform();
    if (mode_ == RenderMode::WorldSpace) {
        rt.setRootSize(rt.sizeDelta());
    } else {
        glm::ivec2 px = screenSize();
        float sf = scaleFactor();
        // The canvas's size in its own units: 2560x1440 pixels at a factor of 1.333 are 1920x1080
        // units.
        glm::vec2 size = glm::vec2(px) / sf;
        rt.setRootSize(size);
        if (render::Camera* cam = isOverlay() ? nullptr : eventCamera()) {
            // The height the camera sees at the plane distance. For 60 degrees and a distance of
            // 100 it is 2 * 100 * tan(30°) = 115.5 world units, so a canvas 1080 units high is
            // scaled by about 0.107 and fills the view exactly.
            float worldHeight = 2.0f * planeDistance_ * std::tan(glm::radians(cam->fieldOfView()) * 0.5f);
            float scale = worldHeight / size.y;
            Transform& ct = cam->transform();
            t.setPosition(ct.position() + ct.forward() * planeDistance_);
            t.setRotation(ct.rotation());
            t.setLocalScale(glm::vec3(scale));
        } else {
            // An overlay's world space is the window in pixels: the canvas is centred on the
            // window and one unit spans sf pixels. rayThrough() relies on this when it uses the
            // screen point directly as x and y.
            t.setPosition({px.x * 0.5f, px.y * 0.5f, 0.0f});
            t.setRotation(glm::quat(1, 0, 0, 0));
            t.setLocalScale(glm::vec3(sf));
        }
    }
    for (size_t i = 0; i < object().childCount(); ++i) layoutNode(*object().child(i));
}

void Canvas::layoutNode(SceneObject& o) {
    if (!o.activeSelf()) return;
    Node& n = nodeInPreviousOrder(o);
    // Recorded before the nested-canvas return, because drawNode() also takes a node for a nested
    // canvas before it turns back. Recording it later would put the two walks out of step.
    layoutOrder_.push_back(&n);
    if (n.canvas) return;  // a nested canvas lays itself out
    RectTransform* rt = n.rect;
    LayoutGroup* group = n.group;
    if (group && !group->enabled()) group = nullptr;
    if (rt) {
        // The order matters: the group works on its own rectangle first, that rectangle is
        // applied, and the children are arranged in the result before the walk below reaches them
        // and applies theirs.
        if (group) group->layoutSelf(*rt);
        rt->applyLayout();
        if (group) group->layoutChildren(*rt);
    }
    for (size_t i = 0; i < o.childCount(); ++i) layoutNode(*o.child(i));
}

// The overlay's ray starts far in front of the pixel plane and runs along z, so elements with some
// depth of their own are still ahead of it. A world-space canvas without any camera has no ray.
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
    // ex and ey are the images of one local unit along x and y. They keep the object's scale, so
    // the answer comes out in local units.
    glm::vec3 ex = glm::vec3(m[0]), ey = glm::vec3(m[1]);
    glm::vec3 normal = glm::cross(ex, ey);
    float denom = glm::dot(ray.direction, normal);
    // Zero when the ray runs along the plane, or when a zero x or y scale has flattened the plane
    // to a line.
    if (std::fabs(denom) < 1e-12f) return false;
    float t = glm::dot(origin - ray.origin, normal) / denom;
    // The plane is behind the ray's start. t counts lengths of ray.direction, so the distance
    // handed back is a true one for a unit direction.
    if (t < 0) return false;
    glm::vec3 d = ray.point(t) - origin;
    // Solves d = x * ex + y * ey through dot products, which also holds for skewed axes. With ex =
    // (2,0,0), ey = (0,4,0) and d = (6,8,0): a = 4, b = 0, c = 16, det = 64, px = 12, py = 32, so
    // x = 16 * 12 / 64 = 3 and y = 4 * 32 / 64 = 2.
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
    // A pointer's own world ray means nothing to an overlay, whose space is window pixels, so
    // there the screen position is used.
    std::optional<render::Ray> ray = data.worldRay && !canvas->isOverlay() ? data.worldRay
                                                                           : canvas->rayThrough(data.position);
    return ray && rayToLocal(rect, *ray, local);
}

// Hits are appended in hierarchy order and not sorted by distance; a greater depth means drawn
// later, so on top.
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
    // The plane is intersected at most once per object, and not at all when neither a mask nor a
    // hit-taking graphic asks for it.
    bool planeDone = false, onPlane = false;
    glm::vec2 local;
    float dist = 0;
    if (rt && n.mask) {
        onPlane = rayToPlane(world, ray, local, &dist);
        planeDone = true;
        // A miss on the mask drops the object's own graphics and everything below it.
        if (!onPlane || !rt->rect().contains(local)) return;  // clipped away
    }
    for (Graphic* g : n.graphics) {
        if (!g->enabled()) continue;
        // Counted before the target test, so graphics that take no hits still hold their place in
        // the draw order.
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
    // Must come before layout(), which derives the scale and root size from screen_.
    if (isOverlay()) screen_ = view.pixels;
    layout();
    float ppu = mode_ == RenderMode::WorldSpace ? worldPixelsPerUnit_ : scaleFactor();
    SceneObject* parent = object().parent();
    // drawNode() multiplies in the canvas's own local matrix, so it starts from the parent's. That
    // local matrix is the one layout() has just set.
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

// Boxes that do not meet get a size of 0 instead of a negative one, which drawNode() takes as
// nothing to draw.
glm::ivec4 intersect(const glm::ivec4& a, const glm::ivec4& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
}  // namespace

// Plain rectangles take the atlas's white texel and small images their copy
// on the atlas, so they draw in one go with the text next to them. The copy
// of a kept mesh stays while the mesh and its atlas page do.
const GraphicMesh& Canvas::onAtlas(const GraphicMesh& m, Derived& d, const render::Texture* previous) {
    render::GlyphAtlas& atlas = render::GlyphAtlas::shared();
    // Version 0 marks a mesh that is not kept between draws, so its copy is never reused.
    bool kept = m.version != 0 && d.copyOf == &m && d.copyVersion == m.version;
    if (!m.texture) {
        render::GlyphAtlas::White w = atlas.white(previous);
        // Every vertex of such a copy has the same uv, so checking the first one is enough.
        if (kept && d.onAtlas.texture == w.page && !d.onAtlas.vertices.empty() && d.onAtlas.vertices[0].uv == w.uv)
            return d.onAtlas;
        d.onAtlas = m;
        for (render::Vertex& v : d.onAtlas.vertices) v.uv = w.uv;
        d.onAtlas.texture = w.page;
    } else {
        if (kept && atlas.page(d.page, d.generation)) {
            atlas.touch(d.page);
            return d.onAtlas;
        }
        // Images the atlas does not take are drawn from their own texture, with the mesh
        // unchanged.
        if (!render::GlyphAtlas::takesImage(*m.texture)) return m;
        for (const render::Vertex& v : m.vertices)
            if (v.uv.x < 0 || v.uv.x > 1 || v.uv.y < 0 || v.uv.y > 1) return m;  // relies on clamping
        const render::AtlasGlyph& g = atlas.image(*m.texture);
        const render::Texture* page = atlas.page(g.page, g.generation);
        if (!page) return m;
        d.onAtlas = m;
        // Maps 0..1 on the image to its place on the page: between uvMin 0.25 and uvMax 0.5, a u
        // of 0.5 becomes 0.375.
        for (render::Vertex& v : d.onAtlas.vertices) v.uv = g.uvMin + v.uv * (g.uvMax - g.uvMin);
        d.onAtlas.texture = page;
        d.page = g.page;
        d.generation = g.generation;
    }
    d.copyOf = &m;
    d.copyVersion = m.version;
    return d.onAtlas;
}

bool Canvas::outside(const GraphicMesh& m, Derived& d, const glm::mat4& mvp, const render::CameraView& view,
                     const std::optional<glm::ivec4>& scissor) {
    // Bounds are in the mesh's local space, so moving the object or the camera does not outdate
    // them; a new version or another mesh does.
    if (m.version == 0 || d.boundsOf != &m || d.boundsVersion != m.version) {
        glm::vec3 lo{1e30f}, hi{-1e30f};
        for (const render::Vertex& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        d.lo = lo;
        d.hi = hi;
        d.boundsOf = &m;
        d.boundsVersion = m.version;
    }
    glm::vec2 pxLo{1e30f}, pxHi{-1e30f};
    // The bits of i choose the low or high end of x, y and z. A flat mesh needs just the first
    // four corners.
    int corners = d.lo.z == d.hi.z ? 4 : 8;
    for (int i = 0; i < corners; ++i) {
        glm::vec4 p{i & 1 ? d.hi.x : d.lo.x, i & 2 ? d.hi.y : d.lo.y, i & 4 ? d.hi.z : d.lo.z, 1.0f};
        glm::vec4 clip = mvp * p;
        if (!(clip.w > 1e-6f)) return false;  // reaches behind the eye: left to the clipper
        glm::vec2 px = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(view.pixels);
        pxLo = glm::min(pxLo, px);
        pxHi = glm::max(pxHi, px);
    }
    // A pixel of margin keeps rounding apart from what the GPU computes.
    glm::vec4 box = scissor ? glm::vec4(*scissor) : glm::vec4(0, 0, view.pixels.x, view.pixels.y);
    return pxHi.x < box.x - 1 || pxHi.y < box.y - 1 || pxLo.x > box.x + box.z + 1 || pxLo.y > box.y + box.w + 1;
}

void Canvas::drawNode(SceneObject& o, const glm::mat4& parentWorld, std::optional<glm::ivec4> scissor,
                      const render::CameraView& view, render::DrawList& out, float ppu) {
    if (!o.activeSelf()) return;
    // The canvas's own object is not in layoutOrder_, since layout() starts at its children. It
    // also carries a Canvas, so the nested-canvas test below must leave it out.
    Node& n = &o == &object() ? node(o) : nodeInLayoutOrder(o);
    if (&o != &object() && n.canvas) return;
    glm::mat4 world = parentWorld * o.transform().localMatrix();
    RectTransform* rt = n.rect;
    if (rt && n.mask) {
        // A mask narrows the inherited scissor. When its rectangle cannot be projected, the
        // inherited one stays.
        if (auto s = project(world, rt->rect(), view)) scissor = scissor ? intersect(*scissor, *s) : *s;
    }
    if (scissor && (scissor->z == 0 || scissor->w == 0)) return;
    glm::mat4 mvp;
    bool mvpMade = false;
    for (size_t gi = 0; gi < n.graphics.size(); ++gi) {
        Graphic* g = n.graphics[gi];
        if (!g->enabled() || !rt) continue;
        scratch_.clear();
        // The mesh may be built in scratch_, so the pointer is used up before the next graphic
        // clears it.
        const GraphicMesh* m = view.shareAtlas ? &g->atlasMesh(scratch_, ppu) : &g->mesh(scratch_, ppu);
        if (m->indices.empty()) continue;
        Derived& d = n.derived[gi];
        // Meshes with runs name a texture for each run, so they are not moved to the atlas as a
        // whole.
        if (view.shareAtlas && m->runs.empty())
            m = &onAtlas(*m, d, out.commands.empty() ? nullptr : out.commands.back().texture);
        if (!mvpMade) {
            mvp = view.viewProjection * world;
            mvpMade = true;
        }
        if (outside(*m, d, mvp, view, scissor)) continue;
        if (m->runs.empty()) {
            out.addTransformed(m->vertices.data(), 0, uint32_t(m->vertices.size()), m->indices.data(),
                               uint32_t(m->indices.size()), world, m->texture, scissor);
            continue;
        }
        for (const GraphicMesh::Run& run : m->runs) {
            if (run.indexCount == 0 || run.firstIndex + run.indexCount > m->indices.size()) continue;
            const uint32_t* first = m->indices.data() + run.firstIndex;
            // Narrows the vertices handed over to those the run uses: indices 8, 9, 10, 10, 11, 8
            // give a first vertex of 8 and a count of 4.
            auto [lo, hi] = std::minmax_element(first, first + run.indexCount);
            out.addTransformed(m->vertices.data(), *lo, *hi - *lo + 1, first, run.indexCount, world, run.texture,
                               scissor);
        }
    }
    // The scissor is passed by value, so a mask here limits its descendants and not its siblings.
    for (size_t i = 0; i < o.childCount(); ++i) drawNode(*o.child(i), world, scissor, view, out, ppu);
}

}  // namespace engine::ui
