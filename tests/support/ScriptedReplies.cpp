/*
 * Each request is logged in calls, then answered from its method's queue or, when that is empty,
 * from its standing reply.
 */
#include "support/ScriptedReplies.h"

namespace vyrtest {

std::vector<std::string> ScriptedReplies::callsOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

engine::Routine ScriptedReplies::Answer(const std::string& method, std::string call,
                                        LumoraSpace::RequestCallback done) {
    calls.push_back(std::move(call));
    // A method with no script gets a default Reply: code 1, no body, one frame.
    Reply r = standing[method];
    if (auto& q = queued[method]; !q.empty()) {
        r = q.front();
        q.pop_front();
    }
    // The lambda captures nothing: reply and callback are parameters, so the coroutine keeps its
    // own copies after Answer returns.
    return [](Reply r, LumoraSpace::RequestCallback done) -> engine::Routine {
        for (int i = 0; i < r.frames; ++i) co_await engine::NextFrame{};
        if (done) done(r.code, r.code == 1 ? r.body : std::nullopt);
    }(r, std::move(done));
}

}  // namespace vyrtest
