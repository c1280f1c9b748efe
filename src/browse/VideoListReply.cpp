/*
 * Passes an answer through three checks in a fixed order: transport code, parsing, service code.
 * The first that fails logs, sets failure and returns, so ok becomes true only after all three.
 */
#include "browse/VideoListReply.h"

#include "browse/TransportFailure.h"
#include "content/RequestCallback.h"
#include "content/VyrVideoAPI.h"
#include "engine/core/Log.h"

using LumoraSpace::RequestOutcome;

VideoListReply VideoListReply::Read(const std::string& page, int code, const std::optional<std::string>& text,
                                    bool withText) {
    VideoListReply reply;
    const RequestOutcome* outcome = LumoraSpace::VyrVideoAPI::CurrentOutcome();
    if (code != 1) {
        std::string line = page + "：" + (withText ? "Code:" : "") + LumoraSpace::TransportCodeName(code);
        if (withText) line += " Result:" + text.value_or("");
        if (outcome) line += " [" + outcome->endpoint + ": " + outcome->Cause() + "]";
        engine::Log::error(line);
        TransportFailure failure = TransportFailureOf(code);
        reply.failure = failure.why;
        reply.httpStatus = failure.httpStatus;
        return reply;
    }
    // A missing text is treated like an unparsable one and logged as 0 bytes. FromJson leaves root
    // untouched on failure, so the caller then finds an empty record.
    if (!text || !LumoraSpace::FromJson(*text, reply.root)) {
        std::string line = page + "：unreadable reply, not a JSON object (" + std::to_string(text ? text->size() : 0) +
                           " bytes";
        if (outcome && !outcome->contentType.empty()) line += ", " + outcome->contentType;
        if (outcome) line += ", " + outcome->endpoint;
        engine::Log::error(line + ")");
        reply.failure = LoadFailure::Unreadable;
        return reply;
    }
    // The text is known to exist from here on. A refused reply still carries its parsed root.
    if (reply.root.code != 200) {
        engine::Log::warning(page + "：" + *text);
        reply.failure = LoadFailure::Refused;
        return reply;
    }
    reply.ok = true;
    return reply;
}
