#pragma once
// Recommend-page tile: title and a badge for films and interactive videos.
#include <array>

#include "browse/BaseContentPreVideo.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

class PreVideoRecommendPage : public BaseContentPreVideo {
public:
    engine::Ref<engine::ui::Text> Text_VideoTitle;
    engine::Ref<engine::ui::Image> Image_VideoType;
    std::array<engine::ui::SpritePtr, 2> SpritesVideoType;  // film, interactive

    void RefreshUI() override;
};
