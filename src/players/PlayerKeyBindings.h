#pragma once
// Puts the desktop player keys (PlayerHotkeys) on each player screen and
// wires them to what that screen already has: the film's play button and
// panel, the feed's centre player and slides, the local player's own
// play/pause and seek. The scene builders call these once per screen.
class FilmPlayer;
class PlayerHotkeys;
class VyrPlayerUIManager;
class VyrSpacePlayerSlideCtrl;
namespace engine::ui {
class ScrollRect;
}

PlayerHotkeys* AttachFilmKeys(FilmPlayer& film);
// Up and Down stay the feed's previous / next video; the wheel steps videos too.
PlayerHotkeys* AttachFeedKeys(VyrSpacePlayerSlideCtrl& feed, engine::ui::ScrollRect* scroll);
PlayerHotkeys* AttachLocalKeys(VyrPlayerUIManager& local);
