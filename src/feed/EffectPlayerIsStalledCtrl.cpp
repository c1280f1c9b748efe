/*
 * Drives a pulse on a material of its own: a value swinging between 0 and 1.5 is written to two
 * shader floats and turned into the colour's alpha. Enabling and disabling set fixed values
 * through the same Apply.
 */
#include "feed/EffectPlayerIsStalledCtrl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

// A triangle wave with a period of 3 s: 1 gives 1, 1.5 gives the peak 1.5, and 2 gives 1 again.
float EffectPlayerIsStalledCtrl::PingPong(double time) {
    double m = std::clamp(std::fmod(time, 3.0), 0.0, 3.0);
    return float(1.5 - std::fabs(m - 1.5));
}

void EffectPlayerIsStalledCtrl::onStart() {
    if (!materialTemplate) engine::Log::warning("EffectPlayerIsStalledCtrl==>no pulse material on " + object().name());
    m_Mt = materialTemplate ? materialTemplate->clone() : std::make_shared<engine::render::Material>();
    if (auto* img = getComponent<engine::ui::Image>()) img->setMaterial(m_Mt);
    Apply();
}

void EffectPlayerIsStalledCtrl::onEnable() {
    m_MtAlphaValue = 0;
    Apply();
}

void EffectPlayerIsStalledCtrl::onDisable() {
    m_MtAlphaValue = 2;
    Apply();
}

void EffectPlayerIsStalledCtrl::onLateUpdate() {
    m_MtAlphaValue = PingPong(engine().time().time());
    Apply();
}

void EffectPlayerIsStalledCtrl::Apply() {
    if (!m_Mt) return;  // not started yet
    m_Mt->setFloat("_AlphaLX", m_MtAlphaValue);
    m_Mt->setFloat("_AlphaRX", m_MtAlphaValue);
    glm::vec4 c = m_Mt->color();
    // A value of 0 gives alpha 0.35 and 1.5 gives 1; the 2 set on disable is clamped to 1.
    c.a = std::clamp(0.35f + m_Mt->getFloat("_AlphaLX") / 1.5f * 0.65f, 0.0f, 1.0f);
    m_Mt->setColor(c);
}
