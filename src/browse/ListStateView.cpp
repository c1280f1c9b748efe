/*
 * Turns the owner's choice of state into panel, spinner, failure mark, retry button and texts.
 * ShowLoading, ShowEmpty, ShowFailed and Hide all end in Apply, which remembers what it last set
 * and touches the scene only on a difference, so they can be called every frame. Pressing the
 * retry button only raises onRetry; the load itself is up to whoever subscribes.
 */
#include "browse/ListStateView.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "i18n/LanguageText.h"

void ListStateView::onCreate() {
    engine::Ref<ListStateView> self(this);
    if (engine::ui::Button* b = Button_Retry.get()) {
        b->onClick().subscribe([self] {
            if (ListStateView* v = self.get()) v->onRetry.invoke();
        });
        if (engine::ui::Text* label = b->object().getComponentInChildren<engine::ui::Text>(true))
            label->setText(Text(kTryAgain, "Try again"));
    }
    // applied_ is still false unless a state was set earlier, so this reaches the scene parts
    // although state_ already reads Hidden.
    Apply(State::Hidden, "", "");
}

std::string ListStateView::Text(int id, const std::string& fallback) { return CurrentLanguageText(id, fallback); }

std::string ListStateView::Format(const std::string& pattern, const std::string& value) {
    return FillPlaceholder(pattern, value);
}

std::string ListStateView::FailureTitle(LoadFailure why) {
    switch (why) {
        case LoadFailure::Timeout: return Text(kTimeout, "The video service is taking too long to answer");
        case LoadFailure::HttpStatus:
        case LoadFailure::Refused: return Text(kServiceError, "The video service ran into a problem");
        case LoadFailure::Unreadable: return Text(kUnreadable, "The video service sent an answer this app can't read");
        // Covers Unreachable and also None, so a failure without a reason still gets a title.
        default: return Text(kUnreachable, "Couldn't reach the video service");
    }
}

std::string ListStateView::FailureDetail(LoadFailure why, long httpStatus) {
    switch (why) {
        case LoadFailure::HttpStatus:
            return Format(Text(kServiceErrorDetail, "It answered with error {0}."), std::to_string(httpStatus));
        case LoadFailure::Unreachable:
        case LoadFailure::Timeout: return Text(kUnreachableDetail, "Check the network connection.");
        // Refused and Unreadable have no detail; ShowFailed then shows the retry sentence alone,
        // or nothing.
        default: return "";
    }
}

void ListStateView::ShowLoading() { Apply(State::Loading, Text(kLoading, "Loading…"), ""); }

void ListStateView::ShowEmpty(const std::string& title, const std::string& detail) {
    Apply(State::Empty, title, detail);
}

void ListStateView::ShowFailed(const std::string& title, LoadFailure why, long httpStatus, float retryInSeconds) {
    std::string detail = FailureDetail(why, httpStatus);
    std::string when;
    // Zero leaves the sentence out. Positive times are rounded up, so 2.3 reads 3 and 0.2 reads 1,
    // never 0; the text, and with it the scene, changes about once a second during a countdown.
    if (retryInSeconds < 0) when = Text(kRetrying, "Trying again…");
    else if (retryInSeconds > 0)
        when = Format(Text(kRetryIn, "Trying again in {0} s."), std::to_string(int(std::ceil(retryInSeconds))));
    if (!when.empty()) {
        // Sentences that end in a full-width stop run on without a space.
        const bool wide = detail.size() >= 3 && detail.compare(detail.size() - 3, 3, "。") == 0;
        // The full-width stop takes three bytes in UTF-8, hence the look at the last three. Other
        // endings get a space: "Check the network connection. Trying again in 3 s."
        detail = detail.empty() ? when : detail + (wide ? "" : " ") + when;
    }
    Apply(State::Failed, title, detail);
}

void ListStateView::Hide() { Apply(State::Hidden, "", ""); }

void ListStateView::Apply(State state, const std::string& title, const std::string& detail) {
    // The texts are compared as well as the state, because a countdown changes the detail while
    // the state stays Failed.
    if (applied_ && state == state_ && title == title_ && detail == detail_) return;
    applied_ = true;
    state_ = state;
    title_ = title;
    detail_ = detail;
    if (engine::SceneObject* p = Panel_State.get()) p->setActive(state != State::Hidden);
    if (engine::SceneObject* s = Spinner.get()) s->setActive(state == State::Loading);
    if (engine::SceneObject* i = Image_Failed.get()) i->setActive(state == State::Failed);
    if (engine::ui::Button* b = Button_Retry.get()) b->object().setActive(state == State::Failed);
    if (engine::ui::Text* t = Text_Title.get()) t->setText(title);
    if (engine::ui::Text* t = Text_Detail.get()) t->setText(detail);
}
