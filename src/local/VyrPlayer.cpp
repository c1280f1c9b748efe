/*
 * Connects scene start, view mode and leaving to the UI manager and the scene loader. onCreate
 * wires the back button, onStart leads to SceneStartAction, and onUpdate then copies the view mode
 * into the manager each frame, where it decides the screen width.
 */
#include "local/VyrPlayer.h"

#include "app/GameSceneManager.h"
#include "app/SceneTransferStation.h"
#include "content/Enums.h"
#include "engine/platform/Platform.h"

namespace {
constexpr int kViewModeFixed = 1;
constexpr int kViewModeVR = 2;
}  // namespace

void VyrPlayer::onCreate() {
    if (engine::ui::Button* b = Button_Back.get()) {
        // The click handler looks the component up through the Ref at click time and does nothing
        // when it is gone.
        engine::Ref<VyrPlayer> self(this);
        b->onClick().subscribe([self] {
            if (VyrPlayer* p = self.get()) p->BackMainScene();
        });
        // The glasses' own back key is used there.
        if (engine::Platform::isAndroid()) b->object().setActive(false);
    }
}

void VyrPlayer::SceneStartAction() {
    using Station = app::SceneTransferStation<LumoraSpace::DataLocalVideoScene>;
    VyrPlayerUIManager* ui = vyrPlayerUIManager.get();
    if (Station::transferData) {
        m_DataLocalScene_ = Station::Take();
        if (ui) ui->SetMediaPlayerState(m_DataLocalScene_->locationVideoPath, m_DataLocalScene_->type, true, true);
    } else if (ui) {
        ui->OnClickButtonPlaylist();
    }
}

void VyrPlayer::onUpdate() {
    // Without a source the mode is 0, which matches neither constant, so IsVRView keeps its value.
    const int mode = viewModeSource ? viewModeSource() : 0;
    if (mode == kViewModeFixed) IsVRView = false;
    else if (mode == kViewModeVR) IsVRView = true;
    if (VyrPlayerUIManager* ui = vyrPlayerUIManager.get()) ui->isVRViewMode = IsVRView;
}

void VyrPlayer::BackMainScene() { GameSceneManager::LoadSceneAsync(ToString(LumoraSpace::EnumSceneName::VyrSpace)); }
