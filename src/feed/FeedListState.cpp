/*
 * Late in the frame, onLateUpdate compares the feed's list with the loader's flags and picks what
 * the state view shows: nothing, a failure, loading or an empty list. The backdrop and the objects
 * in hiddenWhileShown then follow the view's resulting state. Without a view or a feed nothing
 * changes, while a missing loader counts as having nothing more to load.
 */
#include "feed/FeedListState.h"

#include "engine/core/SceneObject.h"
#include "feed/LoadVyrSpaceVideoInfo.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"

// One entry with an id, a video_url or a vod_videoid is enough; null entries are skipped.
bool FeedListState::HasPlayable(const VyrSpacePlayerSlideCtrl& feed) {
    for (const auto& v : feed.playList)
        if (v && (!v->id.empty() || !v->video_url.empty() || !v->vod_videoid.empty())) return true;
    return false;
}

LoadVyrSpaceVideoInfo* FeedListState::Loader() const { return getComponent<LoadVyrSpaceVideoInfo>(); }

void FeedListState::onStart() {
    // The subscription holds a Ref instead of this, so a click after the component is gone does
    // nothing.
    engine::Ref<FeedListState> self(this);
    if (ListStateView* v = stateView.get())
        v->onRetry.subscribe([self] {
            if (FeedListState* s = self.get()) s->Retry();
        });
}

void FeedListState::Retry() {
    if (LoadVyrSpaceVideoInfo* loader = Loader()) loader->RetryNow();
}

void FeedListState::onLateUpdate() {
    ListStateView* view = stateView.get();
    const VyrSpacePlayerSlideCtrl* feed = getComponent<VyrSpacePlayerSlideCtrl>();
    if (!view || !feed) return;
    const LoadVyrSpaceVideoInfo* loader = Loader();
    const bool more = loader && !loader->isEnd() && !loader->loadsNothing();
    if (HasPlayable(*feed)) {
        view->Hide();
    } else if (more && loader->lastFailure() != LoadFailure::None) {
        const LoadFailure why = loader->lastFailure();
        // A countdown of -1 stands for a retry already in flight, when there is no next attempt to
        // count down to.
        view->ShowFailed(ListStateView::FailureTitle(why), why, loader->lastHttpStatus(),
                         loader->isLoading() ? -1.0f : float(loader->nextAttemptIn()));
    } else if (more) {
        view->ShowLoading();
    } else if (loader && loader->loadTag == "SearchVideo" && !loader->searchKeyword.empty()) {
        view->ShowEmpty(ListStateView::Format(ListStateView::Text(ListStateView::kNoResultsFor, "No results for “{0}”"),
                                              loader->searchKeyword),
                        ListStateView::Text(ListStateView::kNoResultsDetail, "Check the spelling or try other words."));
    } else {
        view->ShowEmpty(ListStateView::Text(ListStateView::kNothingHere, "No videos here yet"));
    }
    const bool shown = view->state() != ListStateView::State::Hidden;
    if (engine::SceneObject* b = Panel_Backdrop.get()) {
        if (b->activeSelf() != shown) b->setActive(shown);
    }
    HideOthers(shown);
}

// Called each frame, so it records only objects it switches off itself. One that was already
// inactive stays out of hidden_ and is not switched on later.
void FeedListState::HideOthers(bool shown) {
    if (shown) {
        for (const auto& ref : hiddenWhileShown) {
            engine::SceneObject* o = ref.get();
            if (!o || !o->activeSelf()) continue;
            o->setActive(false);
            hidden_.push_back(ref);
        }
    } else if (!hidden_.empty()) {
        for (const auto& ref : hidden_)
            if (engine::SceneObject* o = ref.get()) o->setActive(true);
        hidden_.clear();
    }
}
