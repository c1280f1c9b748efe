// The service's custom commands: the first line is the custom type, the rest
// its JSON body (as the controller queue hands them to the player manager).
#include "feed/ASDataDanmu.h"
#include "feed/ASDataVideoSeek.h"
#include "fuzz/RoundTrip.h"
#include "service/EnumVyrMessage.h"
#include "service/VyrEventData.h"

VYR_FUZZ_TARGET(controller_command) {
    vyrfuzz::QuietLog();
    const std::string_view text = vyrfuzz::Text(data, size);
    const size_t nl = text.find('\n');
    const std::string_view custom = text.substr(0, nl);
    const std::string_view body = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);

    if (auto message = ParseEnumVyrMessage(custom))
        VYR_FUZZ_CHECK(ToString(*message) == custom, "a message name does not read back");
    vyrfuzz::CheckRecord<ASDataDanmu>(body);
    vyrfuzz::CheckRecord<ASDataVideoSeek>(body);

    // The queued event is logged as JSON: always one readable object.
    VyrSDK::VyrKeyEventData event(VyrSDK::VyrXRKeyEvent::CUSTOM, std::string(custom), std::string(body));
    auto logged = LumoraSpace::Json::parse(event.ToJson(), nullptr, false);
    VYR_FUZZ_CHECK(logged.is_object() && logged.size() == 3, "a key event does not log as one JSON object");
    return 0;
}
