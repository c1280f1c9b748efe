#pragma once
// The engine's web request: one HTTP exchange with a result code, polled from
// the main thread (isDone() once per frame). Built on HttpClient, so TLS is
// verified the same way.
//
//   auto r = WebRequest::Get(url);
//   r->setRequestHeader("Range", "bytes=100-");
//   r->sendWebRequest();
//   co_await engine::WaitUntil{[&] { return r->isDone(); }};
//   if (r->result() == WebRequest::Result::Success) use(r->text());
#include <memory>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"

namespace engine::net {

class WebRequest {
public:
    enum class Result { InProgress = 0, Success = 1, ConnectionError = 2, ProtocolError = 3, DataProcessingError = 4 };

    static std::unique_ptr<WebRequest> Get(std::string url);
    static std::unique_ptr<WebRequest> Head(std::string url);
    // URL-encoded form, fields in order.
    static std::unique_ptr<WebRequest> PostForm(std::string url, std::vector<FormField> fields);
    static std::unique_ptr<WebRequest> PostMultipart(std::string url, std::vector<FormField> fields);
    // Raw upload; contentType may be empty.
    static std::unique_ptr<WebRequest> PostRaw(std::string url, std::string body, std::string contentType);

    ~WebRequest();  // aborts a request still in flight

    void setRequestHeader(std::string name, std::string value);
    // Seconds for the whole exchange; 0 waits as long as it takes.
    void setTimeout(double seconds) { request_.timeoutSeconds = seconds; }
    // A successful body is appended to this file instead of kept in memory.
    void downloadToFile(std::string path) { request_.appendToFile = std::move(path); }
    // With downloadToFile: append only a reply that continues the file at
    // offset (see HttpRequest::appendAt); another 2xx is a
    // DataProcessingError and writes nothing.
    void appendOnlyAt(uint64_t offset) { request_.appendAt = offset; }
    // The reply was a 2xx that appendOnlyAt refused (responseCode() and the
    // headers tell what it was).
    bool rangeRefused() const;
    void setKeepAlive(bool on) { request_.keepAlive = on; }
    void markCredentialHeader(std::string name) { request_.credentialHeaders.push_back(std::move(name)); }

    void sendWebRequest(HttpClient& client = HttpClient::shared());
    void abort();

    bool isDone() const;
    // Nothing more will be written for this request: its transfer finished
    // (an aborted one finishes soon after abort()), or it was never sent.
    bool settled() const;
    // Success for a reply below 400; ProtocolError for an HTTP error status;
    // DataProcessingError when the body could not be stored (or did not
    // continue the file, see appendOnlyAt); ConnectionError
    // for everything else (no reply, timeout, aborted).
    Result result() const;
    long responseCode() const;
    float downloadProgress() const;
    uint64_t downloadedBytes() const;
    const std::string& text() const;
    std::string error() const;
    std::string responseHeader(const std::string& name) const;
    const std::string& url() const { return request_.url; }

private:
    explicit WebRequest(HttpRequest r) : request_(std::move(r)) {}
    HttpRequest request_;
    std::shared_ptr<HttpTransfer> transfer_;
    bool aborted_ = false;
};

}  // namespace engine::net
