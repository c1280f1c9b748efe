#include "players/PlayerKeyBindings.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/ScrollRect.h"
#include "feed/VyrSpacePlayer.h"
#include "feed/VyrSpacePlayerManager.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "local/VyrPlayerUIManager.h"
#include "players/FilmPlayer.h"
#include "players/PlayerHotkeys.h"

namespace {
constexpr int kTextPreviousNextVideo = 919;
}

PlayerHotkeys* AttachFilmKeys(FilmPlayer& film) {
    auto* keys = film.object().addComponent<PlayerHotkeys>();
    engine::Ref<FilmPlayer> ref(&film);
    keys->player = [ref] { return ref ? ref->m_Player() : nullptr; };
    keys->togglePlay = [ref] { if (ref) ref->OnClickButtonPlayVideo(); };
    keys->onAction = [ref] { if (ref) ref->OnClickShowCanvasVideoControl(); };
    return keys;
}

PlayerHotkeys* AttachFeedKeys(VyrSpacePlayerSlideCtrl& feed, engine::ui::ScrollRect* scroll) {
    engine::SceneObject* root = feed.parentVyrSpacePlayerSlide.get();
    // On the feed's root: hidden under a user page, the keys rest with it.
    auto* keys = (root ? *root : feed.object()).addComponent<PlayerHotkeys>();
    engine::Ref<VyrSpacePlayerSlideCtrl> ref(&feed);
    auto centre = [ref]() -> VyrSpacePlayer* { return ref ? ref->LockVyrSpacePlayer.get() : nullptr; };
    keys->player = [centre] {
        VyrSpacePlayer* p = centre();
        return p ? p->m_Player() : nullptr;
    };
    keys->togglePlay = [centre] { if (VyrSpacePlayer* p = centre()) p->OnClickButtonPlayVideo(); };
    keys->inFront = [ref] {
        if (!VyrSpacePlayerManager::hasInstance()) return true;
        return VyrSpacePlayerManager::instance()->lockPlayer.get() == ref.get();
    };
    keys->arrowsTaken = [] { return PlayerHotkeys::Arrows::UpDown; };
    keys->takenArrowsText = kTextPreviousNextVideo;
    keys->stepVideo = [ref](int step) {
        if (!ref) return;
        if (step > 0) ref->OnClickButtonVideoNext();
        else ref->OnClickButtonVideoLast();
    };
    if (scroll) scroll->takesWheel = false;
    return keys;
}

PlayerHotkeys* AttachLocalKeys(VyrPlayerUIManager& local) {
    auto* keys = local.object().addComponent<PlayerHotkeys>();
    engine::Ref<VyrPlayerUIManager> ref(&local);
    keys->player = [ref] { return ref ? ref->m_Player.get() : nullptr; };
    keys->togglePlay = [ref] { if (ref) ref->TogglePlayPause(); };
    keys->seekBy = [ref](double s) { if (ref) ref->SeekRelative(float(s)); };
    keys->onAction = [ref] { if (ref) ref->ClickScreen(); };
    return keys;
}
