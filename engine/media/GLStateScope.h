#pragma once
// Brackets GL drawing done by code outside the renderer (libmpv): saves the
// state the renderer relies on, puts the standard defaults in place that such
// code expects, and puts everything back when it ends. Needs a current
// context on the calling thread.
#include <memory>

namespace engine::media {

class GLStateScope {
public:
    GLStateScope();
    ~GLStateScope();
    GLStateScope(const GLStateScope&) = delete;
    GLStateScope& operator=(const GLStateScope&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace engine::media
