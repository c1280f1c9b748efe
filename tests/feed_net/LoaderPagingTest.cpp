// A short-video feed paging through the substitute service's catalogue over
// loopback HTTPS, to the end of the list.
#include <set>

#include "support/FeedOnServiceFixture.h"
#include "content/VyrVideoAPI.h"
#include "engine/net/HttpClient.h"
#include "feed/LoadVyrSpaceVideoInfo.h"

namespace {

using LoaderPagingTest = vyrtest::FeedOnServiceTest;

TEST_F(LoaderPagingTest, ShortVideosPageToTheEndInTheServicesOrder) {
    ASSERT_TRUE(sim && sim->running()) << (sim ? sim->error() : "no service");
    size_t mark = sim->recordCount();
    manager->OpenPlayerView("ShortVideos", nullptr);
    VyrSpacePlayerSlideCtrl* f = feed();
    auto* loader = f->getComponent<LoadVyrSpaceVideoInfo>();
    ASSERT_NE(loader, nullptr);
    // Each time a page is in, jump to its last entry so the next one is wanted.
    size_t lastCount = 0;
    ASSERT_TRUE(tickUntilReal(
        [&] {
            if (f->playList.size() != lastCount) {
                lastCount = f->playList.size();
                f->SetContentIndex(int(lastCount) - 1);
            }
            return loader->isEnd();
        },
        60.0, 0.25))
        << "pages so far: " << f->playList.size();

    std::vector<std::string> pages;
    std::set<std::string> ids;
    for (auto& r : sim->recordsSince(mark))
        if (r.target.find("/GetVideosByTypeAndFormat") != std::string::npos) pages.push_back(r.body);
    for (auto& v : f->playList) ids.insert(v->id);
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(ids.size(), f->playList.size()) << "no page twice";
    EXPECT_EQ(loader->videoTotal, int(f->playList.size()));
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i], "type=1&formattype=0&page=" + std::to_string(i + 1) + "&pagesize=50");
    EXPECT_EQ(pages.size(), (f->playList.size() + 49) / 50 + 1) << "one empty page ends the list";
    EXPECT_EQ(f->LockVyrSpacePlayer->m_VideoInfo, f->playList.back());
}

}  // namespace
