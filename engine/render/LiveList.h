#pragma once
// Every live object of one kind, in creation order, so a frame can find its
// cameras, drawables and canvases without casting every component. Entries
// join in the constructor and leave in the destructor, so the list is never
// stale and holds nothing once an engine's objects are gone. Main thread only.
#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"

namespace engine::render {

template <typename T>
class LiveList {
public:
    static void add(T* t) { items().push_back(t); }
    static void remove(T* t) {
        auto& v = items();
        auto it = std::find(v.rbegin(), v.rend(), t);
        if (it != v.rend()) v.erase(std::next(it).base());
    }
    // The active, enabled ones belonging to engine.
    static std::vector<T*> of(const Engine& engine) {
        std::vector<T*> out;
        for (T* t : items())
            if (t->isActiveAndEnabled() && &t->engine() == &engine)
                out.push_back(t);  // live first: a dead one may have lost its object
        return out;
    }

private:
    static std::vector<T*>& items() {
        static std::vector<T*> list;
        return list;
    }
};

}  // namespace engine::render
