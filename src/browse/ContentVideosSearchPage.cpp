/*
 * Lists the videos that match the search box's text. The UI manager's event passes each text to
 * ActionSearchBoxKey, which opens or closes the panel and, for a new text, resets the paging state
 * and restarts the list. LoadVideosData then requests pages for SearchBoxKey, and the empty-state
 * texts name what was searched for.
 */
#include "browse/ContentVideosSearchPage.h"

#include "browse/VideoListReply.h"
#include "browse/VyrVideoUIManager.h"
#include "content/VyrVideoAPI.h"

void ContentVideosSearchPage::OnContentCreate() {
    InitData();
    engine::Ref<ContentVideosSearchPage> self(this);
    if (VyrVideoUIManager* ui = VyrVideoUIManager::instance())
        ui->ActionSearchOnValueChanged.subscribe([self](const std::string& key) {
            if (ContentVideosSearchPage* p = self.get()) p->ActionSearchBoxKey(key);
        });
    ContentMaxCount = 400;
    templatePath = "Prefabs/";
    templateName = "PreVideoSearchPage";
}

void ContentVideosSearchPage::InitData() {
    loadPagesize = 6;
    pageIndex = 1;
    isLoadVideoIng = false;
    // Together with pageIndex = 1 this makes the first request ask for page 1; left true, it would
    // skip to page 2.
    canAddPageIndex = false;
    isLoadPageEnd = false;
}

void ContentVideosSearchPage::ActionSearchBoxKey(const std::string& key) {
    if (key.empty()) CloseContent();
    else OpenContent();
    // An unchanged text keeps the list and its paging. An empty text is stored like any other, so
    // "cat", "", "cat" starts the second "cat" afresh.
    if (key == SearchBoxKey) return;
    SearchBoxKey = key;
    // The reset comes before the restart because a leftover isLoadPageEnd from the old text would
    // make LoadVideosData return at once.
    InitData();
    InitContent();
}

void ContentVideosSearchPage::LoadVideosData(int pageSize) {
    if (isLoadVideoIng || isLoadPageEnd) return;
    isLoadVideoIng = true;
    if (canAddPageIndex) {
        canAddPageIndex = false;
        ++pageIndex;
    }
    engine::Ref<ContentVideosSearchPage> self(this);
    startRoutine(LumoraSpace::VyrVideoAPI::IEQueryVideos(
        SearchBoxKey, pageIndex, pageSize, [self](int code, const std::optional<std::string>& text) {
            ContentVideosSearchPage* page = self.get();
            if (!page) return;
            page->isLoadVideoIng = false;
            VideoListReply reply = VideoListReply::Read("ContentVideosSearchPage", code, text);
            if (!reply.ok) {
                page->LoadFailed(reply.failure, reply.httpStatus);
                return;
            }
            page->LoadSucceeded();
            if (reply.root.data.empty()) {
                page->isLoadPageEnd = true;
                return;
            }
            page->AddContentPreVideos(reply.root.data, ToString(LumoraSpace::EnumVideoTag::SearchVideo));
            page->canAddPageIndex = true;
        }));
}

std::string ContentVideosSearchPage::EmptyTitle() const {
    return ListStateView::Format(ListStateView::Text(ListStateView::kNoResultsFor, "No results for “{0}”"),
                                 SearchBoxKey);
}

std::string ContentVideosSearchPage::EmptyDetail() const {
    return ListStateView::Text(ListStateView::kNoResultsDetail, "Check the spelling or try other words.");
}
