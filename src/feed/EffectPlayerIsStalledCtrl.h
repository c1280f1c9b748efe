#pragma once
// Pulses the stall indicator: its own copy of the scene's pulse material,
// whose "_AlphaLX" and "_AlphaRX" follow a 3-second ping-pong between 0 and
// 1.5. The ring's image draws through the copy: the copy's colour, whose
// alpha follows its "_AlphaLX", multiplies the image's.
#include "engine/render/Material.h"
#include "engine/ui/Image.h"

class EffectPlayerIsStalledCtrl : public engine::Component {
public:
    engine::render::MaterialPtr materialTemplate;
    engine::render::MaterialPtr m_Mt;
    float speed = 2.0f;
    float m_MtAlphaValue = 0.0f;

    // 1.5 - |(t mod 3) - 1.5|
    static float PingPong(double time);

protected:
    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onLateUpdate() override;

private:
    void Apply();
};
