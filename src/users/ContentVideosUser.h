#pragma once
// One list of a user page (works, private, collected, liked, history). The
// list comes from the tab and from whether the page shows the signed-in
// user; every opening of the tab reloads it from page 1.
#include <optional>
#include <string>

#include "app/AnimLoading.h"
#include "browse/BaseContentVideos.h"
#include "content/Enums.h"
#include "engine/ui/Text.h"
#include "users/PreVideoUser.h"

class UserPageController;

class ContentVideosUser : public BaseContentVideos<PreVideoUser> {
public:
    static constexpr int kPageSize = 6;

    LumoraSpace::EnumPageTypeUser m_pageType = LumoraSpace::EnumPageTypeUser::Works;
    engine::Ref<AnimLoading> animLoading;
    // Optional: shown while the list is known to be empty.
    engine::Ref<engine::ui::Text> Text_Empty;

    void OpenPage();
    void ClosePage();
    void RefreshContent();
    void InitData();
    void LoadVideosData(int pageSize) override;
    void LoadUserVideo(int code, const std::optional<std::string>& result, const std::string& videoTag);

    // The tag tiles of this list carry for the page it is on; empty when the
    // list has no request (another user's tabs other than works).
    std::string VideoTag();
    int currentPageIndex() const { return pageIndex; }
    bool loadingVideos() const { return isLoadVideoIng; }
    bool pageEnd() const { return isLoadPageEnd; }
    UserPageController* userPageController();

protected:
    void OnContentCreate() override;
    void OnContentStart() override;
    void OnContentUpdate() override;
    // The page's own empty label says it when the scene has one.
    std::string EmptyTitle() const override;

private:
    engine::Ref<UserPageController> m_UserPageController;
};
