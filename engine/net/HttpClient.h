#pragma once
// HTTP and HTTPS on libcurl. One worker thread drives every transfer of a
// client through a multi handle; callers keep the returned HttpTransfer and
// poll it from the main thread (done() once per frame), so nothing runs back
// on the caller's thread. Certificates are always verified; an extra trust
// anchor may be added to the system's, never checking turned off. No header,
// body or URL is logged.
//
// Threading: start(), cancel() and the settings may be called from any thread.
// HttpTransfer's response() may be read once done() is true.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "engine/net/HttpRequest.h"

namespace engine::net {

class HttpTransfer {
public:
    bool done() const { return done_.load(std::memory_order_acquire); }
    // 0 to 1 of the body; 0 while the size is unknown, 1 once done.
    float progress() const;
    uint64_t receivedBytes() const { return received_.load(std::memory_order_relaxed); }
    // Ends the transfer soon; it completes with HttpError::Cancelled unless it
    // finished first.
    void cancel() { cancelled_.store(true, std::memory_order_release); }
    bool cancelRequested() const { return cancelled_.load(std::memory_order_acquire); }
    const HttpResponse& response() const { return response_; }

private:
    friend class HttpClient;
    HttpResponse response_;  // written by the worker before done_ is set
    std::atomic<bool> done_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<uint64_t> received_{0};
    std::atomic<uint64_t> expected_{0};
};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();  // cancels what is in flight and joins the worker
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The process's client, made on first use.
    static HttpClient& shared();

    std::shared_ptr<HttpTransfer> start(HttpRequest request);

    void setMaxConnectionsPerHost(long limit);
    // Adds the PEM certificates of path to the system's trust store for the
    // transfers started after it; "" goes back to the system's alone. False
    // (setting unchanged) when the file holds no readable certificate.
    bool setExtraCaFile(const std::string& path);

    size_t activeTransfers() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::net
