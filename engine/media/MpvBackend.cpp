#include "engine/media/MpvBackend.h"

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/media/GLStateScope.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Texture.h"

namespace engine::media {

namespace {

enum PropertyId : uint64_t {
    kTimePos = 1,
    kDuration,
    kPause,
    kPausedForCache,
    kEofReached,
    kFps,
    kWidth,
    kHeight,
    kCacheState,
    kCurrentAo,
    // Tracks and subtitles (see the tracks section of Impl).
    kTrackList = 100,
    kSubText,
};

// reply_userdata of asynchronous commands and gets: the kind in the low
// byte, the generation (of the load, or of the seek) above it, so a reply
// that comes after a newer load or seek is recognised as stale and dropped.
enum class ReplyKind : uint64_t {
    None = 0,  // fire and forget (set, stop, seek)
    Load,      // loadfile: its playlist entry id
    Duration,  // the metadata read when a file has loaded ...
    FrameRate,
    Width,
    Height,
    Tracks,    // ... up to here
    SeekTime,  // the position once a seek has finished
};
constexpr int kMetadataReplies = 5;  // Duration .. Tracks
uint64_t replyTag(ReplyKind kind, uint64_t generation) { return (generation << 8) | uint64_t(kind); }
ReplyKind replyKind(uint64_t tag) { return ReplyKind(tag & 0xff); }
uint64_t replyGeneration(uint64_t tag) { return tag >> 8; }

// Destroys libmpv cores off the main thread: mpv_terminate_destroy waits for
// the core to finish, which a source stuck in a read can hold up. Joined at
// exit, waiting at most kExitWait; a core still stuck then is left to the
// process's end rather than holding it open (its thread keeps the queue's
// state alive, shared, so nothing it touches is destroyed under it).
class MpvReaper {
public:
    static MpvReaper& get() {
        static MpvReaper reaper;
        return reaper;
    }
    // Takes the core and (software path) its render context; frees both there,
    // the render context first.
    void retire(mpv_handle* mpv, mpv_render_context* render) {
        {
            std::lock_guard lock(state_->mutex);
            state_->queue.push_back({mpv, render});
            if (!thread_.joinable()) thread_ = std::thread([state = state_] { run(*state); });
        }
        state_->wake.notify_one();
    }
    std::size_t pending() {
        std::lock_guard lock(state_->mutex);
        return state_->queue.size() + (state_->busy ? 1 : 0);
    }
    ~MpvReaper() {
        std::unique_lock lock(state_->mutex);
        state_->stopping = true;
        state_->wake.notify_one();
        bool drained = state_->done.wait_for(lock, kExitWait, [&] { return state_->queue.empty() && !state_->busy; });
        lock.unlock();
        if (!thread_.joinable()) return;
        if (drained) thread_.join();
        else thread_.detach();
    }

private:
    static constexpr std::chrono::seconds kExitWait{3};
    struct Job {
        mpv_handle* mpv;
        mpv_render_context* render;
    };
    struct State {
        std::mutex mutex;  // guards the rest
        std::condition_variable wake, done;
        std::deque<Job> queue;
        bool busy = false;
        bool stopping = false;
    };
    static void run(State& s) {
        std::unique_lock lock(s.mutex);
        for (;;) {
            s.wake.wait(lock, [&] { return s.stopping || !s.queue.empty(); });
            if (s.queue.empty()) {
                s.done.notify_all();
                if (s.stopping) return;
                continue;
            }
            Job job = s.queue.front();
            s.queue.pop_front();
            s.busy = true;
            lock.unlock();
            if (job.render) mpv_render_context_free(job.render);
            if (job.mpv) mpv_terminate_destroy(job.mpv);
            lock.lock();
            s.busy = false;
            if (s.queue.empty()) s.done.notify_all();
        }
    }
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;  // touched only by the main thread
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
        for (const char* system :
             {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/cert.pem"}) {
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
        case MPV_ERROR_UNSUPPORTED: return VideoErrorCode::LoadFailed;
        default: return VideoErrorCode::DecodeFailed;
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
    // Loads are sent without waiting: the playlist entry arrives with the
    // loadfile reply of the latest generation.
    uint64_t loadGeneration = 0;
    int64_t currentEntry = -1;  // playlist entry of the last load; events of older ones are ignored
    int64_t lastStartedEntry = -1;
    bool entryStarted = false;
    int metadataPending = 0;             // replies still due before the file counts as loaded
    bool restartBeforeMetadata = false;  // the file's start came while they were due
    uint64_t seekGeneration = 0;
    std::vector<std::string> refused;  // options libmpv did not accept
    std::string currentAo;
    bool rejected = false;   // the last load was refused before reaching mpv
    bool restarted = false;  // first playback restart of the file seen: seeks may go out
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
        // path, before the GL context and textures it draws with: that one is
        // freed here, with the context current. The rest goes to the reaper.
        if (gl) gl->closing().unsubscribe(glClosing);
        mpv_render_context* softwareRender = nullptr;
        if (render && onGpu) {
            releaseRender();
        } else if (render) {
            mpv_render_context_set_update_callback(render, nullptr, nullptr);  // the callback's Impl goes now
            softwareRender = render;
            render = nullptr;
        }
        if (mpv || softwareRender) MpvReaper::get().retire(mpv, softwareRender);
        mpv = nullptr;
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
            Log::warning(
                "MediaPlayer==>GPU pictures unavailable (no current GL context), drawing pictures in software");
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
        int flip = 1;   // render targets hold their top row last, as the renderer draws them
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
        metadataPending = 0;
        restartBeforeMetadata = false;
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

    void getAsync(ReplyKind kind, uint64_t generation, const char* name, mpv_format format) {
        if (mpv_get_property_async(mpv, replyTag(kind, generation), name, format) >= 0 && kind != ReplyKind::SeekTime)
            ++metadataPending;
    }

    // The loadfile reply names the playlist entry whose events are ours.
    void handleLoadReply(const mpv_event& ev, std::vector<BackendEvent>& out) {
        if (replyGeneration(ev.reply_userdata) != loadGeneration || currentEntry >= 0) return;
        auto* c = static_cast<mpv_event_command*>(ev.data);
        if (ev.error < 0 || !c) {
            Log::warning(std::string("MediaPlayer==>the media could not be loaded: ") + mpv_error_string(ev.error));
            out.push_back({VideoEventType::Error, VideoErrorCode::LoadFailed});
            return;
        }
        if (const mpv_node* id = mapValue(c->result, "playlist_entry_id"); id && id->format == MPV_FORMAT_INT64)
            currentEntry = id->u.int64;
        if (currentEntry < 0) {
            Log::warning("MediaPlayer==>the media could not be loaded: no playlist entry");
            out.push_back({VideoEventType::Error, VideoErrorCode::LoadFailed});
            return;
        }
        if (lastStartedEntry == currentEntry) entryStarted = true;
    }

    // The metadata of a loaded file, read without waiting; Opened goes out
    // once all of it is in, so a frame seek right after Opened has its rate.
    void handleGetReply(const mpv_event& ev, std::vector<BackendEvent>& out) {
        ReplyKind kind = replyKind(ev.reply_userdata);
        auto* p = static_cast<mpv_event_property*>(ev.data);
        bool has = ev.error >= 0 && p && p->data && p->format != MPV_FORMAT_NONE;
        if (kind == ReplyKind::SeekTime) {
            if (replyGeneration(ev.reply_userdata) != seekGeneration || !state.loaded) return;
            if (has && p->format == MPV_FORMAT_DOUBLE) state.time = *static_cast<double*>(p->data);
            out.push_back({VideoEventType::SeekDone});
            return;
        }
        if (replyGeneration(ev.reply_userdata) != loadGeneration || metadataPending <= 0) return;
        switch (kind) {
            case ReplyKind::Duration:
                if (has && p->format == MPV_FORMAT_DOUBLE) state.duration = *static_cast<double*>(p->data);
                break;
            case ReplyKind::FrameRate:
                if (has && p->format == MPV_FORMAT_DOUBLE) state.frameRate = *static_cast<double*>(p->data);
                break;
            case ReplyKind::Width:
                if (has && p->format == MPV_FORMAT_INT64) state.width = int(*static_cast<int64_t*>(p->data));
                break;
            case ReplyKind::Height:
                if (has && p->format == MPV_FORMAT_INT64) state.height = int(*static_cast<int64_t*>(p->data));
                break;
            case ReplyKind::Tracks:
                hasVideoTrack = has && p->format == MPV_FORMAT_NODE &&
                                hasPlayableVideo(*static_cast<mpv_node*>(p->data));
                break;
            default: return;
        }
        if (--metadataPending > 0) return;
        state.loaded = true;
        renderFrame();
        out.push_back({VideoEventType::Opened});
        if (!state.paused) out.push_back({VideoEventType::Started});
        if (restartBeforeMetadata) {
            restartBeforeMetadata = false;
            firstRestart();
        }
        if (state.atEnd) {
            // The end was announced before the metadata was in.
            state.atEnd = false;
            reachedEnd(out);
        }
    }

    // The file's own start (its first playback restart), once it counts as loaded.
    void firstRestart() {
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
    }

    // The file reached its end (state.loaded): finished, or a failure when no picture ever came.
    void reachedEnd(std::vector<BackendEvent>& out) {
        renderFrame();  // a last picture still waiting counts
        if (hasVideoTrack && picturesThisFile == 0) {
            // mpv plays through a video it cannot decode; to a viewer that is a failure.
            Log::warning("MediaPlayer==>the video reached its end without a single picture");
            resetMedia();
            currentEntry = -1;
            stopAsync(mpv);
            out.push_back({VideoEventType::Error, VideoErrorCode::DecodeFailed});
            return;
        }
        if (!loop) out.push_back({VideoEventType::FinishedPlaying});
        state.atEnd = true;
    }

    void handleProperty(const mpv_event_property& p, uint64_t id, std::vector<BackendEvent>& out) {
        bool has = p.format != MPV_FORMAT_NONE && p.data;
        switch (id) {
            case kTimePos: state.time = has ? *static_cast<double*>(p.data) : 0; break;
            case kDuration: state.duration = has ? *static_cast<double*>(p.data) : 0; break;
            case kFps: state.frameRate = has ? *static_cast<double*>(p.data) : 0; break;
            case kWidth: state.width = has ? int(*static_cast<int64_t*>(p.data)) : 0; break;
            case kHeight: state.height = has ? int(*static_cast<int64_t*>(p.data)) : 0; break;
            case kCurrentAo:
                currentAo = has && p.format == MPV_FORMAT_STRING ? *static_cast<char**>(p.data) : "";
                break;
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
                if (atEnd && !state.atEnd && state.loaded) {
                    reachedEnd(out);
                    break;
                }
                // Before the metadata is in, the end is judged once it is (handleGetReply).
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
            case kTrackList:
            case kSubText: handleTrackProperty(p, id); break;
            default: break;
        }
    }

    void handle(const mpv_event& ev, std::vector<BackendEvent>& out) {
        switch (ev.event_id) {
            case MPV_EVENT_COMMAND_REPLY:
                if (replyKind(ev.reply_userdata) == ReplyKind::Load) handleLoadReply(ev, out);
                break;
            case MPV_EVENT_GET_PROPERTY_REPLY: handleGetReply(ev, out); break;
            case MPV_EVENT_START_FILE: {
                auto* s = static_cast<mpv_event_start_file*>(ev.data);
                if (!s) break;
                lastStartedEntry = s->playlist_entry_id;
                if (s->playlist_entry_id == currentEntry) entryStarted = true;
                break;
            }
            case MPV_EVENT_FILE_LOADED:
                if (!entryStarted || state.loaded || metadataPending > 0) break;
                renderFrame();
                // Its change notices may still be queued: ask for the metadata,
                // answered in order after them (see handleGetReply).
                getAsync(ReplyKind::Duration, loadGeneration, "duration", MPV_FORMAT_DOUBLE);
                getAsync(ReplyKind::FrameRate, loadGeneration, "container-fps", MPV_FORMAT_DOUBLE);
                getAsync(ReplyKind::Width, loadGeneration, "dwidth", MPV_FORMAT_INT64);
                getAsync(ReplyKind::Height, loadGeneration, "dheight", MPV_FORMAT_INT64);
                getAsync(ReplyKind::Tracks, loadGeneration, "track-list", MPV_FORMAT_NODE);
                if (metadataPending != kMetadataReplies) {
                    // The core's queue refused: nothing will answer.
                    resetMedia();
                    currentEntry = -1;
                    stopAsync(mpv);
                    out.push_back({VideoEventType::Error, VideoErrorCode::LoadFailed});
                }
                break;
            case MPV_EVENT_END_FILE: {
                auto* e = static_cast<mpv_event_end_file*>(ev.data);
                if (!e || e->playlist_entry_id != currentEntry || currentEntry < 0) break;
                if (e->reason == MPV_END_FILE_REASON_ERROR) {
                    bool wasLoaded = state.loaded;
                    VideoErrorCode code = mapEndFileError(e->error);
                    // A stream that opened but then failed is a decoding failure.
                    if (wasLoaded && code == VideoErrorCode::LoadFailed) code = VideoErrorCode::DecodeFailed;
                    Log::warning(std::string("MediaPlayer==>playback ended with an error: ") +
                                 mpv_error_string(e->error));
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
                    firstRestart();
                    break;
                }
                if (!restarted && metadataPending > 0) {
                    // The file's start came before its metadata: taken up once that is in.
                    restartBeforeMetadata = true;
                    break;
                }
                if (seekInFlight && seeksRequested == 0) {
                    seekInFlight = false;
                    renderFrame();
                    // The position may not have been announced yet: SeekDone goes
                    // out with the answer (unless a newer seek starts first).
                    mpv_get_property_async(mpv, replyTag(ReplyKind::SeekTime, ++seekGeneration), "time-pos",
                                           MPV_FORMAT_DOUBLE);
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

    // Tracks and subtitles: read from observed properties only, changed by
    // asynchronous commands, so the main thread never waits on the core.
    std::vector<MediaTrack> tracks;
    uint64_t tracksVersion = 0;
    std::string subText;

    static std::string nodeString(const mpv_node* n) {
        return n && n->format == MPV_FORMAT_STRING && n->u.string ? n->u.string : "";
    }
    static bool nodeFlag(const mpv_node* n) { return n && n->format == MPV_FORMAT_FLAG && n->u.flag; }

    void handleTrackProperty(const mpv_event_property& p, uint64_t id) {
        const bool has = p.format != MPV_FORMAT_NONE && p.data;
        if (id == kSubText) {
            subText = has && p.format == MPV_FORMAT_STRING ? *static_cast<char**>(p.data) : "";
            return;
        }
        std::vector<MediaTrack> list;
        const auto* node = has && p.format == MPV_FORMAT_NODE ? static_cast<const mpv_node*>(p.data) : nullptr;
        if (node && node->format == MPV_FORMAT_NODE_ARRAY && node->u.list) {
            for (int i = 0; i < node->u.list->num; ++i) {
                const mpv_node& t = node->u.list->values[i];
                const std::string type = nodeString(mapValue(t, "type"));
                if (type != "audio" && type != "sub") continue;
                MediaTrack track;
                track.kind = type == "audio" ? TrackKind::Audio : TrackKind::Subtitle;
                const mpv_node* tid = mapValue(t, "id");
                if (!tid || tid->format != MPV_FORMAT_INT64) continue;
                track.id = std::to_string(tid->u.int64);
                track.title = nodeString(mapValue(t, "title"));
                track.language = nodeString(mapValue(t, "lang"));
                track.external = nodeFlag(mapValue(t, "external"));
                track.selected = nodeFlag(mapValue(t, "selected"));
                list.push_back(std::move(track));
            }
        }
        if (list != tracks) {
            tracks = std::move(list);
            ++tracksVersion;
        }
    }

    // A new file's tracks are not the old one's, even before libmpv says so.
    void forgetTracks() {
        if (tracks.empty() && subText.empty()) return;
        tracks.clear();
        subText.clear();
        ++tracksVersion;
    }

    void selectTrack(TrackKind kind, const std::string& trackId) {
        // A track id is a number or "no": nothing else reaches the core.
        const bool valid = trackId == "no" ||
                           (!trackId.empty() && std::all_of(trackId.begin(), trackId.end(),
                                                            [](unsigned char c) { return std::isdigit(c); }));
        if (!valid) return;
        setAsync(mpv, kind == TrackKind::Audio ? "aid" : "sid", trackId.c_str());
    }

    void addSubtitleFile(const std::string& path, const std::string& title, const std::string& language) {
        if (path.empty() || path.front() != '/') return;
        // "auto": added without being selected; the caller chooses.
        const char* cmd[] = {"sub-add", path.c_str(), "auto", title.c_str(), language.c_str(), nullptr};
        mpv_command_async(mpv, 0, cmd);
    }

    // A video track that is not just cover art; the node is libmpv's (freed with its event).
    static bool hasPlayableVideo(const mpv_node& tracks) {
        if (tracks.format != MPV_FORMAT_NODE_ARRAY || !tracks.u.list) return false;
        for (int i = 0; i < tracks.u.list->num; ++i) {
            const mpv_node& t = tracks.u.list->values[i];
            const mpv_node* type = mapValue(t, "type");
            const mpv_node* art = mapValue(t, "albumart");
            bool isArt = art && art->format == MPV_FORMAT_FLAG && art->u.flag;
            if (type && type->format == MPV_FORMAT_STRING && std::strcmp(type->u.string, "video") == 0 && !isArt)
                return true;
        }
        return false;
    }

    bool drawSoftware(uint8_t* pixels, int w, int h, size_t stride) {
        int size[2] = {w, h};
        char format[] = "rgb0";
        int block = 0;  // as on the GPU path: the frame loop never waits for a picture's display time
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, size},
            {MPV_RENDER_PARAM_SW_FORMAT, format},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride},
            {MPV_RENDER_PARAM_SW_POINTER, pixels},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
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

bool MpvBackend::isPlayableLocalFile(const std::string& s) {
    std::string path;
    if (!s.empty() && s.front() == '/') {
        path = s;
    } else if (s.size() > 7 && (s.compare(0, 7, "file://") == 0 || s.compare(0, 7, "FILE://") == 0)) {
        path = s.substr(7);
    } else {
        return true;  // a network URL: bounded by the network time-out instead
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string MpvBackend::audioOutputList(bool realAudio) {
    if (!realAudio) return "null";
#if defined(__ANDROID__)
    return "audiotrack,opensles,null";
#else
    return "pipewire,pulse,alsa,null";
#endif
}

namespace {

// Key/value options go in as a node map: their values hold commas.
bool setKeyValueOption(mpv_handle* mpv, const char* name, const std::vector<std::pair<std::string, std::string>>& kv) {
    std::vector<mpv_node> values(kv.size());
    std::vector<char*> keys(kv.size());
    for (size_t i = 0; i < kv.size(); ++i) {
        values[i].format = MPV_FORMAT_STRING;
        values[i].u.string = const_cast<char*>(kv[i].second.c_str());
        keys[i] = const_cast<char*>(kv[i].first.c_str());
    }
    mpv_node_list list{int(kv.size()), values.data(), keys.data()};
    mpv_node map{};
    map.format = MPV_FORMAT_NODE_MAP;
    map.u.list = &list;
    return mpv_set_option(mpv, name, MPV_FORMAT_NODE, &map) >= 0;
}

}  // namespace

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
    // Set before mpv_initialize only: no core runs yet, so none of these waits.
    auto refuse = [&](const char* name) {
        impl->refused.emplace_back(name);
        Log::warning(std::string("MediaPlayer==>option not accepted: ") + name);
    };
    auto opt = [&](const char* name, const std::string& value) {
        if (mpv_set_option_string(impl->mpv, name, value.c_str()) < 0) refuse(name);
    };
    auto kvOpt = [&](const char* name, const std::vector<std::pair<std::string, std::string>>& kv) {
        if (!setKeyValueOption(impl->mpv, name, kv)) refuse(name);
    };
    opt("config", "no");
    opt("terminal", "no");
    opt("vo", "libmpv");
    // An explicit list, ending in the null output, so that libmpv never falls
    // back to SDL's output on a machine without sound.
    opt("ao", audioOutputList(settings.audioOutput));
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
    opt("scale", "bilinear");
    opt("dscale", "bilinear");
    opt("cscale", "bilinear");
    opt("dither", "no");
    opt("correct-downscaling", "no");
    opt("linear-downscaling", "no");
    opt("sigmoid-upscaling", "no");
    opt("hdr-compute-peak", "no");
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
    // Hostile media are refused cheaply: a bounded probe of known video
    // formats, a picture-size limit the decoder checks before it allocates a
    // picture, bounded buffers and a network time-out.
    long long maxPixels = settings.maxPicturePixels > 0 ? settings.maxPicturePixels : 8192LL * 4096;
    long long probe = settings.probeBytes > 0 ? settings.probeBytes : 2'000'000;
    opt("demuxer-lavf-probesize", std::to_string(probe));
    opt("demuxer-lavf-analyzeduration", "5");
    kvOpt("demuxer-lavf-o",
          {{"format_whitelist", std::string(kVideoFormatWhitelist) + "," + kSubtitleFormatWhitelist}});
    kvOpt("vd-lavc-o", {{"max_pixels", std::to_string(maxPixels)}});
    long long buffered = settings.demuxerMaxBytes > 0 ? settings.demuxerMaxBytes : (64LL << 20);
    opt("demuxer-max-bytes", std::to_string(buffered));
    opt("demuxer-max-back-bytes", std::to_string(buffered / 4));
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
    mpv_observe_property(impl->mpv, kCurrentAo, "current-ao", MPV_FORMAT_STRING);
    mpv_observe_property(impl->mpv, kTrackList, "track-list", MPV_FORMAT_NODE);
    mpv_observe_property(impl->mpv, kSubText, "sub-text", MPV_FORMAT_STRING);
    return std::unique_ptr<MpvBackend>(new MpvBackend(std::move(impl)));
}

MpvBackend::MpvBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MpvBackend::~MpvBackend() = default;

bool MpvBackend::load(const std::string& pathOrUrl, bool paused) {
    Impl& m = *impl_;
    m.resetMedia();
    m.forgetTracks();
    m.currentEntry = -1;
    m.rejected = false;
    ++m.loadGeneration;  // replies and entries of earlier loads are stale from here on
    if (!isAllowedSource(pathOrUrl) || !isPlayableLocalFile(pathOrUrl)) {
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
    // Commands run in the order sent: the pause state is in place before the file starts.
    setAsync(m.mpv, "pause", paused ? "yes" : "no");
    m.state.paused = paused;
    const char* cmd[] = {"loadfile", pathOrUrl.c_str(), "replace", nullptr};
    return mpv_command_async(m.mpv, replyTag(ReplyKind::Load, m.loadGeneration), cmd) >= 0;
}

void MpvBackend::unload() {
    impl_->resetMedia();
    impl_->forgetTracks();
    impl_->currentEntry = -1;
    impl_->rejected = false;
    stopAsync(impl_->mpv);
}

void MpvBackend::setPaused(bool paused) { setAsync(impl_->mpv, "pause", paused ? "yes" : "no"); }

void MpvBackend::setLoop(bool loop) {
    impl_->loop = loop;
    setAsync(impl_->mpv, "loop-file", loop ? "inf" : "no");
}

void MpvBackend::setVolume(double percent, bool muted) {
    setAsync(impl_->mpv, "volume", std::to_string(percent).c_str());
    setAsync(impl_->mpv, "mute", muted ? "yes" : "no");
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
const std::vector<std::string>& MpvBackend::refusedOptions() const { return impl_->refused; }
const std::string& MpvBackend::audioOutput() const { return impl_->currentAo; }
std::size_t MpvBackend::retiringCores() { return MpvReaper::get().pending(); }

// Tracks and subtitles.
const std::vector<MediaTrack>& MpvBackend::tracks() const { return impl_->tracks; }
std::uint64_t MpvBackend::tracksVersion() const { return impl_->tracksVersion; }
void MpvBackend::selectTrack(TrackKind kind, const std::string& id) { impl_->selectTrack(kind, id); }
void MpvBackend::addSubtitleFile(const std::string& path, const std::string& title, const std::string& language) {
    impl_->addSubtitleFile(path, title, language);
}
void MpvBackend::setSubtitlesInPicture(bool on) { setAsync(impl_->mpv, "sub-visibility", on ? "yes" : "no"); }
std::string MpvBackend::subtitleText() const { return impl_->subText; }

}  // namespace engine::media
