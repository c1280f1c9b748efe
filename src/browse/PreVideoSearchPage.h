/*
 * Lets the base class refresh the tile first, then sets the title, which becomes empty when the
 * tile has no video record.
 */
#pragma once
// Search-result tile: the title under the cover.
#include "browse/BaseContentPreVideo.h"
#include "engine/ui/Text.h"

class PreVideoSearchPage : public BaseContentPreVideo {
public:
    engine::Ref<engine::ui::Text> Text_VideoTitle;

    void RefreshUI() override {
        BaseContentPreVideo::RefreshUI();
        if (engine::ui::Text* t = Text_VideoTitle.get())
            t->setText(m_PreVideo.videoInfo ? m_PreVideo.videoInfo->title : "");
    }
};
