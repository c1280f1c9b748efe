#include "app/AnimLoading.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

void AnimLoading::onStart() { m_Image = object().getComponent<engine::ui::Image>(); }

void AnimLoading::onUpdate() {
    float t = float(engine().time().time());
    float dt = float(engine().time().deltaTime());
    if (!isLoading) {
        timeNoLoading = t;
        lerpValue = std::max(0.0f, lerpValue - dt * lerpValueSpeed);
    } else if (t - timeNoLoading > 0.0f) {
        timeNoLoading = t;
        lerpValue = std::min(1.0f, lerpValue + dt * lerpValueSpeed);
    }
    float v = std::clamp(lerpValue, 0.0f, 1.0f);
    if (auto* image = m_Image.get()) image->setColor({v, v, v, v});
}

AnimLoading* AnimLoading::AddAnimLoading(engine::SceneObject* parentObj) {
    engine::Engine* e = engine::Engine::current();
    engine::SceneObject* o = e ? e->resources().instantiate(kTemplatePath) : nullptr;
    if (!o) return nullptr;
    o->setParent(parentObj);
    o->setAsLastSibling();
    o->transform().setLocalPosition({0, 0, 0});
    o->transform().setLocalScale({100, 100, 100});
    return o->getComponent<AnimLoading>();
}

void AnimLoading::RegisterTemplate(engine::Engine& engine) {
    engine.resources().registerTemplate(kTemplatePath, [](engine::Engine& e, engine::SceneObject* parent) {
        engine::SceneObject* root = e.createObject("PreAnimLoading", parent);
        auto* rect = root->addComponent<engine::ui::RectTransform>();
        rect->setSizeDelta({0.64f, 0.64f});  // scaled by 100 where it is placed
        auto* image = root->addComponent<engine::ui::Image>();
        image->setType(engine::ui::ImageType::Filled);
        image->setFillMethod(engine::ui::FillMethod::Radial360);
        image->setFillAmount(0.75f);
        image->setColor({0, 0, 0, 0});
        image->setRaycastTarget(false);
        root->addComponent<AnimLoading>();
        return root;
    });
}
