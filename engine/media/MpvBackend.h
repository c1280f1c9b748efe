#pragma once
// Plays real media through libmpv, rendering in software into CPU memory
// (the picture the display surfaces upload). One instance per player.
//
// Threading: main thread only. libmpv runs its own threads; the only thing
// they touch here is an atomic "new frame" flag set by its render callback.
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
