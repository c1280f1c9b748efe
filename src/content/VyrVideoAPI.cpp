/*
 * Turns each content-service operation into a ContentCall and hands it to Send, which performs it
 * through one of two transports chosen by useHttpClient. Send builds the URL from vyrServerAPI,
 * waits for the transfer, condenses the result into a RequestOutcome, logs a failure and then runs
 * the callback through Call. While that callback runs, a shared pointer exposes the outcome to
 * CurrentOutcome. One operation, IEGetVideosByTypeAndFormatTest, bypasses Send and drives the HTTP
 * client itself, with its own codes and no outcome. The base URL source has to be installed before
 * a request is made, or the address has no host.
 */
#include "content/VyrVideoAPI.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "content/JsonRecord.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequest.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kVyrVideoAPIResets = engine::ProcessState::onReset("VyrVideoAPI", [] {
    LumoraSpace::VyrVideoAPI::Reset();
});
}  // namespace

namespace LumoraSpace {

namespace {

using engine::net::HttpClient;
using engine::net::HttpRequest;
using engine::net::HttpTransfer;
using engine::net::WebRequest;
using Kind = VyrVideoAPI::ContentCall::Kind;

constexpr const char* kTokenHeader = "access_token";

// Form fields carry booleans as capitalised words, so is_like = true is sent as "True".
std::string Bool(bool b) { return b ? "True" : "False"; }
std::string Int(int i) { return std::to_string(i); }

// Cancels the transfer when the routine ends early (stopped or destroyed).
struct CancelOnExit {
    // Shared with the routine that waits on it; may be null, in which case the destructor does
    // nothing.
    std::shared_ptr<HttpTransfer> transfer;
    ~CancelOnExit() {
        // After a normal finish done() is already true, so only a routine destroyed while still
        // waiting cancels anything.
        if (transfer && !transfer->done()) transfer->cancel();
    }
};

// Not owned: it points at an outcome living in a Send frame, and is null whenever no such callback
// is running.
const RequestOutcome* g_current = nullptr;

// Makes the outcome readable for the callback's duration only.
void Call(const RequestCallback& callback, int code, const std::optional<std::string>& text,
          const RequestOutcome* outcome = nullptr) {
    // An empty callback is allowed; the request then ends without telling anyone.
    if (!callback) return;
    // Remembering the previous value lets callbacks nest: if A's callback leads to B's running
    // inside it, A sees its own outcome again once B's returns.
    const RequestOutcome* outer = g_current;
    g_current = outcome;
    // Restoring in a destructor also covers a callback that throws, which would otherwise leave
    // g_current pointing at a dead outcome.
    struct Restore {
        const RequestOutcome* outer;
        ~Restore() { g_current = outer; }
    } restore{outer};
    callback(code, text);
}

// Header names are compared without regard to case, so "content-type" matches "Content-Type"; the
// first match wins.
std::string HeaderOf(const engine::net::Headers& headers, const std::string& name) {
    for (const auto& [k, v] : headers)
        if (k.size() == name.size() && std::equal(k.begin(), k.end(), name.begin(),
                                                  [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return v;
    // A missing header and one with an empty value look the same to the caller.
    return "";
}

// Call this only for a request already judged unsuccessful, because None is mapped to a failure
// too.
RequestOutcome::Failure FailureOf(engine::net::HttpError e) {
    using engine::net::HttpError;
    switch (e) {
        // No transport error means a reply came back, so what failed the request was its status,
        // for instance 404.
        case HttpError::None: return RequestOutcome::Failure::HttpStatus;
        case HttpError::Connect: return RequestOutcome::Failure::Unreachable;
        case HttpError::Timeout: return RequestOutcome::Failure::Timeout;
        case HttpError::Cancelled: return RequestOutcome::Failure::Cancelled;
        default: return RequestOutcome::Failure::Other;
    }
}

void LogFailure(const RequestOutcome& o) {
    // A cancelled request is reported to its callback but leaves no warning in the log.
    if (o.failure == RequestOutcome::Failure::None || o.failure == RequestOutcome::Failure::Cancelled) return;
    engine::Log::warning("VyrVideoAPI==>" + o.endpoint + " failed: " + o.Cause());
}

// A token of nullopt sends no access_token header at all, whereas an empty string still sends the
// header with an empty value.
VyrVideoAPI::ContentCall Form(std::string path, std::optional<std::string> token,
                              std::vector<std::pair<std::string, std::string>> fields) {
    VyrVideoAPI::ContentCall c;
    c.kind = Kind::Form;
    c.path = std::move(path);
    c.token = std::move(token);
    c.fields = std::move(fields);
    return c;
}

// Writes JSON on one line; invalid UTF-8 in a string is replaced by U+FFFD instead of making dump
// throw.
std::string Compact(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

// Gives a short text for logs, such as "HTTP 404"; the transport's own words are appended in
// parentheses when there are some, and for Other they are the whole text.
std::string RequestOutcome::Cause() const {
    switch (failure) {
        case Failure::None: return "ok";
        case Failure::HttpStatus: return "HTTP " + std::to_string(httpStatus);
        case Failure::Unreachable:
            return transportError.empty() ? "could not connect" : "could not connect (" + transportError + ")";
        case Failure::Timeout: return "no answer in time" + (transportError.empty() ? "" : " (" + transportError + ")");
        case Failure::Cancelled: return "cancelled";
        case Failure::Other: return transportError.empty() ? "transfer failed" : transportError;
    }
    // Reached only if failure holds a value outside the enumeration, since each enumerator returns
    // above.
    return "";
}

// Also null during the callback of IEGetVideosByTypeAndFormatTest, which passes no outcome. Copy
// what is needed: the object goes away with the request's routine.
const RequestOutcome* VyrVideoAPI::CurrentOutcome() { return g_current; }

std::string VyrVideoAPI::UrlForLog(const std::string& url) {
    std::string out = url.substr(0, url.find_first_of("?#"));
    // user:password@ in the authority
    auto scheme = out.find("://");
    // Without a scheme the authority is taken to begin at the first character.
    size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    auto slash = out.find('/', start);
    // The search runs backwards from the first slash after the authority, so an "@" later in the
    // path is not mistaken for the end of user info.
    auto at = out.rfind('@', slash == std::string::npos ? out.size() : slash);
    if (at != std::string::npos && at >= start) out.erase(start, at + 1 - start);
    return out;
}

std::function<std::string()>& VyrVideoAPI::ServerBase() {
    static std::function<std::string()> base;
    return base;
}

std::string VyrVideoAPI::vyrServerAPI() {
    _vyrServerAPI = (ServerBase() ? ServerBase()() : std::string()) + "api/uc/v3";
    return _vyrServerAPI;
}

void VyrVideoAPI::Init(const std::string& caFile) {
    HttpClient::shared().setMaxConnectionsPerHost(1000);
    // An empty path skips the call entirely, and a file that fails to load is logged without
    // stopping the setup.
    if (!caFile.empty() && !HttpClient::shared().setExtraCaFile(caFile))
        engine::Log::error("VyrVideoAPI.Init==>trust anchor unreadable, using the system's alone：【" + caFile + "】");
}

// Null requests are dropped here, which lets AbortAll dereference each entry unchecked.
void VyrVideoAPI::AddRequest(std::shared_ptr<WebRequest> request) {
    if (request) activeRequests.push_back(std::move(request));
}

// Reaches only requests registered through AddRequest. Those started by Send belong to their own
// routines and end when those are destroyed.
void VyrVideoAPI::AbortAll() {
    if (activeRequests.empty()) {
        engine::Log::info("OvrinWebRequest Abort:null");
        return;
    }
    engine::Log::info("OvrinWebRequest Abort:" + std::to_string(activeRequests.size()));
    for (auto& r : activeRequests) r->abort();
    activeRequests.clear();
}

// Lets go of the registered requests without calling abort on them, unlike AbortAll.
void VyrVideoAPI::Reset() {
    useHttpClient = true;
    timeout = 10;
    clientTimeout = 10;
    _vyrServerAPI.clear();
    activeRequests.clear();
}

// Both parameters are taken by value because the coroutine outlives the caller's statement;
// references could dangle across the wait.
engine::Routine VyrVideoAPI::Send(ContentCall call, RequestCallback callComplete) {
    const std::string url = vyrServerAPI() + call.path;
    if (useHttpClient) {
        HttpRequest r;
        r.url = url;
        r.method = call.kind == Kind::Get ? "GET" : "POST";
        r.timeoutSeconds = clientTimeout;
        // The token header is named as a credential even when this call carries no token.
        r.credentialHeaders.push_back(kTokenHeader);
        if (call.token) r.headers.emplace_back(kTokenHeader, *call.token);
        if (call.kind == Kind::Form) {
            r.bodyKind = engine::net::BodyKind::AutoForm;
            for (auto& [k, v] : call.fields) r.form.push_back({k, v});
        } else if (call.kind == Kind::Json) {
            r.headers.emplace_back("Content-Type", "application/json");
            r.bodyKind = engine::net::BodyKind::Raw;
            r.body = call.json;
        }
        // The guard lives in the coroutine frame, so destroying the routine during the wait below
        // runs its destructor and cancels the transfer.
        CancelOnExit guard{HttpClient::shared().start(std::move(r))};
        std::shared_ptr<HttpTransfer> transfer = guard.transfer;
        co_await engine::WaitUntil{[transfer] { return transfer->done(); }};
        // A reference into the transfer, valid because the frame holds the shared pointer until
        // the end.
        const engine::net::HttpResponse& reply = transfer->response();
        // Any 2xx status or 304 counts as success; a 404 arrives as a reply but still ends as a
        // failure of kind HttpStatus.
        bool ok = reply.arrived() && ((reply.status >= 200 && reply.status <= 299) || reply.status == 304);
        RequestOutcome outcome;
        outcome.endpoint = std::string(call.kind == Kind::Get ? "GET " : "POST ") + UrlForLog(url);
        outcome.failure = ok ? RequestOutcome::Failure::None : FailureOf(reply.error);
        outcome.httpStatus = reply.status;
        outcome.transportError = reply.errorText;
        outcome.contentType = HeaderOf(reply.headers, "Content-Type");
        outcome.bodyBytes = reply.body.size();
        LogFailure(outcome);
        // This transport knows two codes, 1 with the body and -1 without text; details of a
        // failure are in the outcome.
        if (ok) Call(callComplete, 1, reply.body, &outcome);
        else Call(callComplete, -1, std::nullopt, &outcome);
        co_return;
    }

    // The engine web request path; unlike the client above, it takes its limit from timeout, not
    // clientTimeout.
    std::unique_ptr<WebRequest> request;
    if (call.kind == Kind::Form) {
        std::vector<engine::net::FormField> form;
        for (auto& [k, v] : call.fields) form.push_back({k, v});
        request = WebRequest::PostForm(url, std::move(form));
    } else if (call.kind == Kind::Json) {
        request = WebRequest::PostRaw(url, call.json, "");
    } else {
        request = WebRequest::Get(url);
    }
    request->markCredentialHeader(kTokenHeader);
    if (call.token) request->setRequestHeader(kTokenHeader, *call.token);
    if (call.kind == Kind::Json) request->setRequestHeader("Content-Type", "application/json");
    request->setTimeout(timeout);
    // Headers and timeout are set before this point so that they apply to the request being sent.
    request->sendWebRequest();
    WebRequest* pending = request.get();  // the frame owns it; destroying the frame aborts it
    co_await engine::WaitUntil{[pending] { return pending->isDone(); }};
    WebRequest::Result result = request->result();
    RequestOutcome outcome;
    outcome.endpoint = std::string(call.kind == Kind::Get ? "GET " : "POST ") + UrlForLog(url);
    outcome.httpStatus = request->responseCode();
    outcome.contentType = request->responseHeader("Content-Type");
    outcome.bodyBytes = request->text().size();
    if (result != WebRequest::Result::Success) {
        outcome.transportError = request->error();
        // The order matters: a status error is settled first, then the two exact error texts are
        // tested before ConnectionError, so a timeout reported with that result still counts as
        // Timeout. Changing those texts in the engine would change the classification.
        if (result == WebRequest::Result::ProtocolError) outcome.failure = RequestOutcome::Failure::HttpStatus;
        else if (outcome.transportError == "Request timeout") outcome.failure = RequestOutcome::Failure::Timeout;
        else if (outcome.transportError == "Request aborted") outcome.failure = RequestOutcome::Failure::Cancelled;
        else if (result == WebRequest::Result::ConnectionError) outcome.failure = RequestOutcome::Failure::Unreachable;
        else outcome.failure = RequestOutcome::Failure::Other;
    }
    LogFailure(outcome);
    // A failure passes the numeric result itself as the code, so callers see different failure
    // codes here than the client's -1.
    if (result == WebRequest::Result::Success) Call(callComplete, 1, request->text(), &outcome);
    else Call(callComplete, static_cast<int>(result), std::nullopt, &outcome);
}

// Sends no token, so the search is not tied to a user.
engine::Routine VyrVideoAPI::IEQueryVideos(std::string key, int page, int pagesize, RequestCallback cb) {
    return Send(Form("/QueryVideos", std::nullopt, {{"key", key}, {"page", Int(page)}, {"pagesize", Int(pagesize)}}),
                std::move(cb));
}

engine::Routine VyrVideoAPI::IEGetVideosByTypeAndFormat(std::string t, int type, int formattype, int page, int pagesize,
                                                        RequestCallback cb) {
    return Send(
        Form("/GetVideosByTypeAndFormat", t,
             {{"type", Int(type)}, {"formattype", Int(formattype)}, {"page", Int(page)}, {"pagesize", Int(pagesize)}}),
        std::move(cb));
}

// Sends the token inside the JSON body instead of a header, and uses the HTTP client whatever
// useHttpClient says.
engine::Routine VyrVideoAPI::IEGetVideosByTypeAndFormatTest(std::string access_token, int type, int formattype,
                                                            int page, int pagesize, RequestCallback callComplete) {
    Json body = Json::object();
    body["access_token"] = access_token;
    body["type"] = type;
    body["formattype"] = formattype;
    body["page"] = page;
    body["pagesize"] = pagesize;
    HttpRequest r;
    r.method = "POST";
    r.url = vyrServerAPI() + "/GetVideosByTypeAndFormat";
    r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    r.bodyKind = engine::net::BodyKind::Raw;
    r.body = Compact(body);
    r.timeoutSeconds = 100;  // the general-purpose client's own default
    CancelOnExit guard{HttpClient::shared().start(std::move(r))};
    std::shared_ptr<HttpTransfer> transfer = guard.transfer;
    co_await engine::WaitUntil{[transfer] { return transfer->done(); }};
    const engine::net::HttpResponse& reply = transfer->response();
    // Only a missing reply counts as failure here; the status is not examined. The callback then
    // gets code 3 and the error message as its text.
    if (!reply.arrived()) {
        std::string message = reply.errorText.empty() ? "request failed" : reply.errorText;
        Call(callComplete, 3, message);
        engine::Log::error("Request error: " + message);
        co_return;
    }
    Call(callComplete, 1, reply.body);
}

engine::Routine VyrVideoAPI::IEGetRecommendVideosByType(std::string t, int type, int page, int pagesize,
                                                        RequestCallback cb) {
    return Send(Form("/GetRecommendVideosByType", t,
                     {{"type", Int(type)}, {"page", Int(page)}, {"pagesize", Int(pagesize)}}),
                std::move(cb));
}

engine::Routine VyrVideoAPI::IELikeVideo(std::string t, std::string id, bool is_like, RequestCallback cb) {
    return Send(Form("/LikeVideo", t, {{"id", id}, {"is_like", Bool(is_like)}}), std::move(cb));
}

engine::Routine VyrVideoAPI::IEBrowseVideo(std::string t, std::string id, RequestCallback cb) {
    return Send(Form("/BrowseVideo", t, {{"id", id}}), std::move(cb));
}

engine::Routine VyrVideoAPI::IESetVideoPublic(std::string t, std::string id, bool is_public, RequestCallback cb) {
    return Send(Form("/SetVideoPublic", t, {{"id", id}, {"is_public", Bool(is_public)}}), std::move(cb));
}

engine::Routine VyrVideoAPI::IEGetUserInfo(std::string t, RequestCallback cb) {
    return Send(Form("/GetUserInfo", t, {}), std::move(cb));
}

engine::Routine VyrVideoAPI::IEGetUserInfoById(std::string t, std::string userid, RequestCallback cb) {
    return Send(Form("/GetUserInfoById", t, {{"userid", userid}}), std::move(cb));
}

// The paged lists pass page and pagesize through unchecked; the range is left to the caller and
// the service.
engine::Routine VyrVideoAPI::IEGetUserVideos(std::string t, int page, int pagesize, RequestCallback cb) {
    return Send(Form("/GetUserVideos", t, {{"page", Int(page)}, {"pagesize", Int(pagesize)}}), std::move(cb));
}

engine::Routine VyrVideoAPI::IEGetUserVideosByUserId(std::string t, std::string userid, int page, int pagesize,
                                                     RequestCallback cb) {
    return Send(Form("/GetUserVideosByUserId", t,
                     {{"userid", userid}, {"page", Int(page)}, {"pagesize", Int(pagesize)}}),
                std::move(cb));
}

engine::Routine VyrVideoAPI::IEGetMyPrivateVideos(std::string t, int page, int pagesize, RequestCallback cb) {
    return Send(Form("/GetMyPrivateVideos", t, {{"page", Int(page)}, {"pagesize", Int(pagesize)}}), std::move(cb));
}

engine::Routine VyrVideoAPI::IEGetUserCollectHistory(std::string t, int page, int pagesize, RequestCallback cb) {
    return Send(Form("/GetUserCollectHistory", t, {{"page", Int(page)}, {"pagesize", Int(pagesize)}}), std::move(cb));
}

engine::Routine VyrVideoAPI::IEGetUserLikeHistory(std::string t, int page, int pagesize, RequestCallback cb) {
    return Send(Form("/GetUserLikeHistory", t, {{"page", Int(page)}, {"pagesize", Int(pagesize)}}), std::move(cb));
}

engine::Routine VyrVideoAPI::IEGetUserBrowseHistory(std::string t, int page, int pagesize, RequestCallback cb) {
    return Send(Form("/GetUserBrowseHistory", t, {{"page", Int(page)}, {"pagesize", Int(pagesize)}}), std::move(cb));
}

engine::Routine VyrVideoAPI::IEGetFollowVideosList(std::string t, int page, int pagesize, RequestCallback cb) {
    return Send(Form("/GetFollowVideosList", t, {{"page", Int(page)}, {"pagesize", Int(pagesize)}}), std::move(cb));
}

engine::Routine VyrVideoAPI::IEGetVideoInfoById(std::string t, std::string id, RequestCallback cb) {
    return Send(Form("/GetVideoInfoById", t, {{"id", id}}), std::move(cb));
}

// Goes out as a JSON body, with targetUsers as one string and state as a number, where the form
// operations send numbers as text.
engine::Routine VyrVideoAPI::IEAddUserFollow(std::string t, std::string targetUsers, int state, RequestCallback cb) {
    Json body = Json::object();
    body["targetUsers"] = std::move(targetUsers);
    body["state"] = state;
    ContentCall c;
    c.kind = Kind::Json;
    c.path = "/AddUserFollow";
    c.token = std::move(t);
    c.json = Compact(body);
    return Send(std::move(c), std::move(cb));
}

engine::Routine VyrVideoAPI::IEGetMsgList(std::string t, int type, int page, int pagesize, RequestCallback cb) {
    return Send(Form("/GetMsgList", t, {{"type", Int(type)}, {"page", Int(page)}, {"pagesize", Int(pagesize)}}),
                std::move(cb));
}

engine::Routine VyrVideoAPI::IEReadMsg(std::string t, int type, int msgid, RequestCallback cb) {
    // The message id travels under the key "pagesize".
    return Send(Form("/ReadMsg", t, {{"type", Int(type)}, {"pagesize", Int(msgid)}}), std::move(cb));
}

// The id becomes part of the path, so "12" requests "/GetVideoPlotById/12"; no token is sent.
engine::Routine VyrVideoAPI::IEGetVideoPlotById(std::string id, RequestCallback cb) {
    ContentCall c;
    c.kind = Kind::Get;
    c.path = "/GetVideoPlotById/" + std::move(id);  // unescaped: an id with "/" goes deeper
    return Send(std::move(c), std::move(cb));
}

engine::Routine VyrVideoAPI::IEVodGetPlayInfoRequest(std::string videoid, std::string formats, RequestCallback cb) {
    return Send(Form("/VodGetPlayInfoRequest", std::nullopt, {{"videoid", videoid}, {"formats", formats}}),
                std::move(cb));
}

}  // namespace LumoraSpace
