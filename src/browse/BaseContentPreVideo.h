#pragma once
// Base of every video tile: holds the record, loads the cover (one download
// in flight, the previous one stopped, so a late answer never lands on a
// reused tile), grows in when shown and opens the player when pressed.
// Its creation and first-frame hooks are sealed; tiles add theirs in
// OnTileCreate / OnTileStart, which run after the base's.
#include "browse/PreVideo.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Tween.h"

class BaseContentPreVideo : public engine::Component {
public:
    // Covers with more pixels than this are stored at 640 x 360.
    static constexpr int kMaxCoverPixels = 640 * 360;

    engine::Ref<engine::ui::RawImage> RawImage_VideoCoverImg;
    engine::Ref<engine::ui::Button> Button_PlayVideo;
    PreVideo m_PreVideo;

    void SetVideoInfo(const PreVideo& preVideo);
    void Init();
    virtual void OnClickButtonPlayVideo();
    virtual void InitData();
    virtual void RefreshUI();
    virtual void RefreshUIAnim(float animTime);

    const engine::render::TexturePtr& videoCoverTex() const { return VideoCoverTex; }
    bool coverLoading() const { return static_cast<bool>(coverRoutine_); }

protected:
    virtual void OnTileCreate() {}
    virtual void OnTileStart() {}

    void onCreate() final;
    void onStart() final;
    void LoadVideoCoverImg(const std::string& url);

private:
    void ShowDefaultCover();

    engine::ui::TweenHandle tweenScale;
    engine::render::TexturePtr VideoCoverTex;
    engine::RoutineHandle coverRoutine_;
};
