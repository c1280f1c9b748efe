#pragma once
// What one HTTP exchange asks for and what came back. Plain data; the
// transfer itself is run by HttpClient.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct FormField {
    std::string name;
    std::string value;
};

enum class BodyKind {
    None,
    Raw,         // body as given; the caller sets Content-Type
    UrlEncoded,  // form, application/x-www-form-urlencoded
    Multipart,   // form, multipart/form-data
    AutoForm,    // URL-encoded unless a value is longer than 256 UTF-16 units
};

struct HttpRequest {
    std::string method = "GET";  // GET, POST or HEAD
    std::string url;
    Headers headers;  // sent in this order
    BodyKind bodyKind = BodyKind::None;
    std::string body;             // Raw
    std::vector<FormField> form;  // the form kinds, in order
    double timeoutSeconds = 0;    // whole exchange, redirects included; 0: none
    bool keepAlive = true;
    bool followRedirects = true;
    // Headers that carry credentials: dropped for good once a redirect leads
    // to another scheme, host or port. Matched without regard to case.
    std::vector<std::string> credentialHeaders{"Authorization", "Cookie"};
    // When set, a 2xx body is appended to this file instead of kept in memory.
    std::string appendToFile;
    // With appendToFile: the body is appended only when it continues the file
    // at this offset, a 206 whose Content-Range starts here (or a 200 when the
    // offset is 0). Any other 2xx writes nothing and ends as RangeMismatch.
    std::optional<uint64_t> appendAt;
};

enum class HttpError {
    None,     // a response arrived (any status)
    Connect,  // resolve, connect, TLS handshake or certificate check failed
    Timeout,
    Cancelled,
    Write,          // the body could not be written to the file
    RangeMismatch,  // the reply does not continue the file at appendAt (status and headers kept)
    Other,          // the transfer broke off or the reply was not HTTP
};

struct HttpResponse {
    HttpError error = HttpError::Cancelled;
    std::string errorText;
    long status = 0;
    Headers headers;   // of the final response
    std::string body;  // in memory (unless appended to a file)
    uint64_t bodyBytes = 0;
    std::string finalUrl;
    int redirects = 0;

    bool arrived() const { return error == HttpError::None; }
};

// Length of UTF-8 text in UTF-16 code units (4-byte sequences count two).
size_t Utf16Length(const std::string& utf8);
// application/x-www-form-urlencoded: unreserved characters kept, space as
// "+", every other byte as %XX.
std::string UrlEncodeForm(const std::vector<FormField>& fields);

}  // namespace engine::net
