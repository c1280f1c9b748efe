/*
 * Runs downloads as engine routines that start a transfer, yield until it is done, and then hand
 * the outcome to a callback. The bytes and file routines wake every frame to report progress,
 * while the texture routine sleeps on a condition and has two transports chosen by a static flag.
 * Bytes and textures report failure through a code; the file routine reports it only in the error
 * log. The logging flag and the log hook are static, so they act on all routines at once.
 */
#include "content/ToolWebRequest.h"

#include "engine/platform/Platform.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "content/VyrVideoAPI.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Texture.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kToolWebRequestResets = engine::ProcessState::onReset("ToolWebRequest", [] {
    // Puts back the declared defaults of the two flags; a hook installed through SwitchableLogOn
    // stays in place.
    LumoraSpace::ToolWebRequest::useHttpClient = true;
    LumoraSpace::ToolWebRequest::EnableLog = false;
});
}  // namespace

namespace LumoraSpace {

namespace {
using engine::net::WebRequest;
namespace fs = std::filesystem;

// Info and warning lines show only while the switchable application log is on.
bool LogOn() { return ToolWebRequest::SwitchableLogOn() && ToolWebRequest::SwitchableLogOn()(); }
// Callers build the message before this check, so its text costs time even with the log off.
void LogInfo(const std::string& message) {
    if (LogOn()) engine::Log::info(message);
}
void LogWarning(const std::string& message) {
    if (LogOn()) engine::Log::warning(message);
}

std::string ErrorPrefix(WebRequest::Result r) {
    switch (r) {
        case WebRequest::Result::ConnectionError: return "ConnectionError：";
        case WebRequest::Result::ProtocolError: return "ProtocolError：";
        case WebRequest::Result::DataProcessingError: return "DataProcessingError：";
        default: return "";
    }
}
}  // namespace

// A function-local static is built on first use, so an installer running during static
// initialisation finds it ready. The reference lets it assign the hook; until then it is empty,
// which LogOn tests before calling.
std::function<bool()>& ToolWebRequest::SwitchableLogOn() {
    static std::function<bool()> on;
    return on;
}

// With folder "d" and name "n", "a/b.mp4?x=1/2" gives "d/n.mp4?x=1_2": a query stays, its slash
// replaced. Without a dot the whole url becomes the extension, so "a/b" gives "d/n.a_b".
std::string ToolWebRequest::SavePath(const std::string& url, const std::string& folder, const std::string& name) {
    auto dot = url.rfind('.');
    std::string extension = dot == std::string::npos ? url : url.substr(dot + 1);
    // The extension comes from outside: it must not lead out of the folder.
    for (char& c : extension)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    return folder + "/" + name + "." + extension;
}

// The arguments are taken by value because the routine outlives the call that starts it. Progress
// is reported only while the request is unfinished, so a final 1.0 is not promised.
engine::Routine ToolWebRequest::IEDownLoadBytes(std::string url, ProgressCallback progress, BytesCallback complete) {
    if (EnableLog) LogInfo("ToolWebRequest.IEDownLoadBytes==>" + VyrVideoAPI::UrlForLog(url));
    std::unique_ptr<WebRequest> request = WebRequest::Get(url);
    request->sendWebRequest();
    while (!request->isDone()) {
        if (progress) progress(request->downloadProgress());
        co_await engine::NextFrame{};
    }
    WebRequest::Result result = request->result();
    if (result == WebRequest::Result::Success) {
        if (complete) complete(1, request->text());
        co_return;
    }
    engine::Log::error(ErrorPrefix(result) + request->error() + " (GET " + VyrVideoAPI::UrlForLog(url) + ")");
    if (complete) complete(static_cast<int>(result), std::nullopt);
}

engine::Routine ToolWebRequest::IEDownLoadTexture(std::string url, TextureCallback complete) {
    using engine::render::Texture;
    auto decode = [](const std::string& body) {
        return Texture::decode(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    };
    // Read once per download: flipping the flag later does not move a running transfer to the
    // other transport.
    if (useHttpClient) {
        engine::net::HttpRequest r;
        r.url = url;
        r.keepAlive = false;
        r.headers.emplace_back("Cache-Control", "no-cache");
        std::shared_ptr<engine::net::HttpTransfer> transfer = engine::net::HttpClient::shared().start(std::move(r));
        // Destroying the routine while it waits runs this destructor, which stops the transfer;
        // after a normal finish done() is true and nothing is cancelled.
        struct CancelOnExit {
            std::shared_ptr<engine::net::HttpTransfer> t;
            ~CancelOnExit() {
                if (!t->done()) t->cancel();
            }
        } guard{transfer};
        co_await engine::WaitUntil{[transfer] { return transfer->done(); }};
        // A reference into the transfer, valid because the local shared pointer keeps it alive to
        // the end of this block.
        const engine::net::HttpResponse& reply = transfer->response();
        std::shared_ptr<Texture> texture;
        if (reply.arrived() && ((reply.status >= 200 && reply.status <= 299) || reply.status == 304))
            texture = decode(reply.body);
        // Covers fail by the screenful when the service is away: only with the log switched on.
        if (!texture && !reply.arrived())
            LogWarning("ToolWebRequest.IEDownLoadTexture==>GET " + VyrVideoAPI::UrlForLog(url) + ": " +
                       (reply.errorText.empty() ? "no reply" : reply.errorText));
        else if (!texture)
            LogWarning("ToolWebRequest.IEDownLoadTexture==>GET " + VyrVideoAPI::UrlForLog(url) +
                       (reply.status >= 200 && reply.status <= 299 ? ": not a picture"
                                                                   : ": HTTP " + std::to_string(reply.status)));
        // The code -1 stands for no reply, a refused status and an undecodable body alike; only
        // the log tells them apart.
        if (complete) complete(texture ? 1 : -1, texture);
        co_return;
    }
    std::unique_ptr<WebRequest> request = WebRequest::Get(url);
    request->sendWebRequest();
    // Borrowed for the wait condition; request stays the owner and lives across the suspension.
    WebRequest* pending = request.get();
    co_await engine::WaitUntil{[pending] { return pending->isDone(); }};
    WebRequest::Result result = request->result();
    if (result != WebRequest::Result::Success) {
        if (complete) complete(static_cast<int>(result), nullptr);
        co_return;
    }
    std::shared_ptr<Texture> texture = decode(request->text());
    if (complete) complete(texture ? 1 : static_cast<int>(WebRequest::Result::DataProcessingError), texture);
}

// The completion callback runs only after the file is in place. Each failure returns without
// calling it, so a caller must not count on it to learn that the download ended.
engine::Routine ToolWebRequest::IEFileDownLoadAndSava(std::string url, std::string folder, std::string name,
                                                      ProgressCallback progress, PathCallback complete) {
    const std::string cls = "ToolWebRequest";
    std::unique_ptr<WebRequest> request = WebRequest::Get(url);
    request->sendWebRequest();
    while (!request->isDone()) {
        float p = request->downloadProgress();
        if (EnableLog) LogInfo(cls + ".IEFileDownLoadAndSava==>downloadProgress：" + std::to_string(p));
        if (progress) progress(p);
        co_await engine::NextFrame{};
    }
    if (request->result() != WebRequest::Result::Success) {
        // A failed transfer is not a video: nothing is written and no path handed out.
        engine::Log::error(cls + ".IEFileDownLoadAndSava==>" + request->error() + " (GET " +
                           VyrVideoAPI::UrlForLog(url) + ")");
        co_return;
    }
    // The caller gets the device's own path; the bytes go where the platform keeps it.
    const std::string path = SavePath(url, folder, name);
    const std::string stored = engine::Platform::mapDevicePath(path);
    // Not checked after creating the folder: a missing folder shows up as a failed open below, and
    // the rename sets the code anew.
    std::error_code ec;
    fs::create_directories(engine::Platform::mapDevicePath(folder), ec);
    // Written beside and renamed over, so a failed write leaves an earlier file whole.
    const std::string scratch = stored + ".part" + std::to_string(getpid());
    bool written = false;
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out.write(request->text().data(), std::streamsize(request->text().size()));
        written = bool(out);
    }
    if (written) fs::rename(scratch, stored, ec);
    if (!written || ec) {
        fs::remove(scratch, ec);
        engine::Log::error(cls + ".IEFileDownLoadAndSava==>" + (written ? ec.message() : "cannot write " + path));
        co_return;
    }
    // The file already has its final name here, so a routine stopped during this pause leaves it
    // on disk without the callback having run.
    co_await engine::WaitSeconds{0.1};
    if (complete) complete(path);
    if (EnableLog) LogInfo(cls + ".IEFileDownLoadAndSava.Successful==>" + path);
}

}  // namespace LumoraSpace
