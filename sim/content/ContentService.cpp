/*
 * Serves the HTTP requests and socket messages of the simulated service from a Catalogue and a
 * directory of media files. Handle takes a request past the control route, the recorder, the
 * endpoint lookup and the table of simulated failures before Media or Api builds the reply. Api
 * turns form fields and a token into catalogue calls and sends back the JSON they return. Sockets
 * share the path parsing, recorder and failure table, and SocketMessage counts on OpenSocket
 * having checked the path. The failure table can change while requests are being served, so it has
 * its own lock.
 */
#include "ContentService.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "FormFields.h"

namespace sim {

namespace {

// The trailing slash matters: cutting kApi.size() characters off a path leaves the endpoint name
// at the front.
const std::string kApi = "/api/uc/v3/";
// Long enough that a reply is still on its way a few frames later, short
// enough that a test waiting for it stays quick.
constexpr double kSlowReplySeconds = 0.3;

// The match is on the suffix and case-sensitive, so "clip.MP4" falls through to
// application/octet-stream.
std::string contentTypeOf(const std::string& path) {
    auto ends = [&](const char* s) {
        std::string e(s);
        return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".mp4")) return "video/mp4";
    if (ends(".m3u8")) return "application/vnd.apple.mpegurl";
    if (ends(".ts")) return "video/mp2t";
    if (ends(".png")) return "image/png";
    if (ends(".jpg")) return "image/jpeg";
    return "application/octet-stream";
}

// Media joins the path to mediaDir_ only after this check. The character list leaves out '%' and
// backslash, so escaped or backslash separators are refused, and the cast keeps isalnum defined
// for bytes above 127.
bool safeRelative(const std::string& rel) {
    if (rel.empty() || rel.front() == '/') return false;
    for (char c : rel)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' || c == '-'))
            return false;
    // Dots and slashes are legal characters, so "a/../b" gets this far; the check per segment is
    // what rejects it, along with "a//b".
    std::stringstream parts(rel);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

SimResponse envelope(const Json& j) { return SimResponse::json(j.dump()); }

}  // namespace

// recorder may be null, so each use tests it first.
ContentService::ContentService(Catalogue& catalogue, std::string mediaDir, RequestRecorder* recorder,
                               double stallSeconds)
    : catalogue_(catalogue), mediaDir_(std::move(mediaDir)), recorder_(recorder), stallSeconds_(stallSeconds) {}

// Takes one rule such as "LikeVideo=503", split at the first '='. A later rule for the same
// endpoint replaces the earlier one, and the endpoint "*" is what Failure falls back to. On false,
// error holds the reason and the table is unchanged.
bool ContentService::SetFailure(const std::string& rule, std::string& error) {
    auto eq = rule.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "expected ENDPOINT=KIND, got '" + rule + "'";
        return false;
    }
    std::string endpoint = rule.substr(0, eq), kind = rule.substr(eq + 1);
    int status = 0;
    auto [p, ec] = std::from_chars(kind.data(), kind.data() + kind.size(), status);
    // from_chars stops at the first character that is not a digit, so comparing p with the end is
    // what refuses "404x".
    bool numeric = ec == std::errc() && p == kind.data() + kind.size() && status >= 100 && status <= 599;
    if (!numeric && kind != "stall" && kind != "slow" && kind != "malformed" && kind != "code" && kind != "redirect" &&
        kind != "none") {
        error = "unknown failure kind '" + kind + "'";
        return false;
    }
    std::lock_guard lock(failuresMutex_);
    // "none" removes only the entry of that endpoint; a "*" rule still applies to it afterwards.
    if (kind == "none") failures_.erase(endpoint);
    else failures_[endpoint] = kind;
    return true;
}

// "/api/uc/v3/obtain/42" gives "obtain". With no further slash find returns npos and substr keeps
// the whole rest. An empty result means the path belongs to no endpoint, which Handle answers with
// 404.
std::string ContentService::EndpointOf(const std::string& path) {
    if (path.rfind(kApi, 0) == 0) {
        std::string rest = path.substr(kApi.size());
        return rest.substr(0, rest.find('/'));
    }
    if (path.rfind("/media/", 0) == 0) return "media";
    return "";
}

// Media URLs are built on the host the client itself used, so they can be reached under the same
// name. Brackets are allowed for IPv6 literals; an empty Host or one with other characters falls
// back to the loopback address and port_.
std::string ContentService::Base(const SimRequest& request) const {
    std::string host = request.header("Host").value_or("");
    bool ok = !host.empty();
    for (char c : host)
        ok = ok &&
             (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '-' || c == '[' || c == ']');
    if (!ok) host = "127.0.0.1:" + std::to_string(port_);
    return "https://" + host + "/";
}

// Returns nullopt when the request is to be served normally. The endpoint's own rule wins over
// "*". A reply with delaySeconds set is only a marker for the callers, not something to send as it
// stands.
std::optional<SimResponse> ContentService::Failure(const SimRequest& request, const std::string& endpoint) {
    std::string kind;
    {
        // The kind is copied out under the lock, because SetFailure may erase the entry as soon as
        // the lock is released.
        std::lock_guard lock(failuresMutex_);
        auto it = failures_.find(endpoint);
        if (it == failures_.end()) it = failures_.find("*");
        if (it == failures_.end()) return std::nullopt;
        kind = it->second;
    }
    if (kind == "stall") {
        SimResponse r;
        r.stallSeconds = stallSeconds_;
        return r;
    }
    if (kind == "slow") {
        SimResponse r;
        r.delaySeconds = kSlowReplySeconds;
        return r;
    }
    // The text breaks off after "id":, so parsing it as JSON must fail.
    if (kind == "malformed") return SimResponse::json("{\"code\":200,\"data\":[{\"id\":");
    if (kind == "code") return envelope(Catalogue::Envelope(500, nullptr, "simulated service failure", 0, false));
    if (kind == "redirect") {
        // Only from the numeric name, so the second hop is served normally.
        std::string host = request.header("Host").value_or("");
        if (host.rfind("127.0.0.1", 0) != 0) return std::nullopt;
        SimResponse r;
        // 307 makes the client repeat the method and body; Api would refuse a POST that came back
        // as GET.
        r.status = 307;
        r.headers.emplace_back("Location", "https://localhost:" + std::to_string(port_) + request.target);
        return r;
    }
    // SetFailure admits only the named kinds and whole numbers from 100 to 599, so stoi gets a
    // number here. A new named kind needs its own branch above this line.
    int status = std::stoi(kind);
    // A 304 has no body in HTTP, so the JSON error text is left out.
    if (status == 304) {
        SimResponse r;
        r.status = 304;
        return r;
    }
    return SimResponse::json("{\"error\":\"simulated HTTP " + kind + "\"}", status);
}

SimResponse ContentService::Handle(const SimRequest& request) {
    const std::string path = request.path();
    // Control requests return before the recorder and the failure lookup. They stay out of the
    // recording, and "*=none" still gets through while a "*" rule is active.
    if (path.rfind("/sim/fail", 0) == 0 && request.method == "POST") {
        // Test control: switch a failure while the service runs.
        std::string error;
        if (!SetFailure(request.body, error)) return SimResponse::json("{\"error\":\"" + error + "\"}", 400);
        return SimResponse::json("{\"ok\":true}");
    }
    if (recorder_) recorder_->Record(request);
    const std::string endpoint = EndpointOf(path);
    if (endpoint.empty()) return SimResponse::json("{\"error\":\"not found\"}", 404);
    std::optional<SimResponse> failure = Failure(request, endpoint);
    // A slow request is really carried out and its reply then delayed, so a slow like still
    // counts. With the other failures the catalogue is not touched.
    bool slow = failure && failure->delaySeconds > 0;
    if (failure && !slow) return *failure;
    SimResponse reply;
    if (endpoint == "media") {
        // Drops the 7 characters of "/media/", so "/media/a/b.png" becomes "a/b.png", without the
        // leading slash that safeRelative refuses.
        reply = Media(request, path.substr(7));
    } else {
        // For "/api/uc/v3/obtain/42" this leaves "/42", and the next step makes it "42".
        std::string rest = path.substr(kApi.size() + endpoint.size());
        if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
        reply = Api(request, endpoint, rest);
    }
    if (slow) reply.delaySeconds = failure->delaySeconds;
    return reply;
}

// The order of the groups decides access: first the GET endpoints with their argument in the path,
// then POST endpoints open to everyone, then those that need a known user. Moving a branch across
// the needUser check changes who may call it.
SimResponse ContentService::Api(const SimRequest& request, const std::string& endpoint, const std::string& rest) {
    const std::string base = Base(request);
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (endpoint == "GetVideoPlotById") {
        if (!get) return SimResponse::json("{\"error\":\"GET only\"}", 405);
        return envelope(catalogue_.PlotChildren(base, FormFields::urlDecode(rest)));
    }
    if (endpoint == "obtain") {
        if (!get) return SimResponse::json("{\"error\":\"GET only\"}", 405);
        return envelope(catalogue_.DanmuList(rest));
    }
    if (request.method != "POST") return SimResponse::json("{\"error\":\"POST only\"}", 405);

    FormFields f = FormFields::parse(request);
    if (!f.valid()) return envelope(Catalogue::Envelope(400, nullptr, "unreadable request body", 0, false));
    // The form field counts only when the header is absent; an unknown token in the header is not
    // retried with the field. An unknown token leaves viewer empty, which the open endpoints
    // accept.
    std::string token = request.header("access_token").value_or(f.text("access_token"));
    std::string viewer = catalogue_.UserForToken(token);
    int page = f.integer("page", 1), size = f.integer("pagesize", 10);
    auto needUser = [&]() -> std::optional<SimResponse> {
        if (!viewer.empty()) return std::nullopt;
        return envelope(Catalogue::Envelope(401, nullptr, "invalid or missing access_token", 0, false));
    };

    if (endpoint == "QueryVideos") return envelope(catalogue_.QueryVideos(base, viewer, f.text("key"), page, size));
    if (endpoint == "GetVideosByTypeAndFormat")
        return envelope(catalogue_.VideosByTypeAndFormat(base, viewer, f.integer("type", 0), f.integer("formattype", 0),
                                                         page, size));
    if (endpoint == "GetRecommendVideosByType")
        return envelope(catalogue_.RecommendVideos(base, viewer, f.integer("type", 0), page, size));
    if (endpoint == "BrowseVideo") return envelope(catalogue_.BrowseVideo(viewer, f.text("id")));
    if (endpoint == "GetUserInfoById") return envelope(catalogue_.UserInfo(base, viewer, f.text("userid")));
    if (endpoint == "GetUserVideosByUserId")
        return envelope(catalogue_.UserVideos(base, viewer, f.text("userid"), page, size));
    if (endpoint == "GetVideoInfoById") return envelope(catalogue_.VideoInfo(base, viewer, f.text("id")));
    if (endpoint == "VodGetPlayInfoRequest")
        return envelope(catalogue_.PlayInfo(base, f.text("videoid"), f.text("formats")));

    // Without a user, existing endpoints answer 401 and made-up names 404. The list has to match
    // the branches below: an endpoint added there but not here would look unknown to a caller
    // without a token.
    if (auto refused = needUser()) {
        static const char* known[] = {"GetUserInfo",         "LikeVideo",
                                      "SetVideoPublic",      "GetUserVideos",
                                      "GetMyPrivateVideos",  "GetUserCollectHistory",
                                      "GetUserLikeHistory",  "GetUserBrowseHistory",
                                      "GetFollowVideosList", "AddUserFollow",
                                      "GetMsgList",          "ReadMsg"};
        for (const char* k : known)
            if (endpoint == k) return *refused;
        return SimResponse::json("{\"error\":\"unknown endpoint\"}", 404);
    }
    if (endpoint == "GetUserInfo") return envelope(catalogue_.UserInfo(base, viewer, viewer));
    if (endpoint == "LikeVideo") {
        // A missing or unreadable flag is refused instead of being taken as false, which would
        // turn a bad request into an unlike.
        std::optional<bool> like = f.boolean("is_like");
        if (!like) return envelope(Catalogue::Envelope(400, nullptr, "is_like must be True or False", 0, false));
        return envelope(catalogue_.LikeVideo(viewer, f.text("id"), *like));
    }
    if (endpoint == "SetVideoPublic") {
        std::optional<bool> value = f.boolean("is_public");
        if (!value) return envelope(Catalogue::Envelope(400, nullptr, "is_public must be True or False", 0, false));
        return envelope(catalogue_.SetVideoPublic(viewer, f.text("id"), *value));
    }
    if (endpoint == "GetUserVideos") return envelope(catalogue_.UserVideos(base, viewer, viewer, page, size));
    if (endpoint == "GetMyPrivateVideos") return envelope(catalogue_.PrivateVideos(base, viewer, page, size));
    if (endpoint == "GetUserCollectHistory") return envelope(catalogue_.CollectHistory(base, viewer, page, size));
    if (endpoint == "GetUserLikeHistory") return envelope(catalogue_.LikeHistory(base, viewer, page, size));
    if (endpoint == "GetUserBrowseHistory") return envelope(catalogue_.BrowseHistory(base, viewer, page, size));
    if (endpoint == "GetFollowVideosList") return envelope(catalogue_.FollowVideos(base, viewer, page, size));
    if (endpoint == "AddUserFollow") {
        // Reads the raw body as JSON, not the form fields. With exceptions off, a failed parse
        // gives a discarded value, which is_object turns down; the type checks keep the get calls
        // below from throwing.
        Json body = Json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.contains("targetUsers") || !body["targetUsers"].is_string() ||
            !body.contains("state") || !body["state"].is_number_integer())
            return envelope(Catalogue::Envelope(400, 0, "expected {\"targetUsers\":string,\"state\":int}", 0, false));
        return envelope(catalogue_.AddUserFollow(viewer, body["targetUsers"].get<std::string>(),
                                                 body["state"].get<int>()));
    }
    if (endpoint == "GetMsgList") return envelope(catalogue_.MsgList(viewer, f.integer("type", 0), page, size));
    if (endpoint == "ReadMsg")
        return envelope(catalogue_.ReadMsg(viewer, f.integer("type", 0), f.integer("pagesize", 0)));
    return SimResponse::json("{\"error\":\"unknown endpoint\"}", 404);
}

SimResponse ContentService::Media(const SimRequest& request, const std::string& relative) {
    if (request.method != "GET" && request.method != "HEAD") return SimResponse::json("{\"error\":\"GET only\"}", 405);
    if (!safeRelative(relative)) return SimResponse::json("{\"error\":\"bad path\"}", 400);
    std::ifstream in(mediaDir_ + "/" + relative, std::ios::binary);
    if (!in) return SimResponse::json("{\"error\":\"not found\"}", 404);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SimResponse r;
    r.headers.emplace_back("Content-Type", contentTypeOf(relative));
    r.headers.emplace_back("Accept-Ranges", "bytes");
    std::optional<std::string> range = request.header("Range");
    if (!range) {
        r.body = std::move(data);
        return r;
    }
    // One range: "bytes=a-b", "bytes=a-" or "bytes=-n".
    const long long total = (long long)data.size();
    long long first = -1, last = -1;
    // A header without "bytes=" becomes an empty text, has no dash and so ends in the 416 below,
    // as does a list of ranges with a comma.
    std::string rangeText = range->rfind("bytes=", 0) == 0 ? range->substr(6) : "";
    auto dash = rangeText.find('-');
    bool ok = dash != std::string::npos && rangeText.find(',') == std::string::npos;
    if (ok) {
        std::string a = rangeText.substr(0, dash), b = rangeText.substr(dash + 1);
        auto num = [](const std::string& s, long long& out) {
            auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
            return !s.empty() && ec == std::errc() && p == s.data() + s.size();
        };
        // The suffix form counts from the end: of 1000 bytes, "-200" gives 800 to 999, and "-5000"
        // is cut to 0 to 999. "-0" is refused.
        if (a.empty()) {
            long long n = 0;
            ok = num(b, n) && n > 0;
            first = std::max(0LL, total - n);
            last = total - 1;
        } else {
            ok = num(a, first);
            last = total - 1;
            if (ok && !b.empty()) ok = num(b, last) && last >= first;
            // The end is clamped after the order check, so "900-2000" of 1000 bytes becomes 900 to
            // 999.
            last = std::min(last, total - 1);
        }
    }
    // Past this point first lies inside the data, so substr cannot throw. An empty file refuses
    // every range, as first is never below a total of 0.
    if (!ok || first >= total) {
        SimResponse bad;
        bad.status = 416;
        bad.headers.emplace_back("Content-Range", "bytes */" + std::to_string(total));
        return bad;
    }
    r.status = 206;
    r.headers.emplace_back("Content-Range",
                           "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(total));
    // Both ends are inclusive, hence the + 1: 900 to 999 is 100 bytes.
    r.body = data.substr(size_t(first), size_t(last - first + 1));
    return r;
}

// nullopt accepts the upgrade; a response refuses it.
std::optional<SimResponse> ContentService::OpenSocket(const SimRequest& upgrade) {
    if (recorder_) recorder_->Record(upgrade);
    std::string path = upgrade.path();
    // The 8 is the length of "connect/", and the path must go on after it: ".../connect/7" is
    // accepted, ".../connect/" is not.
    if (EndpointOf(path) != "connect" || path.size() <= kApi.size() + 8)
        return SimResponse::json("{\"error\":\"no socket here\"}", 404);
    // A reply that carries a stall or a delay is dropped and the socket opens at once; the other
    // failures are sent as the refusal.
    if (std::optional<SimResponse> failure = Failure(upgrade, "connect"))
        return failure->stallSeconds > 0 || failure->delaySeconds > 0 ? std::nullopt : failure;
    return std::nullopt;
}

// Records each message under the method "WS" with the target of its upgrade, then returns the text
// to answer with, for unusable messages too.
std::optional<std::string> ContentService::SocketMessage(const SimRequest& upgrade, const std::string& message) {
    SimRequest record;
    record.method = "WS";
    record.target = upgrade.target;
    record.body = message;
    if (recorder_) recorder_->Record(record);
    // Relies on the length check in OpenSocket; on a shorter path substr would throw.
    // ".../connect/7" gives "7".
    std::string videoId = upgrade.path().substr(kApi.size() + 8);
    if (!catalogue_.AddDanmu(videoId, message)) return std::string("{\"code\":400,\"message\":\"unreadable danmu\"}");
    return std::string("{\"code\":200,\"message\":\"received\"}");
}

}  // namespace sim
