#pragma once
// The recommend page: curated lists by category. The edition decides which
// categories are offered.
#include "browse/ContentVideosTabbedPage.h"
#include "browse/PreVideoRecommendPage.h"

class ContentVideosRecommendPage : public ContentVideosTabbedPage<PreVideoRecommendPage> {
public:
    ContentVideosRecommendPage() { m_pageType = LumoraSpace::EnumPageType::RecommendPage; }
    // Category type and tag of a sub-tab (0 and "" for an unknown one).
    static std::pair<int, std::string> SubTab(int index);
    // The tag of a record of the "all" list from its own type; previous for
    // a type without one.
    static std::string TagForType(int type, const std::string& previous);
    void InitData() override;
    void LoadVideosData(int pageSize) override;

protected:
    const char* TemplateName() const override { return "PreVideoRecommendPage"; }
    void OnPageStart() override;
};
