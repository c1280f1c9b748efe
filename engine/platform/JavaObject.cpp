/*
 * Gives callers typed ways to call a Java object by method name. Each public call goes through the
 * virtual invoke() that a subclass supplies, and the typed ones pass its boxed result to the
 * matching JavaValue reader, which throws JavaError on a mismatch.
 */
#include "engine/platform/JavaObject.h"

#include "engine/platform/JavaClass.h"

namespace engine::java {

Value JavaObject::call(const std::string& method, const Args& args) { return invoke(method, args); }

void JavaObject::callVoid(const std::string& method, const Args& args) { invoke(method, args); }

bool JavaObject::callBool(const std::string& method, const Args& args) {
    // The class and method are passed along only to label a failed conversion, as in "Foo.bar()".
    return asBool(invoke(method, args), className_ + "." + method + "()");
}

std::int32_t JavaObject::callInt(const std::string& method, const Args& args) {
    return asInt(invoke(method, args), className_ + "." + method + "()");
}

std::optional<std::string> JavaObject::callString(const std::string& method, const Args& args) {
    return asString(invoke(method, args), className_ + "." + method + "()");
}

JavaRef JavaObject::callObject(const std::string& method, const Args& args) {
    return asObject(invoke(method, args), className_ + "." + method + "()");
}

std::int32_t JavaObject::getIntField(const std::string& name) { return intField(name); }

// Default for objects without int fields; a subclass that has some overrides this.
std::int32_t JavaObject::intField(const std::string& name) {
    throw JavaError("NoSuchFieldError: " + className_ + "." + name);
}

void JavaObject::noSuchMethod(const std::string& method, const Args& args) const {
    std::string sig;
    // Types rather than values are listed, so an int and a string give "(int, String)".
    for (size_t i = 0; i < args.size(); ++i) sig += (i ? ", " : "") + typeName(args[i]);
    throw JavaError("NoSuchMethodError: " + className_ + "." + method + "(" + sig + ")");
}

JavaRef JavaObject::create(const std::string& className, const Args& args) {
    return JavaClass(className).newObject(args);
}

}  // namespace engine::java
