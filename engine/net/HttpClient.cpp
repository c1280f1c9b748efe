/*
 * Runs HTTP transfers on one worker thread per client, which drives a libcurl multi handle.
 * HttpClient::start queues a Job under the mutex and wakes the worker; run picks it up, and begin
 * configures an easy handle and adds it to the multi handle. While curl_multi_perform runs,
 * libcurl calls onHeader, onWrite and onProgress with that Job. When a hop ends, finished either
 * sets up the next redirect hop on the same easy handle or calls complete, which moves the
 * response into the HttpTransfer and marks it done. While the worker lives, other threads touch
 * only the members guarded by the mutex, the transfer, and curl_multi_wakeup, which libcurl allows
 * from any thread.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace engine::net {

namespace {

using Clock = std::chrono::steady_clock;
// Ten redirects are followed; the eleventh redirect response ends the job with HttpError::Other.
constexpr int kMaxRedirects = 10;

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// scheme://host:port, lower-case, with the default port filled in.
std::string originOf(const std::string& url) {
    // Stays empty when the URL does not parse, which finished relies on to reject such a redirect
    // target.
    std::string origin;
    CURLU* u = curl_url();
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(u, CURLUPART_HOST, &host, 0);
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
        if (scheme && host) origin = std::string(scheme) + "://" + host + ":" + (port ? port : "");
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    std::transform(origin.begin(), origin.end(), origin.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return origin;
}

// Asks libcurl for its built-in CA path first, then tries common locations, and returns the first
// readable one.
std::string systemCaBundle() {
    std::string path;
    if (CURL* probe = curl_easy_init()) {
        char* info = nullptr;
        // The string belongs to the probe handle, so it is copied into path before the cleanup.
        if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &info) == CURLE_OK && info) path = info;
        curl_easy_cleanup(probe);
    }
    if (!path.empty() && access(path.c_str(), R_OK) == 0) return path;
    for (const char* p :
         {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/cert.pem"})
        if (access(p, R_OK) == 0) return p;
    return "";
}

// An unreadable file and an empty one both give "", so callers cannot tell them apart.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "bytes S-E/T" (or "bytes S-E/*") starting at offset.
bool continuesAt(const Headers& headers, long status, uint64_t offset) {
    // A 200 carries the whole resource from byte 0, so it can only be appended when nothing was
    // there before.
    if (status == 200) return offset == 0;
    if (status != 206) return false;
    for (const auto& [name, value] : headers) {
        if (strcasecmp(name.c_str(), "Content-Range") != 0) continue;
        if (value.rfind("bytes ", 0) != 0) return false;
        const char* first = value.c_str() + 6;
        const char* last = value.c_str() + value.size();
        uint64_t start = 0;
        auto [p, ec] = std::from_chars(first, last, start);
        return ec == std::errc() && p != last && *p == '-' && start == offset;
    }
    // A 206 with no Content-Range gives no way to tell where its data belongs, so it counts as a
    // mismatch.
    return false;
}

}  // namespace

// A finished transfer reports 1 even if it failed, and one of unknown length stays at 0 until it
// ends. With 300 of 1200 bytes received the result is 0.25. The value can fall back to 0 on a
// redirect, because finished resets both counters.
float HttpTransfer::progress() const {
    if (done()) return 1.0f;
    uint64_t expected = expected_.load(std::memory_order_relaxed);
    if (expected == 0) return 0.0f;
    return std::min(1.0f, float(double(received_.load(std::memory_order_relaxed)) / double(expected)));
}

struct HttpClient::Impl {
    // One request across all its redirect hops. libcurl and the callbacks hold its address, so it
    // lives on the heap and is never moved. It belongs to pending until the worker takes it, and
    // the worker's sweep deletes it.
    struct Job {
        std::shared_ptr<HttpTransfer> transfer;
        HttpRequest request;  // the current hop: redirects rewrite it
        CURL* easy = nullptr;
        curl_slist* headerList = nullptr;
        curl_mime* mime = nullptr;
        std::string formBody;
        std::string caFile;
        std::FILE* file = nullptr;
        // This flag and rangeMismatch record why onWrite returned 0, since libcurl reports just
        // CURLE_WRITE_ERROR for either.
        bool fileFailed = false;
        bool rangeMismatch = false;
        bool discardBody = false;  // a redirect's own body
        // Set by the first body chunk of a hop, once onWrite has chosen between discarding, file
        // and memory; cleared for the next hop.
        bool decided = false;
        // The response has been handed over and the easy handle is gone; the job only waits for
        // sweep to delete it.
        bool over = false;
        bool hasDeadline = false;
        // Fixed once in begin, so the request's timeout covers all hops together and does not
        // start again at each redirect.
        Clock::time_point deadline;
        std::string origin;
        int redirects = 0;
        HttpResponse response;
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };

    CURLM* multi = nullptr;
    std::thread worker;
    mutable std::mutex mutex;  // guards the members below
    std::condition_variable wake;
    std::vector<Job*> pending;
    bool stopping = false;
    // Applied by the worker, because the multi handle must not be configured from another thread
    // while it is in use. In libcurl 0 means no limit.
    long maxPerHost = 0;
    bool maxPerHostChanged = false;
    std::string caFile;                     // combined bundle, "" for the system's alone
    std::string extraCaSource;              // the anchor file caFile was made from
    std::vector<std::string> ownedCaFiles;  // bundles we wrote; transfers may still read them
    // Queued and running jobs together, as returned by activeTransfers; start adds one and sweep
    // recomputes it.
    size_t active = 0;

    Impl() {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
        // Started last, since run uses the multi handle at once.
        worker = std::thread([this] { run(); });
    }

    // Stops the worker before freeing anything it uses. Both wakeups are needed because the worker
    // may be waiting on the condition variable or inside curl_multi_poll. The bundles are removed
    // after the join, when no transfer can still read them.
    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        curl_multi_wakeup(multi);
        worker.join();
        curl_multi_cleanup(multi);
        for (const std::string& f : ownedCaFiles) std::remove(f.c_str());
    }

    // Receives body data on the worker thread. Returning a count other than n makes libcurl end
    // the transfer with CURLE_WRITE_ERROR, which finished translates through the job's flags or
    // the cancel request.
    static size_t onWrite(char* data, size_t size, size_t count, void* user) {
        Job& job = *static_cast<Job*>(user);
        size_t n = size * count;
        if (!job.decided) {
            job.decided = true;
            long status = 0;
            curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status);
            char* location = nullptr;
            curl_easy_getinfo(job.easy, CURLINFO_REDIRECT_URL, &location);
            // CURLINFO_REDIRECT_URL is set when libcurl could have followed a redirect but was
            // told not to. finished will follow it, so the body must reach neither the file nor
            // the response.
            job.discardBody = job.request.followRedirects && location && status / 100 == 3;
            // Only a 2xx body goes to the file. An error page, such as that of a 404, is collected
            // in response.body and leaves the file untouched.
            if (!job.discardBody && !job.request.appendToFile.empty() && status / 100 == 2) {
                // Checked before the file is opened, so a reply starting at the wrong offset adds
                // no bytes to it.
                if (job.request.appendAt && !continuesAt(job.response.headers, status, *job.request.appendAt)) {
                    job.rangeMismatch = true;
                    return 0;
                }
                job.file = std::fopen(job.request.appendToFile.c_str(), "ab");
                if (!job.file) {
                    job.fileFailed = true;
                    return 0;
                }
            }
        }
        if (job.discardBody) return n;
        // Nothing more reaches the file once the caller gave up on it.
        if (job.file && job.transfer->cancelRequested()) return 0;
        if (job.file) {
            if (std::fwrite(data, 1, n, job.file) != n) {
                job.fileFailed = true;
                return 0;
            }
        } else {
            job.response.body.append(data, n);
        }
        job.response.bodyBytes += n;
        job.transfer->received_.store(job.response.bodyBytes, std::memory_order_relaxed);
        return n;
    }

    // Called once per header line, status line included. Lines without a colon, such as the blank
    // line ending the block, are ignored.
    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        Job& job = *static_cast<Job*>(user);
        size_t n = size * count;
        std::string line(data, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            job.response.headers.clear();  // a new response (interim or redirect) starts
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            // For a value of blanks only, find_first_not_of returns npos and erase clears the
            // whole string, leaving an empty value.
            value.erase(0, value.find_first_not_of(" \t"));
            job.response.headers.emplace_back(line.substr(0, colon), value);
        }
        return n;
    }

    // libcurl also calls this while no data flows, so a stalled transfer can still be cancelled; a
    // nonzero return ends it with CURLE_ABORTED_BY_CALLBACK.
    static int onProgress(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t) {
        Job& job = *static_cast<Job*>(user);
        if (!job.discardBody && dltotal > 0)
            job.transfer->expected_.store(uint64_t(dltotal), std::memory_order_relaxed);
        return job.transfer->cancelRequested() ? 1 : 0;
    }

    // Sets the easy handle up for the job's current hop. False when no time is left.
    bool configure(Job& job) {
        // Sets every option afresh, because finished resets the handle between hops. libcurl
        // copies most string options but not the header list or the post data, so those must stay
        // in the Job until the hop is over.
        CURL* e = job.easy;
        const HttpRequest& r = job.request;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &job);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are ours, to drop credentials
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!job.caFile.empty()) {
            // The bundle holds the system's anchors too; without a CA folder
            // libcurl can keep the parsed store between connections.
            curl_easy_setopt(e, CURLOPT_CAINFO, job.caFile.c_str());
            curl_easy_setopt(e, CURLOPT_CAPATH, static_cast<char*>(nullptr));
        }
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job.errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &job);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &job);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &job);
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        // A connection of its own needs both options: one keeps libcurl from picking up an open
        // connection, the other closes this one afterwards.
        if (!r.keepAlive) {
            curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
            curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        }
        if (job.hasDeadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(job.deadline - Clock::now()).count();
            // Must not reach the option as 0, which libcurl takes to mean no timeout at all.
            if (left <= 0) return false;
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(left));
        }

        for (const auto& [name, value] : r.headers) {
            // "Name;" sends an empty value; "Name:" alone would remove the header.
            std::string line = name;
            line += value.empty() ? ";" : ": ";
            line += value;
            job.headerList = curl_slist_append(job.headerList, line.c_str());
        }
        job.headerList = curl_slist_append(job.headerList, "Expect:");  // no 100-continue round trip

        if (r.method == "HEAD") {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else if (r.method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else {
            // Methods such as PUT go out through the POST path below with only the method name
            // replaced.
            if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
            BodyKind kind = r.bodyKind;
            // One long field switches the whole form: if each value has a Utf16Length of at most
            // 256 the form is UrlEncoded, and a single one of 257 makes it Multipart.
            if (kind == BodyKind::AutoForm) {
                kind = BodyKind::UrlEncoded;
                for (const FormField& f : r.form)
                    if (Utf16Length(f.value) > 256) kind = BodyKind::Multipart;
            }
            if (kind == BodyKind::Multipart) {
                job.mime = curl_mime_init(e);
                for (const FormField& f : r.form) {
                    curl_mimepart* part = curl_mime_addpart(job.mime);
                    curl_mime_name(part, f.name.c_str());
                    curl_mime_data(part, f.value.data(), f.value.size());
                }
                curl_easy_setopt(e, CURLOPT_MIMEPOST, job.mime);
            } else {
                const std::string* body = &r.body;
                if (kind == BodyKind::UrlEncoded) {
                    // Kept in the Job because CURLOPT_POSTFIELDS stores only the pointer; a local
                    // string would be gone before the transfer runs.
                    job.formBody = UrlEncodeForm(r.form);
                    body = &job.formBody;
                    job.headerList = curl_slist_append(job.headerList,
                                                       "Content-Type: application/x-www-form-urlencoded");
                }
                // A null POSTFIELDS would make libcurl ask a read callback for the body, so a
                // request without one passes a real pointer with size 0.
                static const char empty[] = "";
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(kind == BodyKind::None ? 0 : body->size()));
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, kind == BodyKind::None ? empty : body->data());
            }
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, job.headerList);
        return true;
    }

    // Frees what one hop owned and nulls the pointers, so it can run again. The easy handle must
    // already be out of the multi handle, since libcurl reads the header list and mime parts
    // during the transfer. complete calls it before setting done_, so the job has closed its file
    // by the time a caller sees the transfer as done.
    void releaseHop(Job& job) {
        curl_slist_free_all(job.headerList);
        job.headerList = nullptr;
        if (job.mime) curl_mime_free(job.mime);
        job.mime = nullptr;
        if (job.file) std::fclose(job.file);
        job.file = nullptr;
    }

    void begin(Job* job) {
        job->easy = curl_easy_init();
        job->origin = originOf(job->request.url);
        job->response.finalUrl = job->request.url;
        if (job->request.timeoutSeconds > 0) {
            job->hasDeadline = true;
            job->deadline =
                Clock::now() +
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(job->request.timeoutSeconds));
        }
        // Both early exits still go through complete, so a transfer that never started also ends
        // as done.
        if (!job->easy) return complete(job, HttpError::Other, "cannot create a transfer");
        if (!configure(*job)) return complete(job, HttpError::Timeout, "timed out");
        curl_multi_add_handle(multi, job->easy);
    }

    // Hands the outcome to the transfer; the run loop frees the job.
    void complete(Job* job, HttpError error, std::string text) {
        if (job->easy) {
            curl_multi_remove_handle(multi, job->easy);
            curl_easy_cleanup(job->easy);
            job->easy = nullptr;
        }
        releaseHop(*job);
        job->response.error = error;
        job->response.errorText = std::move(text);
        job->response.redirects = job->redirects;
        job->transfer->response_ = std::move(job->response);
        // Must come after response_ is filled: the release store publishes it to a thread that
        // reads done_ with acquire ordering. The worker does not touch the response afterwards.
        job->transfer->done_.store(true, std::memory_order_release);
        job->over = true;
    }

    // A finished hop: follow a redirect or complete the job.
    void finished(Job* job, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &status);
        job->response.status = status;
        if (code != CURLE_OK) {
            HttpError error = HttpError::Other;
            switch (code) {
                case CURLE_COULDNT_RESOLVE_HOST:
                case CURLE_COULDNT_RESOLVE_PROXY:
                case CURLE_COULDNT_CONNECT:
                case CURLE_SSL_CONNECT_ERROR:
                case CURLE_PEER_FAILED_VERIFICATION:
                case CURLE_SSL_CACERT_BADFILE:
                case CURLE_SSL_CERTPROBLEM:
                case CURLE_UNSUPPORTED_PROTOCOL: error = HttpError::Connect; break;
                case CURLE_OPERATION_TIMEDOUT: error = HttpError::Timeout; break;
                case CURLE_ABORTED_BY_CALLBACK: error = HttpError::Cancelled; break;
                case CURLE_WRITE_ERROR:
                    error = job->fileFailed      ? HttpError::Write
                            : job->rangeMismatch ? HttpError::RangeMismatch
                                                 : HttpError::Other;
                    break;
                default: break;
            }
            // Overrides the mapping above, because a cancel seen in onWrite arrives here as
            // CURLE_WRITE_ERROR.
            if (job->transfer->cancelRequested()) error = HttpError::Cancelled;
            // Keeps the real status in the response, unlike the other failures, which set it to 0
            // below.
            if (error == HttpError::RangeMismatch)
                return complete(job, error,
                                "HTTP/1.1 " + std::to_string(status) + " does not continue the file at " +
                                    std::to_string(*job->request.appendAt));
            std::string text = job->errorBuffer[0] ? job->errorBuffer : curl_easy_strerror(code);
            job->response.status = 0;
            return complete(job, error, text);
        }
        char* location = nullptr;
        curl_easy_getinfo(job->easy, CURLINFO_REDIRECT_URL, &location);
        // 304 is in the 3xx range but answers a conditional request, so it is returned to the
        // caller.
        bool redirect = job->request.followRedirects && location && status / 100 == 3 && status != 304;
        if (!redirect) return complete(job, HttpError::None, "");
        if (job->redirects >= kMaxRedirects) return complete(job, HttpError::Other, "too many redirects");

        // Copied because location points into the easy handle, which is reset further down.
        // libcurl has already resolved a relative Location to an absolute URL.
        std::string next = location;
        std::string nextOrigin = originOf(next);
        if (nextOrigin.rfind("http://", 0) != 0 && nextOrigin.rfind("https://", 0) != 0)
            return complete(job, HttpError::Other, "redirect to an unsupported address");
        HttpRequest& r = job->request;
        // Scheme, host and port all count, so going from https to http on the same host also drops
        // the credentials. They are erased from the job's request and do not come back if a later
        // hop returns to the first origin.
        if (nextOrigin != job->origin) {
            auto isCredential = [&](const std::pair<std::string, std::string>& h) {
                for (const std::string& c : r.credentialHeaders)
                    if (sameName(c, h.first)) return true;
                return false;
            };
            r.headers.erase(std::remove_if(r.headers.begin(), r.headers.end(), isCredential), r.headers.end());
            job->origin = nextOrigin;
        }
        // A 303 turns every method but HEAD into GET, while 301 and 302 do so for POST only. A PUT
        // thus becomes GET after 303 but stays PUT after 302, and 307 and 308 keep method and
        // body.
        bool toGet = status == 303 ? r.method != "HEAD" : (status == 301 || status == 302) && r.method == "POST";
        if (toGet) {
            r.method = "GET";
            r.bodyKind = BodyKind::None;
            r.headers.erase(std::remove_if(r.headers.begin(), r.headers.end(),
                                           [](const auto& h) { return sameName(h.first, "Content-Type"); }),
                            r.headers.end());
        }
        r.url = next;
        ++job->redirects;
        // The order matters: leave the multi handle, free the hop's data, then reset the options,
        // which still point at that data until then.
        curl_multi_remove_handle(multi, job->easy);
        releaseHop(*job);
        curl_easy_reset(job->easy);
        job->response = HttpResponse{};
        job->response.finalUrl = next;
        // The next hop must judge its own first chunk, or it would inherit this hop's choice to
        // discard the body.
        job->decided = false;
        job->discardBody = false;
        job->errorBuffer[0] = 0;
        job->transfer->received_.store(0);
        job->transfer->expected_.store(0);
        if (!configure(*job)) return complete(job, HttpError::Timeout, "timed out");
        curl_multi_add_handle(multi, job->easy);
    }

    void run() {
        std::vector<Job*> jobs;  // worker-owned: every job not yet over
        auto sweep = [&] {
            // A partition keeps the finished pointers intact at the tail so that they can be
            // deleted; remove_if would leave unspecified values there.
            auto firstOver = std::stable_partition(jobs.begin(), jobs.end(), [](Job* j) { return !j->over; });
            for (auto it = firstOver; it != jobs.end(); ++it) delete *it;
            jobs.erase(firstOver, jobs.end());
            std::lock_guard lock(mutex);
            // Recomputed under the lock, so jobs queued since the last swap are counted as well.
            active = jobs.size() + pending.size();
        };
        // Deleted jobs are never read again: every pass below skips those over.
        for (;;) {
            std::vector<Job*> incoming;
            bool stop = false;
            {
                std::unique_lock lock(mutex);
                // Blocks only when there is nothing to drive. The predicate also covers a notify
                // sent before the wait began.
                if (jobs.empty()) wake.wait(lock, [&] { return stopping || !pending.empty(); });
                incoming.swap(pending);
                // Applied before the incoming jobs are added, so a limit set ahead of start
                // already holds for them.
                if (maxPerHostChanged) {
                    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, maxPerHost);
                    maxPerHostChanged = false;
                }
                stop = stopping;
            }
            for (Job* j : incoming) {
                jobs.push_back(j);
                begin(j);
            }
            // Jobs just taken from the queue are in the list by now, so they too end as Cancelled
            // and no caller waits forever on a closed client.
            if (stop) {
                for (Job* j : jobs)
                    if (!j->over) complete(j, HttpError::Cancelled, "client closed");
                sweep();
                return;
            }
            for (Job* j : jobs)
                if (!j->over && j->transfer->cancelRequested()) complete(j, HttpError::Cancelled, "cancelled");

            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Job* job = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&job));
                // Read before finished runs, because removing the easy handle invalidates msg.
                CURLcode code = msg->data.result;
                if (job && !job->over) finished(job, code);
            }
            sweep();
            // Returns early on network activity or curl_multi_wakeup. The 20 ms cap bounds how
            // long a cancel request goes unnoticed on an otherwise quiet connection.
            if (!jobs.empty()) curl_multi_poll(multi, nullptr, 0, 20, nullptr);
        }
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

// Defined here because destroying the unique_ptr needs the complete Impl type.
HttpClient::~HttpClient() = default;

// Created on first use, with thread-safe initialisation, and destroyed at program exit, which
// cancels whatever is still running.
HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

std::shared_ptr<HttpTransfer> HttpClient::start(HttpRequest request) {
    auto transfer = std::make_shared<HttpTransfer>();
    auto* job = new Impl::Job;
    job->transfer = transfer;
    job->request = std::move(request);
    {
        std::lock_guard lock(impl_->mutex);
        // The path is taken at start, so a later setExtraCaFile affects only transfers started
        // after it.
        job->caFile = impl_->caFile;
        impl_->pending.push_back(job);
        ++impl_->active;
    }
    impl_->wake.notify_one();
    // Remembered by libcurl if the worker is not polling yet, so its next curl_multi_poll returns
    // at once.
    curl_multi_wakeup(impl_->multi);
    return transfer;
}

void HttpClient::setMaxConnectionsPerHost(long limit) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->maxPerHost = limit;
        impl_->maxPerHostChanged = true;
    }
    // Reaches a worker that is polling. An idle one stays asleep and picks up the flag when the
    // next job arrives.
    curl_multi_wakeup(impl_->multi);
}

bool HttpClient::setExtraCaFile(const std::string& path) {
    if (path.empty()) {
        std::lock_guard lock(impl_->mutex);
        // The old bundle stays on disk, as running transfers may still name it; the destructor
        // removes it.
        impl_->caFile.clear();
        impl_->extraCaSource.clear();
        return true;
    }
    {
        std::lock_guard lock(impl_->mutex);
        if (path == impl_->extraCaSource && !impl_->caFile.empty()) return true;  // already combined
    }
    // File reading and writing happen without the lock, so they do not hold up start or the
    // worker.
    std::string extra = readFile(path);
    if (extra.find("-----BEGIN CERTIFICATE-----") == std::string::npos) return false;
    // CAINFO replaces the default bundle, so the file we name holds both.
    std::string combined = readFile(systemCaBundle());
    // Keeps the last line of one bundle from running into the first BEGIN line of the next, which
    // would spoil both certificates.
    if (!combined.empty() && combined.back() != '\n') combined += '\n';
    combined += extra;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vyr-trust-XXXXXX";
    // mkstemp replaces the X characters in place, so it needs a writable, null-terminated buffer;
    // name then holds the real path.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    bool ok = write(fd, combined.data(), combined.size()) == ssize_t(combined.size());
    close(fd);
    if (!ok) {
        std::remove(name.data());
        return false;
    }
    std::lock_guard lock(impl_->mutex);
    // Published only after the file is completely written, so no transfer can pick up a partial
    // bundle.
    impl_->caFile = name.data();
    impl_->extraCaSource = path;
    impl_->ownedCaFiles.push_back(impl_->caFile);
    return true;
}

size_t HttpClient::activeTransfers() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->active;
}

}  // namespace engine::net
