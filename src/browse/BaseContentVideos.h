#pragma once
// A scrolling three-column grid of video tiles that pages its records in.
// The page says what to fetch (LoadVideosData) and which tile template to
// use; the grid decides when: one request at a time, at least loadInterval
// apart, only when the wearer is within about three rows of the end and the
// previous answer has become tiles. Records become tiles one at a time, at
// least 0.2 s apart, from a pool.
//
// The grid's hooks are sealed: pages add their own work in OnContentCreate,
// OnContentStart, OnContentUpdate and OnContentDisable, which run after the
// grid's, so no page can skip the paging by forgetting a base call.
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/VyrSpaceConfig.h"
#include "browse/BaseContentPreVideo.h"
#include "browse/PreVideo.h"
#include "content/DataVideoInfo.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/ScrollRect.h"

template <typename TContentPreVideo>
class BaseContentVideos : public engine::Component {
public:
    engine::Ref<engine::SceneObject> ParentPanel;
    bool IsContentMaxCount = false;
    bool isCreatePreVideos = false;
    std::vector<engine::Ref<TContentPreVideo>> ListContentObj;
    float loadTime = -100.0f;
    float loadInterval = 1.0f;
    std::deque<PreVideo> QueueContentObjs;
    float timeCreatePreVideo = 0.0f;

    static constexpr int kColumns = 3;
    static constexpr float kCreateInterval = 0.2f;

    engine::ui::ScrollRect* ScrollView_VideoList() {
        if (!_ScrollView_VideoList && ParentPanel)
            if (engine::SceneObject* o = ParentPanel->find("Scroll View"))
                _ScrollView_VideoList = o->getComponent<engine::ui::ScrollRect>();
        return _ScrollView_VideoList.get();
    }
    engine::ui::GridLayoutGroup* Content_VideoList() {
        if (!_Content_VideoList && ParentPanel)
            if (engine::SceneObject* o = ParentPanel->find("Scroll View/Viewport/Content"))
                _Content_VideoList = o->getComponent<engine::ui::GridLayoutGroup>();
        return _Content_VideoList.get();
    }
    engine::PoolManager& poolManager() {
        if (!_poolManager) {
            _poolManager = std::make_unique<engine::PoolManager>();
            _poolManager->poolMaxCount = 100;
        }
        return *_poolManager;
    }

    void OpenContent() {
        if (ParentPanel) ParentPanel->setActive(true);
        IsShow = true;
        for (auto& tile : ListContentObj)
            if (TContentPreVideo* t = tile.get()) t->RefreshUI();
    }
    void CloseContent() {
        if (ParentPanel) ParentPanel->setActive(false);
        IsShow = false;
    }
    void InitContent() {
        stopAllRoutines();
        IsContentMaxCount = false;
        for (auto& tile : ListContentObj)
            if (TContentPreVideo* t = tile.get()) t->Init();
        ListContentObj.clear();
        poolManager().RecycleAll();
        QueueContentObjs.clear();
    }

    virtual void LoadVideosData(int loadVideoPagesize) = 0;

    void AddContentPreVideos(const LumoraSpace::VideoInfoList& result, const std::string& videoTag) {
        if (IsContentMaxCount) {
            QueueContentObjs.clear();
            return;
        }
        for (const auto& record : result)
            QueueContentObjs.push_back(PreVideo{videoTag, int(QueueContentObjs.size()), record});
    }

    bool isShowing() const { return IsShow; }
    int contentMaxCount() const { return ContentMaxCount; }

protected:
    int ContentMaxCount = 3000;
    bool IsShow = false;
    std::string templatePath;
    std::string templateName;
    int loadPagesize = 6;
    bool isLoadVideoIng = false;
    int pageIndex = 1;
    bool canAddPageIndex = false;
    bool isLoadPageEnd = false;
    int videosDataSum = 0;

    virtual void OnContentCreate() {}
    virtual void OnContentStart() {}
    virtual void OnContentUpdate() {}
    virtual void OnContentDisable() {}

    void onCreate() final {
        InitContent();
        OnContentCreate();
    }
    void onStart() final { OnContentStart(); }
    void onUpdate() final {
        if (VyrSpaceConfig::hasInstance() && VyrSpaceConfig::instance()->IsNetWork) {
            UpdateContentLoad();
            CreatePreVideos();
        }
        OnContentUpdate();
    }
    void onDisable() final {
        isLoadVideoIng = false;
        OnContentDisable();
    }

    float now() const { return float(engine().time().time()); }

    void UpdateContentLoad() {
        if (!IsShow || !ParentPanel || !ParentPanel->activeInHierarchy() || IsContentMaxCount || isCreatePreVideos)
            return;
        if (int(ListContentObj.size()) >= loadPagesize) {
            engine::ui::GridLayoutGroup* content = Content_VideoList();
            engine::ui::ScrollRect* scroll = ScrollView_VideoList();
            if (!content || !scroll) return;
            size_t n = content->object().childCount();
            // In single precision, as the scroll position is: a position of
            // exactly 0.3 with ten rows must pass.
            float rows = std::ceil(float(n) / kColumns);
            float threshold = rows > 0 ? (1.0f / rows) * kColumns : 1.0f;
            if (scroll->verticalNormalizedPosition() > threshold) return;
        }
        if (now() - loadTime > loadInterval) {
            loadTime = now();
            LoadVideosData(loadPagesize);
        }
    }

    void CreatePreVideos() {
        if (!QueueContentObjs.empty() && now() - timeCreatePreVideo >= kCreateInterval) {
            timeCreatePreVideo = now();
            PreVideo record = std::move(QueueContentObjs.front());
            QueueContentObjs.pop_front();
            engine::SceneObject* object = poolManager().CreatObj(templatePath, templateName);
            TContentPreVideo* tile = object ? object->getComponent<TContentPreVideo>() : nullptr;
            engine::ui::GridLayoutGroup* content = Content_VideoList();
            if (tile && content) {
                object->setParent(&content->object(), true);
                object->transform().setLocalPosition(glm::vec3(0.0f));
                object->transform().setLocalScale({1.0f, 1.0f, 0.0f});
                object->setAsLastSibling();
                tile->SetVideoInfo(record);
                tile->RefreshUIAnim(1.0f);
                ListContentObj.emplace_back(tile);
                if (int(ListContentObj.size()) >= ContentMaxCount) {
                    IsContentMaxCount = true;
                    QueueContentObjs.clear();
                }
            }
        }
        isCreatePreVideos = !QueueContentObjs.empty();
    }

private:
    engine::Ref<engine::ui::ScrollRect> _ScrollView_VideoList;
    engine::Ref<engine::ui::GridLayoutGroup> _Content_VideoList;
    std::unique_ptr<engine::PoolManager> _poolManager;
};
