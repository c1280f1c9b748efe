/*
 * Keeps RGBA8 images on the CPU and lets a backend learn which GPU copies are stale or orphaned.
 * Loading runs from file to bytes to decode() to fromPixels(), and a bad size or bad data gives
 * null. A deferred fill stays a single colour until settle() has fillNow() write it out, so code
 * here that reads pixels_ settles first. Destroyed textures leave their ids in a process-wide log
 * under a mutex, which watchReleases() switches on and takeReleasedIds() drains.
 */
#include "engine/render/Texture.h"

#include <atomic>
#include <cstring>
#include <mutex>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine::render {

namespace {
// The atomic increment keeps ids distinct even when several threads construct textures at once.
std::atomic<uint64_t> g_nextTextureId{1};

// Never destroyed: textures held by statics die after every other static.
struct ReleaseLog {
    std::mutex lock;
    int watchers = 0;           // guarded by lock
    std::vector<uint64_t> ids;  // guarded by lock
};
ReleaseLog& releaseLog() {
    static ReleaseLog* log = new ReleaseLog;
    return *log;
}
}  // namespace

Texture::Texture(int width, int height, bool renderTarget)
    : width_(width), height_(height), renderTarget_(renderTarget), id_(g_nextTextureId++) {
    // Widening before the multiplication matters: 40000 x 40000 x 4 is 6,400,000,000 bytes, which
    // does not fit in an int.
    pixels_.assign(size_t(width) * size_t(height) * 4, 0);
}

Texture::~Texture() {
    ReleaseLog& log = releaseLog();
    std::lock_guard<std::mutex> guard(log.lock);
    // Without a watcher nobody drains the list, and it would grow with every destroyed texture.
    if (log.watchers > 0) log.ids.push_back(id_);
}

std::vector<uint64_t> Texture::takeReleasedIds() {
    ReleaseLog& log = releaseLog();
    std::lock_guard<std::mutex> guard(log.lock);
    std::vector<uint64_t> out;
    // The swap empties the log under the same lock, so each id is handed out once.
    out.swap(log.ids);
    return out;
}

void Texture::watchReleases(bool on) {
    ReleaseLog& log = releaseLog();
    std::lock_guard<std::mutex> guard(log.lock);
    log.watchers += on ? 1 : -1;
    // The clamp absorbs a surplus watchReleases(false): at -1, the next true would only reach 0
    // and nothing would be logged.
    if (log.watchers <= 0) {
        log.watchers = 0;
        log.ids.clear();
    }
}

std::shared_ptr<Texture> Texture::create(int width, int height, glm::u8vec4 fill) {
    if (width <= 0 || height <= 0) return nullptr;
    std::shared_ptr<Texture> t(new Texture(width, height, false));
    for (size_t i = 0; i < t->pixels_.size(); i += 4) {
        t->pixels_[i] = fill.r;
        t->pixels_[i + 1] = fill.g;
        t->pixels_[i + 2] = fill.b;
        t->pixels_[i + 3] = fill.a;
    }
    return t;
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, std::vector<uint8_t> rgba) {
    // The exact match (24 bytes for 2 x 3) is what lets pixel() index without checking the
    // buffer's length.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return nullptr;
    std::shared_ptr<Texture> t(new Texture(width, height, false));
    t->pixels_ = std::move(rgba);
    return t;
}

std::shared_ptr<Texture> Texture::decode(const uint8_t* data, size_t size, std::string* error) {
    int w = 0, h = 0, n = 0;
    // stb takes the length as an int, so a larger size must be refused before the cast.
    if (!data || size == 0 || size > size_t(INT32_MAX)) {
        if (error) *error = "empty image data";
        return nullptr;
    }
    // The last argument makes stb expand every image to four channels; n only receives the file's
    // own count.
    stbi_uc* px = stbi_load_from_memory(data, int(size), &w, &h, &n, 4);
    if (!px) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "undecodable image";
        return nullptr;
    }
    std::vector<uint8_t> rgba(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return fromPixels(w, h, std::move(rgba));
}

std::shared_ptr<Texture> Texture::loadFile(const std::string& path, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    // An empty file arrives here with size 0 and is reported by decode().
    return decode(bytes.data(), bytes.size(), error);
}

std::shared_ptr<Texture> Texture::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    return std::shared_ptr<Texture>(new Texture(width, height, true));
}

void Texture::fillNow() const {
    fillPending_ = false;
    const size_t total = size_t(width_) * size_t(height_) * 4;
    pixels_.resize(total);
    if (total == 0) return;
    const uint8_t one[4] = {pendingFill_.r, pendingFill_.g, pendingFill_.b, pendingFill_.a};
    std::memcpy(pixels_.data(), one, 4);
    // For 12 bytes, done goes 4, 8, 12. Since n never exceeds done, source and destination do not
    // overlap, as memcpy requires.
    for (size_t done = 4; done < total;) {  // doubling copies
        size_t n = std::min(done, total - done);
        std::memcpy(pixels_.data() + done, pixels_.data(), n);
        done += n;
    }
}

glm::u8vec4 Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    settle();
    // At width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::setPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    // A fill left pending would overwrite the new pixels on the next read.
    fillPending_ = false;
    markChanged();
}

void Texture::resize(int width, int height) {
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    // The resampler reads pixels_ directly, so a pending fill must land first. For a render target
    // this clears the flag, and the new buffer stays zeroed.
    settle();
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4, 0);
    // A stride of 0 tells stb that rows are tightly packed.
    if (!renderTarget_) stbir_resize_uint8(pixels_.data(), width_, height_, 0, out.data(), width, height, 0, 4);
    width_ = width;
    height_ = height;
    pixels_ = std::move(out);
    markChanged();
}

void Texture::setRenderTarget(bool on) {
    if (on == renderTarget_) return;
    renderTarget_ = on;
    ++version_;
}

bool Texture::savePng(const std::string& path) const {
    settle();
    return writePng(path, width_, height_, pixels_.data());
}

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

}  // namespace engine::render
