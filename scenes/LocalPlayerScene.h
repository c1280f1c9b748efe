#pragma once
// The contents of the "VyrPlayerLocal" scene: the local player screen with
// its control bar, playlist panel and three displays (flat, one eye of a
// side-by-side 3D video, and a sphere for 360-degree video), and the
// playlist's entry template "Prefabs/PlaylistVideoInfo".
#include <functional>
#include <memory>

namespace engine {
class Engine;
}
namespace engine::media {
class PlaybackBackend;
}

namespace scenes {

struct LocalPlayerSceneOptions {
    // The playback backend; libmpv when not set (tests pass a scripted one).
    std::function<std::unique_ptr<engine::media::PlaybackBackend>()> backend;
};

void BuildLocalPlayerScene(engine::Engine& e, const LocalPlayerSceneOptions& options = {});
// Registered by BuildLocalPlayerScene when missing.
void RegisterPlaylistVideoInfoTemplate(engine::Engine& e);

}  // namespace scenes
