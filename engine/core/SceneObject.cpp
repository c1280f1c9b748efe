/*
 * Maintains a tree in which an object owns its children and components, and a scene owns the
 * objects without a parent. The owning pointer sits either in the parent's children_ or in the
 * scene's roots_; parent_ and scene_ tell which, and setParent moves the pointer between the two.
 * Sibling order is simply the order in that list. The engine is told when an object's effective
 * activity changes, be it through its own flag or through a new parent.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Check.h"
#include "engine/core/Engine.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
    // Children before components: a child's components may observe ours.
    children_.clear();
    components_.clear();
}

Scene* SceneObject::scene() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    // Only the topmost object's scene_ counts; setParent clears it on an object that gains a
    // parent.
    return o->scene_;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

SceneObject* SceneObject::child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    // Under an inactive ancestor only the flag changes and the engine hears nothing, as the object
    // was and stays inactive in effect.
    bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = active;
    if (parentActive && !destroyPending_) engine_.onObjectActivationChanged(*this, active);
}

bool SceneObject::isChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

std::unique_ptr<SceneObject> SceneObject::detachChild(SceneObject* c) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == c) {
            // Ownership is moved out first; erasing the entry while it still held the pointer
            // would delete the child.
            auto owned = std::move(*it);
            children_.erase(it);
            owned->parent_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    // Setting the same parent again keeps the sibling position. A null parent goes on even for a
    // root, which then moves to the end of its scene's roots.
    if (newParent == parent_ && newParent) return;
    // A cycle would leave the objects owning each other with no outside owner, and the loops that
    // climb parent_ would never end.
    if (!VYR_CHECK(newParent != this && !(newParent && newParent->isChildOf(this)),
                   "SceneObject.setParent: \"" + name_ + "\" cannot become a child of \"" + newParent->name_ +
                       "\", which is itself or one of its descendants; move that object out first "
                       "(setParent(nullptr)) or pick another parent"))
        return;
    // Pose, activity and scene all depend on the current ancestors, so they are read before the
    // object is detached.
    glm::vec3 worldPos = transform_.position();
    glm::quat worldRot = transform_.rotation();
    bool wasActive = activeInHierarchy();

    std::unique_ptr<SceneObject> owned;
    Scene* sceneOfRoot = scene();
    if (parent_) {
        owned = parent_->detachChild(this);
    } else if (scene_) {
        auto& roots = scene_->roots_;
        for (auto it = roots.begin(); it != roots.end(); ++it) {
            if (it->get() == this) {
                owned = std::move(*it);
                roots.erase(it);
                break;
            }
        }
        scene_ = nullptr;
    }
    // Neither a parent nor a scene held this object, so there is no owning pointer to move.
    if (!owned) return;
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(owned));
    } else {
        // Becoming a root keeps the object in the scene it was in; the active scene is the
        // fallback when it had none.
        scene_ = sceneOfRoot ? sceneOfRoot : &engine_.activeScene();
        scene_->roots_.push_back(std::move(owned));
    }
    // Restores position and rotation; the scale is left as it is.
    if (keepWorld) {
        transform_.setPosition(worldPos);
        transform_.setRotation(worldRot);
    }
    // The object's own flag has not changed, but its new ancestors may differ in activity from the
    // old ones.
    bool nowActive = activeInHierarchy();
    if (wasActive != nowActive && !destroyPending_) engine_.onObjectActivationChanged(*this, nowActive);
}

namespace {
template <typename Vec>
size_t indexIn(const Vec& v, const SceneObject* o) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == o) return i;
    return 0;
}
template <typename Vec>
void moveTo(Vec& v, size_t from, size_t to) {
    // The target is the final index, clamped to the end. Moving item 0 of a, b, c, d to 2 first
    // leaves b, c, d, then gives b, c, a, d.
    if (to >= v.size()) to = v.size() - 1;
    if (from == to) return;
    auto item = std::move(v[from]);
    v.erase(v.begin() + long(from));
    v.insert(v.begin() + long(to), std::move(item));
}
}  // namespace

size_t SceneObject::siblingIndex() const {
    if (parent_) return indexIn(parent_->children_, this);
    if (scene_) return indexIn(scene_->roots_, this);
    return 0;
}

void SceneObject::setSiblingIndex(size_t index) {
    if (parent_) moveTo(parent_->children_, siblingIndex(), index);
    else if (scene_) moveTo(scene_->roots_, siblingIndex(), index);
}

void SceneObject::setAsLastSibling() {
    // An object with neither parent nor scene counts as its own only sibling, so the subtraction
    // cannot wrap.
    size_t n = parent_ ? parent_->children_.size() : scene_ ? scene_->roots_.size() : 1;
    setSiblingIndex(n - 1);
}

// Walks down one name per level: "Panel/Title" looks for Panel among the direct children, then for
// Title among Panel's. Among equal names the first is taken, with no return to the others if the
// rest of the path fails. An empty path gives this object, and inactive objects are found too.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

Component* SceneObject::attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Set before registration, so the component knows its object by the time the engine sees it.
    // The component must not be null.
    raw->object_ = this;
    components_.push_back(std::move(component));
    // Taken before registration, because the raw pointer may dangle afterwards.
    Ref<Component> ref(raw);
    engine_.registerComponent(raw);
    return ref.get();  // none if it destroyed itself in onCreate
}

}  // namespace engine
