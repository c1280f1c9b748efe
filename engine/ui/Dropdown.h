#pragma once
// A closed box showing the chosen option; a click opens the option list
// over everything else on its canvas (with a blocker behind it, so a click
// elsewhere only closes it). Choosing an option sets value and raises
// onValueChanged. While open it holds the keyboard: Up and Down move the
// highlight, Return chooses, Escape closes the list (and nothing else).
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

class Text;

struct DropdownStyle {
    SpritePtr listSprite;
    glm::vec4 listColor{0.16f, 0.17f, 0.21f, 1.0f};
    glm::vec4 itemHighlight{0.30f, 0.55f, 1.0f, 0.35f};
    glm::vec4 itemTextColor{0.92f, 0.93f, 0.96f, 1.0f};
    glm::vec4 selectedTextColor{0.45f, 0.68f, 1.0f, 1.0f};
    float itemHeight = 48.0f;
    float fontSize = 26.0f;
};

class Dropdown : public Selectable, public PointerClickHandler, public SubmitHandler, public CancelHandler {
public:
    const std::vector<std::string>& options() const { return options_; }
    void setOptions(std::vector<std::string> o);
    int value() const { return value_; }
    void setValue(int v) { set(v, true); }
    void setValueWithoutNotify(int v) { set(v, false); }
    Text* captionText() const { return caption_.get(); }
    void setCaptionText(Text* t) {
        caption_ = t;
        refreshCaption();
    }
    DropdownStyle& style() { return style_; }
    Event<int>& onValueChanged() { return onValueChanged_; }

    bool isExpanded() const { return bool(list_); }
    void show();
    void hide();
    SceneObject* listObject() const { return list_.get(); }

    void onPointerClick(PointerEventData& e) override;
    void onSubmit(BaseEventData&) override { show(); }
    void onCancel(BaseEventData&) override { hide(); }

protected:
    void onSelectableDisable() override;
    void onSelectableUpdate() override;

private:
    void set(int v, bool notify);
    void refreshCaption();
    void highlight(int index);

    std::vector<std::string> options_;
    int value_ = 0;
    Ref<Text> caption_;
    Ref<SceneObject> list_, blocker_;
    std::vector<Ref<Text>> itemLabels_;
    int keyIndex_ = -1;  // the item Return would choose
    DropdownStyle style_;
    Event<int> onValueChanged_;
};

}  // namespace engine::ui
