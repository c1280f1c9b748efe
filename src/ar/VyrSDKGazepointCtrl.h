#pragma once
// The gaze point: a dot in the middle of the view, shown only in VR view
// (where the wearer aims with the head).
#include "engine/core/Component.h"

namespace engine::render {
class SpriteRenderer;
}

class VyrSDKGazepointCtrl : public engine::Component {
public:
    engine::Ref<engine::render::SpriteRenderer> m_SpriteRenderer;

protected:
    void onStart() override;
    void onUpdate() override;
};
