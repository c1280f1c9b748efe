#pragma once
// Builds the standard widgets as object trees in the house theme (dark
// surfaces, rounded corners, one accent colour), named the way screens
// look them up ("Fill Area", "Scroll View/Viewport/Content", ...).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace engine::render {
class Camera;
}

namespace engine::ui {

class Button;
class Canvas;
class Dropdown;
class Image;
class InputField;
class RectTransform;
class ScrollRect;
class Slider;

struct Theme {
    glm::vec4 background{0.055f, 0.063f, 0.082f, 1.0f};
    glm::vec4 surface{0.102f, 0.114f, 0.145f, 1.0f};
    glm::vec4 surfaceRaised{0.145f, 0.161f, 0.200f, 1.0f};
    glm::vec4 outline{0.22f, 0.24f, 0.29f, 1.0f};
    glm::vec4 accent{0.298f, 0.553f, 1.0f, 1.0f};
    glm::vec4 accentSoft{0.298f, 0.553f, 1.0f, 0.18f};
    glm::vec4 textPrimary{0.93f, 0.94f, 0.97f, 1.0f};
    glm::vec4 textSecondary{0.60f, 0.64f, 0.72f, 1.0f};
    glm::vec4 danger{0.95f, 0.36f, 0.42f, 1.0f};
    SpritePtr rounded;  // small radius, for controls
    SpritePtr card;     // larger radius, for panels
    SpritePtr pill;     // full radius, for tracks and chips
    SpritePtr disc;
};

struct ScrollView {
    SceneObject* root = nullptr;
    RectTransform* viewport = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scrollRect = nullptr;
};

class UiFactory {
public:
    explicit UiFactory(Engine& engine);
    Theme& theme() { return theme_; }
    Engine& engine() { return engine_; }

    // A root canvas in front of the camera, or an overlay one without a camera.
    SceneObject* canvas(const std::string& name, render::Camera* camera, int sortingOrder = 0,
                        float planeDistance = 100.0f);
    SceneObject* eventSystem();

    SceneObject* panel(SceneObject* parent, const std::string& name, glm::vec4 color, SpritePtr sprite = nullptr);
    Text* text(SceneObject* parent, const std::string& name, const std::string& value, float size, glm::vec4 color,
               TextAnchor align = TextAnchor::MiddleLeft, bool bold = false);
    Button* button(SceneObject* parent, const std::string& name, const std::string& label, bool primary = true);
    Slider* slider(SceneObject* parent, const std::string& name, float value = 0.5f);
    InputField* inputField(SceneObject* parent, const std::string& name, const std::string& placeholder);
    Dropdown* dropdown(SceneObject* parent, const std::string& name, const std::vector<std::string>& options);
    ScrollView scrollView(SceneObject* parent, const std::string& name);

private:
    Engine& engine_;
    Theme theme_;
};

}  // namespace engine::ui
