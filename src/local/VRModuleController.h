#pragma once
// The sphere render mode: while it is selected, the sphere and its canvas
// are shown and the sphere's camera turns with the main camera. The canvas
// goes behind the control bar while the bar is shown and in front of it
// otherwise, unless the pointer rests on the playlist.
#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "local/VyrPlayerUIManager.h"
#include "local/VyrPlaylistUI.h"

class VRModuleController : public engine::Component {
public:
    static constexpr float kPlaneDistanceBehind = 150, kPlaneDistanceFront = 90;
    static constexpr int kSortingBehind = -1, kSortingFront = 1;

    engine::Ref<VyrPlayerUIManager> vyrPlayerUIManager;
    engine::Ref<VyrPlaylistUI> vyrPlaylistUI;
    engine::Ref<engine::SceneObject> VRSphere;
    engine::Ref<engine::render::Camera> CameraVR;
    engine::Ref<engine::ui::Canvas> Canvas_VR;
    engine::Ref<engine::ui::Button> Button_VRDisplayTouch;

protected:
    void onStart() override;
    void onUpdate() override;
};
