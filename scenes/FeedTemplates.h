#pragma once
// The short-video feed's templates, registered by resource path:
// "VyrSpacePlayerSlide" (the whole feed view) and "VyrSpacePlayerChild" (one
// player page). Tests pass a factory of scripted playback backends; without
// one the players play through libmpv.
#include <functional>
#include <memory>

namespace engine {
class Engine;
}
namespace engine::media {
class PlaybackBackend;
}

namespace scenes {

using PlaybackBackendFactory = std::function<std::unique_ptr<engine::media::PlaybackBackend>(engine::Engine&)>;

void RegisterFeedTemplates(engine::Engine& engine, PlaybackBackendFactory backends = {});

}  // namespace scenes
