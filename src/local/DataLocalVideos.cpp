/*
 * Finds video paths on a worker thread and starts thumbnail jobs at intervals from the main
 * thread. onStart launches the folder walk, whose result becomes VideosPath. Thumbnail requests
 * enter through AddLoadVideoInfo and wait in QueueLoadUrl until a routine hands them to
 * LoadVideoInfo. From there a path sits in runningPaths_ until a callback moves it to
 * DicLocalVideoInfos or failedPaths_.
 */
#include "local/DataLocalVideos.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "app/VyrSpaceConfig.h"
#include "engine/core/Log.h"
#include "app/AppSettings.h"
#include "engine/platform/Platform.h"
#include "local/LocalVideoWalk.h"
#include "local/UserVideosFolder.h"

using engine::Log;

void DataLocalVideos::OnSingletonCreate() {
    // Fills only an empty hook, so a job assigned earlier stays in place.
    if (!thumbnailJob) {
        thumbnailJob = [](const std::string& url, ThumbnailCallback done, VideoPreview::VideoThumbFailedEvent failed) {
            if (VideoPreview* job = VideoPreview::Create()) job->VideoThumb(url, std::move(done), std::move(failed));
        };
    }
}

// Asks the folder walk to stop; it was given a copy of this token.
void DataLocalVideos::OnSingletonDestroy() { source.cancel(); }

std::shared_ptr<LibraryStore> DataLocalVideos::SharedStore() {
    if (!store_) store_ = LibraryStore::Shared(engine().mainThread());
    return store_;
}

void DataLocalVideos::onStart() { taskLoadVideosPath = startRoutine(IELoadVideosPath()); }

engine::Routine DataLocalVideos::IELoadVideosPath() {
    if (!DicLocalVideoInfos.empty()) co_return;
    Log::info("DataLocalVideos==>开始在工作线程中加载本地视频路径");
    videosDirectory.clear();
    if (VyrSpaceConfig::hasInstance()) videosDirectory = VyrSpaceConfig::instance()->vyrVideoLoadPaths;
    // On the desktop the program's own folder comes with the user's videos
    // folder beside it, unless folders were given.
    if (!engine::Platform::isAndroid() &&
        videosDirectory == std::vector<std::string>{app::AppSettings::UserDataDir() + "/LocalVideos"}) {
        if (std::string videos = UserVideosFolder::Find(); !videos.empty()) videosDirectory.push_back(videos);
    }
    source = engine::CancelToken();

    // The lambda runs on a worker thread, so it captures copies of the folders and the token and
    // touches no member.
    std::vector<std::string> folders = videosDirectory;
    engine::CancelToken cancel = source;
    LocalVideoWalkResult result = co_await engine().workers().run(engine().mainThread(), [folders, cancel] {
        return WalkLocalVideoFolders(folders, cancel);
    });

    // A folder that cannot be read costs only its own files: the wearer still
    // gets every video of the folders that can.
    for (const std::string& problem : result.problems) Log::warning("DataLocalVideos==>" + problem);
    VideosPath = std::move(result.paths);
    taskLoadVideosPath = {};
    Log::info("DataLocalVideos==》本地视频路径加载完毕！");
    IsLoadComplete = true;
}

void DataLocalVideos::AddLoadVideoInfo(const std::string& url) {
    try {
        const bool queued = std::find(QueueLoadUrl.begin(), QueueLoadUrl.end(), url) != QueueLoadUrl.end();
        const bool known = DicLocalVideoInfos.count(url) || failedPaths_.count(url) || runningPaths_.count(url);
        if (!queued && !known) QueueLoadUrl.push_back(url);
    } catch (const std::exception& e) {
        Log::error(std::string("AddLoadVideoInfo==>") + e.what());
    }
    // The routine has no exit of its own, so the first request starts it and later ones normally
    // find it running.
    if (!isRunning(timingLoad_)) timingLoad_ = startRoutine(IETimeingLoadVideoInfo());
}

std::optional<DataLocalVideos::DataVideoInfo> DataLocalVideos::GetVideoInfo(const std::string& url) const {
    auto it = DicLocalVideoInfos.find(url);
    if (it == DicLocalVideoInfos.end()) return std::nullopt;
    return it->second;
}

void DataLocalVideos::LoadVideoInfo(const std::string& url, ThumbnailCallback callComplete) {
    // The job can outlive the library. get() then gives null, and the result is dropped without
    // calling callComplete.
    engine::Ref<DataLocalVideos> self(this);
    auto done = [self, url, callComplete = std::move(callComplete)](engine::render::TexturePtr texture, int seconds) {
        DataLocalVideos* library = self.get();
        if (!library) return;
        library->runningPaths_.erase(url);
        if (!library->DicLocalVideoInfos.count(url))
            library->DicLocalVideoInfos.emplace(url, DataVideoInfo{url, texture, seconds});
        // The record keeps its own copy of the texture pointer, so this one can be moved. It
        // already exists here, so the callback can read it through GetVideoInfo.
        if (callComplete) callComplete(std::move(texture), seconds);
    };
    auto failed = [self, url](const std::string& why) {
        Log::warning("DataLocalVideos==>no thumbnail for \"" + url + "\": " + why);
        if (DataLocalVideos* library = self.get()) {
            library->runningPaths_.erase(url);
            // AddLoadVideoInfo refuses the path from now on, so it is not retried through the
            // queue. callComplete is not called for a failure.
            library->failedPaths_.insert(url);
        }
    };
    if (!thumbnailJob) return;
    // A path whose job is under way is not queued again.
    runningPaths_.insert(url);
    // The path is marked before this call because a job may call back before it returns; the
    // callback then finds the mark and erases it.
    thumbnailJob(url, std::move(done), std::move(failed));
}

engine::Routine DataLocalVideos::IETimeingLoadVideoInfo() {
    for (;;) {
        if (!QueueLoadUrl.empty()) {
            std::string url = std::move(QueueLoadUrl.front());
            QueueLoadUrl.pop_front();
            LoadVideoInfo(url);
        }
        // The pause lies between starts, not completions: with an interval of 1 second, a job
        // lasting 3 seconds can still be running when the next two begin. It also means a newly
        // queued path may wait up to about a second.
        co_await engine::WaitSeconds{kJobInterval};
    }
}
