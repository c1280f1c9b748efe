#pragma once
// The loading indicator: an arc with a fading tail in the house accent that
// turns while it shows; it fades in over half a second while its owner says
// it is loading and out over half a second after, and never jumps. It turns
// its object, so no frame uploads a texture.
#include "engine/core/Component.h"
#include "engine/ui/Image.h"

namespace engine {
class SceneObject;
}

class AnimLoading : public engine::Component {
public:
    static constexpr const char* kTemplatePath = "Prefabs/Anim/PreAnimLoading";

    bool isLoading = false;  // set every frame by the owning page
    engine::Ref<engine::ui::Image> m_Image;
    float timeNoLoading = 0.0f;
    float lerpValue = 0.0f;
    float lerpValueSpeed = 2.0f;
    // The arc's colour (its alpha is the visibility), and how fast it turns.
    glm::vec4 tint{0.298f, 0.553f, 1.0f, 1.0f};
    float turnsPerSecond = 0.9f;
    float angle = 0.0f;  // degrees about z, clockwise as it turns

    // Instantiates the indicator as the last child of parentObj; none (with an
    // error line) when the template is missing.
    static AnimLoading* AddAnimLoading(engine::SceneObject* parentObj);
    // The template built in code: a spinner image with this component.
    static void RegisterTemplate(engine::Engine& engine);

protected:
    void onStart() override;
    void onUpdate() override;
};
