/*
 * Draws one whole frame each time the engine's render stage fires. Live cameras and drawables are
 * gathered once, then each camera in depth order collects its drawables into a draw list, draws it
 * and runs its image effects. Overlay drawables follow, in one pass over the window or one per
 * eye. The draw list and scratch textures are shared by the passes, so one view must be finished
 * before the next begins.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/LiveList.h"
#include "engine/render/XRDisplaySubsystem.h"
#include "engine/render/XRManager.h"
#include "engine/platform/Screen.h"

namespace engine::render {

RenderSystem::RenderSystem(Engine& engine, Renderer& renderer) : engine_(engine), renderer_(renderer) {
    subscription_ = engine_.renderStage().subscribe([this] { renderFrame(); });
}

// The subscribed callback captures this, so it must not outlive the object.
RenderSystem::~RenderSystem() { engine_.renderStage().unsubscribe(subscription_); }

// One texture is kept per index and reused while the size matches. Asking for another size
// replaces it, so a reference from an earlier call with that index must not be kept.
Texture& RenderSystem::scratchTarget(int index, glm::ivec2 size) {
    TexturePtr& t = scratch_[index];
    if (!t || t->width() != size.x || t->height() != size.y) t = Texture::createRenderTarget(size.x, size.y);
    return *t;
}

void RenderSystem::renderFrame() {
    glm::ivec2 screen = renderer_.screenSize();
    Screen::setCurrentResolution(screen.x, screen.y);
    const xr::XRDisplaySubsystem* display = xr::XRManager::activeDisplay();
    renderer_.beginFrame();
    GlyphAtlas::shared().nextFrame();
    // Stereo clears the window when it composes the eyes: once is enough.
    if (!display) renderer_.setTarget(nullptr, {0, 0, screen.x, screen.y}, background_, true);

    std::vector<Camera*> cameras = LiveList<Camera>::of(engine_);
    drawables_ = LiveList<Drawable>::of(engine_);
    // Stable, so cameras of equal depth keep their creation order.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    if (display) {
        auto first = std::find_if(cameras.begin(), cameras.end(), [](Camera* c) { return !c->targetTexture(); });
        // With no window camera at all this is false, so the eyes still get cleared.
        bool firstClears = first != cameras.end() && (*first)->clearFlags() == CameraClear::SolidColor;
        prepareEyeTargets(*display, !firstClears);
    }
    for (Camera* cam : cameras) {
        if (display && !cam->targetTexture()) {
            renderCameraStereo(*cam, *display);
            continue;
        }
        cam->setScreenSize(screen);
        renderCamera(*cam, screen);
    }

    // Overlay layers: pixel units, origin bottom-left.
    std::vector<Drawable*> overlay;
    // Checked again because drawing the cameras may have switched some off since the list was
    // gathered.
    for (Drawable* d : drawables_)
        if (d->isActiveAndEnabled() && d->drawQueue() == DrawQueue::Overlay) overlay.push_back(d);
    std::stable_sort(overlay.begin(), overlay.end(),
                     [](Drawable* a, Drawable* b) { return a->sortingOrder() < b->sortingOrder(); });
    if (display) {
        // Each eye gets the overlay, so it reads the same through both.
        for (TexturePtr& eye : eyeTargets_) drawOverlay(overlay, eye.get(), {eye->width(), eye->height()});
        composeStereo(screen);
    } else {
        drawOverlay(overlay, nullptr, screen);
    }
    frameDrawn_.invoke();
    renderer_.endFrame();
}

void RenderSystem::drawOverlay(const std::vector<Drawable*>& overlay, Texture* target, glm::ivec2 size) {
    if (overlay.empty()) return;
    CameraView view;
    view.shareAtlas = renderer_.batching();
    view.pixels = size;
    // One unit is one pixel: on a 1920 by 1080 target, (960, 540) lands in the centre.
    view.viewProjection = glm::ortho(0.0f, float(size.x), 0.0f, float(size.y), -1000.0f, 1000.0f);
    // No clear colour, so the picture underneath stays; depth is cleared so the scene cannot hide
    // the overlay.
    renderer_.setTarget(target, {0, 0, size.x, size.y}, std::nullopt, true);
    list_.clear();
    list_.viewProjection = view.viewProjection;
    for (Drawable* d : overlay) d->collect(view, list_);
    renderer_.draw(list_);
}

void RenderSystem::renderCamera(Camera& cam, glm::ivec2) {
    renderView(cam, cam.targetTexture().get(), cam.pixelSize(), cam.viewProjection());
}

void RenderSystem::renderView(Camera& cam, Texture* finalTarget, glm::ivec2 size, const glm::mat4& viewProjection) {
    std::vector<ImageEffect*> effects;
    for (ImageEffect* e : cam.object().getComponents<ImageEffect>())
        if (e->isActiveAndEnabled()) effects.push_back(e);

    // With effects, the scene goes to scratch 0 first and the final target is written only by the
    // closing blit.
    Texture* drawTarget = effects.empty() ? finalTarget : &scratchTarget(0, size);

    std::optional<glm::vec4> clear;
    if (cam.clearFlags() == CameraClear::SolidColor) clear = cam.backgroundColor();
    // Colour is cleared only for SolidColor, but depth for every flag except Nothing.
    renderer_.setTarget(drawTarget, {0, 0, size.x, size.y}, clear, cam.clearFlags() != CameraClear::Nothing);

    CameraView view;
    view.shareAtlas = renderer_.batching();
    view.camera = &cam;
    view.viewProjection = viewProjection;
    view.pixels = size;
    list_.clear();
    list_.viewProjection = view.viewProjection;

    // Held back so they enter the list after all geometry, ordered by sorting order; equal orders
    // keep creation order.
    std::vector<Drawable*> transparent;
    for (Drawable* d : drawables_) {
        if (!d->isActiveAndEnabled() || d->drawQueue() == DrawQueue::Overlay || !d->drawsFor(cam)) continue;
        if (d->drawQueue() == DrawQueue::Geometry) d->collect(view, list_);
        else transparent.push_back(d);
    }
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](Drawable* a, Drawable* b) { return a->sortingOrder() < b->sortingOrder(); });
    for (Drawable* d : transparent) d->collect(view, list_);
    renderer_.draw(list_);

    if (effects.empty()) return;
    Texture* src = drawTarget;
    for (size_t i = 0; i < effects.size(); ++i) {
        // Targets alternate between 1 and 2, so an effect never reads the texture it writes: three
        // effects go 0 to 1, 1 to 2, 2 to 1.
        Texture& dst = scratchTarget(int(i % 2) + 1, size);
        effects[i]->onRenderImage(*src, dst, renderer_);
        src = &dst;
    }
    renderer_.blit(*src, finalTarget);
}

}  // namespace engine::render
