/*
 * Builds the pieces that player screens share: a main camera, a stretched video display, a hint
 * line and icon buttons, along with two small components that keep labels up to date. The Create
 * functions make the objects, wire the components to each other and return the one the caller goes
 * on to use. A hint works through its Text alone: the caller sets or empties it, and HintBackdrop
 * follows on the next late update.
 */
#include "scenes/PlayerSceneParts.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "players/PlayerDisplay.h"
#include "players/PlayerTexts.h"

namespace scenes {

using namespace engine;
using namespace engine::ui;

void LocalizedLabel::onStart() {
    // Looked up once, at start, so textId must be set before then. An object without a Text is
    // left alone.
    if (Text* t = getComponent<Text>()) t->setText(PlayerTexts::Get(textId));
}

// Checks the text on each late update, so code that shows a hint needs no call beyond setText.
void HintBackdrop::onLateUpdate() {
    Text* t = text.get();
    Image* b = backdrop.get();
    if (!t || !b) return;
    bool show = !t->text().empty();
    // Hiding by alpha keeps the object active, and with it this component, which has to notice the
    // next text.
    b->setAlpha(show ? 0.86f : 0.0f);
    if (show) {
        RectTransform& r = rectOf(b->object());
        // Just the width follows: a text 400 wide gives 400 + 2 * 36 = 472, and the height stays
        // as built.
        r.setSizeDelta({t->preferredWidth() + padding * 2, r.sizeDelta().y});
    }
}

render::Camera* CreatePlayerCamera(Engine& e) {
    SceneObject* o = e.createObject("Main Camera");
    auto* cam = o->addComponent<render::Camera>();
    cam->setMain(true);
    cam->setFieldOfView(60);
    cam->setBackgroundColor({0.02f, 0.024f, 0.032f, 1.0f});
    return cam;
}

PlayerDisplay* CreateDisplay(UiFactory& f, SceneObject* parent, const std::string& name) {
    SceneObject* o = f.engine().createObject(name, parent);
    rectOf(*o).stretch();
    SceneObject* picture = f.engine().createObject("RawImage_Video", o);
    rectOf(*picture).stretch();
    auto* raw = picture->addComponent<RawImage>();
    // Lets clicks over the picture reach the controls and surfaces around it.
    raw->setRaycastTarget(false);
    auto* display = o->addComponent<PlayerDisplay>();
    display->RawImage_Video = raw;
    return display;
}

// The pill starts clear because the text starts empty; HintBackdrop raises its alpha and replaces
// the starting width of 200.
Text* CreateHint(UiFactory& f, SceneObject* parent, float y) {
    const Theme& th = f.theme();
    SceneObject* pill = f.panel(parent, "Hint", glm::vec4(glm::vec3(th.background), 0.0f), th.pill);
    rectOf(*pill).place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {200, 72});
    pill->getComponent<Image>()->setRaycastTarget(false);
    Text* hint = f.text(pill, "Text_Hint", "", 30, th.textPrimary, TextAnchor::MiddleCenter);
    // Far wider than the pill on purpose: the text lies inside the pill, and a width tied to it
    // would squeeze the line before the pill has grown. Both share a centre, so growth is even on
    // both sides.
    rectOf(hint->object()).place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1600, 72});
    auto* backdrop = pill->addComponent<HintBackdrop>();
    backdrop->text = hint;
    backdrop->backdrop = pill->getComponent<Image>();
    return hint;
}

// Sets the size but not the position, which is left to the caller. iconOut, when given, receives
// the icon's Image so that the picture can be changed later.
Button* CreateIconButton(UiFactory& f, SceneObject* parent, const std::string& name, SpritePtr icon, float size,
                         bool primary, Image** iconOut) {
    const Theme& th = f.theme();
    SceneObject* o = f.panel(parent, name, primary ? th.accent : th.surfaceRaised, primary ? nullptr : th.rounded);
    auto* bg = o->getComponent<Image>();
    if (primary) bg->setSprite(th.disc);
    rectOf(*o).setSizeDelta({size, size});
    auto* b = o->addComponent<Button>();
    b->setTargetGraphic(bg);
    b->colors().highlighted = {1.12f, 1.12f, 1.12f, 1.0f};
    b->colors().pressed = {0.82f, 0.82f, 0.82f, 1.0f};
    b->colors().selected = {1, 1, 1, 1};
    SceneObject* iconObject = f.engine().createObject("Icon", o);
    // Margins of 27% on each side leave 46% for the icon: 46 units in a button of 100.
    rectOf(*iconObject).stretch(glm::vec4(size * 0.27f));
    auto* img = iconObject->addComponent<Image>();
    img->setSprite(std::move(icon));
    img->setColor(primary ? glm::vec4(1.0f) : th.textPrimary);
    // The background is the button's graphic, so the icon must not catch the pointer in front of
    // it.
    img->setRaycastTarget(false);
    if (iconOut) *iconOut = img;
    return b;
}

RectTransform& PlaceTopLeft(SceneObject* o, float x, float y, float w, float h) {
    RectTransform& r = rectOf(*o);
    // Callers count y downward from the top, while the layout's y axis points up, hence the minus:
    // (40, 20) becomes (40, -20).
    r.place({0, 1}, {0, 1}, {x, -y}, {w, h});
    return r;
}

}  // namespace scenes
