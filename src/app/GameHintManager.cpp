/*
 * Shows a text for a set time and then fades it out in a routine that each new hint restarts. The
 * lookup caches an active instance, and every scene refresh points the parent canvas at the
 * current main camera.
 */
#include "app/GameHintManager.h"

#include "app/GameSceneManager.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

GameHintManager* GameHintManager::instance() {
    if (GameHintManager* m = _instance.get()) return m;
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    for (GameHintManager* m : e->findObjectsOfType<GameHintManager>(true))
        if (m->object().activeInHierarchy()) {
            _instance = m;
            return m;
        }
    return nullptr;
}

void GameHintManager::onCreate() {
    refreshSubscription_ = engine::ScopedSubscription<const std::string&>(
        GameSceneManager::ActionSceneRefresh, [this](const std::string&) {
            if (auto* canvas = object().getComponentInParent<engine::ui::Canvas>()) {
                canvas->setRenderMode(engine::ui::RenderMode::ScreenSpaceCamera);
                canvas->setWorldCamera(engine::render::Camera::main(engine()));
            }
        });
}

void GameHintManager::HintText(const std::string& info, glm::vec4 hintColor, float hintDuration) {
    // Stopped first, or an older fade would go on changing the new hint's alpha.
    stopRoutine(hintRoutine_);
    hintRoutine_ = startRoutine(HintRoutine(info, hintColor, hintDuration));
}

void GameHintManager::HintLogin() { HintText("Please Login !", {1, 1, 1, 1}, 3.0f); }

// Takes the text by value: the routine outlives the call, so a reference could dangle after the
// first wait.
engine::Routine GameHintManager::HintRoutine(std::string info, glm::vec4 color, float duration) {
    engine::ui::Text* text = Text_HintInfo.get();
    if (!text) co_return;
    text->setText(info);
    text->setColor(color);
    co_await engine::WaitSeconds{duration};
    // The text may be destroyed during a wait, so the reference is tested again after each one.
    // From alpha 1 the fade takes about a second.
    while (Text_HintInfo && Text_HintInfo->color().a > 0.0f) {
        glm::vec4 c = Text_HintInfo->color();
        c.a -= 0.1f;
        Text_HintInfo->setColor(c);
        co_await engine::WaitSeconds{0.1};
    }
    if (Text_HintInfo) Text_HintInfo->setText("");
}
