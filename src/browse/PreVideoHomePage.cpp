/*
 * Fills a home-page tile from its video record. RefreshUI writes each text, using an empty one
 * when there is no record, picks the author's picture and ends by clearing download progress
 * through StopDownload.
 */
#include "browse/PreVideoHomePage.h"

#include "content/VyrSpaceData.h"
#include "engine/core/SceneObject.h"
#include "browse/ClassUserImg.h"

namespace {
void setText(const engine::Ref<engine::ui::Text>& t, const std::string& value) {
    if (engine::ui::Text* text = t.get()) text->setText(value);
}
}  // namespace

void PreVideoHomePage::RefreshUI() {
    BaseContentPreVideo::RefreshUI();
    const LumoraSpace::VideoInfoRef& info = m_PreVideo.videoInfo;
    setText(Text_Nickname, info ? info->nickname : "");
    if (engine::ui::Button* b = Button_UserImg.get()) {
        if (auto* avatar = b->object().getComponent<ClassUserImg>()) {
            // A picture is requested only while the image has no sprite, so repeated refreshes
            // don't load it again.
            if (!info || info->user_headimg.empty()) avatar->Init();
            else if (avatar->Image_UserImg() && !avatar->Image_UserImg()->sprite())
                avatar->RefreshUserImg(info->user_headimg);
        }
    }
    setText(Text_VideoTitle, info ? info->title : "");
    setText(Text_Createtime,
            info && !info->createtime_ts.empty() ? VyrSpaceData::GetStrCreateTimeInfo(info->CreateTimeMs()) : "");
    setText(Text_VideoLikes, info ? VyrSpaceData::GetNumStr(info->likes) : "");
    // This writes to the shared record, so other holders see the change too. It must precede the
    // next line, which reads the flag.
    if (info) info->can_download = false;
    if (engine::ui::Button* d = Button_VideoDownload.get()) d->object().setActive(info && info->can_download);
    StopDownload();
}

void PreVideoHomePage::StopDownload() {
    // Refreshing and disabling both come here, mostly with no download running, so an empty handle
    // is skipped.
    if (downloadRoutine_) stopRoutine(downloadRoutine_);
    downloadRoutine_ = {};
    if (engine::ui::Image* p = Image_DownloadProgress.get()) {
        p->setFillAmount(0.0f);
        p->object().setActive(false);
    }
}
