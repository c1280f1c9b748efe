#pragma once
// Answers for a scripted content client: every request is recorded as a line
// of text and answered by its method's next queued reply, else its standing
// one, a given number of frames later.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/RequestCallback.h"
#include "engine/core/Routine.h"

namespace vyrtest {

class ScriptedReplies {
public:
    struct Reply {
        int code = 1;
        std::optional<std::string> body;
        int frames = 1;  // frames before the answer
    };
    std::vector<std::string> calls;
    // Answers by method name, used up in order; then the standing answer.
    std::map<std::string, std::deque<Reply>> queued;
    std::map<std::string, Reply> standing;

    std::vector<std::string> take() { return std::exchange(calls, {}); }
    // Calls whose text starts with prefix.
    std::vector<std::string> callsOf(const std::string& prefix) const;

protected:
    engine::Routine Answer(const std::string& method, std::string call, LumoraSpace::RequestCallback done);
};

}  // namespace vyrtest
