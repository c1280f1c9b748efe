#pragma once
// What the home and recommend pages share: a page of the main screen with a
// row of sub-tabs, a loading indicator and a grid that restarts on a tab.
// Pages add their first-frame work in OnPageStart, after the tabs'.
#include <vector>

#include "app/AnimLoading.h"
#include "browse/BaseContentVideos.h"
#include "browse/VyrVideoUIManager.h"
#include "content/Enums.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

template <typename TTile>
class ContentVideosTabbedPage : public BaseContentVideos<TTile> {
    using Base = BaseContentVideos<TTile>;

public:
    LumoraSpace::EnumPageType m_pageType = LumoraSpace::EnumPageType::HomePage;
    std::vector<engine::Ref<engine::ui::Button>> ButtonsPageChildSwitch;
    int PageChildIndex = 0;
    engine::Ref<AnimLoading> animLoading;

    void ActionRefreshPageType(LumoraSpace::EnumPageType pageType) {
        if (pageType == m_pageType) this->OpenContent();
        else this->CloseContent();
    }
    void OnClickPageChildType(int index) {
        InitData();
        this->InitContent();
        for (size_t i = 0; i < ButtonsPageChildSwitch.size(); ++i) {
            engine::ui::Button* b = ButtonsPageChildSwitch[i].get();
            engine::ui::Text* label = b ? b->object().template getComponentInChildren<engine::ui::Text>(true) : nullptr;
            if (int(i) == index) {
                if (label) label->setColor(ColorButtonSelect);
                PageChildIndex = index;
            } else if (label) {
                label->setColor(glm::vec4(1.0f));
            }
        }
    }
    virtual void InitData() {
        this->isLoadVideoIng = false;
        this->canAddPageIndex = false;
        this->isLoadPageEnd = false;
        this->pageIndex = 1;
        this->loadPagesize = 6;
        this->ContentMaxCount = 120;
    }
    glm::vec4 selectColor() const { return ColorButtonSelect; }

protected:
    virtual const char* TemplateName() const = 0;
    virtual void OnPageStart() {}

    void OnContentCreate() final {
        InitData();
        engine::Ref<ContentVideosTabbedPage> self(this);
        if (VyrVideoUIManager* ui = VyrVideoUIManager::instance())
            ui->ActionRefreshEnumPageType.subscribe([self](LumoraSpace::EnumPageType t) {
                if (ContentVideosTabbedPage* p = self.get()) p->ActionRefreshPageType(t);
            });
        this->templatePath = "Prefabs/";
        this->templateName = TemplateName();
        // The house accent: 5.3:1 on the chips' surface ("#162CFD" reads at 2.2:1).
        ColorButtonSelect = engine::ui::Theme{}.accent;
        for (size_t i = 0; i < ButtonsPageChildSwitch.size(); ++i)
            if (engine::ui::Button* b = ButtonsPageChildSwitch[i].get())
                b->onClick().subscribe([self, i] {
                    if (ContentVideosTabbedPage* p = self.get()) p->OnClickPageChildType(int(i));
                });
        // The press of sub-tab 0 (a button may not take presses yet while the
        // scene is still being made).
        OnClickPageChildType(0);
    }
    void OnContentStart() final {
        if (!animLoading) {
            animLoading = AnimLoading::AddAnimLoading(this->ParentPanel.get());
            // Below the tiles, where the next page will appear.
            if (AnimLoading* a = animLoading.get())
                engine::ui::rectOf(a->object()).place({0.5f, 0.0f}, {0.5f, 0.5f}, {0, 56}, {0.64f, 0.64f});
        }
        OnPageStart();
    }
    void OnContentUpdate() final {
        // The state view says "loading" itself while the list is empty.
        ListStateView* view = this->stateView.get();
        const bool viewShows = view && view->state() != ListStateView::State::Hidden;
        if (AnimLoading* a = animLoading.get()) a->isLoading = this->isLoadVideoIng && !viewShows;
    }

private:
    glm::vec4 ColorButtonSelect{1.0f};
};
