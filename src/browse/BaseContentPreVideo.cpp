/*
 * Fills a video tile from its record and fetches the cover in a routine. SetVideoInfo stores the
 * record and RefreshUI starts a download only while the image is empty; the answer then sets
 * either the downloaded cover or the default one. Init empties the tile for its next record, and a
 * press hands the current record to BrowseRoutes.
 */
#include "browse/BaseContentPreVideo.h"

#include "app/Debug.h"
#include "browse/AssetsResourcesLoad.h"
#include "browse/BrowseRoutes.h"
#include "content/RequestCallback.h"
#include "content/ToolWebRequest.h"
#include "engine/core/SceneObject.h"
#include "tools/ToolFileProcess.h"

void BaseContentPreVideo::onCreate() {
    // This clears the record, so one set before creation would be lost.
    InitData();
    if (engine::ui::Button* b = Button_PlayVideo.get()) {
        engine::Ref<BaseContentPreVideo> self(this);
        b->onClick().subscribe([self] {
            if (BaseContentPreVideo* t = self.get()) t->OnClickButtonPlayVideo();
        });
    }
    OnTileCreate();
}

void BaseContentPreVideo::onStart() {
    RefreshUI();
    OnTileStart();
}

void BaseContentPreVideo::SetVideoInfo(const PreVideo& preVideo) {
    m_PreVideo = preVideo;
    RefreshUI();
}

void BaseContentPreVideo::Init() {
    InitData();
    RefreshUI();
}

void BaseContentPreVideo::InitData() {
    m_PreVideo = PreVideo{};
    if (coverRoutine_) stopRoutine(coverRoutine_);
    coverRoutine_ = {};
    if (VideoCoverTex) {
        // Only this tile's own cover is taken off here; a default cover goes when RefreshUI finds
        // no record.
        if (engine::ui::RawImage* raw = RawImage_VideoCoverImg.get(); raw && raw->texture() == VideoCoverTex)
            raw->setTexture(nullptr);
        VideoCoverTex.reset();
    }
}

void BaseContentPreVideo::RefreshUI() {
    engine::ui::RawImage* raw = RawImage_VideoCoverImg.get();
    if (!raw) return;
    if (!m_PreVideo.videoInfo) {
        raw->setTexture(nullptr);
        return;
    }
    // A picture already on show is kept, so a reused tile needs Init before SetVideoInfo for its
    // new cover to load.
    if (!raw->texture()) LoadVideoCoverImg(m_PreVideo.videoInfo->video_cover_img);
}

void BaseContentPreVideo::RefreshUIAnim(float animTime) {
    // The running tween is stopped first, or two would drive the same scale.
    tweenScale.kill(false);
    object().transform().setLocalScale(glm::vec3(0.0f));
    tweenScale = engine::ui::tween::scaleTo(object(), glm::vec3(1.0f), animTime);
}

void BaseContentPreVideo::OnClickButtonPlayVideo() {
    BrowseRoutes::OpenPlayerView(m_PreVideo.videoTag, m_PreVideo.videoInfo);
}

void BaseContentPreVideo::ShowDefaultCover() {
    if (engine::ui::RawImage* raw = RawImage_VideoCoverImg.get())
        raw->setTexture(AssetsResourcesLoad::DefaultVideoCover());
}

void BaseContentPreVideo::LoadVideoCoverImg(const std::string& url) {
    if (engine::ui::RawImage* raw = RawImage_VideoCoverImg.get()) raw->setTexture(nullptr);
    if (url.empty()) {
        ShowDefaultCover();
        return;
    }
    if (coverRoutine_) stopRoutine(coverRoutine_);
    coverRoutine_ = {};
    // A hidden tile starts no download; its image stays empty, so a later RefreshUI on the visible
    // tile tries again.
    if (!object().activeInHierarchy()) return;
    engine::Ref<BaseContentPreVideo> self(this);
    coverRoutine_ = startRoutine(
        LumoraSpace::ToolWebRequest::IEDownLoadTexture(url, [self, url](int code, engine::render::TexturePtr texture) {
            BaseContentPreVideo* tile = self.get();
            if (!tile) return;
            tile->coverRoutine_ = {};
            if (code != 1 || !texture) {
                tile->ShowDefaultCover();
                Tools::Debug::LogError(tile->object().name() + "：加载视频封面Error！\n" +
                                       LumoraSpace::TransportCodeName(code) + " " + url);
                return;
            }
            tile->VideoCoverTex = std::move(texture);
            // The total pixel count decides: 1280 x 720 is 921600, above 230400, and is shrunk,
            // while 640 x 360 is kept as it is.
            if (tile->VideoCoverTex->width() * tile->VideoCoverTex->height() > kMaxCoverPixels)
                ToolFileProcess::ResizeTexture(tile->VideoCoverTex, 640, 360);
            if (engine::ui::RawImage* raw = tile->RawImage_VideoCoverImg.get()) raw->setTexture(tile->VideoCoverTex);
        }));
}
