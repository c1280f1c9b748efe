#pragma once
// A node of a scene: a name, a transform relative to its parent, an active
// flag, children in sibling order, and components. A scene object owns its
// children and its components; everything else observes them through Ref.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;
class Engine;
class Scene;

class SceneObject : public Object {
public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject() override;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // The scene this object's root belongs to.
    Scene* scene() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    SceneObject& root();
    // Moves this object under parent (nullptr: a root of its current scene),
    // as the last child. keepWorld keeps its world position and rotation.
    void setParent(SceneObject* parent, bool keepWorld = false);
    size_t childCount() const { return children_.size(); }
    SceneObject* child(size_t index) const;
    size_t siblingIndex() const;
    void setSiblingIndex(size_t index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    // Finds a descendant by a "/"-separated path of names ("Panel/Button").
    SceneObject* find(std::string_view path) const;
    bool isChildOf(const SceneObject* ancestor) const;

    // Activity.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Components. addComponent runs onCreate/onEnable at once when the object
    // is active in the hierarchy.
    template <typename T, typename... Args>
    T* addComponent(Args&&... args);
    template <typename T>
    T* getComponent() const;
    template <typename T>
    std::vector<T*> getComponents() const;
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool destroyPending() const { return destroyPending_; }

private:
    friend class Engine;
    friend class Scene;

    Component* attach(std::unique_ptr<Component> component);
    std::unique_ptr<SceneObject> detachChild(SceneObject* child);

    template <typename T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const;

    Engine& engine_;
    std::string name_;
    Transform transform_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyPending_ = false;
    bool tearingDown_ = false;  // the engine has started its teardown
    bool tornDown_ = false;     // ... and finished it
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots only
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <typename T, typename... Args>
T* SceneObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "addComponent needs a Component type");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->frameHooks_ = T::template frameHooksOf<T>();
    return static_cast<T*>(attach(std::move(c)));
}

template <typename T>
T* SceneObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <typename T>
void SceneObject::collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->collectInChildren(out, includeInactive);
}

template <typename T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    std::vector<T*> all;
    collectInChildren(all, includeInactive);
    return all.empty() ? nullptr : all.front();
}

template <typename T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> all;
    collectInChildren(all, includeInactive);
    return all;
}

template <typename T>
T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

}  // namespace engine

#include "engine/core/Component.h"
