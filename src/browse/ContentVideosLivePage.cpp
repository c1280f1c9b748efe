/*
 * Shows the live panel while the selected main page equals m_pageType and hides it for other
 * pages, driven by the UI manager's page event.
 */
#include "browse/ContentVideosLivePage.h"

#include "browse/VyrVideoUIManager.h"
#include "engine/core/SceneObject.h"

void ContentVideosLivePage::onCreate() {
    engine::Ref<ContentVideosLivePage> self(this);
    if (VyrVideoUIManager* ui = VyrVideoUIManager::instance())
        ui->ActionRefreshEnumPageType.subscribe([self](LumoraSpace::EnumPageType t) {
            if (ContentVideosLivePage* p = self.get())
                if (engine::SceneObject* panel = p->Panel_LivePage.get()) panel->setActive(t == p->m_pageType);
        });
}
