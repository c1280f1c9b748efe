#pragma once
// The on-screen hint line: one hint at a time; a new one cuts the current one
// off. A hint stays for its duration, then fades out by 0.1 alpha every 0.1 s.
// Found on first use, never created: where a scene has none, hints show
// nothing.
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Text.h"

class GameHintManager : public engine::Component {
public:
    engine::Ref<engine::ui::Text> Text_HintInfo;

    static GameHintManager* instance();

    void HintText(const std::string& info, glm::vec4 hintColor, float hintDuration);
    void HintLogin();

protected:
    void onCreate() override;

private:
    engine::Routine HintRoutine(std::string info, glm::vec4 color, float duration);

    static inline engine::Ref<GameHintManager> _instance;
    engine::RoutineHandle hintRoutine_;
    engine::ScopedSubscription<const std::string&> refreshSubscription_;
};
