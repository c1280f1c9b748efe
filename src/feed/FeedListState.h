#pragma once
// What a feed shows while it has no video to play: loading while its first
// page is on its way, failed (why, when it tries again, and a button that
// tries at once) when the list could not be had, empty when the list has
// nothing in it. A backdrop covers the feed's empty players meanwhile. Sits
// on the feed's object and reads the feed and its loader every frame; main
// thread only.
#include <vector>

#include "browse/ListStateView.h"
#include "engine/core/Component.h"

class LoadVyrSpaceVideoInfo;
class VyrSpacePlayerSlideCtrl;

class FeedListState : public engine::Component {
public:
    engine::Ref<ListStateView> stateView;
    // Shown whenever the state view is: hides the feed's pictures behind it.
    engine::Ref<engine::SceneObject> Panel_Backdrop;
    // Hidden while the state view shows (the next/last arrows have nothing
    // to move to), and shown again only if this hid them.
    std::vector<engine::Ref<engine::SceneObject>> hiddenWhileShown;

    // Whether some entry of the feed's list can be played.
    static bool HasPlayable(const VyrSpacePlayerSlideCtrl& feed);

protected:
    void onStart() override;
    void onLateUpdate() override;

private:
    void Retry();
    LoadVyrSpaceVideoInfo* Loader() const;
    void HideOthers(bool shown);
    std::vector<engine::Ref<engine::SceneObject>> hidden_;  // what this hid
};
