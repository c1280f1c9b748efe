#pragma once
// The loading indicator: fades in over half a second while its owner says it
// is loading and out over half a second after; it never jumps.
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

    // Instantiates the indicator as the last child of parentObj; none (with an
    // error line) when the template is missing.
    static AnimLoading* AddAnimLoading(engine::SceneObject* parentObj);
    // The template built in code: a spinner image with this component.
    static void RegisterTemplate(engine::Engine& engine);

protected:
    void onStart() override;
    void onUpdate() override;
};
