/*
 * Launches a danmu item at the right with its text, colour and speed, then moves it left each
 * fixed step until its time runs out or danmu are switched off; deactivation resets the elapsed
 * time for reuse.
 */
#include "danmu/DanMuControl.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "feed/IDanmuClient.h"

void DanMuControl::SetDanmu(const std::string& danmuMesg, float speed, glm::vec4 colorText) {
    float y = float(std::uniform_int_distribution<int>(0, 499)(random_));
    transform().setLocalPosition({960.0f, y, 0.0f});
    transform().setLocalScale(glm::vec3(1.0f));
    if (auto* t = Text_Danmu.get()) {
        t->setText(danmuMesg);
        // The background fits its text.
        engine::ui::rectOf(object()).setSizeDelta({t->preferredWidth() + 40.0f, 48.0f});
    }
    if (auto* i = m_Image.get()) i->setColor(colorText);
    moveSpeed = speed;
}

void DanMuControl::onFixedUpdate() {
    if (!IDanmuClient::danmuSwitch) {
        object().setActive(false);
        return;
    }
    float step = float(engine().time().fixedDeltaTime());
    glm::vec3 p = transform().localPosition();
    // At speed 5 and a 0.02 s step this is 5 * 0.02 * 20 = 2 units.
    p.x -= moveSpeed * step * canvasUnitsPerSpeed;
    transform().setLocalPosition(p);
    showTime += step;
    if (showTime > kLifetime) object().setActive(false);
}
