/*
 * Collects the settings in an HttpRequest, hands a copy to HttpClient once, then answers queries
 * from the shared HttpTransfer. The response is read only after done() is true, because the worker
 * writes it until then; before that the getters return neutral values. An abort also sets a local
 * flag, so the request counts as done at once while its transfer may still be winding down.
 */
#include "engine/net/WebRequest.h"

#include <strings.h>

namespace engine::net {

namespace {
// text() returns a reference, so it needs a string that outlives the call when there is no
// response to refer to.
const std::string kEmpty;

}  // namespace

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<WebRequest>(new WebRequest(std::move(r)));
}

std::unique_ptr<WebRequest> WebRequest::Head(std::string url) {
    auto w = Get(std::move(url));
    w->request_.method = "HEAD";
    return w;
}

std::unique_ptr<WebRequest> WebRequest::PostForm(std::string url, std::vector<FormField> fields) {
    auto w = Get(std::move(url));
    w->request_.method = "POST";
    w->request_.bodyKind = BodyKind::UrlEncoded;
    w->request_.form = std::move(fields);
    return w;
}

std::unique_ptr<WebRequest> WebRequest::PostMultipart(std::string url, std::vector<FormField> fields) {
    auto w = PostForm(std::move(url), std::move(fields));
    w->request_.bodyKind = BodyKind::Multipart;
    return w;
}

std::unique_ptr<WebRequest> WebRequest::PostRaw(std::string url, std::string body, std::string contentType) {
    auto w = Get(std::move(url));
    w->request_.method = "POST";
    w->request_.bodyKind = BodyKind::Raw;
    w->request_.body = std::move(body);
    if (!contentType.empty()) w->request_.headers.emplace_back("Content-Type", std::move(contentType));
    return w;
}

WebRequest::~WebRequest() { abort(); }

void WebRequest::setRequestHeader(std::string name, std::string value) {
    // Header names match without regard to case, so setting "content-type" after PostRaw replaces
    // its value in place and keeps its position in the sending order.
    for (auto& [n, v] : request_.headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) {
            v = std::move(value);
            return;
        }
    request_.headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::sendWebRequest(HttpClient& client) {
    // One object sends at most once, and an abort before sending is final. Settings changed after
    // this point do not reach the transfer, which got its own copy.
    if (transfer_ || aborted_) return;
    transfer_ = client.start(request_);
}

void WebRequest::abort() {
    if (transfer_ && !transfer_->done()) transfer_->cancel();
    aborted_ = true;
}

bool WebRequest::isDone() const { return aborted_ || (transfer_ && transfer_->done()); }

bool WebRequest::rangeRefused() const {
    return transfer_ && transfer_->done() && transfer_->response().error == HttpError::RangeMismatch;
}

// Differs from isDone() after an abort: wait for this one before touching the download file, since
// the worker may still be appending to it.
bool WebRequest::settled() const { return !transfer_ || transfer_->done(); }

WebRequest::Result WebRequest::result() const {
    // The abort flag decides only while the transfer is unfinished. If a 200 completed just before
    // abort(), the result is still Success.
    if (!transfer_ || !transfer_->done()) return aborted_ ? Result::ConnectionError : Result::InProgress;
    const HttpResponse& r = transfer_->response();
    switch (r.error) {
        case HttpError::None: return r.status >= 400 ? Result::ProtocolError : Result::Success;
        case HttpError::Write:
        case HttpError::RangeMismatch: return Result::DataProcessingError;
        default: return Result::ConnectionError;
    }
}

long WebRequest::responseCode() const { return transfer_ && transfer_->done() ? transfer_->response().status : 0; }

float WebRequest::downloadProgress() const { return transfer_ ? transfer_->progress() : 0.0f; }

uint64_t WebRequest::downloadedBytes() const { return transfer_ ? transfer_->receivedBytes() : 0; }

const std::string& WebRequest::text() const {
    return transfer_ && transfer_->done() ? transfer_->response().body : kEmpty;
}

std::string WebRequest::error() const {
    if (aborted_ && !(transfer_ && transfer_->done())) return "Request aborted";
    if (!transfer_ || !transfer_->done()) return "";
    const HttpResponse& r = transfer_->response();
    if (r.error == HttpError::None) return r.status >= 400 ? "HTTP/1.1 " + std::to_string(r.status) : std::string();
    if (r.error == HttpError::Timeout) return "Request timeout";
    if (r.error == HttpError::Cancelled) return "Request aborted";
    return r.errorText;
}

std::string WebRequest::responseHeader(const std::string& name) const {
    if (!transfer_ || !transfer_->done()) return "";
    // The first match wins when a header is repeated; an absent header and an empty one both give
    // "".
    for (const auto& [n, v] : transfer_->response().headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return "";
}

}  // namespace engine::net
