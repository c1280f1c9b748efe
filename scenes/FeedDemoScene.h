#pragma once
// "feed-demo": a development scene that opens the short-video feed on the
// configured content service, as the main screen's short-video tab does.
namespace engine {
class Engine;
}

namespace scenes {

void BuildFeedDemo(engine::Engine& engine);

}  // namespace scenes
