/*
 * Parses a start instruction into a fresh record and assigns it to the caller's only at the end,
 * so a reported failure leaves out untouched.
 */
#include "start/DataAppStart.h"

namespace LumoraSpace {

bool ReadAppStart(std::string_view text, DataAppStart& out, std::string& error) {
    Json j;
    try {
        j = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {  // syntax, and numbers beyond the double range
        error = e.what();
        return false;
    }
    // Text such as [] or 5 is valid JSON and parses, but holds no keys to read.
    if (!j.is_object()) {
        error = std::string("expected a JSON object, got ") + j.type_name();
        return false;
    }
    DataAppStart value{};
    readValue(j, value);
    out = std::move(value);
    return true;
}

}  // namespace LumoraSpace
