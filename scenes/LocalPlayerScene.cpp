/*
 * Builds the whole local player screen from code and wires its objects to the components that run
 * it. BuildLocalPlayerScene makes the main camera, the media player and the canvas, then fills the
 * strip (video area and playlist), the controls and the sphere view through the helpers above it.
 * The helpers hand over their widgets by setting fields on components such as VyrPlayerUIManager,
 * VyrPlaylistUI and LocalTrackMenu. Their order matters: the displays are appended to one list in
 * mode order, and the controls look up the track menu that the video area made. Playlist entries
 * come from a registered template.
 */
#include "scenes/LocalPlayerScene.h"

#include <string>
#include <utility>
#include <vector>

#include "app/VyrSpaceConfig.h"
#include "engine/core/Engine.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/PlaybackBackend.h"
#include "engine/media/RenderTextureSink.h"
#include "engine/media/SphereMaterialApplier.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "i18n/UIMultiLanguage.h"
#include "i18n/VyrSpaceLanguage.h"
#include "local/EyeMeshRenderer.h"
#include "local/EyeRawImage.h"
#include "local/LocalResumeCtrl.h"
#include "local/LocalTexts.h"
#include "local/LocalTrackMenu.h"
#include "local/LocalVideoDisplay.h"
#include "local/PlaylistVideoInfoCtrl.h"
#include "local/VRModuleController.h"
#include "local/VyrPlayer.h"
#include "scenes/SceneLayout.h"
#include "scenes/ViewObjects.h"
#include "local/VyrPlayerUIManager.h"
#include "local/VyrPlaylistUI.h"
#include "scenes/LocalPlayerIcons.h"
#include "scenes/ResumeOffer.h"
#include "players/PlayerKeyBindings.h"

namespace scenes {

namespace {

using namespace engine;
using namespace engine::ui;

// The screen is laid out for a 2560-unit-wide strip of video and playlist.
constexpr glm::vec2 kReference{2560, 1440};
constexpr float kStripTop = 270;
constexpr float kPlaylistWidth = 570;  // panel and the gap before it
constexpr float kPlaylistGap = 20;
constexpr float kDeckWidth = 1850;
// The main camera leaves this layer out and the sphere cameras draw nothing else, so the sphere
// shows only through their pictures.
constexpr int kSphereLayer = 9;
constexpr float kSphereRadius = 50;

// Language IDs of the captions.
constexpr int kIdLocalVideos = 301;
constexpr int kIdPlaylist = 302;
constexpr int kIdNoVideos = 303;
constexpr int kIdScanning = 304;
constexpr int kIdDisplayMode = 305;
constexpr int kIdCannotPlay = 313;
constexpr int kIdChooseVideo = 800;

// Fixed-size rectangle from the parent's top-left corner.
std::optional<std::string> Localized(int id) {
    // Each missing stage, an empty text included, gives nullopt, so callers can keep the text they
    // already have.
    if (!VyrSpaceConfig::hasInstance()) return std::nullopt;
    VyrSpaceLanguage* language = VyrSpaceConfig::instance()->m_Language.get();
    if (!language) return std::nullopt;
    auto text = language->GetLanguageInfoById(id);
    if (text && text->empty()) return std::nullopt;
    return text;
}

// The playlist's status lines in the UI language, once the language component
// is up and again when it changes; the built-in English stays where the table
// has no text.
class PlaylistStatusCaptions : public Component {
public:
    Ref<VyrPlaylistUI> playlist;

protected:
    void onStart() override { apply(); }
    // Asked again each frame because the language may not be known at the start and may change
    // later; apply() returns early when nothing is new.
    void onLateUpdate() override { apply(); }

private:
    void apply() {
        VyrPlaylistUI* p = playlist.get();
        const std::string language = LocalTexts::LanguageType();
        // An empty language type means the language is not known yet. Nothing is remembered in
        // that case, or while the playlist is unset, so the next frame tries again.
        if (!p || language.empty() || language == shown_) return;
        // Noted before the lookups: an ID without a text leaves its field as it was and is not
        // looked up again until the language changes.
        shown_ = language;
        if (auto text = Localized(kIdScanning)) p->statusScanning = *text;
        if (auto text = Localized(kIdNoVideos)) p->statusEmpty = *text;
        if (auto text = Localized(LocalTexts::kLookedIn)) p->statusLookedIn = *text;
    }

    std::string shown_;
};

// Video on the left taking what the playlist leaves; inactive children take no room.
class VideoAndPlaylistLayout : public LayoutGroup {
public:
    Ref<SceneObject> flexible;
    float gap = kPlaylistGap;

    void layoutChildren(RectTransform& self) override {
        // Two passes: the first adds up the fixed widths and counts the active children, the
        // second places them from left to right. The flexible width needs both sums before the
        // first child can be placed.
        Rect r = self.rect();
        float fixed = 0;
        int active = 0;
        for (size_t i = 0; i < object().childCount(); ++i) {
            SceneObject* c = object().child(i);
            if (!c->activeSelf()) continue;
            ++active;
            if (c != flexible.get()) fixed += rectOf(*c).sizeDelta().x;
        }
        float x = 0;
        for (size_t i = 0; i < object().childCount(); ++i) {
            SceneObject* c = object().child(i);
            if (!c->activeSelf()) continue;
            RectTransform& cr = rectOf(*c);
            // In a strip 1850 wide with the playlist shown, the video gets 1850 - 550 - 20 * 1 =
            // 1280; with the playlist inactive there is no gap and it gets all 1850. The floor of
            // 0 prevents a negative width in a strip too narrow for the fixed children.
            float w = c == flexible.get() ? std::max(0.0f, r.width - fixed - gap * float(active - 1))
                                          : cr.sizeDelta().x;
            // Left edge, full height: both x anchors are equal, so sizeDelta.x is the plain width
            // and the next layout reads back the same value for a fixed child. The y of 0 then
            // means the strip's own height.
            cr.setAnchors({0, 0}, {0, 1});
            cr.setPivot({0, 0.5f});
            cr.setAnchoredPosition({x, 0});
            cr.setSizeDelta({w, 0});
            x += w + gap;
        }
    }
};

// Adds an icon centred in its parent. It is no raycast target, so a tap on the picture goes to the
// button around it. Each call draws a fresh sprite at MakeLocalIcon's default 96 pixels, whatever
// the display size.
Image* icon(UiFactory& f, SceneObject* parent, LocalIcon kind, float size, glm::vec4 color) {
    SceneObject* o = f.engine().createObject("Icon", parent);
    rectOf(*o).place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {size, size});
    auto* img = o->addComponent<Image>();
    img->setSprite(MakeLocalIcon(kind));
    img->setColor(color);
    img->setRaycastTarget(false);
    return img;
}

// A round button: the theme's disc as background and tap target, with the icon as a child. It gets
// no "Text" child here, so Built::label(Button*) can't be used on it.
Button* localIconButton(UiFactory& f, SceneObject* parent, const std::string& name, LocalIcon kind, float size,
                        glm::vec4 background, float iconSize) {
    SceneObject* o = f.panel(parent, name, background);
    o->getComponent<Image>()->setSprite(f.theme().disc);
    rectOf(*o).setSizeDelta({size, size});
    auto* b = o->addComponent<Button>();
    b->setTargetGraphic(o->getComponent<Image>());
    b->colors().highlighted = {1.15f, 1.15f, 1.15f, 1.0f};
    b->colors().pressed = {0.8f, 0.8f, 0.8f, 1.0f};
    b->colors().selected = {1, 1, 1, 1};
    icon(f, o, kind, iconSize, f.theme().textPrimary);
    return b;
}

// A full-size invisible button that takes taps.
Button* touchArea(UiFactory& f, SceneObject* parent, const std::string& name) {
    SceneObject* o = f.panel(parent, name, {0, 0, 0, 0});
    rectOf(*o).stretch();
    auto* b = o->addComponent<Button>();
    b->setTargetGraphic(o->getComponent<Image>());
    b->setTransition(Transition::None);
    return b;
}

// A black card with the video picture stretched over it. Neither takes taps, so they can reach the
// touch area behind. With followsLayout the picture can differ per eye, and the layout starts as
// side by side to go with the half-width sourceRect its caller passes.
SceneObject* flatDisplay(UiFactory& f, SceneObject* parent, const std::string& name, media::MediaPlayer* player,
                         glm::vec4 sourceRect, bool followsLayout = false) {
    SceneObject* o = f.panel(parent, name, {0, 0, 0, 1}, f.theme().card);
    rectOf(*o).stretch();
    o->getComponent<Image>()->setRaycastTarget(false);
    SceneObject* picture = f.engine().createObject("RawImage_Video", o);
    rectOf(*picture).stretch();
    RawImage* raw = followsLayout ? picture->addComponent<EyeRawImage>() : picture->addComponent<RawImage>();
    raw->setRaycastTarget(false);
    auto* display = o->addComponent<LocalVideoDisplay>();
    display->setPlayer(player);
    display->RawImage_Video = raw;
    display->sourceRect = sourceRect;
    display->followsLayout = followsLayout;
    if (followsLayout) display->layout = media::StereoLayout::SideBySide;
    return o;
}

// Passed through the builders: captions is the status component that buildPlaylist points at its
// playlist, and label() ties a text to a language ID.
struct Built {
    PlaylistStatusCaptions* captions = nullptr;
    // The label fills itself from the language table.
    void label(Text* t, int id) { t->object().addComponent<UIMultiLanguage>()->Id = id; }
    void label(Button* b, int id) { label(b->object().find("Text")->getComponent<Text>(), id); }
};

// Builds the playlist panel with fixed sizes and hands its parts to a VyrPlaylistUI on the same
// object. The entries are not made here: the grid starts empty and the status line hidden.
VyrPlaylistUI* buildPlaylist(UiFactory& f, SceneObject* strip, Built& built) {
    const Theme& th = f.theme();
    SceneObject* panel = f.panel(strip, "Panel_Playlist", th.surface, th.card);
    // The width of 550 (570 - 20) is what VideoAndPlaylistLayout reads as this child's fixed
    // share; the layout adds the gap itself. The height is replaced by the strip's.
    rectOf(*panel).setSizeDelta({kPlaylistWidth - kPlaylistGap, 720});
    auto* ui = panel->addComponent<VyrPlaylistUI>();

    SceneObject* titleIcon = f.engine().createObject("Playlist Icon", panel);
    at(titleIcon, 28, 24, 40, 40);
    icon(f, titleIcon, LocalIcon::Playlist, 40, th.accent);
    Text* title = f.text(panel, "Text_Title", "Playlist", 32, th.textPrimary, TextAnchor::MiddleLeft, true);
    at(&title->object(), 82, 20, 360, 48);
    built.label(title, kIdPlaylist);
    Button* close = localIconButton(f, panel, "Button_ClosePlaylist", LocalIcon::Close, 56, th.surfaceRaised, 34);
    rectOf(close->object()).place({1, 1}, {1, 1}, {-20, -16}, {56, 56});

    ScrollView sv = f.scrollView(panel, "ScrollView_Playlist");
    at(sv.root, 16, 88, kPlaylistWidth - kPlaylistGap - 32, 616);
    auto* grid = sv.content->object().addComponent<GridLayoutGroup>();
    grid->cellSize = {kPlaylistWidth - kPlaylistGap - 32, 168};
    grid->spacing = {0, 14};
    grid->constraintCount = 1;
    grid->fitHeight = true;

    Text* status = f.text(panel, "Text_Status", "", 26, th.textSecondary, TextAnchor::MiddleCenter);
    at(&status->object(), 16, 200, kPlaylistWidth - kPlaylistGap - 32, 360);
    status->setWrap(true);
    status->object().setActive(false);

    ui->ScrollView_Playlist = sv.scrollRect;
    ui->ContentPlaylist = grid;
    ui->Button_ClosePlaylist = close;
    ui->Text_Status = status;
    built.captions->playlist = ui;
    return ui;
}

// Builds what takes the left part of the strip, from back to front: the two flat displays, the
// idle panel, the controls' tint, the error box, the subtitle line and the resume offer. Later
// children lie over earlier ones, so the order of creation is the drawing order.
SceneObject* buildVideoArea(UiFactory& f, SceneObject* strip, media::MediaPlayer* player, VyrPlayerUIManager* ui,
                            Built& built) {
    const Theme& th = f.theme();
    SceneObject* area = f.engine().createObject("VideoArea", strip);
    rectOf(*area);

    // First two of four displays: flat is index 0, side by side 1; buildSphere appends sphere and
    // dome as 2 and 3. The mode buttons are made in the same order, so keep both lists in step.
    ui->VideoDisplays.push_back(flatDisplay(f, area, "Display_Flat", player, {0, 0, 1, 1}));
    // Each eye its own half; the mono window shows the left eye's.
    ui->VideoDisplays.push_back(flatDisplay(f, area, "Display_SideBySide", player, {0, 0, 0.5f, 1}, true));
    // Over the displays while nothing is open.
    SceneObject* idle = f.panel(area, "Panel_Idle", th.surface, th.card);
    rectOf(*idle).stretch();
    idle->getComponent<Image>()->setRaycastTarget(false);
    SceneObject* idleIcon = f.engine().createObject("Film", idle);
    rectOf(*idleIcon).place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {160, 160});
    icon(f, idleIcon, LocalIcon::Film, 160, th.textSecondary);
    Text* hint = f.text(idle, "Text_Hint", "Choose a video from the playlist", 32, th.textSecondary,
                        TextAnchor::MiddleCenter);
    rectOf(hint->object()).place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, -70}, {1000, 50});
    built.label(hint, kIdChooseVideo);


    SceneObject* tint = f.panel(area, "Panel_PlayerControls", {0, 0, 0, 0}, th.card);
    rectOf(*tint).stretch();
    tint->getComponent<Image>()->setRaycastTarget(false);
    ui->Panel_PlayerControls = tint->getComponent<Image>();

    // An error box in spite of its name: a fixed message above a second, empty line in the danger
    // colour. It starts hidden. A stereo picture's real subtitles use the separate line below.
    SceneObject* subtitles = f.panel(area, "Subtitles", {0.10f, 0.07f, 0.09f, 0.92f}, th.card);
    rectOf(*subtitles).place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 150});
    subtitles->getComponent<Image>()->setRaycastTarget(false);
    Text* message = f.text(subtitles, "Text_Message", "This video can't be played", 30, th.textPrimary,
                           TextAnchor::MiddleCenter, true);
    at(&message->object(), 20, 26, 600, 46);
    built.label(message, kIdCannotPlay);
    Text* code = f.text(subtitles, "Text", "", 24, th.danger, TextAnchor::MiddleCenter);
    at(&code->object(), 20, 82, 600, 40);
    subtitles->setActive(false);
    ui->Subtitles = subtitles;

    // A stereo picture's subtitles, over it (a mono picture has them drawn in).
    Text* subtitleLine = f.text(area, "Text_SubtitleLine", "", 40, th.textPrimary, TextAnchor::LowerCenter, true);
    rectOf(subtitleLine->object()).place({0.5f, 0}, {0.5f, 0}, {0, 60}, {1400, 160});
    subtitleLine->setWrap(true);
    subtitleLine->object().setActive(false);

    // Offered when a file with a kept position opens.
    BuildResumeOffer(f, area, {0.5f, 0}, {0, 40})->vyrPlayerUIManager = ui;
    ui->Panel_Idle = idle;
    // The track menu lives on the area, while its button and panel are made later in
    // buildControls, which finds this component through the canvas. So the video area has to be
    // built first.
    auto* tracks = area->addComponent<LocalTrackMenu>();
    tracks->vyrPlayerUIManager = ui;
    tracks->Text_SubtitleLine = subtitleLine;
    return area;
}

// Builds the header, track menu and deck under one Player_Controls object, which ui holds as a
// whole. Positions are fixed numbers in the 2560 x 1440 reference space.
void buildControls(UiFactory& f, SceneObject* canvas, VyrPlayerUIManager* ui, VyrPlayer* player, Built& built) {
    const Theme& th = f.theme();
    SceneObject* controls = f.engine().createObject("Player_Controls", canvas);
    rectOf(*controls).stretch();
    ui->Player_Controls = controls;

    // Header.
    Button* back = localIconButton(f, controls, "Button_Back", LocalIcon::Back, 88, th.surfaceRaised, 48);
    at(&back->object(), 96, 96, 88, 88);
    player->Button_Back = back;
    Text* title = f.text(controls, "Text_Title", "Local videos", 44, th.textPrimary, TextAnchor::MiddleLeft, true);
    at(&title->object(), 212, 92, 1400, 56);
    built.label(title, kIdLocalVideos);
    Text* file = f.text(controls, "Text_VideoTitle", "", 28, th.textSecondary, TextAnchor::MiddleLeft);
    at(&file->object(), 212, 148, 1800, 40);
    ui->Text_VideoTitle = file;

    // Track menu: audio tracks and subtitles of the open file.
    LocalTrackMenu* trackMenu = canvas->getComponentInChildren<LocalTrackMenu>(true);
    Button* tracksButton = f.button(controls, "Button_Tracks", "Audio & subtitles", false);
    tracksButton->object().getComponent<Image>()->setSprite(th.pill);
    built.label(tracksButton, LocalTexts::kTracks);
    rectOf(tracksButton->object()).place({1, 1}, {1, 1}, {-96, -104}, {320, 72});
    SceneObject* tracksPanel = f.panel(controls, "Panel_Tracks", glm::vec4(glm::vec3(th.surface), 0.96f), th.card);
    // Hung from the top right corner like the button: that ends 104 + 72 = 176 below the top, so
    // the panel at 190 leaves 14 between them.
    rectOf(*tracksPanel).place({1, 1}, {1, 1}, {-96, -190}, {760, 700});
    Text* audioTitle = f.text(tracksPanel, "Text_Audio", "Audio", 28, th.textSecondary, TextAnchor::MiddleLeft, true);
    at(&audioTitle->object(), 28, 20, 330, 40);
    built.label(audioTitle, LocalTexts::kAudio);
    Text* subtitleTitle = f.text(tracksPanel, "Text_Subtitles", "Subtitles", 28, th.textSecondary,
                                 TextAnchor::MiddleLeft, true);
    at(&subtitleTitle->object(), 392, 20, 330, 40);
    built.label(subtitleTitle, LocalTexts::kSubtitles);
    SceneObject* audioList = f.engine().createObject("Content_Audio", tracksPanel);
    at(audioList, 28, 72, 330, 520);
    SceneObject* subtitleList = f.engine().createObject("Content_Subtitles", tracksPanel);
    at(subtitleList, 392, 72, 340, 520);
    Text* note = f.text(tracksPanel, "Text_TrackNote", "", 20, th.danger, TextAnchor::UpperLeft);
    at(&note->object(), 28, 600, 704, 90);
    note->setWrap(true);
    if (trackMenu) {
        trackMenu->Button_Tracks = tracksButton;
        trackMenu->Panel_Tracks = tracksPanel;
        trackMenu->Content_Audio = audioList;
        trackMenu->Content_Subtitles = subtitleList;
        trackMenu->Text_TrackNote = note;
    }

    // Deck below the strip, as wide as video and playlist together, on a card
    // that keeps it readable over the sphere view.
    SceneObject* card = f.panel(controls, "Panel_Deck", glm::vec4(glm::vec3(th.surface), 0.92f), th.card);
    // The top lies 270 + 720 + 36 = 1026 below the canvas top. The 720 is typed in here and for
    // the deck, while the strip takes its height from VyrPlayerUIManager::kHeight, so a change
    // there must be carried over by hand. The 64 extra units give 32 on each side of the deck.
    rectOf(*card).place({0.5f, 1}, {0.5f, 1}, {0, -(kStripTop + 720 + 36)}, {kDeckWidth + 64, 262});
    card->getComponent<Image>()->setRaycastTarget(false);
    SceneObject* deck = f.engine().createObject("Deck", controls);
    rectOf(*deck).place({0.5f, 1}, {0.5f, 1}, {0, -(kStripTop + 720 + 52)}, {kDeckWidth, 330});

    Slider* slider = f.slider(deck, "Slider_PlayProgress", 0);
    rectOf(slider->object()).place({0, 1}, {0, 1}, {0, -10}, {kDeckWidth, VyrPlayerUIManager::kSliderHeight});
    rectOf(*slider->object().find("Background")).stretch({0, 4, 0, 4});
    rectOf(*slider->object().find("Fill Area")).stretch({0, 4, 0, 4});
    slider->handleRect()->setSizeDelta({30, 30});
    ui->Slider_PlayProgress = slider;

    Text* time = f.text(deck, "Text_VideoTime", "00:00 / 00:00", 28, th.textSecondary, TextAnchor::MiddleLeft);
    at(&time->object(), 0, 44, 400, 40);
    ui->Text_VideoTime = time;

    // Centre line of the button row, measured down from the deck's top; it works because each
    // button of the row has a pivot y of 0.5. The playlist button, 80 high, spans 110 to 190 and
    // so clears the time text above it, which ends at 84.
    const float rowY = 150;
    Button* seekBack = localIconButton(f, deck, "Button_SeekBack", LocalIcon::SeekBack, 104, th.surfaceRaised, 56);
    rectOf(seekBack->object()).place({0.5f, 1}, {0.5f, 0.5f}, {-170, -rowY}, {104, 104});
    Button* playPause = localIconButton(f, deck, "Button_PlayPause", LocalIcon::Play, 140, th.accent, 72);
    rectOf(playPause->object()).place({0.5f, 1}, {0.5f, 0.5f}, {0, -rowY}, {140, 140});
    Button* seekForward = localIconButton(f, deck, "Button_SeekForward", LocalIcon::SeekForward, 104, th.surfaceRaised,
                                          56);
    rectOf(seekForward->object()).place({0.5f, 1}, {0.5f, 0.5f}, {170, -rowY}, {104, 104});
    ui->Button_SeekBack = seekBack;
    ui->Button_PlayPause = playPause;
    ui->Button_SeekForward = seekForward;
    ui->SpritePlayPause = {MakeLocalIcon(LocalIcon::Play), MakeLocalIcon(LocalIcon::Pause)};

    Button* playlist = f.button(deck, "Button_Playlist", "", false);
    rectOf(playlist->object()).place({0, 1}, {0, 0.5f}, {0, -rowY}, {250, 80});
    playlist->object().getComponent<Image>()->setSprite(th.pill);
    Text* playlistText = playlist->object().find("Text")->getComponent<Text>();
    playlistText->setText("Playlist");
    rectOf(playlistText->object()).stretch({82, 0, 20, 0});
    playlistText->setAlignment(TextAnchor::MiddleLeft);
    built.label(playlistText, kIdPlaylist);
    SceneObject* listIcon = f.engine().createObject("Playlist Icon", &playlist->object());
    rectOf(*listIcon).place({0, 0.5f}, {0, 0.5f}, {26, 0}, {40, 40});
    icon(f, listIcon, LocalIcon::Playlist, 40, th.textPrimary);
    ui->Button_Playlist = playlist;

    Text* modeCaption = f.text(deck, "Text_DisplayMode", "Display mode", 22, th.textSecondary, TextAnchor::MiddleRight);
    rectOf(modeCaption->object()).place({1, 1}, {1, 0.5f}, {0, -(rowY - 72)}, {400, 32});
    built.label(modeCaption, kIdDisplayMode);
    const char* modes[] = {"2D", "3D", "360°", "180°"};
    // The dome is the last mode, so its index plus one is the number of buttons. modes needs a
    // text for each of them, or the loop reads past its end.
    constexpr int kModes = VyrPlayerUIManager::kDomeRenderMode + 1;
    for (int i = 0; i < kModes; ++i) {
        Button* b = f.button(deck, "Button_RenderMode" + std::to_string(i), modes[i], false);
        b->object().getComponent<Image>()->setSprite(th.pill);
        // Placed from the right edge: with four modes i = 3 sits at 0, i = 2 at -150 and i = 0 at
        // -450. The width of 136 leaves 14 between buttons.
        rectOf(b->object()).place({1, 1}, {1, 0.5f}, {-(kModes - 1 - i) * 150.0f, -rowY}, {136, 72});
        ui->Buttons_RenderModes.push_back(b);
        if (i == VyrPlayerUIManager::kDomeRenderMode) built.label(b, LocalTexts::kDomeMode);
    }
    // The picture's stereo layout and the swap of its eyes, beside the playlist button.
    Button* layoutButton = f.button(deck, "Button_Layout", "Mono", false);
    layoutButton->object().getComponent<Image>()->setSprite(th.pill);
    // The left group runs playlist 0 to 250, layout 280 to 480, swap 500 to 670; the seek button
    // begins at 925 - 170 - 52 = 703, so there is little room for more.
    rectOf(layoutButton->object()).place({0, 1}, {0, 0.5f}, {280, -rowY}, {200, 72});
    ui->Button_Layout = layoutButton;
    ui->Text_Layout = layoutButton->object().find("Text")->getComponent<Text>();
    built.label(layoutButton, LocalTexts::kLayoutMono);  // the manager sets the layout's ID
    Button* swap = f.button(deck, "Button_SwapEyes", "Swap eyes", false);
    swap->object().getComponent<Image>()->setSprite(th.pill);
    rectOf(swap->object()).place({0, 1}, {0, 0.5f}, {500, -rowY}, {170, 72});
    ui->Button_SwapEyes = swap;
    built.label(swap, LocalTexts::kSwapEyes);
    ui->ColorSelectRenderMode = th.accent;
    ui->ColorNormalRenderMode = th.surfaceRaised;
}

struct SphereParts {
    SceneObject* sphere = nullptr;
    EyeMeshRenderer* renderer = nullptr;
    render::Camera* camera = nullptr;
    render::Camera* rightCamera = nullptr;
    render::TexturePtr view, rightView;
};

// Makes a camera that sees only the sphere layer and draws into a picture of its own instead of
// the screen. view is an output: the caller keeps the texture to show it on a canvas.
render::Camera* sphereCamera(Engine& e, const std::string& name, render::TexturePtr& view) {
    // 1600 x 900 has the 16:9 shape of the 2560 x 1440 reference, so the picture is not distorted
    // when stretched over a canvas of that shape.
    view = render::Texture::createRenderTarget(1600, 900);
    SceneObject* cameraObject = e.createObject(name);
    auto* camera = cameraObject->addComponent<render::Camera>();
    camera->setCullingMask(1u << kSphereLayer);
    camera->setDepth(-1);
    camera->setFieldOfView(75);
    camera->setTargetTexture(view);
    camera->setBackgroundColor({0, 0, 0, 1});
    return camera;
}

// One mesh for both immersive modes (the sphere's or the dome's), fed by one
// picture: only the selected mode's applier is active at a time.
SphereParts buildSphere(Engine& e, VyrPlayerUIManager* ui, media::MediaPlayer* player) {
    SphereParts parts;
    SceneObject* sphere = e.createObject("VRSphere");
    sphere->setLayer(kSphereLayer);
    auto* mesh = sphere->addComponent<EyeMeshRenderer>();
    mesh->setMesh(render::Mesh::insideOutSphere(kSphereRadius));
    // One sink for both modes: the material gets its texture once, and either applier feeds the
    // video into it, so switching between sphere and dome needs no new texture.
    auto target = std::make_shared<media::RenderTextureSink>();
    mesh->material()->setMainTexture(target->texture());
    // Both displays hang under the sphere object, so they are off while it is, and join
    // VideoDisplays as its third and fourth entries; buildVideoArea must have run before.
    for (const char* name : {"Display_Sphere", "Display_Dome"}) {
        SceneObject* display = e.createObject(name, sphere);
        auto* applier = display->addComponent<media::SphereMaterialApplier>();
        applier->setTarget(target);
        applier->bind(player);
        ui->VideoDisplays.push_back(display);
    }
    sphere->setActive(false);
    parts.sphere = sphere;
    parts.renderer = mesh;
    parts.camera = sphereCamera(e, "CameraVR", parts.view);
    // Only under the stereo display: the right eye's half of a stereo picture.
    parts.rightCamera = sphereCamera(e, "CameraVR_Right", parts.rightView);
    parts.rightCamera->object().setActive(false);
    mesh->rightEyeCamera = parts.rightCamera;
    return parts;
}

// Template factory for one playlist entry: thumbnail at the left, title and details at the right.
// What depends on the video starts empty or hidden, and PlaylistVideoInfoCtrl gets pointers to
// those parts. Across the width, 14 margin, 264 thumbnail, 16 gap, 214 text and 14 margin make
// 522.
SceneObject* buildEntry(Engine& e, SceneObject* parent) {
    UiFactory f(e);
    const Theme& th = f.theme();
    SceneObject* root = f.panel(parent, "PlaylistVideoInfo", th.surfaceRaised, th.card);
    rectOf(*root).setSizeDelta({522, 168});
    auto* ctrl = root->addComponent<PlaylistVideoInfoCtrl>();
    auto* button = root->addComponent<Button>();
    button->setTargetGraphic(root->getComponent<Image>());
    button->colors().highlighted = {1.25f, 1.25f, 1.3f, 1.0f};
    button->colors().pressed = {0.85f, 0.85f, 0.85f, 1.0f};
    button->colors().selected = {1, 1, 1, 1};

    SceneObject* frame = f.panel(root, "Thumbnail", th.background, th.rounded);
    at(frame, 14, 18, 264, 132);
    frame->getComponent<Image>()->setRaycastTarget(false);
    SceneObject* placeholder = e.createObject("Placeholder", frame);
    rectOf(*placeholder).stretch();
    icon(f, placeholder, LocalIcon::Film, 64, th.outline);
    SceneObject* preview = e.createObject("RawImage_VideoPreview", frame);
    rectOf(*preview).stretch();
    auto* raw = preview->addComponent<RawImage>();
    // Transparent while there is no preview, so the film placeholder behind it shows.
    raw->setColor({0, 0, 0, 0});
    raw->setRaycastTarget(false);

    SceneObject* chip = f.panel(frame, "Duration", {0, 0, 0, 0.7f}, th.pill);
    rectOf(*chip).place({1, 0}, {1, 0}, {-8, 8}, {124, 34});
    chip->getComponent<Image>()->setRaycastTarget(false);
    Text* duration = f.text(chip, "Text_Duration", "", 20, th.textPrimary, TextAnchor::MiddleCenter, true);
    rectOf(duration->object()).stretch();
    chip->setActive(false);

    // How far it was watched: a bar along the thumbnail's foot, and a mark once seen to the end.
    SceneObject* progress = f.panel(frame, "Image_Progress", th.accent);
    // Zero width, with the pivot at the lower left corner, so the bar grows to the right as its
    // width is set; 264 would span the thumbnail.
    RectTransform& progressRect = rectOf(*progress);
    progressRect.setAnchors({0, 0}, {0, 0});
    progressRect.setPivot({0, 0});
    progressRect.setSizeDelta({0, 6});
    progressRect.setAnchoredPosition({0, 0});
    progress->getComponent<Image>()->setRaycastTarget(false);
    progress->setActive(false);
    SceneObject* watched = f.panel(frame, "Panel_Watched", glm::vec4(glm::vec3(th.accent), 0.9f), th.pill);
    rectOf(*watched).place({0, 1}, {0, 1}, {8, -8}, {140, 32});
    watched->getComponent<Image>()->setRaycastTarget(false);
    Text* watchedText = f.text(watched, "Text", "Watched", 18, th.textPrimary, TextAnchor::MiddleCenter, true);
    watchedText->object().addComponent<UIMultiLanguage>()->Id = LocalTexts::kWatched;
    rectOf(watchedText->object()).stretch();
    watched->setActive(false);

    Text* title = f.text(root, "Text_Title", "", 22, th.textPrimary, TextAnchor::UpperLeft, true);
    at(&title->object(), 294, 16, 214, 60);
    title->setWrap(true);
    Text* info = f.text(root, "Text_Info", "", 16, th.textSecondary, TextAnchor::UpperLeft);
    at(&info->object(), 294, 82, 214, 76);

    // Created last in the frame, so it covers the thumbnail, duration, bar and mark when it is
    // shown.
    SceneObject* unreadable = f.panel(frame, "Panel_Unreadable", {0.10f, 0.07f, 0.09f, 0.85f}, th.rounded);
    rectOf(*unreadable).stretch();
    unreadable->getComponent<Image>()->setRaycastTarget(false);
    Text* why = f.text(unreadable, "Text", "This video can't be played", 18, th.danger, TextAnchor::MiddleCenter);
    rectOf(why->object()).stretch({10, 0, 10, 0});
    why->setWrap(true);
    why->object().addComponent<UIMultiLanguage>()->Id = kIdCannotPlay;
    unreadable->setActive(false);

    ctrl->PlayButton = button;
    ctrl->Text_Info = info;
    ctrl->Text_Title = title;
    ctrl->RawImage_VideoPreview = raw;
    ctrl->Text_Duration = duration;
    ctrl->Panel_Unreadable = unreadable;
    ctrl->Panel_Duration = chip;
    // progressRect is a reference, so this is the address of the component itself, not of a local
    // that ends with the function.
    ctrl->Image_Progress = &progressRect;
    ctrl->Panel_Watched = watched;
    return root;
}

}  // namespace

void RegisterPlaylistVideoInfoTemplate(Engine& e) {
    // A path that is already registered is left alone, so the function may be called ahead of the
    // scene or again for a second one.
    if (!e.resources().hasTemplate(PlaylistVideoInfoCtrl::kTemplatePath))
        e.resources().registerTemplate(PlaylistVideoInfoCtrl::kTemplatePath, buildEntry);
}

// Builds in an order that the helpers rely on: the video area before the controls (track menu) and
// before the sphere (display list), and the canvas before all three. Pointers are wired once both
// ends exist.
void BuildLocalPlayerScene(Engine& e, const LocalPlayerSceneOptions& options) {
    RegisterPlaylistVideoInfoTemplate(e);
    UiFactory f(e);
    const Theme& th = f.theme();

    SceneObject* mainObject = e.createObject("Main Camera");
    auto* mainCamera = mainObject->addComponent<render::Camera>();
    mainCamera->setMain(true);
    mainCamera->setCullingMask(~(1u << kSphereLayer));
    mainCamera->setBackgroundColor(th.background);
    f.eventSystem();

    SceneObject* mediaObject = e.createObject("MediaPlayer");
    auto* player = mediaObject->addComponent<media::MediaPlayer>(options.backend ? options.backend() : nullptr);

    SceneObject* canvas = f.canvas("Canvas_Player", mainCamera, 0, 100);
    canvas->getComponent<Canvas>()->setReferenceResolution(kReference);
    auto* ui = canvas->addComponent<VyrPlayerUIManager>();
    auto* captions = canvas->addComponent<PlaylistStatusCaptions>();
    Built built{captions};
    ui->m_Player = player;
    AttachLocalKeys(*ui);

    SceneObject* vyrPlayerObject = e.createObject("VyrPlayer");
    auto* vyrPlayer = vyrPlayerObject->addComponent<VyrPlayer>();
    vyrPlayer->viewModeSource = CurrentViewMode();
    vyrPlayer->vyrPlayerUIManager = ui;

    // First child made on the canvas, so the strip and the controls lie over it and it is left
    // with the taps that they don't catch.
    ui->Button_TouchScreen = touchArea(f, canvas, "Button_TouchScreen");

    SceneObject* strip = e.createObject("VyrPlayerHorizontal", canvas);
    RectTransform& stripRect = rectOf(*strip);
    // Centred, 270 below the top, in the flat width. ui also gets this rect; when the strip's
    // width changes, the video takes up the difference, as the playlist's width is fixed.
    stripRect.place({0.5f, 1}, {0.5f, 1}, {0, -kStripTop},
                    {VyrPlayerUIManager::kFlatWidth, VyrPlayerUIManager::kHeight});
    auto* layout = strip->addComponent<VideoAndPlaylistLayout>();
    ui->VyrPlayerHorizontal = &stripRect;
    SceneObject* area = buildVideoArea(f, strip, player, ui, built);
    // Without this no child would match flexible, and the video area would be given its own
    // sizeDelta width instead of the space that is left.
    layout->flexible = area;
    VyrPlaylistUI* playlist = buildPlaylist(f, strip, built);
    playlist->object().setActive(false);
    ui->Panel_Playlist = &rectOf(playlist->object());

    buildControls(f, canvas, ui, vyrPlayer, built);

    // The sphere view: its camera renders into a picture that a canvas of its
    // own shows in front of the screen, or behind it while the bar is shown.
    SphereParts sphere = buildSphere(e, ui, player);
    SceneObject* vrCanvas = f.canvas("Canvas_VR", mainCamera, VRModuleController::kSortingFront,
                                     VRModuleController::kPlaneDistanceFront);
    vrCanvas->getComponent<Canvas>()->setReferenceResolution(kReference);
    SceneObject* vrView = e.createObject("RawImage_VRView", vrCanvas);
    rectOf(*vrView).stretch();
    auto* vrRaw = vrView->addComponent<EyeRawImage>();
    vrRaw->setTexture(sphere.view);
    vrRaw->rightEyeTexture = sphere.rightView;
    vrRaw->setRaycastTarget(false);
    // The VR canvas can lie in front of the screen, where Button_TouchScreen would be covered, so
    // it has a touch area of its own.
    Button* vrTouch = touchArea(f, vrCanvas, "Button_VRDisplayTouch");
    vrCanvas->setActive(false);

    SceneObject* vrModuleObject = e.createObject("VRModuleController");
    auto* vr = vrModuleObject->addComponent<VRModuleController>();
    vr->vyrPlayerUIManager = ui;
    vr->vyrPlaylistUI = playlist;
    vr->VRSphere = sphere.sphere;
    vr->CameraVR = sphere.camera;
    vr->CameraVR_Right = sphere.rightCamera;
    vr->SphereRenderer = sphere.renderer;
    // Both meshes are handed over because the renderer holds one at a time: it starts with the
    // sphere's, and the dome's is made here with the same radius.
    vr->sphereMesh = sphere.renderer->mesh();
    vr->domeMesh = render::Mesh::insideOutDome(kSphereRadius);
    vr->Canvas_VR = vrCanvas->getComponent<Canvas>();
    vr->Button_VRDisplayTouch = vrTouch;
}

}  // namespace scenes
