#include "tools/FileDownloader.h"

#include <algorithm>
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

// The total of "bytes S-E/T"; false for "*" or anything unreadable.
bool contentRangeTotal(const std::string& value, std::uint64_t& total) {
    size_t slash = value.rfind('/');
    return value.rfind("bytes ", 0) == 0 && slash != std::string::npos && parseLength(value.substr(slash + 1), total);
}

std::uint64_t fileSize(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : std::uint64_t(size);
}

// Cuts the file back to length; false (logged) when it cannot be.
bool cutTo(const std::string& path, std::uint64_t length) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    std::filesystem::resize_file(path, length, ec);
    if (ec) Log::error("FileDownloader==>无法截断文件：" + path + "：" + ec.message());
    return !ec;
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
    if (ovrinWebRequest) {
        ovrinWebRequest->abort();  // what was written stays in the file
        stopping_.push_back(std::move(ovrinWebRequest));
    }
}

bool FileDownloader::stoppedRequestsSettled() {
    std::erase_if(stopping_, [](const std::unique_ptr<WebRequest>& r) { return r->settled(); });
    return stopping_.empty();
}

engine::Routine FileDownloader::IEBreakpointResume(std::string url, std::string savePath) {
    // Each segment starts over with a HEAD and resumes from the file's length.
    // A loop, not a fresh routine: a restart made before this routine first
    // waits would be stored in routine_ and then overwritten by the caller's
    // empty handle, leaving a download that StopDownload cannot stop.
    bool startedOver = false;  // the server ignored Range once this run
    for (;;) {
        co_await engine::WaitUntil{[this] { return stoppedRequestsSettled(); }};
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

        std::uint64_t fileLength = fileSize(savePath);
        if (fileLength > totalLength) {
            // Not a prefix of this file: whatever it holds is not ours to keep.
            Log::warning("FileDownloader==>本地文件比服务器上的文件大，重新下载：" + savePath);
            if (!cutTo(savePath, 0)) co_return;
            fileLength = 0;
        }
        Log::info("FileDownloader==>短点文件大小：" + std::to_string(fileLength / 1048576) + "M");
        if (fileLength == totalLength) {
            Log::info("FileDownloader==>保存路径：" + savePath);
            co_return;
        }

        ovrinWebRequest = WebRequest::Get(url);
        ovrinWebRequest->downloadToFile(savePath);
        ovrinWebRequest->appendOnlyAt(fileLength);
        ovrinWebRequest->setRequestHeader("Range", "bytes=" + std::to_string(fileLength) + "-");
        ovrinWebRequest->sendWebRequest();
        // Segments need a server that honours Range; after a start-over the
        // file comes in one piece.
        const double segment = startedOver ? 0 : loadedBytes;
        bool nextSegment = false;
        for (;;) {
            if (ovrinWebRequest->isDone()) break;
            std::uint64_t received = ovrinWebRequest->downloadedBytes();
            downloadProgress = double(received + fileLength) / double(totalLength);
            if (segment > 0 && segment <= double(received)) {
                Log::info("开始分段下载\n当前下载量 ：" + std::to_string(received));
                ovrinWebRequest->abort();
                if (ovrinWebRequest->result() != WebRequest::Result::ConnectionError)
                    Log::error("FileDownloader==>分段下载错误：" + ovrinWebRequest->error());
                stopping_.push_back(std::move(ovrinWebRequest));
                nextSegment = true;
                break;
            }
            co_await engine::NextFrame{};
        }
        if (nextSegment) continue;

        WebRequest& request = *ovrinWebRequest;
        const long status = request.responseCode();
        const std::string range = request.responseHeader("Content-Range");
        if (request.rangeRefused() && status == 200 && !startedOver) {
            Log::warning("FileDownloader==>服务器不支持断点续传，重新下载：" + url);
            ovrinWebRequest.reset();
            if (!cutTo(savePath, 0)) co_return;
            startedOver = true;
            continue;
        }
        if (request.rangeRefused()) {
            Log::error("FileDownloader==>服务器返回的数据不接续本地文件（" + std::to_string(status) + " " +
                       (range.empty() ? std::string("-") : range) + "，应从 " + std::to_string(fileLength) +
                       " 开始）：" + url);
            ovrinWebRequest.reset();
            co_return;
        }
        if (request.result() != WebRequest::Result::Success) {
            // The file keeps the good bytes that arrived; a later start resumes.
            Log::error("FileDownloader==>" + request.error());
            ovrinWebRequest.reset();
            co_return;
        }
        std::uint64_t rangeTotal = 0;
        const bool otherTotal = status == 206 && contentRangeTotal(range, rangeTotal) && rangeTotal != totalLength;
        const std::uint64_t finalLength = fileSize(savePath);
        ovrinWebRequest.reset();
        if (otherTotal || finalLength > totalLength) {
            // The remote file changed under us, or sent more than it announced:
            // what this reply appended cannot be trusted.
            Log::error("FileDownloader==>文件大小不对：" + std::to_string(otherTotal ? rangeTotal : finalLength) +
                       "，应为 " + std::to_string(totalLength) + "：" + savePath);
            cutTo(savePath, fileLength);
            co_return;
        }
        if (finalLength < totalLength) {
            Log::error("FileDownloader==>下载不完整：" + std::to_string(finalLength) + "/" +
                       std::to_string(totalLength) + "：" + savePath);
            co_return;
        }
        Log::info("FileDownloader==>保存路径：" + savePath);
        co_return;
    }
}
