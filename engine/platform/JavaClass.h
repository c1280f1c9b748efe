#pragma once
// A handle to a Java class of the running backend: its static fields and
// methods, and its constructors.
#include <memory>
#include <string>

#include "engine/platform/JavaValue.h"

namespace engine::java {

// What a backend implements for one class.
class JavaClassImpl {
public:
    virtual ~JavaClassImpl() = default;
    virtual Value staticField(const std::string& name) = 0;
    virtual Value callStatic(const std::string& method, const Args& args) = 0;
    virtual JavaRef construct(const Args& args) = 0;
};

class JavaClass {
public:
    // Throws JavaError (ClassNotFoundException) when the backend has no such class.
    explicit JavaClass(std::string path);

    const std::string& path() const { return path_; }
    JavaRef getStaticObject(const std::string& field);
    Value callStatic(const std::string& method, const Args& args = {});
    JavaRef newObject(const Args& args = {});

private:
    std::string path_;
    std::shared_ptr<JavaClassImpl> impl_;
};

}  // namespace engine::java
