#pragma once
// Pieces both player scenes are built from.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/media/PlaybackBackend.h"
#include "engine/ui/UiFactory.h"

namespace engine::render {
class Camera;
}
namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

class PlayerDisplay;

namespace scenes {

// Fills its text from the language table once the configuration is up.
class LocalizedLabel : public engine::Component {
public:
    int textId = 0;

protected:
    void onStart() override;
};

// A pill behind a hint text that fits the text and disappears with it.
class HintBackdrop : public engine::Component {
public:
    engine::Ref<engine::ui::Text> text;
    engine::Ref<engine::ui::Image> backdrop;
    float padding = 36.0f;

protected:
    void onLateUpdate() override;
};

engine::render::Camera* CreatePlayerCamera(engine::Engine& e);

// A stretched video display with its picture below it, on parent.
PlayerDisplay* CreateDisplay(engine::ui::UiFactory& f, engine::SceneObject* parent, const std::string& name);

// A centred hint line over a pill, at (0, y) from the parent's centre.
engine::ui::Text* CreateHint(engine::ui::UiFactory& f, engine::SceneObject* parent, float y);

// A square button showing an icon.
engine::ui::Button* CreateIconButton(engine::ui::UiFactory& f, engine::SceneObject* parent, const std::string& name,
                                     engine::ui::SpritePtr icon, float size, bool primary,
                                     engine::ui::Image** iconOut = nullptr);

// A fixed-size rectangle from the parent's top-left corner.
engine::ui::RectTransform& PlaceTopLeft(engine::SceneObject* o, float x, float y, float w, float h);

}  // namespace scenes
