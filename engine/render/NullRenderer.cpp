#include "engine/render/NullRenderer.h"

#include <algorithm>
#include <cstring>

namespace engine::render {

namespace {
// Clamped to 0..1 first, so adding a half and truncating rounds correctly.
// NOLINTBEGIN(bugprone-incorrect-roundings)
glm::u8vec4 bytes(const glm::vec4& c) {
    return {uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f), uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f),
            uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f), uint8_t(std::clamp(c.a, 0.0f, 1.0f) * 255 + 0.5f)};
}
// NOLINTEND(bugprone-incorrect-roundings)

void fill(std::vector<uint8_t>& px, size_t count, const glm::vec4& c) {
    px.resize(count * 4);
    if (count == 0) return;
    const glm::u8vec4 b = bytes(c);
    const uint8_t one[4] = {b.r, b.g, b.b, b.a};
    // Doubling copies: a full-screen clear every frame stays cheap in tests.
    std::memcpy(px.data(), one, 4);
    for (size_t done = 4, total = count * 4; done < total;) {
        size_t n = std::min(done, total - done);
        std::memcpy(px.data() + done, px.data(), n);
        done += n;
    }
}
}  // namespace

void NullRenderer::setTarget(Texture* target, const glm::ivec4&, std::optional<glm::vec4> clearColor, bool) {
    if (!clearColor) return;
    if (target) {
        // Nothing draws into pixels here, so a target holds its clear colour
        // until read: written then, if ever (eye textures never are).
        target->fillLater(bytes(*clearColor));
    } else {
        // Filled only when read: clearing 8 MB a frame would dwarf everything measured.
        screenClear_ = *clearColor;
        screenPixels_.clear();
    }
}

void NullRenderer::draw(const DrawList& list) {
    if (batching_) {
        list.batches(batches_);
        stats_.drawCalls += long(batches_.size());
    } else {
        stats_.drawCalls += long(std::count_if(list.commands.begin(), list.commands.end(),
                                               [](const DrawCommand& c) { return c.indexCount > 0; }));
    }
    stats_.triangles += long(list.indices.size() / 3);
    lastVertices_ = list.vertices.size();
}

void NullRenderer::blit(Texture& source, Texture* destination) {
    ++stats_.blits;
    glm::u8vec4 c;
    if (source.pendingFill(c)) {  // a plain colour moves on without being written
        if (!destination) {
            screenClear_ = glm::vec4(c) / 255.0f;
            screenPixels_.clear();
            return;
        }
        if (destination->width() == source.width() && destination->height() == source.height()) {
            destination->fillLater(c);
            return;
        }
    }
    if (destination) {
        destination->setPixels(source.width(), source.height(), source.pixels());
    } else {
        screenPixels_ = source.pixels();
    }
}

std::vector<uint8_t> NullRenderer::readPixels(Texture* target, int& width, int& height) {
    if (target) {
        width = target->width();
        height = target->height();
        return target->pixels();
    }
    width = screen_.x;
    height = screen_.y;
    if (screenPixels_.size() != size_t(width) * height * 4) fill(screenPixels_, size_t(width) * height, screenClear_);
    return screenPixels_;
}

}  // namespace engine::render
