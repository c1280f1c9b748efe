#pragma once
// A handle to an object on the Java side. A backend subclasses it for the
// objects it hands out; the application subclasses JavaProxy for the
// interfaces the Java side calls back through.
//
// Threading: a handle may be called from any thread; the backend decides what
// that means for the object behind it.
#include <string>

#include "engine/platform/JavaValue.h"

namespace engine::java {

class JavaObject : public std::enable_shared_from_this<JavaObject> {
public:
    explicit JavaObject(std::string className) : className_(std::move(className)) {}
    virtual ~JavaObject() = default;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;

    const std::string& className() const { return className_; }

    // Calls a method by name with boxed arguments. Throws JavaError.
    Value call(const std::string& method, const Args& args = {});
    void callVoid(const std::string& method, const Args& args = {});
    bool callBool(const std::string& method, const Args& args = {});
    std::int32_t callInt(const std::string& method, const Args& args = {});
    std::optional<std::string> callString(const std::string& method, const Args& args = {});
    JavaRef callObject(const std::string& method, const Args& args = {});

    // Reads an int field. Throws JavaError when there is none.
    std::int32_t getIntField(const std::string& name);

    // New object of a class of the running backend (its constructor with args).
    static JavaRef create(const std::string& className, const Args& args = {});

protected:
    virtual Value invoke(const std::string& method, const Args& args) = 0;
    virtual std::int32_t intField(const std::string& name);

    [[noreturn]] void noSuchMethod(const std::string& method, const Args& args) const;

private:
    std::string className_;
};

// An object the Java side sees as an implementation of `interfaceName`; its
// methods land in invoke() on whatever thread the Java side calls from.
class JavaProxy : public JavaObject {
public:
    explicit JavaProxy(std::string interfaceName) : JavaObject(std::move(interfaceName)) {}
    const std::string& interfaceName() const { return className(); }
};

}  // namespace engine::java
