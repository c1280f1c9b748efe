/*
 * Copies the current GL state into a Saved block on construction, sets much of it to defaults, and
 * writes the block back on destruction. The outside drawing belongs between those two moments, on
 * the same context. State is tracked by hand, so a newly covered item needs a field in Saved, a
 * read in the constructor and a write in the destructor.
 */
#include "engine/media/GLStateScope.h"

#include <epoxy/gl.h>

namespace engine::media {

namespace {
// Saved::caps is filled and replayed by position in this list, so an entry added here is saved,
// switched off and restored without further changes.
constexpr GLenum kCaps[] = {GL_BLEND,     GL_DEPTH_TEST,   GL_SCISSOR_TEST,
                            GL_CULL_FACE, GL_STENCIL_TEST, GL_FRAMEBUFFER_SRGB};
constexpr int kCapCount = int(sizeof kCaps / sizeof kCaps[0]);

GLint getInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}
}  // namespace

// Bindings are held as GLint, the type glGetIntegerv writes, and cast back when restored. The
// element array buffer has no field because that binding belongs to the vertex array object and
// returns with it.
struct GLStateScope::Saved {
    GLint drawFbo, readFbo, renderbuffer, program, vao, arrayBuffer, unpackBuffer, packBuffer;
    GLint activeTexture, texture0;
    GLint viewport[4], scissor[4];
    GLboolean caps[kCapCount];
    GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha, blendEqRgb, blendEqAlpha;
    GLboolean depthMask, colorMask[4];
    GLint depthFunc;
    GLfloat clearColor[4];
    GLint unpackAlignment, unpackRowLength, packAlignment, packRowLength;
};

GLStateScope::GLStateScope() : saved_(std::make_unique<Saved>()) {
    Saved& s = *saved_;
    s.drawFbo = getInt(GL_DRAW_FRAMEBUFFER_BINDING);
    s.readFbo = getInt(GL_READ_FRAMEBUFFER_BINDING);
    s.renderbuffer = getInt(GL_RENDERBUFFER_BINDING);
    s.program = getInt(GL_CURRENT_PROGRAM);
    s.vao = getInt(GL_VERTEX_ARRAY_BINDING);
    s.arrayBuffer = getInt(GL_ARRAY_BUFFER_BINDING);
    s.unpackBuffer = getInt(GL_PIXEL_UNPACK_BUFFER_BINDING);
    s.packBuffer = getInt(GL_PIXEL_PACK_BUFFER_BINDING);
    // The active unit has to be read before the switch to unit 0, or the saved value would always
    // be GL_TEXTURE0.
    s.activeTexture = getInt(GL_ACTIVE_TEXTURE);
    glActiveTexture(GL_TEXTURE0);
    s.texture0 = getInt(GL_TEXTURE_BINDING_2D);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
    for (int i = 0; i < kCapCount; ++i) s.caps[i] = glIsEnabled(kCaps[i]);
    s.blendSrcRgb = getInt(GL_BLEND_SRC_RGB);
    s.blendDstRgb = getInt(GL_BLEND_DST_RGB);
    s.blendSrcAlpha = getInt(GL_BLEND_SRC_ALPHA);
    s.blendDstAlpha = getInt(GL_BLEND_DST_ALPHA);
    s.blendEqRgb = getInt(GL_BLEND_EQUATION_RGB);
    s.blendEqAlpha = getInt(GL_BLEND_EQUATION_ALPHA);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
    glGetBooleanv(GL_COLOR_WRITEMASK, s.colorMask);
    s.depthFunc = getInt(GL_DEPTH_FUNC);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor);
    s.unpackAlignment = getInt(GL_UNPACK_ALIGNMENT);
    s.unpackRowLength = getInt(GL_UNPACK_ROW_LENGTH);
    s.packAlignment = getInt(GL_PACK_ALIGNMENT);
    s.packRowLength = getInt(GL_PACK_ROW_LENGTH);

    // The defaults the outside code expects.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // With a buffer bound here, pixel pointers given to uploads and read-backs are taken as
    // offsets into it, so transfers from client memory need both bindings at 0.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (GLenum cap : kCaps) glDisable(cap);
    glBlendEquation(GL_FUNC_ADD);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_LESS);
    // Alignment 4 pads rows to a multiple of four bytes: three RGB byte pixels take 9 bytes and
    // the next row starts at 12. Row length 0 means the rows are as wide as the transferred image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

GLStateScope::~GLStateScope() {
    const Saved& s = *saved_;
    // Restored separately, because GL_FRAMEBUFFER would set both bindings to one object and lose a
    // differing read framebuffer.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(s.drawFbo));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(s.readFbo));
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(s.renderbuffer));
    glUseProgram(GLuint(s.program));
    glBindVertexArray(GLuint(s.vao));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(s.arrayBuffer));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(s.unpackBuffer));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(s.packBuffer));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, GLuint(s.texture0));
    // Has to follow the texture binding above, which goes to whichever unit is active.
    glActiveTexture(GLenum(s.activeTexture));
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
    for (int i = 0; i < kCapCount; ++i) (s.caps[i] ? glEnable : glDisable)(kCaps[i]);
    glBlendFuncSeparate(GLenum(s.blendSrcRgb), GLenum(s.blendDstRgb), GLenum(s.blendSrcAlpha), GLenum(s.blendDstAlpha));
    glBlendEquationSeparate(GLenum(s.blendEqRgb), GLenum(s.blendEqAlpha));
    glDepthMask(s.depthMask);
    glColorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
    glDepthFunc(GLenum(s.depthFunc));
    glClearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, s.unpackAlignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, s.unpackRowLength);
    glPixelStorei(GL_PACK_ALIGNMENT, s.packAlignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, s.packRowLength);
}

}  // namespace engine::media
