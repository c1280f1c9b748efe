#pragma once
// One flying danmu: a coloured background with its text, moving leftward
// every fixed step while danmu are switched on, and put away (deactivated,
// back to its pool) after 20 seconds or when danmu are switched off.
#include <random>
#include <string>

#include <glm/vec4.hpp>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class DanMuControl : public engine::Component {
public:
    engine::Ref<engine::ui::Image> m_Image;
    engine::Ref<engine::ui::Text> Text_Danmu;
    float moveSpeed = 1.0f;
    float showTime = 0.0f;
    // Canvas units per unit of speed (speeds are given in scene units): at 20
    // the slowest item (5) crosses a 1350-unit picture, its own length
    // included, well within its 20 seconds.
    float canvasUnitsPerSpeed = 20.0f;

    static constexpr float kLifetime = 20.0f;

    // At x 960 of the danmu area and a random height from 0 to 499.
    void SetDanmu(const std::string& danmuMesg, float moveSpeed, glm::vec4 colorText);

protected:
    void onFixedUpdate() override;
    void onDisable() override { showTime = 0; }

private:
    std::mt19937 random_{std::random_device{}()};
};
