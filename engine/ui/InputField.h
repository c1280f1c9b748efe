#pragma once
// A one-line text box. Selecting it (a click, or code) gives it focus:
// typed text goes in at the caret, Backspace and Delete remove characters,
// Left, Right, Home and End move the caret, Return ends the edit. Losing the
// selection takes focus away. The caret blinks at caretBlinkRate times per
// second in the text's colour, or caretColor when customCaretColor is set.
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Image;
class Text;

class InputField : public Selectable, public PointerClickHandler, public UpdateSelectedHandler, public SubmitHandler {
public:
    const std::string& text() const { return text_; }
    void setText(std::string t) { set(std::move(t), true); }
    void setTextWithoutNotify(std::string t) { set(std::move(t), false); }
    Text* textComponent() const { return textComponent_.get(); }
    void setTextComponent(Text* t) { textComponent_ = t; }
    Graphic* placeholder() const { return placeholder_.get(); }
    void setPlaceholder(Graphic* g) { placeholder_ = g; }
    int characterLimit = 0;  // 0: none

    float caretWidth = 1.0f;
    float caretBlinkRate = 0.85f;
    bool customCaretColor = false;
    glm::vec4 caretColor{1.0f};

    bool isFocused() const { return focused_; }
    size_t caretPosition() const { return caret_; }  // bytes
    // Whether the caret is drawn this frame (blink phase).
    bool caretVisible() const;
    Image* caretImage() const { return caretImage_.get(); }

    Event<const std::string&>& onValueChanged() { return onValueChanged_; }
    Event<const std::string&>& onEndEdit() { return onEndEdit_; }
    Event<>& onFocusGained() { return onFocusGained_; }
    Event<>& onFocusLost() { return onFocusLost_; }

    void activate();
    void deactivate();

    void onPointerClick(PointerEventData& e) override;
    void onUpdateSelected(BaseEventData& e) override;
    void onSubmit(BaseEventData&) override;
    void onSelectableSelect(BaseEventData& e) override;
    void onSelectableDeselect(BaseEventData& e) override;

protected:
    void onLateUpdate() override;
    void onSelectableDisable() override;

private:
    void set(std::string t, bool notify);
    void insert(const std::string& utf8);
    void refreshDisplay();

    std::string text_;
    size_t caret_ = 0;
    bool focused_ = false;
    double focusTime_ = 0;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    Ref<Image> caretImage_;
    Event<const std::string&> onValueChanged_, onEndEdit_;
    Event<> onFocusGained_, onFocusLost_;
};

}  // namespace engine::ui
