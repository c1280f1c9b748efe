#pragma once
// What every content request hands back: a transport code and the reply text.
// Code 1 means the reply arrived (text holds it); any other code is a failure
// and text is empty (null).
#include <functional>
#include <optional>
#include <string>

namespace LumoraSpace {

using RequestCallback = std::function<void(int transportCode, const std::optional<std::string>& text)>;

// "Success", "ConnectionError", "ProtocolError", "DataProcessingError" for
// codes 1 to 4; the plain number otherwise.
std::string TransportCodeName(int code);

}  // namespace LumoraSpace
