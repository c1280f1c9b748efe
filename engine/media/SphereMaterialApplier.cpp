/*
 * On creation, wraps the first sibling component that can take video in a sink that does not own
 * it, and makes that the surface's target.
 */
#include "engine/media/SphereMaterialApplier.h"

#include "engine/core/SceneObject.h"

namespace engine::media {

namespace {
// The renderer's component owns itself; the surface must not free it.
struct BorrowedSink final : VideoTextureSink {
    explicit BorrowedSink(VideoTextureSink* s, Ref<Component> owner) : sink(s), owner(std::move(owner)) {}
    void upload(const VideoImage& image) override {
        // sink is a plain pointer into the component that owner refers to, so owner is tested
        // before each use.
        if (owner) sink->upload(image);
    }
    std::shared_ptr<render::Texture> pictureTexture() override { return owner ? sink->pictureTexture() : nullptr; }
    VideoTextureSink* sink;
    Ref<Component> owner;
};
}  // namespace

void SphereMaterialApplier::onCreate() {
    if (target()) return;
    for (auto& c : object().components()) {
        if (c.get() == this) continue;
        if (auto* sink = dynamic_cast<VideoTextureSink*>(c.get())) {
            setTarget(std::make_shared<BorrowedSink>(sink, Ref<Component>(c.get())));
            return;
        }
    }
}

// Set again here, so a scale mode chosen after construction does not last.
void SphereMaterialApplier::onBeforePicture() { setScaleMode(ScaleMode::Stretch); }

}  // namespace engine::media
