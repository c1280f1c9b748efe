/*
 * Assembles the film screen in code: one player component, one media component, two video
 * canvases, a control panel and an overlay for hint, spinner and resume offer. The builders create
 * the widgets and store them in the player's fields. Both canvases are made by the same helper,
 * which also appends their displays to a list on the player. The media component is connected by
 * walking that list, so this has to follow the building of both views.
 */
#include "scenes/FilmScene.h"

#include "engine/core/Engine.h"
#include "engine/media/MediaPlayer.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "players/FilmPlayer.h"
#include "scenes/ViewObjects.h"
#include "players/PlayerDisplay.h"
#include "scenes/PersistentShell.h"
#include "scenes/PlayerArt.h"
#include "scenes/PlayerSceneParts.h"
#include "scenes/ResumeOffer.h"
#include "scenes/StateViews.h"
#include "players/PlayerKeyBindings.h"

namespace scenes {

namespace {

using namespace engine;
using namespace engine::ui;

// Where the views and the panel sit in front of the camera (world units).
constexpr float kFixedPlaneDistance = 30.0f;
constexpr float kVrScreenDistance = 30.0f;
// At this scale the 1920 x 1080 canvas measures 53.76 x 30.24 world units, which at a distance of
// 30 spans about 84 degrees across.
constexpr float kVrScreenScale = 0.028f;
constexpr float kPanelDistance = 7.0f;
constexpr float kPanelScale = 0.0066f;
constexpr glm::vec2 kPanelSize{1400.0f, 210.0f};

// A view canvas: a black field, the display, and an invisible area that
// brings the panel up when pressed.
void BuildView(UiFactory& f, SceneObject* canvas, FilmPlayer* player) {
    SceneObject* bg = f.panel(canvas, "Background", {0, 0, 0, 1});
    rectOf(*bg).stretch();
    bg->getComponent<Image>()->setRaycastTarget(false);
    // Appended in call order: the fixed view gets index 0 and the VR view index 1, here and in the
    // button list below.
    player->DisplayUGUIs.push_back(CreateDisplay(f, canvas, "DisplayUGUI"));
    SceneObject* area = f.engine().createObject("Button_ShowCanvasVideoControl", canvas);
    rectOf(*area).stretch();
    // The image is fully transparent but still gives the button a surface to be hit. Being created
    // last, it lies over the display.
    auto* hit = area->addComponent<Image>();
    hit->setColor({0, 0, 0, 0});
    auto* button = area->addComponent<Button>();
    button->setTransition(Transition::None);
    player->Button_ShowCanvasVideoControl.push_back(button);
}

// Lays the controls out in pixels from the card's top-left corner, on a field of 1400 x 210, and
// stores them in the player.
void BuildPanel(UiFactory& f, SceneObject* canvas, FilmPlayer* player) {
    const Theme& th = f.theme();
    SceneObject* card = f.panel(canvas, "Panel", glm::vec4(glm::vec3(th.surface), 0.94f), th.card);
    rectOf(*card).stretch();

    Text* title = f.text(card, "Text_VideoTitle", "", 34, th.textPrimary, TextAnchor::MiddleLeft, true);
    PlaceTopLeft(&title->object(), 40, 20, 1140, 56);
    player->Text_VideoTitle = title;

    Button* minimize = CreateIconButton(f, card, "Button_Minimize", MakePlayerIcon(PlayerIcon::Minimize), 60, false);
    // Counted back from the right edge: 1400 - 36 margin - 60 close button - 14 gap - 60 own width
    // gives x = 1230, clear of the title, which ends at 1180.
    PlaceTopLeft(&minimize->object(), kPanelSize.x - 36 - 60 - 14 - 60, 18, 60, 60);
    player->Button_Minimize = minimize;
    Button* quit = CreateIconButton(f, card, "Button_Quit", MakePlayerIcon(PlayerIcon::Close), 60, false);
    PlaceTopLeft(&quit->object(), kPanelSize.x - 36 - 60, 18, 60, 60);
    player->Button_Quit = quit;

    Image* icon = nullptr;
    engine::ui::SpritePtr pause = MakePlayerIcon(PlayerIcon::Pause), play = MakePlayerIcon(PlayerIcon::Play);
    Button* playButton = CreateIconButton(f, card, "Button_PlayVideo", play, 88, true, &icon);
    PlaceTopLeft(&playButton->object(), 34, 100, 88, 88);
    player->Button_PlayVideo = playButton;
    player->Image_PlayPause = icon;
    // Pause is the first sprite and play the second, although the button starts out showing play.
    player->videoPlayPauseSprite = {pause, play};

    Slider* slider = f.slider(card, "Slider_PlayProgress", 0.0f);
    PlaceTopLeft(&slider->object(), 152, 120, 870, 48);
    // The buffered part sits between the track and the played part.
    SceneObject* buffer = f.panel(&slider->object(), "Image_Buffer", glm::vec4(glm::vec3(th.textSecondary), 0.45f),
                                  th.pill);
    rectOf(*buffer).stretch({0, 16, 0, 16});
    buffer->setSiblingIndex(1);
    auto* bufferImage = buffer->getComponent<Image>();
    bufferImage->setType(ImageType::Filled);
    bufferImage->setFillMethod(FillMethod::Horizontal);
    bufferImage->setFillAmount(0.0f);
    bufferImage->setRaycastTarget(false);
    player->Slider_PlayProgress = slider;
    player->Image_Buffer = bufferImage;

    Text* time = f.text(card, "Text_PlayTimeDuration", "00:00:00 / 00:00:00", 28, th.textSecondary,
                        TextAnchor::MiddleRight);
    // 1040 + 324 = 1364 puts the right edge in line with that of the close button (1304 + 60).
    PlaceTopLeft(&time->object(), 1040, 116, 324, 56);
    player->Text_PlayTimeDuration = time;
}

}  // namespace

// Takes over the backend and moves it into the media component. The returned player is a component
// on an object the engine created, not something for the caller to delete.
FilmPlayer* BuildFilmScreen(Engine& e, std::unique_ptr<media::PlaybackBackend> backend) {
    render::Camera* camera = CreatePlayerCamera(e);
    UiFactory f(e);
    const Theme& th = f.theme();
    f.eventSystem();

    SceneObject* playerObject = e.createObject("FilmPlayer");
    auto* player = playerObject->addComponent<FilmPlayer>();
    player->viewModeSource = CurrentViewMode();
    SceneObject* mediaObject = e.createObject("MediaPlayer", playerObject);
    auto* media = mediaObject->addComponent<media::MediaPlayer>(std::move(backend));

    player->RenderMt = {std::make_shared<render::Material>(PlayerDisplay::kFlatShader),
                        std::make_shared<render::Material>(PlayerDisplay::kSideBySideShader)};

    SceneObject* fixed = f.canvas("Canvas_FixedView", camera, 0, kFixedPlaneDistance);
    player->Canvas_FixedView = fixed->getComponent<Canvas>();
    BuildView(f, fixed, player);

    SceneObject* vr = e.createObject("Canvas_VRView");
    rectOf(*vr).setSizeDelta({1920, 1080});
    auto* vrCanvas = vr->addComponent<Canvas>();
    vrCanvas->setRenderMode(RenderMode::WorldSpace);
    vrCanvas->setWorldCamera(camera);
    vrCanvas->setWorldPixelsPerUnit(1.0f);
    vr->transform().setPosition({0, 0, kVrScreenDistance});
    vr->transform().setLocalScale(glm::vec3(kVrScreenScale));
    player->Canvas_VRView = vrCanvas;
    BuildView(f, vr, player);
    // Switched off only after it is built, so its display and button are already in the player's
    // lists. The fixed view is the one shown at first.
    vr->setActive(false);

    SceneObject* panel = e.createObject("Canvas_VideoControl");
    rectOf(*panel).setSizeDelta(kPanelSize);
    auto* panelCanvas = panel->addComponent<Canvas>();
    panelCanvas->setRenderMode(RenderMode::WorldSpace);
    panelCanvas->setWorldCamera(camera);
    // Sorts between the fixed canvas at 0 and the hint overlay at 20.
    panelCanvas->setSortingOrder(10);
    panelCanvas->setWorldPixelsPerUnit(1.5f);
    panel->transform().setPosition({0, -3, kPanelDistance});
    panel->transform().setLocalScale(glm::vec3(kPanelScale));
    player->Canvas_VideoControl = panelCanvas;
    BuildPanel(f, panel, player);

    // Hint and spinner follow the view, above everything else.
    SceneObject* overlay = f.canvas("Canvas_Hint", camera, 20, 5.0f);
    player->Text_Hint = CreateHint(f, overlay, -190);
    SceneObject* ring = f.panel(overlay, "Image_IsBuffering", th.accent);
    rectOf(*ring).place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {112, 112});
    auto* spinner = ring->getComponent<Image>();
    spinner->setSprite(MakeRing());
    spinner->setType(ImageType::Filled);
    spinner->setFillMethod(FillMethod::Radial360);
    // A radial fill of 0 draws nothing, so the ring stays unseen until its fill is raised.
    spinner->setFillAmount(0.0f);
    spinner->setRaycastTarget(false);
    player->Image_IsBuffering = spinner;
    player->stateView = BuildStateView(f, overlay);

    // Offered above the panel when the film was left part way through.
    LocalResumeCtrl* resume = BuildResumeOffer(f, overlay, {0.5f, 0.5f}, {0, -214});
    // The callbacks hold a Ref instead of the raw pointer and test it on each call: with the
    // player gone they give an empty key, give a null player, or do nothing.
    engine::Ref<FilmPlayer> film(player);
    resume->keySource = [film] { return film ? film->StoreKey() : std::string(); };
    resume->playerSource = [film] { return film ? film->m_Player() : nullptr; };
    resume->keepControls = [film] {
        if (FilmPlayer* p = film.get()) p->KeepPanelShown();
    };

    // One media component feeds both displays, so the two canvases show the same film instead of
    // each playing its own.
    for (auto& d : player->DisplayUGUIs)
        if (PlayerDisplay* display = d.get()) display->setPlayer(media);
    AttachFilmKeys(*player);
    return player;
}

void BuildFilmScene(Engine& e) {
    BuildPersistentShell(e);
    BuildFilmScreen(e);
}

}  // namespace scenes
