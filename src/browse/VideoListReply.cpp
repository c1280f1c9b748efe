#include "browse/VideoListReply.h"

#include "content/RequestCallback.h"
#include "engine/core/Log.h"

VideoListReply VideoListReply::Read(const std::string& page, int code, const std::optional<std::string>& text,
                                    bool withText) {
    VideoListReply reply;
    if (code != 1) {
        std::string line = page + "：" + (withText ? "Code:" : "") + LumoraSpace::TransportCodeName(code);
        if (withText) line += " Result:" + text.value_or("");
        engine::Log::error(line);
        return reply;
    }
    if (!text || !LumoraSpace::FromJson(*text, reply.root)) return reply;  // unreadable: nothing added
    if (reply.root.code != 200) {
        engine::Log::warning(page + "：" + *text);
        return reply;
    }
    reply.ok = true;
    return reply;
}
