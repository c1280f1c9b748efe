/*
 * Fills the tile after the base class has refreshed its own part; without a video record the title
 * is empty and the badge hidden.
 */
#include "browse/PreVideoRecommendPage.h"

#include "engine/core/SceneObject.h"

void PreVideoRecommendPage::RefreshUI() {
    BaseContentPreVideo::RefreshUI();
    const LumoraSpace::VideoInfoRef& info = m_PreVideo.videoInfo;
    if (engine::ui::Text* t = Text_VideoTitle.get()) t->setText(info ? info->title : "");
    engine::ui::Image* badge = Image_VideoType.get();
    if (!badge) return;
    int type = info ? info->type : 0;
    if (type == 2 || type == 10) {
        badge->setEnabled(true);
        // Type 2 takes sprite 0 and type 10 sprite 1.
        badge->setSprite(SpritesVideoType[type == 2 ? 0 : 1]);
    } else {
        badge->setEnabled(false);
        badge->setSprite(nullptr);
    }
}
