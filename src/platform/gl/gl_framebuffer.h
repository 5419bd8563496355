// GlFramebuffer: an offscreen drawing target, an RGBA8 colour texture plus a depth
// buffer (24-bit depth, 8-bit stencil). The scene is drawn into one when the quality
// level asks for a lower resolution than the window's, then blitted up; tests and
// screenshots draw into one to read pixels back.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>

namespace velmar {

class GlFramebuffer {
public:
    // Null with `error` set when the driver refuses the target. Needs a current context.
    static std::unique_ptr<GlFramebuffer> create(int width, int height, std::string& error);
    ~GlFramebuffer();
    GlFramebuffer(const GlFramebuffer&) = delete;
    GlFramebuffer& operator=(const GlFramebuffer&) = delete;

    bool resize(int width, int height);  // keeps the target when the size is already that
    void bind() const;                   // for drawing and reading, with the viewport set
    // Copies the colour into `target` (0: the window's framebuffer) stretched over the
    // rectangle (x, y, width, height) there, filtered linearly. Leaves `target` bound.
    void blitTo(GLuint target, int x, int y, int width, int height) const;

    GLuint id() const { return framebuffer_; }
    GLuint colorTexture() const { return color_; }  // sampled by post effects
    int width() const { return width_; }
    int height() const { return height_; }

private:
    GlFramebuffer() = default;
    bool allocate(int width, int height);
    void release();

    GLuint framebuffer_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;  // renderbuffer
    int width_ = 0;
    int height_ = 0;
};

}  // namespace velmar
