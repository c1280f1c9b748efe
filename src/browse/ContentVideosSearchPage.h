#pragma once
// Results for the search box's text, shown while the text is not empty.
// Every change of the text starts a fresh list.
#include "browse/BaseContentVideos.h"
#include "browse/PreVideoSearchPage.h"
#include "content/Enums.h"

class ContentVideosSearchPage : public BaseContentVideos<PreVideoSearchPage> {
public:
    LumoraSpace::EnumPageType m_pageType = LumoraSpace::EnumPageType::Search;
    std::string SearchBoxKey;

    void ActionSearchBoxKey(const std::string& key);
    void InitData();
    void LoadVideosData(int pageSize) override;

protected:
    void OnContentCreate() override;
    std::string EmptyTitle() const override;
    std::string EmptyDetail() const override;
};
