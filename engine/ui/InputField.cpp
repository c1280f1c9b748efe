/*
 * Edits a UTF-8 string at a caret kept as a byte offset, and shows both through a text component
 * and a caret image. Text changes go through set, which applies the character limit, refreshes the
 * display and then may notify. activate and deactivate switch focus and fire its events;
 * selection, clicks and submits lead to them. While focused, onUpdateSelected turns queued key
 * events into edits, and onLateUpdate renews the keyboard hold and places the caret.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {
// Steps back past continuation bytes (10xxxxxx) to the first byte of a code point. In "aé", bytes
// 61 C3 A9, index 3 goes to 2, finds A9 and ends at 1. At 0 it stays at 0.
size_t prevBoundary(const std::string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}
size_t nextBoundary(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}
// Each code point has exactly one byte that is not a continuation byte, so counting those counts
// characters.
size_t codepointCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

void InputField::set(std::string t, bool notify) {
    if (characterLimit > 0) {
        // Walks whole code points so the cut never splits one: a limit of 2 on "aéb" stops at byte
        // 3 and keeps "aé".
        size_t end = 0, n = 0;
        while (end < t.size() && n < size_t(characterLimit)) end = nextBoundary(t, end), ++n;
        t.resize(end);
    }
    // Compared after the cut, so typing that the limit removes entirely raises no change event.
    if (t == text_) return;
    text_ = std::move(t);
    if (caret_ > text_.size()) caret_ = text_.size();
    refreshDisplay();
    if (notify) onValueChanged_.invoke(text_);
}

void InputField::insert(const std::string& utf8) {
    std::string clean;
    // Control bytes and DEL are dropped, which keeps line breaks and tabs out of typed text. Bytes
    // of multi-byte characters are 0x80 or more and pass.
    for (unsigned char c : utf8)
        if (c >= 0x20 && c != 0x7F) clean.push_back(char(c));
    if (clean.empty()) return;
    if (characterLimit > 0 && codepointCount(text_) >= size_t(characterLimit)) return;
    std::string t = text_;
    t.insert(caret_, clean);
    // Taken before set, which may cut the text. With a limit of 5, "abcd" and "xyz" typed at the
    // end give a caret of 7, brought back to 5 for "abcdx".
    size_t newCaret = caret_ + clean.size();
    set(std::move(t), true);
    caret_ = std::min(newCaret, text_.size());
    refreshDisplay();
}

void InputField::activate() {
    // The focus check makes repeated calls harmless: selection and a click may both ask, yet
    // onFocusGained fires once.
    if (focused_ || !isInteractableInHierarchy()) return;
    focused_ = true;
    // The keyboard is the field's from now on: no key it gets reaches the screens.
    engine().input().holdKeyboard(this);
    caret_ = text_.size();
    // Restarts the blink phase, so the caret begins visible.
    focusTime_ = engine().time().unscaledTime();
    refreshDisplay();
    onFocusGained_.invoke();
}

void InputField::deactivate() {
    if (!focused_) return;
    // Cleared before the events fire, so a handler that calls deactivate again returns at once.
    focused_ = false;
    refreshDisplay();
    onEndEdit_.invoke(text_);
    onFocusLost_.invoke();
}

void InputField::onSelectableSelect(BaseEventData&) { activate(); }

void InputField::onSelectableDeselect(BaseEventData&) { deactivate(); }

void InputField::onSelectableDisable() { deactivate(); }

void InputField::onPointerClick(PointerEventData& e) {
    // Return ends the edit without clearing the selection, so a click or a submit must be able to
    // resume it.
    if (e.button == MouseButton::Left && !focused_) activate();
}

void InputField::onSubmit(BaseEventData&) {
    if (!focused_) activate();
}

void InputField::onUpdateSelected(BaseEventData& e) {
    if (!focused_) return;
    Input& in = engine().input();
    bool moved = false;
    // Every press in order, repeats included: a held Backspace keeps deleting.
    for (const KeyEvent& k : in.keyEvents(this)) {
        // An earlier key, or a handler it triggered, may have ended the edit; the remaining
        // presses must not change the text.
        if (!focused_) break;
        if (!k.text.empty()) {
            insert(k.text);
            moved = true;
            continue;
        }
        switch (k.key) {
            case Key::Return: deactivate(); break;
            case Key::Escape: {
                // Ends the edit first, since its handlers may select something else. The check
                // below clears the selection only if it is still this object.
                deactivate();
                // Leaving the field gives the keyboard back; the next Escape means back.
                if (EventSystem* es = EventSystem::current(engine());
                    es && es->currentSelectedGameObject() == &object() && !es->alreadySelecting())
                    es->setSelectedGameObject(nullptr);
                break;
            }
            case Key::Backspace:
                if (caret_ > 0) {
                    size_t p = prevBoundary(text_, caret_);
                    std::string t = text_;
                    t.erase(p, caret_ - p);
                    // Moved before set, so change handlers already see the caret at its new place.
                    caret_ = p;
                    set(std::move(t), true);
                    moved = true;
                }
                break;
            case Key::Delete:
                if (caret_ < text_.size()) {
                    std::string t = text_;
                    // The caret stays put; the code point after it goes, whatever its byte length.
                    t.erase(caret_, nextBoundary(text_, caret_) - caret_);
                    set(std::move(t), true);
                    moved = true;
                }
                break;
            case Key::Left: caret_ = prevBoundary(text_, caret_), moved = true; break;
            case Key::Right: caret_ = nextBoundary(text_, caret_), moved = true; break;
            case Key::Home: caret_ = 0, moved = true; break;
            case Key::End: caret_ = text_.size(), moved = true; break;
            default: break;
        }
    }
    if (moved) focusTime_ = engine().time().unscaledTime();  // caret shows solid while typing
    // Asked again only while still focused: a field left now frees the keyboard next frame.
    if (focused_) in.holdKeyboard(this);
    refreshDisplay();
    e.use();
}

bool InputField::caretVisible() const {
    if (!focused_) return false;
    if (caretBlinkRate <= 0) return true;
    double period = 1.0 / caretBlinkRate;
    double t = engine().time().unscaledTime() - focusTime_;
    return std::fmod(t, period) < period * 0.5;
}

void InputField::refreshDisplay() {
    Text* tc = textComponent_.get();
    if (tc) tc->setText(text_);
    // The placeholder needs both conditions: focusing an empty field already hides it.
    if (Graphic* ph = placeholder_.get()) ph->setEnabled(text_.empty() && !focused_);
}

void InputField::onLateUpdate() {
    if (focused_) engine().input().holdKeyboard(this);
    Text* tc = textComponent_.get();
    if (!tc) return;
    // Made on first focus under the text's object, then reused and merely hidden between edits.
    if (!caretImage_ && focused_) {
        SceneObject* o = engine().createObject("Caret", &tc->object());
        auto* img = o->addComponent<Image>();
        // Keeps the caret from taking pointer hits meant for the text beneath it.
        img->setRaycastTarget(false);
        caretImage_ = img;
    }
    Image* img = caretImage_.get();
    if (!img) return;
    img->setEnabled(caretVisible());
    img->setColor(customCaretColor ? caretColor : tc->color());
    Rect r = tc->rectTransform().rect();
    float h = tc->fontSize() * 1.2f;
    float x = r.x + tc->widthOfPrefix(caret_);
    // Anchored to the middle of the text's left edge, so the offset is just the width of the text
    // before the caret.
    img->rectTransform().place({0, 0.5f}, {0, 0.5f}, {x - r.x, 0}, {caretWidth, h});
}

}  // namespace engine::ui
