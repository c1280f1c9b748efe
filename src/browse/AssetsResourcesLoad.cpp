/*
 * Loads shipped PNG pictures through the running engine's resources and keeps the three default
 * ones in a static cache. The default getters share one helper that calls Load only while its slot
 * is empty, while a direct call to Load caches nothing.
 */
#include "browse/AssetsResourcesLoad.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kAssetsResourcesLoadResets = engine::ProcessState::onReset("AssetsResourcesLoad", [] {
    AssetsResourcesLoad::Reset();
});
}  // namespace

using engine::render::TexturePtr;

namespace {
struct Cache {
    TexturePtr cover, player, player3d;
};
// Built on first use, so it exists whenever a getter or the reset hook asks for it.
Cache& cache() {
    static Cache c;
    return c;
}
TexturePtr cached(TexturePtr& slot, const char* path) {
    if (!slot) slot = AssetsResourcesLoad::Load(path);
    return slot;
}
}  // namespace

TexturePtr AssetsResourcesLoad::Load(const std::string& path) {
    TexturePtr texture;
    // With no running engine there is no asset path, so the result is null and logged like a
    // missing file.
    if (engine::Engine* e = engine::Engine::current())
        texture = engine::render::Texture::loadFile(e->resources().assetPath(path + ".png"));
    if (!texture) engine::Log::error("AssetsResourcesLoad==>" + path);
    return texture;
}

TexturePtr AssetsResourcesLoad::DefaultVideoCover() { return cached(cache().cover, kDefaultVideoCover); }
TexturePtr AssetsResourcesLoad::PlayerDefaultTexture() { return cached(cache().player, kPlayerDefaultTexture); }
TexturePtr AssetsResourcesLoad::PlayerDefaultTexture_3D() { return cached(cache().player3d, kPlayerDefaultTexture3D); }

void AssetsResourcesLoad::Reset() { cache() = {}; }
