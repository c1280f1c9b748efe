#pragma once
// The home page: short videos by picture format, one sub-tab per format.
#include "browse/ContentVideosTabbedPage.h"
#include "browse/PreVideoHomePage.h"

class ContentVideosHomePage : public ContentVideosTabbedPage<PreVideoHomePage> {
public:
    ContentVideosHomePage() { m_pageType = LumoraSpace::EnumPageType::HomePage; }
    // Tag and formattype of a sub-tab ("" and 0 for an unknown one).
    static std::pair<std::string, int> SubTab(int index);
    void LoadVideosData(int pageSize) override;

protected:
    const char* TemplateName() const override { return "PreVideoHomePage"; }
};
