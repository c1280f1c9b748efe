#pragma once
// Plays real media through libmpv. While a GL renderer is alive on this
// thread, libmpv draws each picture with it straight into the textures the
// display surfaces attach; otherwise (or when its GL setup fails) it renders
// in software into CPU memory, the picture the surfaces upload. One instance
// per player.
//
// Threading: main thread only, which holds the current GL context. libmpv
// runs its own threads; the only thing they touch here is an atomic "new
// frame" flag set by its update callback. Every render call is made here.
// Events are read on the main thread in poll(), without blocking.
#include <memory>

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
    void poll(std::vector<BackendEvent>& out) override;
    const PlaybackState& state() const override;
    const VideoImage& frame() const override;
    std::uint64_t frameVersion() const override;
    bool drawsOnGpu() const override;
    void attachTarget(const std::shared_ptr<render::Texture>& texture) override;
    void detachTarget(const render::Texture* texture) override;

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

private:
    struct Impl;
    explicit MpvBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::media
