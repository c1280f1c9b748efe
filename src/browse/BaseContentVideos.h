#pragma once
// A scrolling three-column grid of video tiles that pages its records in.
// The page says what to fetch (LoadVideosData) and which tile template to
// use; the grid decides when: one request at a time, at least loadInterval
// apart, only when the wearer is within about three rows of the end and the
// previous answer has become tiles. Records become tiles one at a time, at
// least 0.2 s apart, from a pool. A failed request is asked again after a
// growing pause (1, 2, 4 ... 30 s); while the list has no tiles, its state
// view says it is loading, empty or failed (with a button that asks again
// at once).
//
// The grid's hooks are sealed: pages add their own work in OnContentCreate,
// OnContentStart, OnContentUpdate and OnContentDisable, which run after the
// grid's, so no page can skip the paging by forgetting a base call.
#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/GameHintManager.h"
#include "browse/ListStateView.h"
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

    // Shows loading, empty and failed while the list has no tiles (optional).
    engine::Ref<ListStateView> stateView;

    static constexpr int kColumns = 3;
    static constexpr float kCreateInterval = 0.2f;
    static constexpr float kFirstRetrySeconds = 1.0f, kMaxRetrySeconds = 30.0f;

    // The pause before asking again after the n-th failure in a row.
    static float RetryDelay(int failures) {
        if (failures <= 0) return kFirstRetrySeconds;
        return std::min(kMaxRetrySeconds, kFirstRetrySeconds * std::ldexp(1.0f, std::min(failures - 1, 16)));
    }
    // Failed requests in a row (0 after an answer).
    int loadFailures() const { return loadFailures_; }
    LoadFailure lastLoadFailure() const { return loadFailure_; }
    // Seconds until the load check may ask again.
    float secondsUntilNextLoad() const { return std::max(0.0f, loadTime + loadInterval - now()); }
    // Asks again on the next load check, whatever the pause.
    void RetryNow() {
        loadTime = now() - loadInterval - 1.0f;
        retryPressed_ = true;
    }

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
        loadFailures_ = 0;
        loadFailure_ = LoadFailure::None;
        loadInterval = kFirstRetrySeconds;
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
        if (ListStateView* v = stateView.get()) {
            engine::Ref<BaseContentVideos> self(this);
            v->onRetry.subscribe([self] {
                if (BaseContentVideos* grid = self.get()) grid->RetryNow();
            });
        }
        OnContentCreate();
    }
    void onStart() final { OnContentStart(); }
    void onUpdate() final {
        RefreshListState();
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

    // What an empty list says ("No videos here yet" unless a page says more).
    virtual std::string EmptyTitle() const {
        return ListStateView::Text(ListStateView::kNothingHere, "No videos here yet");
    }
    virtual std::string EmptyDetail() const { return ""; }

    // The page's callback reports each answer: the pause before the next
    // request grows with every failure in a row and counts from the failure.
    void LoadFailed(LoadFailure why, long httpStatus) {
        ++loadFailures_;
        loadFailure_ = why;
        loadFailureStatus_ = httpStatus;
        loadInterval = RetryDelay(loadFailures_);
        loadTime = now();
        retryPressed_ = false;
        // With tiles on show the card stays away: the hint line says that no
        // more could be loaded, and when the list tries again.
        if (!hasNothingToShow() && IsShow)
            if (GameHintManager* hints = GameHintManager::instance())
                hints->HintText(ListStateView::FailureTitle(why) + " · " +
                                    ListStateView::Format(ListStateView::Text(ListStateView::kRetryIn,
                                                                              "Trying again in {0} s."),
                                                          std::to_string(int(std::ceil(loadInterval)))),
                                glm::vec4(1.0f), 3.0f);
    }
    void LoadSucceeded() {
        loadFailures_ = 0;
        loadFailure_ = LoadFailure::None;
        loadInterval = kFirstRetrySeconds;
        retryPressed_ = false;
    }
    // The state view shows while there are no tiles yet.
    bool hasNothingToShow() const { return ListContentObj.empty() && QueueContentObjs.empty(); }
    void RefreshListState() {
        ListStateView* v = stateView.get();
        if (!v) return;
        if (!hasNothingToShow() || !IsShow) v->Hide();
        else if (loadFailure_ != LoadFailure::None)
            v->ShowFailed(ListStateView::FailureTitle(loadFailure_), loadFailure_, loadFailureStatus_,
                          isLoadVideoIng || retryPressed_ ? -1.0f : secondsUntilNextLoad());
        else if (isLoadPageEnd) {
            std::string title = EmptyTitle();
            if (title.empty()) v->Hide();
            else v->ShowEmpty(title, EmptyDetail());
        } else v->ShowLoading();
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
    int loadFailures_ = 0;
    LoadFailure loadFailure_ = LoadFailure::None;
    long loadFailureStatus_ = 0;
    bool retryPressed_ = false;
    // The underscore names are the component's documented field names.
    engine::Ref<engine::ui::ScrollRect> _ScrollView_VideoList;    // NOLINT(bugprone-reserved-identifier)
    engine::Ref<engine::ui::GridLayoutGroup> _Content_VideoList;  // NOLINT(bugprone-reserved-identifier)
    std::unique_ptr<engine::PoolManager> _poolManager;
};
