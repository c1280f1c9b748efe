/*
 * Assembles widgets from scene objects, rect transforms and components, with colours and sprites
 * taken from the theme. The larger widgets are stacked from panel() and text(): the child parts
 * come first, then the controlling component is added to the widget's top object and pointed at
 * them. Colours are copied in while building, so a later change through theme() reaches only
 * widgets made after it. The factory keeps no pointer to what it builds; callers get the component
 * or object they will work with.
 */
#include "engine/ui/UiFactory.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/MouseKeyboardInputModule.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"

namespace engine::ui {

UiFactory::UiFactory(Engine& engine) : engine_(engine) {
    // The sprites are made once here and handed out by pointer, so the widgets of one factory
    // share them. The theme's colours already have defaults.
    theme_.rounded = Sprite::roundedRect(12);
    theme_.card = Sprite::roundedRect(24);
    theme_.pill = Sprite::roundedRect(32);
    theme_.disc = Sprite::circle(64);
}

SceneObject* UiFactory::canvas(const std::string& name, render::Camera* camera, int sortingOrder, float planeDistance) {
    SceneObject* o = engine_.createObject(name);
    // Called for its effect, with the result dropped: it gives the plain object its rect
    // transform.
    rectOf(*o);
    auto* c = o->addComponent<Canvas>();
    c->setRenderMode(camera ? RenderMode::ScreenSpaceCamera : RenderMode::ScreenSpaceOverlay);
    c->setWorldCamera(camera);
    c->setSortingOrder(sortingOrder);
    c->setPlaneDistance(planeDistance);
    // Laid out only after the mode, camera and plane distance are set, so that it works from their
    // final values.
    c->layout();
    o->addComponent<GraphicRaycaster>();
    return o;
}

// Makes a new object on each call, unlike TweenDriver::of, which looks for an existing one first.
SceneObject* UiFactory::eventSystem() {
    SceneObject* o = engine_.createObject("EventSystem");
    o->addComponent<EventSystem>();
    o->addComponent<MouseKeyboardInputModule>();
    return o;
}

SceneObject* UiFactory::panel(SceneObject* parent, const std::string& name, glm::vec4 color, SpritePtr sprite) {
    SceneObject* o = engine_.createObject(name, parent);
    rectOf(*o);
    auto* img = o->addComponent<Image>();
    img->setColor(color);
    // Without a sprite the image stays a plain coloured rectangle. With one it is sliced, so
    // rounded corners keep their shape when the panel is wider than the sprite.
    if (sprite) {
        img->setSprite(std::move(sprite));
        img->setType(ImageType::Sliced);
    }
    return o;
}

Text* UiFactory::text(SceneObject* parent, const std::string& name, const std::string& value, float size,
                      glm::vec4 color, TextAnchor align, bool bold) {
    SceneObject* o = engine_.createObject(name, parent);
    rectOf(*o);
    auto* t = o->addComponent<Text>();
    t->setText(value);
    t->setFontSize(size);
    t->setColor(color);
    t->setAlignment(align);
    t->setBold(bold);
    return t;
}

Button* UiFactory::button(SceneObject* parent, const std::string& name, const std::string& label, bool primary) {
    SceneObject* o = panel(parent, name, primary ? theme_.accent : theme_.surfaceRaised, theme_.rounded);
    rectOf(*o).setSizeDelta({220, 64});
    auto* b = o->addComponent<Button>();
    // panel() has already put the Image on this object, so the lookup finds it.
    b->setTargetGraphic(o->getComponent<Image>());
    ColorBlock& cb = b->colors();
    // Near-white values rather than theme colours, so the same block serves both the accent and
    // the raised-surface button.
    cb.highlighted = {1.12f, 1.12f, 1.12f, 1.0f};
    cb.pressed = {0.82f, 0.82f, 0.82f, 1.0f};
    cb.selected = {1.0f, 1.0f, 1.0f, 1.0f};
    cb.disabled = {1.0f, 1.0f, 1.0f, 0.45f};
    Text* t = text(o, "Text", label, 26, primary ? glm::vec4(1.0f) : theme_.textPrimary, TextAnchor::MiddleCenter,
                   true);
    rectOf(t->object()).stretch();
    return b;
}

Slider* UiFactory::slider(SceneObject* parent, const std::string& name, float value) {
    SceneObject* o = engine_.createObject(name, parent);
    rectOf(*o).setSizeDelta({400, 40});
    SceneObject* bg = panel(o, "Background", theme_.outline, theme_.pill);
    // Insets of 14 above and below leave a track 12 high in the 40 high slider, so the 32 high
    // handle stands out on both sides. The fill area uses the same insets to line up with it.
    rectOf(*bg).stretch({0, 14, 0, 14});
    SceneObject* area = engine_.createObject("Fill Area", o);
    rectOf(*area).stretch({0, 14, 0, 14});
    SceneObject* fill = panel(area, "Fill", theme_.accent, theme_.pill);
    rectOf(*fill).setAnchors({0, 0}, {0.5f, 1});
    // With a zero size delta the fill is exactly as large as its anchor span, here the left half
    // of the area.
    rectOf(*fill).setSizeDelta({0, 0});
    SceneObject* handleArea = engine_.createObject("Handle Slide Area", o);
    rectOf(*handleArea).stretch();
    SceneObject* handle = panel(handleArea, "Handle", theme_.textPrimary);
    auto* hImg = handle->getComponent<Image>();
    // Set directly instead of through panel(), which would switch the image to sliced.
    hImg->setSprite(theme_.disc);
    rectOf(*handle).setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rectOf(*handle).setSizeDelta({32, 32});
    auto* s = o->addComponent<Slider>();
    s->setTargetGraphic(hImg);
    s->colors().highlighted = {1, 1, 1, 1};
    s->setFillRect(&rectOf(*fill));
    s->setHandleRect(&rectOf(*handle));
    // Comes last, when the fill and handle are already assigned, and uses the setter that does not
    // notify.
    s->setValueWithoutNotify(value);
    return s;
}

InputField* UiFactory::inputField(SceneObject* parent, const std::string& name, const std::string& placeholder) {
    SceneObject* o = panel(parent, name, theme_.surfaceRaised, theme_.rounded);
    rectOf(*o).setSizeDelta({480, 64});
    SceneObject* area = engine_.createObject("Text Area", o);
    // Leaves 436 by 52 of the 480 by 64 field. The mask cuts long text at this inset, and the
    // placeholder and the typed text both fill it, so they start at the same spot.
    rectOf(*area).stretch({22, 6, 22, 6});
    area->addComponent<RectMask>();
    Text* ph = text(area, "Placeholder", placeholder, 26, theme_.textSecondary, TextAnchor::MiddleLeft);
    rectOf(ph->object()).stretch();
    Text* t = text(area, "Text", "", 26, theme_.textPrimary, TextAnchor::MiddleLeft);
    rectOf(t->object()).stretch();
    auto* f = o->addComponent<InputField>();
    f->setTargetGraphic(o->getComponent<Image>());
    f->colors().selected = {1.15f, 1.15f, 1.2f, 1.0f};
    f->setTextComponent(t);
    f->setPlaceholder(ph);
    f->caretWidth = 3;
    f->customCaretColor = true;
    f->caretColor = theme_.accent;
    return f;
}

Dropdown* UiFactory::dropdown(SceneObject* parent, const std::string& name, const std::vector<std::string>& options) {
    SceneObject* o = panel(parent, name, theme_.surfaceRaised, theme_.rounded);
    rectOf(*o).setSizeDelta({360, 64});
    Text* caption = text(o, "Label", "", 26, theme_.textPrimary, TextAnchor::MiddleLeft);
    // The arrow is 40 wide and ends 14 short of the right edge, so it takes up 14 to 54; the inset
    // of 60 keeps a long caption 6 clear of it.
    rectOf(caption->object()).stretch({22, 0, 60, 0});
    Text* arrow = text(o, "Arrow", "\u25BE", 28, theme_.textSecondary, TextAnchor::MiddleCenter);
    rectOf(arrow->object()).place({1, 0.5f}, {1, 0.5f}, {-14, 0}, {40, 40});
    auto* d = o->addComponent<Dropdown>();
    d->setTargetGraphic(o->getComponent<Image>());
    d->setCaptionText(caption);
    d->style().listSprite = theme_.rounded;
    d->style().listColor = theme_.surfaceRaised;
    d->style().itemHighlight = theme_.accentSoft;
    d->style().itemTextColor = theme_.textPrimary;
    d->style().selectedTextColor = theme_.accent;
    // Follows setCaptionText, because the caption was created empty and has to be known when the
    // options arrive.
    d->setOptions(options);
    return d;
}

ScrollView UiFactory::scrollView(SceneObject* parent, const std::string& name) {
    ScrollView v;
    v.root = engine_.createObject(name, parent);
    rectOf(*v.root).setSizeDelta({600, 400});
    SceneObject* viewport = engine_.createObject("Viewport", v.root);
    rectOf(*viewport).stretch();
    viewport->addComponent<RectMask>();
    // An invisible graphic so drags on empty space reach the scroll view.
    auto* hit = viewport->addComponent<Image>();
    hit->setColor({0, 0, 0, 0});
    SceneObject* content = engine_.createObject("Content", viewport);
    RectTransform& c = rectOf(*content);
    // Anchored along the viewport's top edge with the pivot there too: the width follows the
    // viewport, and extra height goes downwards. Raising the height from 400 to 900 adds 500 at
    // the bottom while the top stays put.
    c.setAnchors({0, 1}, {1, 1});
    c.setPivot({0.5f, 1});
    c.setSizeDelta({0, 400});
    c.setAnchoredPosition({0, 0});
    v.viewport = &rectOf(*viewport);
    v.content = &c;
    v.scrollRect = v.root->addComponent<ScrollRect>();
    v.scrollRect->setViewport(v.viewport);
    v.scrollRect->setContent(v.content);
    return v;
}

}  // namespace engine::ui
