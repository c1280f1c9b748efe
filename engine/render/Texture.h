#pragma once
// An RGBA8 image with an optional GPU copy. Pixels are kept on the CPU (row 0
// is the top row); the renderer uploads them when version() changes. A render
// target's content lives on the GPU and comes back through Renderer::readBack.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

namespace engine::render {

enum class TextureWrap { Clamp, Repeat };
enum class TextureFilter { Linear, Nearest };

class Texture {
public:
    // Solid colour, 0..255 per channel.
    static std::shared_ptr<Texture> create(int width, int height, glm::u8vec4 fill = {0, 0, 0, 0});
    static std::shared_ptr<Texture> fromPixels(int width, int height, std::vector<uint8_t> rgba);
    // PNG or JPEG bytes; null with *error set on bad data.
    static std::shared_ptr<Texture> decode(const uint8_t* data, size_t size, std::string* error = nullptr);
    static std::shared_ptr<Texture> loadFile(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<Texture> createRenderTarget(int width, int height);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Ids of textures destroyed since the last call, so a backend can free
    // their GPU copies (any thread may destroy a texture).
    static std::vector<uint64_t> takeReleasedIds();
    // Ids are kept only while some backend watches (holds GPU copies).
    static void watchReleases(bool on);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isRenderTarget() const { return renderTarget_; }
    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }

    const std::vector<uint8_t>& pixels() const {
        settle();
        return pixels_;
    }
    glm::u8vec4 pixel(int x, int y) const;  // x from the left, y from the top
    void setPixels(int width, int height, std::vector<uint8_t> rgba);
    // Changed pixels in place; call markChanged afterwards.
    std::vector<uint8_t>& mutablePixels() {
        settle();
        return pixels_;
    }
    // One colour everywhere, written only when the pixels are next read: the
    // null renderer clears targets this way, most of which nobody reads back.
    void fillLater(glm::u8vec4 color) {
        pendingFill_ = color;
        fillPending_ = true;
        markChanged();
    }
    // The colour of a fill not yet written.
    bool pendingFill(glm::u8vec4& color) const {
        if (fillPending_) color = pendingFill_;
        return fillPending_;
    }
    void markChanged() {
        ++version_;
        rowsSince_ = 0;
    }
    // Only rows [first, end) changed: a GPU copy made at rowsSince() or
    // later needs just the rows in changedRows(). trackRows starts a new range.
    void markRowsChanged(int first, int end) {
        if (rowsSince_ == 0) return markChanged();
        bool none = rowsFirst_ >= rowsEnd_;
        rowsFirst_ = none || first < rowsFirst_ ? first : rowsFirst_;
        rowsEnd_ = none || end > rowsEnd_ ? end : rowsEnd_;
        ++version_;
    }
    void trackRows() {
        rowsSince_ = version_;
        rowsFirst_ = rowsEnd_ = 0;
    }
    uint64_t rowsSince() const { return rowsSince_; }
    std::pair<int, int> changedRows() const { return {rowsFirst_, rowsEnd_}; }
    // Rescales the CPU image (bilinear); a render target is reallocated.
    void resize(int width, int height);
    // Moves the content to the GPU, for a texture something else draws into
    // (a video picture), or back to its CPU pixels.
    void setRenderTarget(bool on);

    TextureWrap wrap() const { return wrap_; }
    void setWrap(TextureWrap w) {
        wrap_ = w;
        markChanged();
    }
    TextureFilter filter() const { return filter_; }
    void setFilter(TextureFilter f) {
        filter_ = f;
        markChanged();
    }

    // Writes the CPU pixels as PNG; false on an unwritable path.
    bool savePng(const std::string& path) const;

private:
    Texture(int width, int height, bool renderTarget);
    void settle() const {
        if (fillPending_) fillNow();
    }
    void fillNow() const;

    int width_, height_;
    bool renderTarget_;
    uint64_t id_;
    uint64_t version_ = 1;
    uint64_t rowsSince_ = 0;  // 0: no row range kept
    int rowsFirst_ = 0, rowsEnd_ = 0;
    // Written by settle() on a read, hence mutable; main thread, like every
    // texture whose fill is deferred (render targets of the null renderer).
    mutable std::vector<uint8_t> pixels_;
    mutable bool fillPending_ = false;
    glm::u8vec4 pendingFill_{0};
    TextureWrap wrap_ = TextureWrap::Clamp;
    TextureFilter filter_ = TextureFilter::Linear;
};

using TexturePtr = std::shared_ptr<Texture>;

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace engine::render
