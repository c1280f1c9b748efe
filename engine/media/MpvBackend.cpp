#include "engine/media/MpvBackend.h"

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/media/GLStateScope.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Texture.h"

namespace engine::media {

namespace {

enum PropertyId : uint64_t {
    kTimePos = 1, kDuration, kPause, kPausedForCache, kEofReached, kFps, kWidth, kHeight, kCacheState,
};

// The media stack takes one trust file: when an extra anchor is configured,
// hand it the system store with the anchor appended, so adding a development
// CA never drops the public ones. Built again only when the anchor's path or
// contents change: a CA replaced at the same path must not meet the old one.
class TrustBundle {
public:
    static std::string pathFor(const std::string& caFile) {
        static TrustBundle bundle;
        std::lock_guard lock(bundle.mutex_);
        std::optional<std::string> anchor = readFile(caFile);
        if (!anchor) {
            Log::warning("MediaPlayer==>trust anchor not readable: " + caFile);
            bundle.removeFile();
            bundle.source_.clear();
            return caFile;
        }
        if (bundle.source_ == caFile && bundle.anchor_ == *anchor && !bundle.path_.empty()) return bundle.path_;
        bundle.build(caFile, *anchor);
        return bundle.path_.empty() ? caFile : bundle.path_;
    }
    ~TrustBundle() { removeFile(); }

private:
    void removeFile() {
        if (!path_.empty()) std::remove(path_.c_str());
        path_.clear();
    }
    static std::optional<std::string> readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void build(const std::string& caFile, const std::string& anchor) {
        removeFile();
        source_ = caFile;
        anchor_ = anchor;
        std::ostringstream all;
        for (const char* system : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/cert.pem"}) {
            std::ifstream in(system, std::ios::binary);
            if (in) {
                all << in.rdbuf() << "\n";
                break;
            }
        }
        all << anchor << "\n";
        std::string tmpl = (std::filesystem::temp_directory_path() / "vyr-media-trust-XXXXXX").string();
        int fd = mkstemp(tmpl.data());
        if (fd < 0) return;
        std::string data = all.str();
        bool ok = ::write(fd, data.data(), data.size()) == ssize_t(data.size());
        ::close(fd);
        if (!ok) {
            std::remove(tmpl.c_str());
            return;
        }
        path_ = tmpl;
    }
    std::mutex mutex_;  // guards source_, anchor_, path_
    std::string source_, anchor_;
    std::string path_;
};

VideoErrorCode mapEndFileError(int mpvError) {
    switch (mpvError) {
        case MPV_ERROR_LOADING_FAILED:
        case MPV_ERROR_UNKNOWN_FORMAT:
        case MPV_ERROR_NOTHING_TO_PLAY:
        case MPV_ERROR_UNSUPPORTED:
            return VideoErrorCode::LoadFailed;
        default:
            return VideoErrorCode::DecodeFailed;
    }
}

const mpv_node* mapValue(const mpv_node& map, const char* key) {
    if (map.format != MPV_FORMAT_NODE_MAP || !map.u.list) return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (std::strcmp(map.u.list->keys[i], key) == 0) return &map.u.list->values[i];
    return nullptr;
}

double nodeDouble(const mpv_node* n) {
    if (!n) return 0;
    if (n->format == MPV_FORMAT_DOUBLE) return n->u.double_;
    if (n->format == MPV_FORMAT_INT64) return double(n->u.int64);
    return 0;
}

// Commands sent during playback do not wait for the core: while a picture
// waits to be drawn on this thread, a synchronous call would stall until
// mpv gives up waiting for the picture.
void setAsync(mpv_handle* mpv, const char* name, const char* value) {
    const char* cmd[] = {"set", name, value, nullptr};
    mpv_command_async(mpv, 0, cmd);
}

void stopAsync(mpv_handle* mpv) {
    const char* cmd[] = {"stop", nullptr};
    mpv_command_async(mpv, 0, cmd);
}

constexpr int kGlRgba8 = 0x8058;  // GL_RGBA8, the format of the renderer's render targets

void* glProcAddress(void*, const char* name) { return render::GLRenderer::procAddress(name); }

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};

}  // namespace

struct MpvBackend::Impl {
    mpv_handle* mpv = nullptr;
    mpv_render_context* render = nullptr;
    std::atomic<bool> frameDue{false};
    bool framePending = false;     // mpv has a picture that was not drawn yet
    bool redrawWhenSized = false;  // drawn before its size was known
    // The file's first picture was shown. Until then mpv may ask for redraws
    // of the old file's last one, which must not count as this file's.
    bool freshSinceLoad = false;
    int drawsSinceLoad = 0;
    int maxSide = 1920;

    PlaybackState state;
    bool loop = false;
    int64_t currentEntry = -1;  // playlist entry of the last load; events of older ones are ignored
    bool entryStarted = false;
    bool rejected = false;      // the last load was refused before reaching mpv
    bool restarted = false;     // first playback restart of the file seen: seeks may go out
    double deferredSeek = -1;
    int seeksRequested = 0;     // sent, not yet started by mpv
    bool seekInFlight = false;  // started, waiting for playback to restart
    bool hasVideoTrack = false;
    int picturesThisFile = 0;

    VideoImage image;  // software: the picture; GPU: only its size
    uint64_t version = 0;
    std::unique_ptr<uint8_t, FreeDeleter> surface;
    size_t surfaceBytes = 0;

    // GPU pictures: drawn by libmpv into render-target textures of the renderer.
    render::GLRenderer* gl = nullptr;  // null once it closed, or on the software path
    SubscriptionId glClosing = 0;
    bool onGpu = false;
    std::vector<std::weak_ptr<render::Texture>> targets;
    render::TexturePtr ownTarget;  // drawn into while no surface takes the pictures
    std::weak_ptr<render::Texture> lastDrawn;
    VideoImage readBack;
    uint64_t readBackVersion = 0;

    ~Impl() {
        // The render context goes before the core it renders and, on the GPU
        // path, before the GL context and textures it draws with.
        freeRender();
        if (mpv) mpv_terminate_destroy(mpv);
    }

    void freeRender() {
        if (gl) gl->closing().unsubscribe(glClosing);
        releaseRender();
    }

    void releaseRender() {
        if (render && onGpu && gl) {
            GLStateScope scope;  // freeing deletes libmpv's GL objects
            mpv_render_context_free(render);
        } else if (render) {
            mpv_render_context_free(render);
        }
        render = nullptr;
        gl = nullptr;
        targets.clear();
        ownTarget.reset();
    }

    bool createGpuRender() {
        if (!render::GLRenderer::hasCurrentContext()) {
            Log::warning("MediaPlayer==>GPU pictures unavailable (no current GL context), drawing pictures in software");
            return false;
        }
        mpv_opengl_init_params init{glProcAddress, nullptr};
        int advanced = 0;  // its update callback rules would tie the GL thread to mpv's
        char api[] = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
                                     {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        int rc = 0;
        {
            GLStateScope scope;
            rc = mpv_render_context_create(&render, mpv, params);
        }
        if (rc < 0) {
            render = nullptr;
            Log::warning(std::string("MediaPlayer==>GPU pictures unavailable (") + mpv_error_string(rc) +
                         "), drawing pictures in software");
            return false;
        }
        gl = render::GLRenderer::current();
        onGpu = true;
        // The context is still current then: let go of it; no more pictures.
        glClosing = gl->closing().subscribe([this] { releaseRender(); });
        return true;
    }

    bool createSoftwareRender() {
        char api[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api}, {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&render, mpv, params) < 0) {
            render = nullptr;
            Log::error("MediaPlayer==>the software renderer could not be created");
            return false;
        }
        return true;
    }

    // Draws the current picture into t at w x h, the renderer's GL state kept.
    bool drawGpu(render::Texture& t, int w, int h) {
        if (!gl || !render) return false;
        t.setRenderTarget(true);
        if (t.width() != w || t.height() != h) t.resize(w, h);
        GLStateScope scope;
        unsigned fbo = gl->framebufferOf(t);
        if (!fbo) return false;
        mpv_opengl_fbo target{int(fbo), w, h, kGlRgba8};
        int flip = 1;  // render targets hold their top row last, as the renderer draws them
        int block = 0;  // the main thread does not wait for the picture's display time
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &target},
            {MPV_RENDER_PARAM_FLIP_Y, &flip},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_render(render, params) < 0) return false;
        ++drawsSinceLoad;
        return true;
    }

    std::vector<render::TexturePtr> liveTargets() {
        std::vector<render::TexturePtr> live;
        std::erase_if(targets, [&](const std::weak_ptr<render::Texture>& w) {
            auto t = w.lock();
            if (!t) return true;
            live.push_back(std::move(t));
            return false;
        });
        return live;
    }

    bool presentGpu(int w, int h) {
        std::vector<render::TexturePtr> live = liveTargets();
        if (live.empty()) {
            if (!ownTarget) ownTarget = render::Texture::createRenderTarget(w, h);
            live.push_back(ownTarget);
        } else {
            ownTarget.reset();
        }
        bool drawn = false;
        for (const auto& t : live) drawn = drawGpu(*t, w, h) || drawn;
        if (drawn) lastDrawn = live.front();
        return drawn;
    }

    void attach(const render::TexturePtr& t) {
        for (auto& w : targets)
            if (w.lock() == t) return;
        targets.push_back(t);
        // Until the next picture comes, the new target shows the current one.
        if (version > 0 && !image.empty() && drawGpu(*t, image.width, image.height)) lastDrawn = t;
    }

    void detach(const render::Texture* t) {
        std::erase_if(targets, [&](const std::weak_ptr<render::Texture>& w) {
            auto live = w.lock();
            return !live || live.get() == t;
        });
    }

    const VideoImage& picture() {
        if (!onGpu) return image;
        if (readBackVersion == version) return readBack;
        readBackVersion = version;
        render::TexturePtr t = lastDrawn.lock();
        if (!gl || !t || !t->isRenderTarget()) return readBack;
        int w = 0, h = 0;
        std::vector<uint8_t> px = gl->readPixels(t.get(), w, h);
        if (px.empty()) return readBack;
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        readBack.width = w;
        readBack.height = h;
        readBack.rgba = std::move(px);
        return readBack;
    }

    void resetMedia() {
        state = PlaybackState{};
        entryStarted = false;
        seeksRequested = 0;
        seekInFlight = false;
        restarted = false;
        deferredSeek = -1;
        framePending = false;
        redrawWhenSized = false;
        freshSinceLoad = false;
        drawsSinceLoad = 0;
        hasVideoTrack = false;
        picturesThisFile = 0;
    }

    void sendSeek(double seconds) {
        std::string t = std::to_string(seconds);
        const char* cmd[] = {"seek", t.c_str(), "absolute+exact", nullptr};
        if (mpv_command_async(mpv, 0, cmd) >= 0) ++seeksRequested;
    }

    void handleProperty(const mpv_event_property& p, uint64_t id, std::vector<BackendEvent>& out) {
        bool has = p.format != MPV_FORMAT_NONE && p.data;
        switch (id) {
            case kTimePos: state.time = has ? *static_cast<double*>(p.data) : 0; break;
            case kDuration: state.duration = has ? *static_cast<double*>(p.data) : 0; break;
            case kFps: state.frameRate = has ? *static_cast<double*>(p.data) : 0; break;
            case kWidth: state.width = has ? int(*static_cast<int64_t*>(p.data)) : 0; break;
            case kHeight: state.height = has ? int(*static_cast<int64_t*>(p.data)) : 0; break;
            case kPause: {
                bool paused = has && *static_cast<int*>(p.data);
                if (state.paused && !paused && state.loaded) out.push_back({VideoEventType::Started});
                state.paused = paused;
                break;
            }
            case kPausedForCache: {
                bool stalled = has && *static_cast<int*>(p.data);
                if (stalled != state.stalled && state.loaded)
                    out.push_back({stalled ? VideoEventType::Stalled : VideoEventType::Unstalled});
                state.stalled = stalled;
                break;
            }
            case kEofReached: {
                bool atEnd = has && *static_cast<int*>(p.data);
                if (atEnd) renderFrame();  // a last picture still waiting counts
                if (atEnd && !state.atEnd && state.loaded && hasVideoTrack && picturesThisFile == 0) {
                    // mpv plays through a video it cannot decode; to a viewer that is a failure.
                    Log::warning("MediaPlayer==>the video reached its end without a single picture");
                    resetMedia();
                    currentEntry = -1;
                    stopAsync(mpv);
                    out.push_back({VideoEventType::Error, VideoErrorCode::DecodeFailed});
                    break;
                }
                if (atEnd && !state.atEnd && state.loaded && !loop) out.push_back({VideoEventType::FinishedPlaying});
                state.atEnd = atEnd;
                break;
            }
            case kCacheState: {
                state.buffered.clear();
                if (!has || p.format != MPV_FORMAT_NODE) break;
                const mpv_node* ranges = mapValue(*static_cast<mpv_node*>(p.data), "seekable-ranges");
                if (!ranges || ranges->format != MPV_FORMAT_NODE_ARRAY || !ranges->u.list) break;
                for (int i = 0; i < ranges->u.list->num; ++i) {
                    const mpv_node& r = ranges->u.list->values[i];
                    state.buffered.push_back({nodeDouble(mapValue(r, "start")), nodeDouble(mapValue(r, "end"))});
                }
                break;
            }
            default: break;
        }
    }

    void handle(const mpv_event& ev, std::vector<BackendEvent>& out) {
        switch (ev.event_id) {
            case MPV_EVENT_START_FILE: {
                auto* s = static_cast<mpv_event_start_file*>(ev.data);
                if (s && s->playlist_entry_id == currentEntry) entryStarted = true;
                break;
            }
            case MPV_EVENT_FILE_LOADED:
                if (!entryStarted || state.loaded) break;
                state.loaded = true;
                renderFrame();
                // Read the metadata now: its change notices may still be queued, and
                // a frame seek right after Opened needs the rate.
                mpv_get_property(mpv, "duration", MPV_FORMAT_DOUBLE, &state.duration);
                mpv_get_property(mpv, "container-fps", MPV_FORMAT_DOUBLE, &state.frameRate);
                {
                    int64_t w = 0, h = 0;
                    if (mpv_get_property(mpv, "dwidth", MPV_FORMAT_INT64, &w) >= 0) state.width = int(w);
                    if (mpv_get_property(mpv, "dheight", MPV_FORMAT_INT64, &h) >= 0) state.height = int(h);
                }
                hasVideoTrack = findVideoTrack();
                out.push_back({VideoEventType::Opened});
                if (!state.paused) out.push_back({VideoEventType::Started});
                break;
            case MPV_EVENT_END_FILE: {
                auto* e = static_cast<mpv_event_end_file*>(ev.data);
                if (!e || e->playlist_entry_id != currentEntry || currentEntry < 0) break;
                if (e->reason == MPV_END_FILE_REASON_ERROR) {
                    bool wasLoaded = state.loaded;
                    VideoErrorCode code = mapEndFileError(e->error);
                    // A stream that opened but then failed is a decoding failure.
                    if (wasLoaded && code == VideoErrorCode::LoadFailed) code = VideoErrorCode::DecodeFailed;
                    Log::warning(std::string("MediaPlayer==>playback ended with an error: ") + mpv_error_string(e->error));
                    resetMedia();
                    currentEntry = -1;
                    out.push_back({VideoEventType::Error, code});
                } else if (e->reason == MPV_END_FILE_REASON_EOF) {
                    // Ended without ever showing anything: nothing in it could be played.
                    bool wasLoaded = state.loaded;
                    resetMedia();
                    currentEntry = -1;
                    out.push_back(wasLoaded ? BackendEvent{VideoEventType::FinishedPlaying}
                                            : BackendEvent{VideoEventType::Error, VideoErrorCode::DecodeFailed});
                }
                break;
            }
            case MPV_EVENT_SEEK:
                // Only seeks asked for here count; the start of a file restarts playback too.
                if (seeksRequested > 0) {
                    --seeksRequested;
                    seekInFlight = true;
                }
                break;
            case MPV_EVENT_PLAYBACK_RESTART:
                if (!restarted && state.loaded) {
                    // A seek sent before this would race the file's own start.
                    restarted = true;
                    // mpv restarts once it has drawn the file's first picture, if it
                    // has one: draw that again, now counted.
                    freshSinceLoad = true;
                    if (drawsSinceLoad > 0) {
                        framePending = true;
                        renderFrame();
                    }
                    if (deferredSeek >= 0) {
                        sendSeek(deferredSeek);
                        deferredSeek = -1;
                    }
                    break;
                }
                if (seekInFlight && seeksRequested == 0) {
                    seekInFlight = false;
                    // The position may not have been announced yet.
                    double t = 0;
                    renderFrame();
                    if (mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &t) >= 0) state.time = t;
                    out.push_back({VideoEventType::SeekDone});
                }
                break;
            case MPV_EVENT_PROPERTY_CHANGE:
                handleProperty(*static_cast<mpv_event_property*>(ev.data), ev.reply_userdata, out);
                break;
            case MPV_EVENT_LOG_MESSAGE: {
                auto* m = static_cast<mpv_event_log_message*>(ev.data);
                std::string text = m->text ? m->text : "";
                while (!text.empty() && text.back() == '\n') text.pop_back();
                Log::warning(std::string("MediaPlayer==>[") + (m->prefix ? m->prefix : "") + "] " + text);
                break;
            }
            default: break;
        }
    }

    bool findVideoTrack() {
        mpv_node tracks{};
        if (mpv_get_property(mpv, "track-list", MPV_FORMAT_NODE, &tracks) < 0) return false;
        bool found = false;
        if (tracks.format == MPV_FORMAT_NODE_ARRAY && tracks.u.list) {
            for (int i = 0; i < tracks.u.list->num && !found; ++i) {
                const mpv_node& t = tracks.u.list->values[i];
                const mpv_node* type = mapValue(t, "type");
                const mpv_node* art = mapValue(t, "albumart");
                bool isArt = art && art->format == MPV_FORMAT_FLAG && art->u.flag;
                found = type && type->format == MPV_FORMAT_STRING && std::strcmp(type->u.string, "video") == 0 && !isArt;
            }
        }
        mpv_free_node_contents(&tracks);
        return found;
    }

    bool drawSoftware(uint8_t* pixels, int w, int h, size_t stride) {
        int size[2] = {w, h};
        char format[] = "rgb0";
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, size},
            {MPV_RENDER_PARAM_SW_FORMAT, format},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride},
            {MPV_RENDER_PARAM_SW_POINTER, pixels},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_render(render, params) < 0) return false;
        ++drawsSinceLoad;
        return true;
    }

    void drawPlaceholder() {
        bool drawn = false;
        if (onGpu) {
            if (!ownTarget) ownTarget = render::Texture::createRenderTarget(16, 16);
            drawn = drawGpu(*ownTarget, 16, 16);
        } else {
            alignas(64) static thread_local uint8_t scratch[16 * 16 * 4];
            drawn = drawSoftware(scratch, 16, 16, 64);
        }
        if (drawn && freshSinceLoad) ++picturesThisFile;
        framePending = false;
        redrawWhenSized = true;
    }

    void renderFrame() {
        if (!render) return;
        if (frameDue.exchange(false)) {
            if (mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME) framePending = true;
        }
        if (redrawWhenSized && state.loaded && state.width > 0 && state.height > 0) {
            redrawWhenSized = false;
            framePending = true;
        }
        if (!framePending) return;
        if (!state.loaded || state.width <= 0 || state.height <= 0) {
            // The first picture can come before its size is announced, and mpv
            // announces nothing until the picture is drawn: draw it small, unseen,
            // and draw it again once the size is known.
            drawPlaceholder();
            return;
        }
        framePending = false;
        int w = state.width, h = state.height;
        if (std::max(w, h) > maxSide) {
            double s = double(maxSide) / std::max(w, h);
            w = std::max(1, int(std::lround(w * s)));
            h = std::max(1, int(std::lround(h * s)));
        }
        if (onGpu) {
            if (!presentGpu(w, h) || !freshSinceLoad) return;
            ++picturesThisFile;
            image.width = w;
            image.height = h;
            ++version;
            return;
        }
        size_t stride = (size_t(w) * 4 + 63) & ~size_t(63);
        size_t bytes = stride * size_t(h);
        if (bytes > surfaceBytes) {
            surface.reset(static_cast<uint8_t*>(std::aligned_alloc(64, bytes)));
            surfaceBytes = surface ? bytes : 0;
            if (!surface) return;
        }
        if (!drawSoftware(surface.get(), w, h, stride) || !freshSinceLoad) return;
        ++picturesThisFile;
        image.width = w;
        image.height = h;
        image.rgba.resize(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = surface.get() + stride * size_t(y);
            uint8_t* dst = image.rgba.data() + size_t(y) * size_t(w) * 4;
            std::memcpy(dst, src, size_t(w) * 4);
            // The fourth byte of rgb0 is undefined.
            for (int x = 0; x < w; ++x) dst[x * 4 + 3] = 255;
        }
        ++version;
    }
};

bool MpvBackend::isAllowedSource(const std::string& s) {
    if (s.empty()) return false;
    if (s.front() == '/') return true;
    auto colon = s.find("://");
    if (colon == std::string::npos) return false;
    std::string scheme = s.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https" || scheme == "file";
}

std::unique_ptr<MpvBackend> MpvBackend::create(const MediaSettings& settings) {
    // libmpv refuses to start under a locale whose numbers are not "1.5".
    std::setlocale(LC_NUMERIC, "C");
    auto impl = std::make_unique<Impl>();
    impl->mpv = mpv_create();
    if (!impl->mpv) {
        Log::error("MediaPlayer==>mpv_create failed");
        return nullptr;
    }
    impl->maxSide = settings.maxFrameSide > 0 ? settings.maxFrameSide : 1920;
    auto opt = [&](const char* name, const std::string& value) {
        if (mpv_set_option_string(impl->mpv, name, value.c_str()) < 0)
            Log::warning(std::string("MediaPlayer==>option not accepted: ") + name);
    };
    opt("config", "no");
    opt("terminal", "no");
    opt("vo", "libmpv");
    if (!settings.audioOutput) opt("ao", "null");
    opt("hwdec", "no");
    // Five players in a feed: decoder threads per player add up (the default
    // is one per core), and each holds its own frames.
    opt("vd-lavc-threads", "2");
    opt("load-stats-overlay", "no");
    opt("load-osd-console", "no");
    opt("load-auto-profiles", "no");
    opt("gpu-hwdec-interop", "no");  // decoding stays on the CPU: no interop to probe for
    // GPU pictures: the renderer resamples the picture again when it draws
    // it, and it ends in an 8-bit texture: cheap scalers, no dithering, and
    // 8-bit passes in between (half the cost of the float default).
    opt("profile", "fast");
    opt("fbo-format", "rgba8");
    opt("idle", "yes");
    opt("keep-open", "yes");
    opt("input-default-bindings", "no");
    opt("input-vo-keyboard", "no");
    opt("osc", "no");
    opt("load-scripts", "no");
    opt("ytdl", "no");
    opt("sub-auto", "no");
    opt("audio-display", "no");
    opt("hr-seek", "yes");
    // Cache local files too, so buffered ranges (and the stalled test on them) mean the same everywhere.
    opt("cache", "yes");
    opt("demuxer-max-bytes", "64MiB");
    opt("demuxer-max-back-bytes", "16MiB");
    opt("network-timeout", std::to_string(int(std::ceil(settings.networkTimeoutSeconds))));
    opt("tls-verify", "yes");
    if (!settings.caFile.empty()) opt("tls-ca-file", TrustBundle::pathFor(settings.caFile));
    if (mpv_initialize(impl->mpv) < 0) {
        Log::error("MediaPlayer==>mpv_initialize failed");
        return nullptr;
    }
    mpv_request_log_messages(impl->mpv, "error");

    bool gpu = settings.gpuPictures && render::GLRenderer::current() && impl->createGpuRender();
    if (!gpu && !impl->createSoftwareRender()) return nullptr;
    mpv_render_context_set_update_callback(
        impl->render, [](void* ctx) { static_cast<Impl*>(ctx)->frameDue.store(true); }, impl.get());

    mpv_observe_property(impl->mpv, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(impl->mpv, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(impl->mpv, kPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(impl->mpv, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(impl->mpv, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(impl->mpv, kFps, "container-fps", MPV_FORMAT_DOUBLE);
    mpv_observe_property(impl->mpv, kWidth, "dwidth", MPV_FORMAT_INT64);
    mpv_observe_property(impl->mpv, kHeight, "dheight", MPV_FORMAT_INT64);
    mpv_observe_property(impl->mpv, kCacheState, "demuxer-cache-state", MPV_FORMAT_NODE);
    return std::unique_ptr<MpvBackend>(new MpvBackend(std::move(impl)));
}

MpvBackend::MpvBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MpvBackend::~MpvBackend() = default;

bool MpvBackend::load(const std::string& pathOrUrl, bool paused) {
    Impl& m = *impl_;
    m.resetMedia();
    m.currentEntry = -1;
    m.rejected = false;
    if (!isAllowedSource(pathOrUrl)) {
        Log::warning("MediaPlayer==>refused media source: " + pathOrUrl);
        stopAsync(m.mpv);
        m.rejected = true;
        return true;  // reported as a load failure, like any other unplayable source
    }
    m.renderFrame();  // a picture waiting to be drawn would hold up the commands below
    // That picture was the old file's.
    m.redrawWhenSized = false;
    m.freshSinceLoad = false;
    m.drawsSinceLoad = 0;
    mpv_set_property_string(m.mpv, "pause", paused ? "yes" : "no");
    m.state.paused = paused;
    const char* cmd[] = {"loadfile", pathOrUrl.c_str(), "replace", nullptr};
    mpv_node result{};
    if (mpv_command_ret(m.mpv, cmd, &result) < 0) return false;
    if (const mpv_node* id = mapValue(result, "playlist_entry_id"); id && id->format == MPV_FORMAT_INT64)
        m.currentEntry = id->u.int64;
    mpv_free_node_contents(&result);
    if (m.currentEntry < 0) {
        int64_t entry = -1;
        if (mpv_get_property(m.mpv, "playlist/0/id", MPV_FORMAT_INT64, &entry) >= 0) m.currentEntry = entry;
    }
    return m.currentEntry >= 0;
}

void MpvBackend::unload() {
    impl_->resetMedia();
    impl_->currentEntry = -1;
    impl_->rejected = false;
    stopAsync(impl_->mpv);
}

void MpvBackend::setPaused(bool paused) {
    setAsync(impl_->mpv, "pause", paused ? "yes" : "no");
}

void MpvBackend::setLoop(bool loop) {
    impl_->loop = loop;
    setAsync(impl_->mpv, "loop-file", loop ? "inf" : "no");
}

void MpvBackend::seek(double seconds) {
    if (!impl_->state.loaded) return;
    if (!impl_->restarted) {
        impl_->deferredSeek = seconds;
        return;
    }
    impl_->sendSeek(seconds);
}

void MpvBackend::poll(std::vector<BackendEvent>& out) {
    Impl& m = *impl_;
    if (m.rejected) {
        m.rejected = false;
        out.push_back({VideoEventType::Error, VideoErrorCode::LoadFailed});
    }
    for (;;) {
        mpv_event* ev = mpv_wait_event(m.mpv, 0);
        if (!ev || ev->event_id == MPV_EVENT_NONE) break;
        m.handle(*ev, out);
    }
    m.renderFrame();
}

const PlaybackState& MpvBackend::state() const { return impl_->state; }
const VideoImage& MpvBackend::frame() const { return impl_->picture(); }
std::uint64_t MpvBackend::frameVersion() const { return impl_->version; }
bool MpvBackend::drawsOnGpu() const { return impl_->onGpu && impl_->gl; }
void MpvBackend::attachTarget(const std::shared_ptr<render::Texture>& texture) {
    if (texture && impl_->gl) impl_->attach(texture);
}
void MpvBackend::detachTarget(const render::Texture* texture) { impl_->detach(texture); }

}  // namespace engine::media
