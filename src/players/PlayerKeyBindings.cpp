/*
 * Adds a PlayerHotkeys component to each of the three player screens and fills its callbacks with
 * calls into that screen's objects. The callbacks outlive these functions, so they capture
 * engine::Ref handles and copies, not the reference parameters. What a screen leaves unset falls
 * back to PlayerHotkeys: film and feed set no seekBy, so their seeks go straight to the media
 * player.
 */
#include "players/PlayerKeyBindings.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/ScrollRect.h"
#include "feed/VyrSpacePlayer.h"
#include "feed/VyrSpacePlayerManager.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "local/VRModuleController.h"
#include "local/VyrPlayerUIManager.h"
#include "players/FilmPlayer.h"
#include "players/PlayerHotkeys.h"

namespace {
// These repeat kHelpPrevNext, kHelpFiles and kHelpTurnView, which are local to PlayerHotkeys.cpp;
// a change of numbering there has to be made here too.
constexpr int kTextPreviousNextVideo = 919;
constexpr int kTextPreviousNextFile = 937;
constexpr int kTextTurnTheView = 932;
}  // namespace

PlayerHotkeys* AttachFilmKeys(FilmPlayer& film) {
    auto* keys = film.object().addComponent<PlayerHotkeys>();
    engine::Ref<FilmPlayer> ref(&film);
    keys->player = [ref] { return ref ? ref->m_Player() : nullptr; };
    keys->togglePlay = [ref] {
        if (ref) ref->OnClickButtonPlayVideo();
    };
    keys->onAction = [ref] {
        if (ref) ref->OnClickShowCanvasVideoControl();
    };
    return keys;
}

PlayerHotkeys* AttachFeedKeys(VyrSpacePlayerSlideCtrl& feed, engine::ui::ScrollRect* scroll) {
    engine::SceneObject* root = feed.parentVyrSpacePlayerSlide.get();
    // On the feed's root: hidden under a user page, the keys rest with it.
    auto* keys = (root ? *root : feed.object()).addComponent<PlayerHotkeys>();
    engine::Ref<VyrSpacePlayerSlideCtrl> ref(&feed);
    // Looked up on each call, so the keys follow whichever player LockVyrSpacePlayer holds at that
    // moment.
    auto centre = [ref]() -> VyrSpacePlayer* { return ref ? ref->LockVyrSpacePlayer.get() : nullptr; };
    keys->player = [centre] {
        VyrSpacePlayer* p = centre();
        return p ? p->m_Player() : nullptr;
    };
    keys->togglePlay = [centre] {
        if (VyrSpacePlayer* p = centre()) p->OnClickButtonPlayVideo();
    };
    keys->inFront = [ref] {
        // Without a manager there is nothing to compare with, and the feed counts as in front.
        if (!VyrSpacePlayerManager::hasInstance()) return true;
        return VyrSpacePlayerManager::instance()->lockPlayer.get() == ref.get();
    };
    keys->arrowsTaken = [] { return PlayerHotkeys::Arrows::UpDown; };
    // The same id as stepText, which makes the help put the arrows and the page keys in one row.
    keys->takenArrowsText = kTextPreviousNextVideo;
    keys->stepItem = [ref](int step) {
        if (!ref) return;
        if (step > 0) ref->OnClickButtonVideoNext();
        else ref->OnClickButtonVideoLast();
    };
    keys->stepText = kTextPreviousNextVideo;
    keys->wheelSteps = true;
    // Otherwise one notch would both scroll the list and step it.
    if (scroll) scroll->takesWheel = false;
    return keys;
}

PlayerHotkeys* AttachLocalKeys(VyrPlayerUIManager& local) {
    auto* keys = local.object().addComponent<PlayerHotkeys>();
    engine::Ref<VyrPlayerUIManager> ref(&local);
    keys->player = [ref] { return ref ? ref->m_Player.get() : nullptr; };
    keys->togglePlay = [ref] {
        if (ref) ref->TogglePlayPause();
    };
    keys->seekBy = [ref](double s) {
        if (ref) ref->SeekRelative(float(s));
    };
    keys->onAction = [ref] {
        if (ref) ref->ClickScreen();
    };
    // In the 360 and 180 modes the arrows turn the view (VRModuleController reads them).
    keys->arrowsTaken = [ref] {
        // Asked again at each use, so a change of mode switches the arrows between turning the
        // view and seek and volume.
        return ref && VRModuleController::IsImmersive(ref->RenderModeIndex) ? PlayerHotkeys::Arrows::All
                                                                            : PlayerHotkeys::Arrows::None;
    };
    keys->takenArrowsText = kTextTurnTheView;
    // Files given on the command line: Page Up / Page Down go through them (the first plays at start).
    const std::vector<std::string> files = app::AppSettings::Current().playFiles;
    // With a single file stepItem stays unset, so the page keys are neither held nor listed in the
    // help.
    if (files.size() > 1) {
        // Shared, so that copies of the callback work on one position.
        auto at = std::make_shared<size_t>(0);
        engine::Ref<PlayerHotkeys> self(keys);
        keys->stepItem = [ref, self, files, at](int step) {
            if (!ref) return;
            // Signed, so that stepping back from 0 gives -1 and clamps to 0 instead of wrapping.
            // With three files, a step on from index 2 stays at 2, and the check below returns
            // without reloading the file.
            long next = std::clamp(long(*at) + step, 0L, long(files.size()) - 1);
            if (size_t(next) == *at) return;
            *at = size_t(next);
            ref->SetMediaPlayerState(files[*at], 1, true, true);
            if (self)
                self->Note(std::to_string(*at + 1) + " / " + std::to_string(files.size()) + "  " +
                           std::filesystem::path(files[*at]).filename().string());
        };
        keys->stepText = kTextPreviousNextFile;
    }
    return keys;
}
