/*
 * Shows the chosen option as a caption and opens a list of all options on a click. show() builds
 * the list as new objects directly under the canvas, above a see-through blocker that closes it on
 * a click elsewhere, and hide() destroys both. The pointer chooses through the item buttons and
 * the keyboard through onSelectableUpdate(); both end in set() and then hide(). The key position,
 * the item labels and the two object references live from show() to hide().
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// Keeps the chosen index where it can and raises no event: index 4 becomes 2 when three options
// are left. An empty list is handled apart, since clamping to an upper end of -1 is not defined.
void Dropdown::setOptions(std::vector<std::string> o) {
    options_ = std::move(o);
    value_ = options_.empty() ? 0 : std::clamp(value_, 0, int(options_.size()) - 1);
    refreshCaption();
}

// Out-of-range values are clamped, so 7 among three options means 2. Choosing the current value
// again raises nothing. The value and caption are updated before the event, so listeners see the
// new state.
void Dropdown::set(int v, bool notify) {
    if (options_.empty()) return;
    v = std::clamp(v, 0, int(options_.size()) - 1);
    if (v == value_) return;
    value_ = v;
    refreshCaption();
    if (notify) onValueChanged_.invoke(value_);
}

void Dropdown::refreshCaption() {
    if (Text* t = caption_.get()) t->setText(options_.empty() ? std::string() : options_[size_t(value_)]);
}

void Dropdown::onPointerClick(PointerEventData& e) {
    if (e.button != MouseButton::Left || !isInteractableInHierarchy()) return;
    if (isExpanded()) hide();
    else show();
}

// The list and blocker hang under the canvas and not under this object, so they would stay open
// without this.
void Dropdown::onSelectableDisable() { hide(); }

void Dropdown::onSelectableUpdate() {
    if (!isExpanded()) return;
    Input& in = engine().input();
    for (const KeyEvent& k : in.keyEvents(this)) {
        // An earlier key in the same batch may have closed the list; the rest must not act on it.
        if (!isExpanded()) break;
        int n = int(options_.size());
        switch (k.key) {
            case Key::Escape: hide(); break;
            // The ends stop the movement; it does not wrap round.
            case Key::Up: highlight(std::max(keyIndex_ - 1, 0)); break;
            case Key::Down: highlight(std::min(keyIndex_ + 1, n - 1)); break;
            case Key::Return:
                if (keyIndex_ >= 0) set(keyIndex_, true);
                hide();
                break;
            default: break;
        }
    }
    // Renewed on each update while the list is open, and left out once a key has closed it.
    if (isExpanded()) in.holdKeyboard(this);
}

void Dropdown::highlight(int index) {
    keyIndex_ = index;
    // The accent colour marks the item Return would choose.
    for (size_t i = 0; i < itemLabels_.size(); ++i)
        if (Text* t = itemLabels_[i].get())
            t->setColor(int(i) == index ? style_.selectedTextColor : style_.itemTextColor);
}

void Dropdown::show() {
    if (isExpanded() || options_.empty() || !isInteractableInHierarchy()) return;
    Canvas* canvas = object().getComponentInParent<Canvas>();
    if (!canvas) return;
    SceneObject& root = canvas->object();
    Engine& e = engine();
    canvas->layout();  // the box's corners must be current

    // Where the box's lower-left corner is, in the canvas's space.
    RectTransform& self = rectOf(object());
    glm::vec3 corners[4];
    self.worldCorners(corners);
    glm::vec3 local = root.transform().inverseTransformPoint(corners[0]);
    float width = self.rect().width;

    // Created before the list, so it is drawn beneath it and takes the clicks that miss it. It
    // covers the whole canvas.
    SceneObject* blocker = e.createObject("Blocker", &root);
    rectOf(*blocker).stretch();
    auto* blockImage = blocker->addComponent<Image>();
    blockImage->setColor({0, 0, 0, 0});
    auto* blockButton = blocker->addComponent<Button>();
    blockButton->setTransition(Transition::None);
    blockButton->onClick().subscribe([this] { hide(); });
    blocker_ = blocker;

    SceneObject* list = e.createObject("Dropdown List", &root);
    const float pad = 8.0f;
    // Padding above and below the items: three items of 40 units make 16 + 120 = 136.
    float height = pad * 2 + style_.itemHeight * float(options_.size());
    // The list's upper-left corner hangs 6 units below the box's lower-left one.
    rectOf(*list).place({0.5f, 0.5f}, {0, 1}, {local.x, local.y - 6.0f}, {width, height});
    auto* bg = list->addComponent<Image>();
    bg->setColor(style_.listColor);
    if (style_.listSprite) {
        bg->setSprite(style_.listSprite);
        bg->setType(ImageType::Sliced);
    }
    for (size_t i = 0; i < options_.size(); ++i) {
        SceneObject* item = e.createObject("Item " + std::to_string(i), list);
        rectOf(*item).setAnchors({0, 1}, {1, 1});
        rectOf(*item).setPivot({0.5f, 1});
        // The anchors span the list's width, so a width of -16 leaves 8 units free on each side.
        rectOf(*item).setSizeDelta({-pad * 2, style_.itemHeight});
        // Measured down from the list's top edge: with 40-unit items, item 2 starts at -8 - 80 =
        // -88.
        rectOf(*item).setAnchoredPosition({0, -pad - style_.itemHeight * float(i)});
        // The item's background is the highlight, shown only under the pointer.
        auto* itemBg = item->addComponent<Image>();
        itemBg->setColor(style_.itemHighlight);
        if (style_.listSprite) {
            itemBg->setSprite(style_.listSprite);
            itemBg->setType(ImageType::Sliced);
        }
        auto* button = item->addComponent<Button>();
        button->setTargetGraphic(itemBg);
        ColorBlock& cb = button->colors();
        // Selected looks like normal, so an item does not stay lit just because it holds the
        // selection.
        cb.normal = cb.selected = {1, 1, 1, 0};
        cb.highlighted = cb.pressed = {1, 1, 1, 1};
        cb.fadeDuration = 0.05f;
        // Captured by value, as the loop variable is gone when the click comes.
        int index = int(i);
        button->onClick().subscribe([this, index] {
            set(index, true);
            hide();
        });
        SceneObject* label = e.createObject("Item Label", item);
        rectOf(*label).stretch({20, 0, 20, 0});
        auto* t = label->addComponent<Text>();
        t->setText(options_[i]);
        t->setFontSize(style_.fontSize);
        t->setAlignment(TextAnchor::MiddleLeft);
        t->setColor(int(i) == value_ ? style_.selectedTextColor : style_.itemTextColor);
        // Added in option order, so a label's position equals its option's index, as highlight()
        // expects.
        itemLabels_.emplace_back(t);
    }
    list_ = list;
    // The arrow keys start from the current choice.
    keyIndex_ = value_;
    // The open list answers Escape: the screen behind it must not see it.
    engine().input().holdKeyboard(this);
    // Gives the new objects their rectangles at once, without waiting for the next drawing.
    canvas->layout();
}

// May be called with nothing open, as on disable. The labels must be cleared because show()
// appends to them.
void Dropdown::hide() {
    if (SceneObject* l = list_.get()) engine().destroy(l);
    if (SceneObject* b = blocker_.get()) engine().destroy(b);
    list_ = nullptr;
    blocker_ = nullptr;
    itemLabels_.clear();
    keyIndex_ = -1;
}

}  // namespace engine::ui
