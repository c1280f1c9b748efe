/*
 * Inspects and unpacks boxed values crossing the Java bridge. The typed readers test which
 * alternative the variant holds and, when none fits, end in one shared function that throws
 * JavaError naming the value, its actual type and the wanted type. Only the string and object
 * readers accept null.
 */
#include "engine/platform/JavaValue.h"

#include "engine/platform/JavaObject.h"

namespace engine::java {

std::string typeName(const Value& v) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool) const { return "boolean"; }
        std::string operator()(std::int32_t) const { return "int"; }
        std::string operator()(std::int64_t) const { return "long"; }
        std::string operator()(float) const { return "float"; }
        std::string operator()(double) const { return "double"; }
        std::string operator()(const std::string&) const { return "String"; }
        std::string operator()(const StringArray&) const { return "String[]"; }
        // An empty reference reads as "null" like the monostate, which also avoids dereferencing
        // it.
        std::string operator()(const JavaRef& o) const { return o ? o->className() : "null"; }
    };
    return std::visit(Visitor{}, v);
}

bool isNull(const Value& v) {
    if (std::holds_alternative<std::monostate>(v)) return true;
    // Null has two forms, the monostate and a JavaRef holding nothing, so both must be tested.
    if (auto* o = std::get_if<JavaRef>(&v)) return !*o;
    return false;
}

namespace {
[[noreturn]] void mismatch(const Value& v, std::string_view what, std::string_view wanted) {
    throw JavaError("ClassCastException: " + std::string(what) + " is " + typeName(v) + ", not " + std::string(wanted));
}
}  // namespace

bool asBool(const Value& v, std::string_view what) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    mismatch(v, what, "boolean");
}

// No widening or narrowing happens here: a long throws even if its value would fit.
std::int32_t asInt(const Value& v, std::string_view what) {
    if (auto* i = std::get_if<std::int32_t>(&v)) return *i;
    mismatch(v, what, "int");
}

float asFloat(const Value& v, std::string_view what) {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* d = std::get_if<double>(&v)) return float(*d);
    if (auto* i = std::get_if<std::int32_t>(&v)) return float(*i);
    // Large integers lose precision: 16777217 reads as 16777216.
    if (auto* l = std::get_if<std::int64_t>(&v)) return float(*l);
    mismatch(v, what, "float");
}

std::optional<std::string> asString(const Value& v, std::string_view what) {
    // Checked first so that an empty JavaRef also reads as no string instead of a mismatch.
    if (isNull(v)) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    mismatch(v, what, "String");
}

JavaRef asObject(const Value& v, std::string_view what) {
    if (std::holds_alternative<std::monostate>(v)) return nullptr;
    // May itself be null, so callers must check the result.
    if (auto* o = std::get_if<JavaRef>(&v)) return *o;
    mismatch(v, what, "an object");
}

}  // namespace engine::java
