/*
 * Puts together the screen of the interactive player: a black canvas with the video display, an
 * ending picture, a back button, a hint and a state view. The widgets are stored in the player's
 * fields. The choice buttons are not built with the screen; a template for them is registered
 * under the player's own resource name, and the builder behind it makes one button per call. That
 * registration is the first step, so the template is in place before the player exists.
 */
#include "scenes/InteractiveScene.h"

#include "browse/AssetsResourcesLoad.h"
#include "engine/core/Engine.h"
#include "engine/media/MediaPlayer.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "players/PlayerDisplay.h"
#include "players/PlayerTexts.h"
#include "players/VyrInteractivePlayer.h"
#include "scenes/PersistentShell.h"
#include "scenes/PlayerArt.h"
#include "scenes/PlayerSceneParts.h"
#include "scenes/StateViews.h"

namespace scenes {

namespace {

using namespace engine;
using namespace engine::ui;

// Runs whenever the template is instantiated, with only the engine and a parent at hand, so it
// makes its own factory. The caption starts empty.
SceneObject* BuildVideoOption(Engine& e, SceneObject* parent) {
    UiFactory f(e);
    const Theme& th = f.theme();
    Button* b = f.button(parent, "Button_VideoOption", "", false);
    rectOf(b->object()).setSizeDelta({420, 88});
    Image* bg = b->object().getComponent<Image>();
    bg->setColor(glm::vec4(glm::vec3(th.surfaceRaised), 0.92f));
    bg->setSprite(th.pill);
    // An accent rim so the choices read over any picture.
    SceneObject* rim = f.panel(&b->object(), "Rim", th.accentSoft, th.pill);
    // Negative insets let the rim stand out 3 pixels on each side, 426 x 94 around the 420 x 88
    // button.
    rectOf(*rim).stretch({-3, -3, -3, -3});
    // As the first child the rim is drawn before the caption, which therefore stays readable on
    // top.
    rim->setSiblingIndex(0);
    rim->getComponent<Image>()->setRaycastTarget(false);
    if (Text* caption = b->object().getComponentInChildren<Text>()) caption->setFontSize(30);
    return &b->object();
}

}  // namespace

// Registers only when the name is still free, so the function can be called for every screen
// built, and a template registered earlier under that name is kept.
void RegisterVideoOptionTemplate(Engine& e) {
    if (!e.resources().hasTemplate(VyrInteractivePlayer::kOptionTemplate))
        e.resources().registerTemplate(VyrInteractivePlayer::kOptionTemplate, BuildVideoOption);
}

VyrInteractivePlayer* BuildInteractiveScreen(Engine& e, std::unique_ptr<media::PlaybackBackend> backend) {
    RegisterVideoOptionTemplate(e);
    render::Camera* camera = CreatePlayerCamera(e);
    UiFactory f(e);
    const Theme& th = f.theme();
    f.eventSystem();

    SceneObject* canvas = f.canvas("Canvas_InteractiveVideo", camera, 0, 30.0f);
    SceneObject* bg = f.panel(canvas, "Background", {0, 0, 0, 1});
    rectOf(*bg).stretch();
    bg->getComponent<Image>()->setRaycastTarget(false);

    SceneObject* playerObject = e.createObject("VyrInteractivePlayer", canvas);
    rectOf(*playerObject).stretch();
    auto* player = playerObject->addComponent<VyrInteractivePlayer>();
    SceneObject* mediaObject = e.createObject("MediaPlayer", playerObject);
    auto* media = mediaObject->addComponent<media::MediaPlayer>(std::move(backend));

    PlayerDisplay* display = CreateDisplay(f, playerObject, "DisplayUGUI");
    display->setPlayer(media);
    display->setMaterial(std::make_shared<render::Material>(PlayerDisplay::kFlatShader));
    display->setDefaultPicture(PlayerDisplay::ToPicture(AssetsResourcesLoad::PlayerDefaultTexture()));

    SceneObject* end = e.createObject("RawImage_End", playerObject);
    rectOf(*end).stretch();
    auto* endImage = end->addComponent<RawImage>();
    endImage->setRaycastTarget(false);
    Text* unlocked = f.text(end, "Text_EndingUnlocked", "", 32, th.textSecondary, TextAnchor::MiddleCenter);
    rectOf(unlocked->object()).place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 190}, {1200, 50});
    // The text is created empty and gets its wording by id. As a child of the ending picture it is
    // hidden and shown along with it.
    unlocked->object().addComponent<LocalizedLabel>()->textId = PlayerTexts::kEndingUnlocked;
    end->setActive(false);
    player->RawImage_End = endImage;
    // The same index picks the tag and the slot, so each ending's picture stays matched to its
    // tag. The count of 5 has to fit both arrays.
    for (int i = 0; i < 5; ++i)
        player->TextureEnds[size_t(i)] = MakeEndingPicture(i, VyrInteractivePlayer::kEndingTags[size_t(i)]);

    Button* back = f.button(playerObject, "Button_Back", "", false);
    rectOf(back->object()).place({0.5f, 0}, {0.5f, 0}, {0, 96}, {300, 80});
    back->object().getComponent<Image>()->setSprite(th.pill);
    if (Text* caption = back->object().getComponentInChildren<Text>()) {
        caption->object().addComponent<LocalizedLabel>()->textId = PlayerTexts::kExitPlayer;
        // The larger inset on the left keeps the caption clear of the icon.
        rectOf(caption->object()).stretch({64, 0, 28, 0});
    }
    SceneObject* icon = e.createObject("Icon", &back->object());
    rectOf(*icon).place({0, 0.5f}, {0, 0.5f}, {34, 0}, {34, 34});
    auto* iconImage = icon->addComponent<Image>();
    iconImage->setSprite(MakePlayerIcon(PlayerIcon::Back));
    iconImage->setColor(th.textPrimary);
    iconImage->setRaycastTarget(false);
    player->Button_Back = back;

    player->Text_Hint = CreateHint(f, playerObject, -190);
    // Where the choices would be when they cannot be had; above the back button.
    player->stateView = BuildStateView(f, playerObject, {0, 60});
    // The hint and the state view were added after the button and would lie over it. Moving it to
    // the last place draws it on top, so it can still be pressed while they are shown.
    back->object().setSiblingIndex(playerObject->childCount() - 1);
    return player;
}

void BuildInteractiveScene(Engine& e) {
    BuildPersistentShell(e);
    BuildInteractiveScreen(e);
}

}  // namespace scenes
