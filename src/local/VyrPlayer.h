#pragma once
// The local player scene's entry point: plays the file handed over at launch
// or opens the playlist, follows the view mode, and goes back to the main
// scene on its back button and on the controller's back and home keys.
#include <functional>
#include <memory>

#include "content/DataLocalVideoScene.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "local/VyrPlayerUIManager.h"
#include "service/IVyrMenuEventDefault.h"

class VyrPlayer : public engine::Component, public IVyrMenuEventDefault {
public:
    bool IsVRView = false;
    engine::Ref<VyrPlayerUIManager> vyrPlayerUIManager;
    engine::Ref<engine::ui::Button> Button_Back;
    // The view mode's m_ViewMode (1 fixed, 2 VR); any other value leaves the view as it is.
    std::function<int()> viewModeSource;

    void SceneStartAction();
    void BackMainScene();
    void OnBACK() override { BackMainScene(); }
    void OnHOME() override { BackMainScene(); }

    const std::shared_ptr<LumoraSpace::DataLocalVideoScene>& m_DataLocalScene() const { return m_DataLocalScene_; }

protected:
    void onCreate() override;
    void onStart() override { SceneStartAction(); }
    void onUpdate() override;

private:
    std::shared_ptr<LumoraSpace::DataLocalVideoScene> m_DataLocalScene_;
};
