#pragma once
// Plays real media through libmpv. While a GL renderer is alive on this
// thread, libmpv draws each picture with it straight into the textures the
// display surfaces attach; otherwise (or when its GL setup fails) it renders
// in software into CPU memory, the picture the surfaces upload. One instance
// per player.
//
// Threading contract (the rule for everything added here):
//  - Every method is called on the main thread, which runs the frame loop and
//    holds the current GL context. None of them may wait on the player core:
//    a core busy with a stuck source, or itself waiting for a picture to be
//    drawn on this very thread, would stop the frame loop.
//  - So after mpv_initialize the main thread uses only libmpv calls that do
//    not wait for the core: mpv_command_async, mpv_get_property_async,
//    mpv_set_property_async, mpv_observe_property, mpv_wait_event with a
//    zero timeout, and the render calls (mpv_render_context_update/render with
//    MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME = 0). Never mpv_get_property,
//    mpv_set_property(_string), mpv_command(_ret) or mpv_terminate_destroy.
//    What the program needs to know is observed (property-change events) or
//    read with an asynchronous get whose reply is matched by its
//    reply_userdata (see ReplyKind in the .cpp); results are taken in poll().
//  - Options are set only before mpv_initialize (no core runs yet). An option
//    the library refuses is logged and kept in refusedOptions().
//  - libmpv's own threads touch nothing here but the atomic "new frame" flag
//    set by the render update callback.
//  - Teardown: the core is destroyed on the media reaper thread
//    (mpv_terminate_destroy may wait for a stuck source), after the render
//    context: on the software path the reaper frees that too; on the GPU path
//    it is freed here first, with the GL context current. The reaper is joined
//    at program exit, waiting a bounded time.
#include <memory>
#include <string>
#include <vector>

#include "engine/media/MediaSettings.h"
#include "engine/media/PlaybackBackend.h"

namespace engine::media {

class MpvBackend final : public PlaybackBackend {
public:
    // Null (and an error logged) when libmpv cannot be started.
    static std::unique_ptr<MpvBackend> create(const MediaSettings& settings);
    ~MpvBackend() override;

    bool load(const std::string& pathOrUrl, bool paused) override;
    void unload() override;
    void setPaused(bool paused) override;
    void setLoop(bool loop) override;
    void seek(double seconds) override;
    void setVolume(double percent, bool muted) override;
    void poll(std::vector<BackendEvent>& out) override;
    const PlaybackState& state() const override;
    const VideoImage& frame() const override;
    std::uint64_t frameVersion() const override;
    bool drawsOnGpu() const override;
    void attachTarget(const std::shared_ptr<render::Texture>& texture) override;
    void detachTarget(const render::Texture* texture) override;

    // Options libmpv refused at start (each also logged as a warning). Empty
    // on a healthy set-up; tests hold it to that.
    const std::vector<std::string>& refusedOptions() const;
    // The audio output libmpv opened for the current file ("" before one did).
    const std::string& audioOutput() const;
    // The audio outputs tried in order: the platform's own, then "null", so a
    // machine without sound still plays. Never SDL's: the program's SDL is
    // not libmpv's to initialise from its threads.
    static std::string audioOutputList(bool realAudio);

    // Cores handed to the reaper and not destroyed yet.
    static std::size_t retiringCores();
    // Tracks and subtitles: the list from the observed "track-list", choices
    // sent as asynchronous "aid"/"sid" sets and "sub-add" commands.
    const std::vector<MediaTrack>& tracks() const override;
    std::uint64_t tracksVersion() const override;
    void selectTrack(TrackKind kind, const std::string& id) override;
    void addSubtitleFile(const std::string& path, const std::string& title, const std::string& language) override;
    void setSubtitlesInPicture(bool on) override;
    std::string subtitleText() const override;

    // Only local paths and plain network URLs play; anything that would let
    // a URL from outside reach other inputs (filter graphs, descriptors,
    // edit lists, ...) is refused as a load failure.
    static bool isAllowedSource(const std::string& pathOrUrl);
    // A local path (or file: URL) that names anything but a regular file
    // (a FIFO, a device, a folder, nothing) is refused before libmpv sees it:
    // opening a FIFO without a writer never returns. Judged by stat, without
    // opening. Network URLs pass.
    static bool isPlayableLocalFile(const std::string& pathOrUrl);

private:
    struct Impl;
    explicit MpvBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::media
