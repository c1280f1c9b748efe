#pragma once
// A vertical, one-item-at-a-time carousel over playList: the item at the
// current index sits in the centre child of a scroll view's content, with
// recycled children above and below. A drag or a button moves the index by
// one; the container animates to the neighbouring child, rotates the
// children so the current item is centred again, and calls
// SlideContentFinished, where the subclass fills the children.
//
// Drags arrive through OnBeginDrag/OnDrag/OnEndDrag with pointer positions in
// screen pixels (y up), from the UI toolkit's drag events.
//
// The engine hooks are sealed here: the base's step always runs first, then
// the subclass's OnSlideCreate/OnSlideStart/OnSlideUpdate, so no override can
// skip it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "feed/IVerticalScrollView.h"

int NextContentSlideId();

template <typename T>
class BaseContentSlide : public engine::Component {
public:
    int ID = 0;
    engine::Ref<engine::SceneObject> m_Content;
    std::vector<T> playList;
    engine::Ref<engine::SceneObject> objContentSlideChild;
    // Resource path of the child view's template, from which the copies are made.
    std::string objContentSlideChildTemplate;
    bool isSlide = false;
    // Height of the screen the drags are measured on.
    int screenHeightPixels = 1080;

    // The scroll view must be a component that offers IVerticalScrollView.
    void SetScrollRect(engine::Component* scrollView) {
        m_ScrollRectOwner = scrollView;
        m_ScrollRect = dynamic_cast<IVerticalScrollView*>(scrollView);
        if (scrollView && !m_ScrollRect)
            engine::Log::error("BaseContentSlide==>the scroll view has no vertical position");
    }

    int ContentIndex() const { return CurContentIndex; }
    int NextIndex() const { return NextContentIndex; }
    float LerpValue() const { return lerpValue; }
    const std::vector<engine::SceneObject*>& SlideChildren() const { return ListContentSlideChild; }

    void InitContentSlide(int slideChildSum, int contentIndex) {
        CreateContentSlideChild(slideChildSum);
        CurContentIndex = contentIndex;
        NextContentIndex = contentIndex;
        lerpValue = 0.5f;
        SlideContentFinished();
    }

    void SetContentIndex(int index) {
        CurContentIndex = index;
        NextContentIndex = index;
        lerpValue = 0.5f;
        SlideContentFinished();
    }

    void SlideUp() {
        if (!playList.empty()) NextContentIndex = std::min(NextContentIndex + 1, int(playList.size()) - 1);
    }

    void SlideDown() {
        if (!playList.empty()) NextContentIndex = std::max(NextContentIndex - 1, 0);
    }

    virtual void SlideContentFinished() {}

    virtual void OnBeginDrag(glm::vec2 position) {
        isSlide = true;
        touchPosBegan = position;
        pressBeganTime = float(engine().time().time());
    }

    virtual void OnDrag(glm::vec2 position) {}

    virtual void OnEndDrag(glm::vec2 position) {
        if (IVerticalScrollView* s = ScrollView()) lerpValue = s->verticalNormalizedPosition();
        if (isSlide) {
            touchPosEnded = position;
            pressEndedTime = float(engine().time().time());
            float dy = touchPosEnded.y - touchPosBegan.y;
            int h = screenHeightPixels;
            // A tenth of the height in whole pixels, as the flick rule is defined.
            bool flick = pressEndedTime - pressBeganTime < 1.0f &&
                         std::fabs(dy) > float(h / 10);  // NOLINT(bugprone-integer-division)
            bool longUp = dy > float(h) * 0.5f;
            if (flick || longUp) {
                if (dy < 0) SlideDown();
                else if (dy > 0) SlideUp();
            }
        }
        isSlide = false;
    }

protected:
    int CurContentIndex = 0;
    int NextContentIndex = 0;
    std::vector<engine::SceneObject*> ListContentSlideChild;
    bool isCreateContentSlideChild = false;
    float lerpValue = 0.0f;
    float slideSpeed = 3.0f;
    bool canSlideContentFinished = false;
    glm::vec2 touchPosBegan{0.0f};
    glm::vec2 touchPosEnded{0.0f};
    float pressBeganTime = 0.0f;
    float pressEndedTime = 0.0f;

    virtual void OnSlideCreate() {}
    virtual void OnSlideStart() {}
    virtual void OnSlideUpdate() {}

    // One more child view under m_Content, from the child template.
    virtual engine::SceneObject* InstantiateSlideChild() {
        if (objContentSlideChildTemplate.empty()) {
            engine::Log::error("BaseContentSlide==>no template for the slide children");
            return nullptr;
        }
        return engine().resources().instantiate(objContentSlideChildTemplate, m_Content.get());
    }

    void CreateContentSlideChild(int sum) {
        engine::SceneObject* content = m_Content.get();
        if (!content) {
            engine::Log::error("BaseContentSlide==>no content to hold the slide children");
            return;
        }
        int copies = std::max(sum, 3) - 1;
        for (int i = 0; i < copies; ++i) {
            engine::SceneObject* child = InstantiateSlideChild();
            if (!child) break;
            child->setParent(content, false);
            child->transform().setLocalPosition(glm::vec3(0.0f));
            child->transform().setLocalScale(glm::vec3(1.0f));
        }
        ListContentSlideChild.clear();
        for (size_t i = 0; i < content->childCount(); ++i) {
            engine::SceneObject* child = content->child(i);
            child->setName("Child" + std::to_string(i));
            ListContentSlideChild.push_back(child);
        }
        SetListSortByGetSiblingIndex(ListContentSlideChild);
        isCreateContentSlideChild = true;
    }

    void SetListSortByGetSiblingIndex(std::vector<engine::SceneObject*>& list) {
        std::stable_sort(list.begin(), list.end(), [](engine::SceneObject* a, engine::SceneObject* b) {
            return a->siblingIndex() < b->siblingIndex();
        });
    }

    void UpdateSlideContent() {
        float dt = float(engine().time().deltaTime());
        size_t n = ListContentSlideChild.size();
        // One child's share of the scroll range; with fewer than two children a slide just jumps.
        float step = n > 1 ? 1.0f / float(n - 1) : 0.5f;
        if (NextContentIndex == CurContentIndex) {
            if (lerpValue > 0.5f) {
                lerpValue = std::max(lerpValue - dt, 0.5f);
            } else if (lerpValue < 0.5f) {
                lerpValue = std::min(lerpValue + dt, 0.5f);
            } else if (canSlideContentFinished) {
                canSlideContentFinished = false;
                SlideContentFinished();
            }
        } else if (NextContentIndex > CurContentIndex) {
            lerpValue -= slideSpeed * dt;
            if (lerpValue <= 0.5f - step) {
                lerpValue = 0.5f;
                if (engine::SceneObject* c = m_Content.get(); c && c->childCount() > 0) c->child(0)->setAsLastSibling();
                SetListSortByGetSiblingIndex(ListContentSlideChild);
                canSlideContentFinished = true;
                CurContentIndex = NextContentIndex;
            }
        } else {
            lerpValue += slideSpeed * dt;
            if (lerpValue >= 0.5f + step) {
                lerpValue = 0.5f;
                if (engine::SceneObject* c = m_Content.get(); c && c->childCount() > 0)
                    c->child(c->childCount() - 1)->setAsFirstSibling();
                SetListSortByGetSiblingIndex(ListContentSlideChild);
                canSlideContentFinished = true;
                CurContentIndex = NextContentIndex;
            }
        }
        if (IVerticalScrollView* s = ScrollView()) s->setVerticalNormalizedPosition(std::clamp(lerpValue, 0.0f, 1.0f));
    }

    IVerticalScrollView* ScrollView() const { return m_ScrollRectOwner ? m_ScrollRect : nullptr; }

    void onCreate() final {
        ID = NextContentSlideId();
        OnSlideCreate();
    }

    void onStart() final {
        if (!isCreateContentSlideChild) CreateContentSlideChild(3);
        OnSlideStart();
    }

    void onUpdate() final {
        if (!isSlide) UpdateSlideContent();
        OnSlideUpdate();
    }

private:
    engine::Ref<engine::Component> m_ScrollRectOwner;
    IVerticalScrollView* m_ScrollRect = nullptr;
};
