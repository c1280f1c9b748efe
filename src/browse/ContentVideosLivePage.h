#pragma once
// The live page: a panel shown while its main page is selected.
#include "content/Enums.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class ContentVideosLivePage : public engine::Component {
public:
    LumoraSpace::EnumPageType m_pageType = LumoraSpace::EnumPageType::LivePage;
    engine::Ref<engine::SceneObject> Panel_LivePage;

protected:
    void onCreate() override;
};
