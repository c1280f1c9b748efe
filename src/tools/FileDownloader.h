#pragma once
// Downloads one large file into a local file and resumes after an
// interruption: every run asks the server only for the bytes past the local
// file's length. A long download can be cut into segments of loadedBytes,
// restarting the request after each one. Disabling or destroying the
// component stops the download and keeps the partial file.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/net/WebRequest.h"

class FileDownloader : public engine::Component {
public:
    std::string loadUrl;
    double loadedBytes = 1'000'000'000;  // segment size
    double downloadProgress = 0;
    std::unique_ptr<engine::net::WebRequest> ovrinWebRequest;

    void StartDownload(std::string url, std::string savePath, double segmentBytes);
    void StopDownload();
    engine::Routine IEBreakpointResume(std::string url, std::string savePath);

    bool isDownloading() const { return isRunning(routine_); }

protected:
    void onDisable() override { StopDownload(); }
    void onDestroy() override { StopDownload(); }

private:
    engine::RoutineHandle routine_;
};

// A component without behaviour, kept for scenes that place it.
class DownloadManager : public engine::Component {};
