#pragma once
// A texture with a nine-slice border (pixels: left, bottom, right, top), as
// images use for panels and buttons that stretch without blurring corners.
#include <memory>

#include <glm/vec4.hpp>

#include "engine/render/Texture.h"

namespace engine::ui {

struct Sprite {
    render::TexturePtr texture;
    glm::vec4 border{0.0f};

    int width() const { return texture ? texture->width() : 0; }
    int height() const { return texture ? texture->height() : 0; }

    static std::shared_ptr<Sprite> fromTexture(render::TexturePtr texture, glm::vec4 border = glm::vec4(0.0f));
    // White rounded rectangle with anti-aliased edges; the border is the radius.
    // Sprites of one shape share their texture (do not change its pixels).
    static std::shared_ptr<Sprite> roundedRect(int radius);
    // White disc of the given diameter.
    static std::shared_ptr<Sprite> circle(int diameter);
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine::ui
