/*
 * Each frame shows the sprite in VR view and hides it in fixed view; while the renderer or the
 * view mode object is missing, nothing is changed.
 */
#include "ar/VyrSDKGazepointCtrl.h"

#include "ar/VyrViewMode.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"

void VyrSDKGazepointCtrl::onStart() { m_SpriteRenderer = object().getComponent<engine::render::SpriteRenderer>(); }

void VyrSDKGazepointCtrl::onUpdate() {
    VyrViewMode* viewMode = VyrViewMode::instance();
    if (!m_SpriteRenderer || !viewMode) return;
    if (viewMode->m_ViewMode == EnumViewMode::VR) m_SpriteRenderer->setEnabled(true);
    else if (viewMode->m_ViewMode == EnumViewMode::Fixed) m_SpriteRenderer->setEnabled(false);
}
