// Escape on a user page whose tile has its visibility list open: the list
// closes and the page stays; the next Escape is back and closes the page.
#include <gtest/gtest.h>

#include "UserFixture.h"
#include "service/VyrTouch.h"

namespace vyrtest {
namespace {

class DropdownEscape : public UserPageTest {};

TEST_F(DropdownEscape, EscapeClosesTheOpenListBeforeThePage) {
    auto work = Video("p1");
    work->is_public = false;
    users->queued["GetMyPrivateVideos"] = {{1, VideoPage({work})}};
    SignIn("1001", "Lin");
    pages->OpenUserPage(config->m_localUserInfo(), true);
    UserPageController* page = top();
    ASSERT_TRUE(page);
    page->OnClickUserVideoButtons(1);
    ASSERT_TRUE(tickUntilTiles(page, 1, 1));
    engine::ui::Dropdown* list = tiles(page, 1)[0]->Dropdown_Public.get();
    ASSERT_TRUE(list);
    list->show();
    ASSERT_TRUE(list->isExpanded());
    tick();

    auto tap = [&] {
        engine.input().pressKey(engine::Key::Escape);
        tick();
        engine.input().releaseKey(engine::Key::Escape);
        frames(3);
    };
    tap();
    EXPECT_FALSE(list->isExpanded());
    EXPECT_TRUE(page->IsOpen) << "the page stays";
    tap();
    EXPECT_FALSE(page->IsOpen) << "then Escape is back";
}

}  // namespace
}  // namespace vyrtest
