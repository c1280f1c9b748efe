/*
 * Draws frames through OpenGL 3.3 with one shader program, turning a DrawList into glDrawElements
 * calls and keeping GPU copies of textures keyed by texture id. beginFrame frees the GL objects of
 * released textures, setTarget binds and clears a framebuffer, draw renders into it, and endFrame
 * flushes. Work on a texture or render target goes through State::upload, which refreshes the copy
 * only when it is out of date. Because upload can change the texture and framebuffer bindings,
 * blit and readPixels upload first and bind afterwards.
 */
#include "engine/render/GLRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"

namespace engine::render {

namespace {

// Flipping comes after offset and scale, so it mirrors the whole texture and not just the chosen
// part: aUv.y 0.5 with scale 0.5 and offset 0 gives 0.25, which uFlipY = 1 turns into 0.75.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec2 uUvOffset;
uniform vec2 uUvScale;
uniform float uFlipY;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec2 uv = aUv * uUvScale + uUvOffset;
    vUv = vec2(uv.x, mix(uv.y, 1.0 - uv.y, uFlipY));
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPos, 1.0);
}
)";

// uTexture is not assigned in this file, so it keeps GL's initial value 0 and reads texture unit
// 0, the one draw() selects.
const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// The shader name is returned whether or not compilation succeeded, and the caller deletes it. The
// driver's message is cut to fit 1024 bytes, terminator included.
GLuint compile(GLenum type, const char* src) {
    GLuint sh = glCreateShader(type);
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024];
        glGetShaderInfoLog(sh, sizeof info, nullptr, info);
        Log::error(std::string("GLRenderer==>shader compile failed: ") + info);
    }
    return sh;
}

// The version and size describe what was last uploaded; upload() compares them with the Texture.
// fbo and depth stay 0 unless the texture is a render target.
struct GpuTexture {
    GLuint texture = 0;
    uint64_t version = 0;
    GLuint fbo = 0, depth = 0;
    int width = 0, height = 0;
};

// Vertex and index storage kept from frame to frame: a fresh buffer each
// draw costs the software driver an allocation and page faults on its
// bytes; written in place it costs a copy. Draws take the sets in turn, so
// writing one need not wait for the GPU to finish reading the draw before.
struct GeometryBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    size_t vertexBytes = 0, indexBytes = 0;  // storage allocated
};
// The turn advances per draw, not per frame: the fourth draw writes into the first set again.
constexpr int kGeometrySets = 3;

// Writes bytes at the buffer's start, growing its storage with headroom so
// a scene that gains a few items does not reallocate every frame.
void writeBuffer(GLenum target, size_t& capacity, const void* data, size_t bytes) {
    if (bytes > capacity) {
        // 100000 bytes into an empty buffer allocate 150000, so a later 120000 fits without
        // reallocating; small scenes start at 65536.
        capacity = std::max(bytes + bytes / 2, size_t(64 * 1024));
        // Null data allocates without filling. The buffer keeps its name, so the attribute
        // pointers recorded in the vertex array stay valid.
        glBufferData(target, GLsizeiptr(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes) glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

}  // namespace

struct GLRenderer::State {
    std::function<glm::ivec2()> drawableSize;
    GLuint program = 0, white = 0;
    GeometryBuffers geometry[kGeometrySets];
    int nextGeometry = 0;
    GLint uVP = -1, uOffset = -1, uScale = -1, uFlip = -1;
    std::unordered_map<uint64_t, GpuTexture> textures;
    // Remembered so blit() can bind it again after changing the framebuffer bindings.
    Texture* target = nullptr;
    std::vector<DrawCommand> calls;  // this draw's, reused

    // Returns the GPU copy, creating or refreshing it first if needed. The reference survives
    // later uploads, since unordered_map does not move its elements when it grows; only
    // freeReleased() erasing the id ends it.
    GpuTexture& upload(const Texture& t) {
        GpuTexture& g = textures[t.id()];
        // A render target must also match in size, because its storage here is allocated from the
        // Texture's width and height.
        if (g.texture && g.version == t.version() &&
            (!t.isRenderTarget() || (g.width == t.width() && g.height == t.height())))
            return g;
        bool fresh = !g.texture;
        if (fresh) glGenTextures(1, &g.texture);
        glBindTexture(GL_TEXTURE_2D, g.texture);
        GLint filter = t.filter() == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
        GLint wrap = t.wrap() == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        // GL's default minifying filter expects mipmaps. Only level 0 is uploaded, so without this
        // the texture would be incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        if (t.isRenderTarget()) {
            // Storage is replaced only on first use or a size change; a new version alone keeps
            // what was drawn. The framebuffer and renderbuffer names are reused, so a resize does
            // not change the name framebufferOf() gives out.
            if (!g.fbo || g.width != t.width() || g.height != t.height()) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
                if (!g.fbo) glGenFramebuffers(1, &g.fbo);
                if (!g.depth) glGenRenderbuffers(1, &g.depth);
                glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.width(), t.height());
                glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.depth);
                if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                    Log::error("GLRenderer==>render target incomplete");
                // Leaves the default framebuffer bound, not the one that was bound before, so
                // callers bind theirs after upload().
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
            }
        } else {
            // Rows are packed without gaps. Under an alignment of 8, a 3 pixel wide image (12
            // bytes a row) would be read as if each row took 16.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            auto [first, end] = t.changedRows();
            // The changed rows suffice only if this copy is at least as new as the version row
            // tracking began at. An older copy may have missed changes outside that range and
            // takes the full upload below, as does a new or resized one.
            if (!fresh && g.width == t.width() && g.height == t.height() && t.rowsSince() != 0 &&
                g.version >= t.rowsSince()) {
                // Only what changed since this copy (atlas pages gaining a glyph).
                if (end > first)
                    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, t.width(), end - first, GL_RGBA, GL_UNSIGNED_BYTE,
                                    t.pixels().data() + size_t(first) * t.width() * 4);
            } else {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             t.pixels().data());
            }
        }
        g.version = t.version();
        g.width = t.width();
        g.height = t.height();
        return g;
    }

    // Runs from beginFrame(), so GL names are deleted on the renderer's thread and not wherever
    // the last reference to a Texture was dropped.
    void freeReleased() {
        for (uint64_t id : Texture::takeReleasedIds()) {
            auto it = textures.find(id);
            // A texture that was not uploaded has no entry and nothing to free.
            if (it == textures.end()) continue;
            if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
            if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
            glDeleteTextures(1, &it->second.texture);
            textures.erase(it);
        }
    }

    void bindFramebuffer(Texture* t) {
        if (t) {
            GpuTexture& g = upload(*t);
            glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
};

namespace {
// The newest renderer built on a thread takes this over; the destructor clears it only if it still
// points at the one going away.
thread_local GLRenderer* t_current = nullptr;
}

GLRenderer* GLRenderer::current() { return t_current; }

// May create or resize the target's storage, which leaves framebuffer 0 bound; bind the returned
// name afterwards.
unsigned GLRenderer::framebufferOf(Texture& target) { return target.isRenderTarget() ? s_->upload(target).fbo : 0; }

GLRenderer::GLRenderer(std::function<glm::ivec2()> drawableSize) : s_(std::make_unique<State>()) {
    t_current = this;
    Texture::watchReleases(true);
    s_->drawableSize = std::move(drawableSize);
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    s_->program = glCreateProgram();
    glAttachShader(s_->program, vs);
    glAttachShader(s_->program, fs);
    glLinkProgram(s_->program);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    s_->uVP = glGetUniformLocation(s_->program, "uViewProjection");
    s_->uOffset = glGetUniformLocation(s_->program, "uUvOffset");
    s_->uScale = glGetUniformLocation(s_->program, "uUvScale");
    s_->uFlip = glGetUniformLocation(s_->program, "uFlipY");

    for (GeometryBuffers& g : s_->geometry) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        // The vertex array must be bound first: it records the index buffer binding and, at each
        // glVertexAttribPointer, the current vertex buffer.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        // GL takes buffer offsets as pointers.
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              (void*)offsetof(Vertex, position));  // NOLINT(performance-no-int-to-ptr)
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              (void*)offsetof(Vertex, uv));  // NOLINT(performance-no-int-to-ptr)
        glEnableVertexAttribArray(2);
        // Normalised, so a colour byte of 255 reaches the shader as 1.0 and 51 as 0.2.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              (void*)offsetof(Vertex, color));  // NOLINT(performance-no-int-to-ptr)
    }
    // Unbound so that a later index buffer binding does not alter the last set.
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &s_->white);
    glBindTexture(GL_TEXTURE_2D, s_->white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GLRenderer::~GLRenderer() {
    // Must come first: listeners release their own GL objects while the context, current() and
    // this renderer's textures all still exist.
    closing_.invoke();
    if (t_current == this) t_current = nullptr;
    Texture::watchReleases(false);
    for (auto& [id, g] : s_->textures) {
        if (g.fbo) glDeleteFramebuffers(1, &g.fbo);
        if (g.depth) glDeleteRenderbuffers(1, &g.depth);
        glDeleteTextures(1, &g.texture);
    }
    glDeleteTextures(1, &s_->white);
    for (GeometryBuffers& g : s_->geometry) {
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
        glDeleteVertexArrays(1, &g.vao);
    }
    glDeleteProgram(s_->program);
}

// Asked anew on each call, so a resized window shows up at once.
glm::ivec2 GLRenderer::screenSize() const { return s_->drawableSize(); }

void GLRenderer::beginFrame() {
    ++stats_.frames;
    s_->freeReleased();
}

// glClear ignores the viewport, so a clear covers the whole target even when the viewport is only
// part of it.
void GLRenderer::setTarget(Texture* target, const glm::ivec4& viewport, std::optional<glm::vec4> clearColor,
                           bool clearDepth) {
    s_->target = target;
    s_->bindFramebuffer(target);
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    // The scissor box does limit glClear; one left on would clear only its rectangle.
    glDisable(GL_SCISSOR_TEST);
    GLbitfield bits = 0;
    if (clearColor) {
        glClearColor(clearColor->r, clearColor->g, clearColor->b, clearColor->a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth) {
        // With depth writes masked off, the depth clear would do nothing.
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits) glClear(bits);
}

// Uploads the list's geometry once, then issues one GL call per command. An empty list returns
// before taking a buffer set.
void GLRenderer::draw(const DrawList& list) {
    if (list.commands.empty()) return;
    glUseProgram(s_->program);
    glUniformMatrix4fv(s_->uVP, 1, GL_FALSE, &list.viewProjection[0][0]);
    GeometryBuffers& geometry = s_->geometry[s_->nextGeometry];
    s_->nextGeometry = (s_->nextGeometry + 1) % kGeometrySets;
    glBindVertexArray(geometry.vao);
    // The vertex buffer binding is not part of the vertex array, so it has to be set for the write
    // below; the index buffer came with the array.
    glBindBuffer(GL_ARRAY_BUFFER, geometry.vbo);
    writeBuffer(GL_ARRAY_BUFFER, geometry.vertexBytes, list.vertices.data(), list.vertices.size() * sizeof(Vertex));
    writeBuffer(GL_ELEMENT_ARRAY_BUFFER, geometry.indexBytes, list.indices.data(),
                list.indices.size() * sizeof(uint32_t));
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up in a render target: 0.5 over 0.5 gives
    // 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    std::vector<DrawCommand>& calls = s_->calls;
    if (batching_) {
        list.batches(calls);
    } else {
        calls.clear();
        for (const DrawCommand& c : list.commands)
            if (c.indexCount > 0) calls.push_back(c);
    }
    // What GL holds now, so a merged run of commands changes only what differs.
    struct Bound {
        // The starting values match no real command, so the first one sets everything: flags are 0
        // or 1, scissor sizes are at least 0, and texture names are not 0.
        int depth = -1, scissorOn = -1;
        glm::ivec4 scissor{-1};
        GLuint texture = 0;
        glm::vec2 offset{-1e30f}, scale{-1e30f};
        float flip = -1;
    } bound;
    for (const DrawCommand& c : calls) {
        // With batching off, forgetting the state makes each command set all of it again.
        if (!batching_) bound = Bound{};
        if (int depth = c.depthTest ? 1 : 0; depth != bound.depth) {
            bound.depth = depth;
            if (depth) {
                glEnable(GL_DEPTH_TEST);
                glDepthMask(GL_TRUE);
                // Equal depth passes, so of two surfaces at the same depth the later one shows.
                glDepthFunc(GL_LEQUAL);
            } else {
                glDisable(GL_DEPTH_TEST);
                glDepthMask(GL_FALSE);
            }
        }
        if (int on = c.scissor ? 1 : 0; on != bound.scissorOn) {
            bound.scissorOn = on;
            if (on) glEnable(GL_SCISSOR_TEST);
            else glDisable(GL_SCISSOR_TEST);
        }
        if (c.scissor) {
            glm::ivec4 r{c.scissor->x, c.scissor->y, std::max(c.scissor->z, 0), std::max(c.scissor->w, 0)};
            // Turning the test off does not lose GL's rectangle, so a command returning to the
            // same one only enables it again.
            if (r != bound.scissor) {
                bound.scissor = r;
                glScissor(r.x, r.y, r.z, r.w);
            }
        }
        bool flip = false;
        GLuint tex = s_->white;
        if (c.texture) {
            // A refresh in here binds the same texture that is compared next, so bound.texture
            // cannot hide a needed bind.
            tex = s_->upload(*c.texture).texture;
            // Render targets hold their bottom row first, uploaded pixels their top row first; the
            // flip makes both read the same way up.
            flip = c.texture->isRenderTarget();
        }
        if (tex != bound.texture) {
            bound.texture = tex;
            glBindTexture(GL_TEXTURE_2D, tex);
        }
        if (c.uvOffset != bound.offset) {
            bound.offset = c.uvOffset;
            glUniform2f(s_->uOffset, c.uvOffset.x, c.uvOffset.y);
        }
        if (c.uvScale != bound.scale) {
            bound.scale = c.uvScale;
            glUniform2f(s_->uScale, c.uvScale.x, c.uvScale.y);
        }
        if (float f = flip ? 1.0f : 0.0f; f != bound.flip) {
            bound.flip = f;
            glUniform1f(s_->uFlip, f);
        }
        // The offset is in bytes: firstIndex 6 starts at byte 24.
        glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                       (void*)(uintptr_t(c.firstIndex) * sizeof(uint32_t)));  // NOLINT(performance-no-int-to-ptr)
        ++stats_.drawCalls;
        stats_.triangles += c.indexCount / 3;
    }
    // Put back so that later clears and GL code outside this class do not inherit the last
    // command's clipping or depth mask.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

// Copies colour only, stretched linearly to the destination's size; a null destination is the
// screen.
void GLRenderer::blit(Texture& source, Texture* destination) {
    ++stats_.blits;
    GpuTexture& src = s_->upload(source);
    glm::ivec2 dstSize = destination ? glm::ivec2(destination->width(), destination->height()) : screenSize();
    GLuint dstFbo = destination ? s_->upload(*destination).fbo : 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dstFbo);
    // The scissor test would crop the copy.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, source.width(), source.height(), 0, 0, dstSize.x, dstSize.y, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    // Binds both the read and the draw side back to the target last given to setTarget().
    s_->bindFramebuffer(s_->target);
}

std::vector<uint8_t> GLRenderer::readPixels(Texture* target, int& width, int& height) {
    glm::ivec2 size = target ? glm::ivec2(target->width(), target->height()) : screenSize();
    width = size.x;
    height = size.y;
    std::vector<uint8_t> px(size_t(width) * height * 4);
    // An empty surface, such as one with height 0, returns here with width and height already
    // reported.
    if (px.empty()) return px;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target ? s_->upload(*target).fbo : 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom-up; ours run top-down.
    size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends inwards. With height 5, rows 0 and 4 then 1 and 3 change places,
    // and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &px[size_t(y) * row];
        uint8_t* b = &px[size_t(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return px;
}

// Hands the queued commands to the driver without waiting for them to finish.
void GLRenderer::endFrame() { glFlush(); }

}  // namespace engine::render
