// GlFramebuffer: an offscreen drawing target, an RGBA8 colour texture plus a depth
// texture (24-bit depth, 8-bit stencil) that later passes can read. The scene is drawn into one and then finished
// onto the window; tests and screenshots draw into one to read pixels back. A multisampled target (anti-aliasing) keeps its colour in a renderbuffer
// instead and is resolved into a plain target of the same size before it is sampled.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>

namespace velmar {

struct GlTargetFormat {
    int samples = 0;  // above 1: multisampled (as many as the driver allows)
    friend bool operator==(const GlTargetFormat&, const GlTargetFormat&) = default;
};

class GlFramebuffer {
public:
    // Null with `error` set when the driver refuses the target. Needs a current context.
    static std::unique_ptr<GlFramebuffer> create(int width, int height, std::string& error,
                                                 GlTargetFormat format = {});
    ~GlFramebuffer();
    GlFramebuffer(const GlFramebuffer&) = delete;
    GlFramebuffer& operator=(const GlFramebuffer&) = delete;

    bool resize(int width, int height);  // keeps the target when the size is already that
    void bind() const;                   // for drawing and reading, with the viewport set
    // Copies the colour into `target` (0: the window's framebuffer) stretched over the
    // rectangle (x, y, width, height) there, filtered linearly. Leaves `target` bound.
    void blitTo(GLuint target, int x, int y, int width, int height) const;
    // A multisampled target's colour averaged into `target` (same size, one sample),
    // with its depth when `withDepth`.
    void resolveInto(const GlFramebuffer& target, bool withDepth = false) const;

    GLuint id() const { return framebuffer_; }
    GLuint colorTexture() const { return color_; }  // sampled by post effects (0 if multisampled)
    GLuint depthTexture() const { return samples_ ? 0 : depth_; }
    // Reading the depth while drawing into the target needs it taken off the target
    // first (and put back after): a texture may not be read and attached at once.
    void attachDepth(bool attached) const;
    int samples() const { return samples_; }        // 0 for a plain target
    const GlTargetFormat& format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    GlFramebuffer() = default;
    bool allocate(int width, int height);
    void release();

    GlTargetFormat format_;
    int samples_ = 0;
    GLuint framebuffer_ = 0;
    GLuint color_ = 0;             // texture, or renderbuffer when multisampled
    GLuint depth_ = 0;  // texture, or renderbuffer when multisampled
    int width_ = 0;
    int height_ = 0;
};

}  // namespace velmar
