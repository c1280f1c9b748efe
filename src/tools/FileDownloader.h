#pragma once
// Downloads one large file into a local file and resumes after an
// interruption: every run asks the server only for the bytes past the local
// file's length. A long download can be cut into segments of loadedBytes,
// restarting the request after each one. Disabling or destroying the
// component stops the download and keeps the partial file.
//
// The partial file only ever holds a prefix of the remote file: a reply is
// appended only when it is a 206 whose Content-Range starts at the file's
// length (a 200 only at offset 0), so a killed process resumes from good
// bytes. A server that ignores Range (200) makes the file start over once; a
// local file longer than the remote one starts over; a 206 from elsewhere or
// a 416 ends with an error and the file as it was. The file is reported
// saved only when its length is the one the server announced.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    bool stoppedRequestsSettled();

    engine::RoutineHandle routine_;
    // Aborted requests whose transfer may still be finishing its last write:
    // the next run measures the file only once they are done.
    std::vector<std::unique_ptr<engine::net::WebRequest>> stopping_;
};

// A component without behaviour, kept for scenes that place it.
class DownloadManager : public engine::Component {};
