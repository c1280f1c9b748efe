#include "tools/FileDownloader.h"

#include <charconv>
#include <filesystem>

#include "engine/core/Log.h"

using engine::Log;
using engine::net::WebRequest;

namespace {
std::string shortest(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

bool parseLength(const std::string& text, std::uint64_t& out) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}
}  // namespace

void FileDownloader::StartDownload(std::string url, std::string savePath, double segmentBytes) {
    loadUrl = url;
    loadedBytes = segmentBytes;
    stopRoutine(routine_);
    routine_ = startRoutine(IEBreakpointResume(std::move(url), std::move(savePath)));
}

void FileDownloader::StopDownload() {
    Log::info("FileDownloader==>停止下载文件：" + loadUrl);
    stopRoutine(routine_);
    routine_ = {};
    ovrinWebRequest.reset();  // aborts; what was written stays in the file
}

engine::Routine FileDownloader::IEBreakpointResume(std::string url, std::string savePath) {
    // Each segment starts over with a HEAD and resumes from the file's length.
    // A loop, not a fresh routine: a restart made before this routine first
    // waits would be stored in routine_ and then overwritten by the caller's
    // empty handle, leaving a download that StopDownload cannot stop.
    for (;;) {
        Log::info("FileDownloader==>开始下载文件：" + url);
        ovrinWebRequest = WebRequest::Head(url);
        ovrinWebRequest->sendWebRequest();
        co_await engine::WaitUntil{[this] { return !ovrinWebRequest || ovrinWebRequest->isDone(); }};
        if (!ovrinWebRequest) co_return;
        if (ovrinWebRequest->result() != WebRequest::Result::Success) {
            Log::error("FileDownloader==>" + ovrinWebRequest->error());
            ovrinWebRequest.reset();
            co_return;
        }
        std::uint64_t totalLength = 0;
        if (!parseLength(ovrinWebRequest->responseHeader("Content-Length"), totalLength)) {
            Log::error("FileDownloader==>下载文件大小未知：" + url);
            ovrinWebRequest.reset();
            co_return;
        }
        Log::info("FileDownloader==>下载文件总大小：" + shortest(float(totalLength) / 1048576.0f) + "M");
        ovrinWebRequest.reset();

        ovrinWebRequest = WebRequest::Get(url);
        ovrinWebRequest->downloadToFile(savePath);
        std::error_code ec;
        auto size = std::filesystem::file_size(savePath, ec);
        std::uint64_t fileLength = ec ? 0 : std::uint64_t(size);
        Log::info("FileDownloader==>短点文件大小：" + std::to_string(fileLength / 1048576) + "M");
        ovrinWebRequest->setRequestHeader("Range", "bytes=" + std::to_string(fileLength) + "-");

        if (fileLength < totalLength) {
            bool nextSegment = false;
            ovrinWebRequest->sendWebRequest();
            for (;;) {
                if (ovrinWebRequest->isDone()) break;
                std::uint64_t received = ovrinWebRequest->downloadedBytes();
                downloadProgress = double(received + fileLength) / double(totalLength);
                if (loadedBytes <= double(received)) {
                    Log::info("开始分段下载\n当前下载量 ：" + std::to_string(received));
                    ovrinWebRequest->abort();
                    std::string error = ovrinWebRequest->result() == WebRequest::Result::ConnectionError
                                            ? std::string()
                                            : ovrinWebRequest->error();
                    ovrinWebRequest.reset();
                    if (!error.empty()) Log::error("FileDownloader==>分段下载错误：" + error);
                    nextSegment = true;
                    break;
                }
                co_await engine::NextFrame{};
            }
            if (nextSegment) continue;
        }
        if (ovrinWebRequest->result() == WebRequest::Result::Success || !ovrinWebRequest->isDone())
            Log::info("FileDownloader==>保存路径：" + savePath);
        else
            Log::error("FileDownloader==>" + ovrinWebRequest->error());
        ovrinWebRequest.reset();
        co_return;
    }
}
