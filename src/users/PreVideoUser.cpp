/*
 * Fills a video tile on a user page and handles its public/private dropdown. RefreshUI lets the
 * base tile refresh first, then sets the title and passes the video's tag to three helpers, which
 * decide whether the dropdown, the counters and the review badge are shown. A choice in the
 * dropdown goes to the page controller, which sends it, and the tile is then hidden. Scene parts
 * are optional: each is tested before use.
 */
#include "users/PreVideoUser.h"

#include "app/VyrSpaceConfig.h"
#include "content/VyrSpaceData.h"
#include "engine/core/SceneObject.h"
#include "i18n/UIMultiLanguage.h"
#include "users/UserPageController.h"
#include "users/UserTexts.h"

namespace {

// Text ids, passed to UserTexts::Get or UIMultiLanguage; the Chinese wording at each use is the
// built-in text for the same id.
constexpr int kTextNotReviewed = 24, kTextReviewFailed = 25, kTextViews = 26, kTextLikes = 27, kTextPrivate = 28,
              kTextPublic = 29;

void Show(engine::SceneObject* o, bool show) {
    if (o) o->setActive(show);
}

}  // namespace

void PreVideoUser::OnTileCreate() {
    if (engine::ui::Dropdown* d = Dropdown_Public.get()) {
        // The subscription holds a testable reference, so a change reported after the tile is gone
        // does nothing.
        engine::Ref<PreVideoUser> self(this);
        d->onValueChanged().subscribe([self](int value) {
            if (PreVideoUser* t = self.get()) t->OnValueChangedDropdown_Public(value);
        });
    }
}

void PreVideoUser::RefreshUI() {
    BaseContentPreVideo::RefreshUI();
    if (engine::ui::Button* play = Button_PlayVideo.get()) play->setTransition(engine::ui::Transition::None);
    const std::string& tag = m_PreVideo.videoTag;
    if (engine::ui::Text* t = Text_VideoTitle.get())
        t->setText(m_PreVideo.videoInfo ? m_PreVideo.videoInfo->title : "");
    RefreshDropdown(tag);
    RefreshCounters(tag);
    RefreshApprove(tag);
}

void PreVideoUser::RefreshDropdown(const std::string& tag) {
    engine::ui::Dropdown* d = Dropdown_Public.get();
    if (!d) return;
    // Only the user's own works and private videos can change visibility; on other lists the
    // dropdown is hidden.
    if (tag != "user_Works" && tag != "user_Privacy") {
        Show(&d->object(), false);
        return;
    }
    Show(&d->object(), true);
    // The order is a contract: index 0 is public and 1 is private, here, in the value set below
    // and in OnValueChangedDropdown_Public.
    d->setOptions({UserTexts::Get(kTextPublic, "公开"), UserTexts::Get(kTextPrivate, "私密")});
    // A tile without video data shows as private.
    const bool isPublic = m_PreVideo.videoInfo && m_PreVideo.videoInfo->is_public;
    // Without notifying: only the wearer's choice sends anything.
    d->setValueWithoutNotify(isPublic ? 0 : 1);
}

void PreVideoUser::RefreshCounters(const std::string& tag) {
    engine::ui::Text* text = Text_VideoInfo.get();
    engine::ui::Image* holder = Image_VideoInfo.get();
    if (tag == "user_Privacy") {
        // Private videos show no counters. The text is cleared as well, since it need not sit
        // inside the holder that is hidden.
        if (holder) Show(&holder->object(), false);
        if (text) text->setText("");
        return;
    }
    if (holder) Show(&holder->object(), true);
    if (!text) return;
    const LumoraSpace::VideoInfoRef& info = m_PreVideo.videoInfo;
    if (!info) {
        text->setText("");
        return;
    }
    text->setText(UserTexts::Get(kTextViews, "播放") + "：" + VyrSpaceData::GetNumStr(info->num_views) + "      " +
                  UserTexts::Get(kTextLikes, "点赞") + "：" + VyrSpaceData::GetNumStr(info->likes));
}

void PreVideoUser::RefreshApprove(const std::string& tag) {
    engine::ui::Image* badge = Image_approve.get();
    if (!badge) return;
    const LumoraSpace::VideoInfoRef& info = m_PreVideo.videoInfo;
    // The review state is shown only in the user's own works list.
    if (!info || tag != "user_Works") {
        Show(&badge->object(), false);
        return;
    }
    // The built-in text goes in first. A label with a UIMultiLanguage component is then refreshed
    // by id through it; one without takes the text from UserTexts.
    auto label = [this](const char* builtIn, int id) {
        engine::ui::Text* t = Text_approveInfo.get();
        if (!t) return;
        Show(&t->object(), true);
        t->setText(builtIn);
        if (auto* l = t->object().getComponent<UIMultiLanguage>()) l->RefreshInfo(id);
        else t->setText(UserTexts::Get(id, builtIn));
    };
    // Status 0 shows the badge without its icon, status 2 shows both, and other values hide the
    // badge. Both shown cases set the icon explicitly, so a repeated refresh does not keep the
    // previous state.
    switch (info->approve_status) {
        case 0:
            Show(&badge->object(), true);
            if (engine::ui::Image* icon = Image_approveIcon.get()) Show(&icon->object(), false);
            label("未审核", kTextNotReviewed);
            break;
        case 2:
            Show(&badge->object(), true);
            if (engine::ui::Image* icon = Image_approveIcon.get()) Show(&icon->object(), true);
            label("审核不通过", kTextReviewFailed);
            break;
        default: Show(&badge->object(), false); break;
    }
}

void PreVideoUser::OnValueChangedDropdown_Public(int value) {
    const LumoraSpace::VideoInfoRef info = m_PreVideo.videoInfo;
    if (info) {
        const std::string token = VyrSpaceConfig::hasInstance() ? VyrSpaceConfig::instance()->m_localToken() : "";
        // On the page, which stays active: the tile is hidden below, which would stop a routine of its own.
        if (UserPageController* page = object().getComponentInParent<UserPageController>())
            page->SendVideoPublic(token, info->id, value == 0);
    }
    object().setActive(false);
}
