/*
 * Property lookups that never insert: an unset float gives the caller's fallback, an unset texture
 * gives a null pointer.
 */
#include "engine/render/Material.h"

namespace engine::render {

float Material::getFloat(const std::string& name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

TexturePtr Material::getTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

}  // namespace engine::render
