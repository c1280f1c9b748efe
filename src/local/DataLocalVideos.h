#pragma once
// The library behind the local playlist: the video files found under the
// configured folders, and on request, one file at a time, a thumbnail and
// the duration of each. A scene singleton: it lives as long as the scene in
// which it was first asked for. Paths, thumbnails and durations stay in
// memory; what the player remembers per file lives in its LibraryStore.
//
// Threading: the folder walk runs on a worker thread and hands its list to
// the main thread, which fills VideosPath and then sets IsLoadComplete; read
// VideosPath only after that. Everything else is main thread only.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/BaseMonoSingleton.h"
#include "engine/core/WorkerPool.h"
#include "engine/render/Texture.h"
#include "local/LibraryStore.h"
#include "local/VideoPreview.h"

class DataLocalVideos : public app::BaseMonoSingleton<DataLocalVideos> {
public:
    // One file's thumbnail and duration (not the content service's record).
    struct DataVideoInfo {
        std::string videoPath;
        engine::render::TexturePtr videoPreview;  // 600 x 300
        int videoSecondTime = 0;
    };
    using ThumbnailCallback = VideoPreview::VideoThumbCompleteEvent;
    // Starts one thumbnail job; the default makes a VideoPreview.
    using ThumbnailJob =
        std::function<void(const std::string& url, ThumbnailCallback done, VideoPreview::VideoThumbFailedEvent failed)>;

    static constexpr double kJobInterval = 1.0;  // seconds between job starts

    bool IsLoadComplete = false;
    std::vector<std::string> VideosPath;
    std::deque<std::string> QueueLoadUrl;
    ThumbnailJob thumbnailJob;

    // Queues url for a thumbnail unless it is queued, being made, recorded or failed;
    // starts the thumbnail worker if it is not running.
    void AddLoadVideoInfo(const std::string& url);
    std::optional<DataVideoInfo> GetVideoInfo(const std::string& url) const;
    // No thumbnail can be made for url (unreadable or not a video).
    bool IsLoadFailed(const std::string& url) const { return failedPaths_.count(url) != 0; }
    // Runs one thumbnail job now; callComplete, if given, follows the record.
    void LoadVideoInfo(const std::string& url, ThumbnailCallback callComplete = {});

    // The per-file store, opened on first use (in the user's data folder; read
    // on its own thread, see LibraryStore). Shared, so a component that saves
    // while the scene goes down keeps it open.
    LibraryStore& Store() { return *SharedStore(); }
    std::shared_ptr<LibraryStore> SharedStore();
    // The folders the last scan walked, for the empty list's message.
    const std::vector<std::string>& ScannedFolders() const { return videosDirectory; }

protected:
    void OnSingletonCreate() override;
    void OnSingletonDestroy() override;
    void onStart() override;

private:
    engine::Routine IELoadVideosPath();
    engine::Routine IETimeingLoadVideoInfo();

    std::vector<std::string> videosDirectory;
    engine::CancelToken source;
    engine::RoutineHandle taskLoadVideosPath;
    engine::RoutineHandle timingLoad_;
    std::map<std::string, DataVideoInfo> DicLocalVideoInfos;
    std::set<std::string> failedPaths_;
    std::set<std::string> runningPaths_;
    std::shared_ptr<LibraryStore> store_;
};
