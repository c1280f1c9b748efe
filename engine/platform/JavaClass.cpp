/*
 * Binds a class path to whatever the running backend finds for it at construction, then forwards
 * static reads, static calls and construction to that result, so later backend swaps leave
 * existing handles unchanged.
 */
#include "engine/platform/JavaClass.h"

#include "engine/platform/JavaBridge.h"

namespace engine::java {

JavaClass::JavaClass(std::string path) : path_(std::move(path)) {
    impl_ = JavaBridge::backend()->findClass(path_);
    if (!impl_) throw JavaError("ClassNotFoundException: " + path_);
}

JavaRef JavaClass::getStaticObject(const std::string& field) {
    return asObject(impl_->staticField(field), path_ + "." + field);
}

Value JavaClass::callStatic(const std::string& method, const Args& args) { return impl_->callStatic(method, args); }

JavaRef JavaClass::newObject(const Args& args) {
    JavaRef o = impl_->construct(args);
    // An empty result becomes an exception, so callers can use the returned reference unchecked.
    if (!o) throw JavaError("InstantiationException: " + path_);
    return o;
}

}  // namespace engine::java
