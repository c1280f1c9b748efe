#pragma once
// Base of everything that lives in a scene (scene objects and components), and
// Ref<T>, the observing reference that reads as none once its target is gone.
//
// Ownership: scene objects own their children and their components; a Ref
// never owns. A Ref stays valid (reads the object) until the object is freed,
// which for a deferred destroy is the end-of-frame flush. Dereferencing a Ref
// (-> or *) whose target is gone, or that never had one, is a fatal check:
// test it first, or use get(), which reads as null.
#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/core/Check.h"

namespace engine {

struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : life_(std::make_shared<LifeToken>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

private:
    std::shared_ptr<LifeToken> life_;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) life_ = static_cast<const Object*>(target)->lifeToken();
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        life_.reset();
        ptr_ = nullptr;
    }

private:
    T* checked() const {
        T* p = get();
        VYR_CHECK_FATAL(p, life_ ? "Ref: dereferenced a reference whose target is destroyed; test it first "
                                   "(if (ref)) or use ref.get(), which reads as null"
                                 : "Ref: dereferenced an empty reference; set it before use, or test it first "
                                   "(if (ref))");
        return p;
    }

    std::shared_ptr<LifeToken> life_;
    T* ptr_ = nullptr;
};

}  // namespace engine
