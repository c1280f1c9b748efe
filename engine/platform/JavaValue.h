#pragma once
// Values that cross the Java bridge, boxed. A Java null (object or string)
// is the empty alternative. A Java exception arrives as JavaError.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::java {

class JavaObject;
using JavaRef = std::shared_ptr<JavaObject>;
using StringArray = std::vector<std::string>;

using Value =
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string, StringArray, JavaRef>;
using Args = std::vector<Value>;

class JavaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "null", "boolean", "int", "long", "float", "double", "String", "String[]"
// or the object's class name.
std::string typeName(const Value& v);
bool isNull(const Value& v);

// Typed reads of a result or an argument. `what` names it in the error.
bool asBool(const Value& v, std::string_view what);
std::int32_t asInt(const Value& v, std::string_view what);
// int, long, float and double all read as a float (Java widening and boxing
// differ per side; the receiver wants the number).
float asFloat(const Value& v, std::string_view what);
std::optional<std::string> asString(const Value& v, std::string_view what);
JavaRef asObject(const Value& v, std::string_view what);

}  // namespace engine::java
