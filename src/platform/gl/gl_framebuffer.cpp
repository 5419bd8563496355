// GlFramebuffer: allocation, resizing and scaled copies of an offscreen target.
#include "platform/gl/gl_framebuffer.h"

#include <algorithm>

namespace velmar {

std::unique_ptr<GlFramebuffer> GlFramebuffer::create(int width, int height, std::string& error,
                                                     GlTargetFormat format) {
    std::unique_ptr<GlFramebuffer> target(new GlFramebuffer());
    target->format_ = format;
    if (width <= 0 || height <= 0) {
        error = "framebuffer size must be above zero, got " + std::to_string(width) + " x " +
                std::to_string(height);
        return nullptr;
    }
    if (!target->allocate(width, height)) {
        error = "the OpenGL driver refused a " + std::to_string(width) + " x " +
                std::to_string(height) + " framebuffer";
        return nullptr;
    }
    return target;
}

GlFramebuffer::~GlFramebuffer() {
    release();
}

bool GlFramebuffer::allocate(int width, int height) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);

    samples_ = 0;
    if (format_.samples > 1) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        samples_ = std::min(format_.samples, static_cast<int>(most));
        if (samples_ < 2) samples_ = 0;
    }
    if (samples_) {
        glGenRenderbuffers(1, &color_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
    } else {
        glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    if (samples_) {
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width,
                                         height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    } else {
        glGenTextures(1, &depth_);
        glBindTexture(GL_TEXTURE_2D, depth_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL,
                     GL_UNSIGNED_INT_24_8, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (samples_) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    }
    if (samples_) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth_);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    }
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        release();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void GlFramebuffer::release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (samples_) {
        if (depth_) glDeleteRenderbuffers(1, &depth_);
        if (color_) glDeleteRenderbuffers(1, &color_);
    } else {
        if (depth_) glDeleteTextures(1, &depth_);
        if (color_) glDeleteTextures(1, &color_);
    }
    framebuffer_ = depth_ = color_ = 0;
    width_ = height_ = 0;
}

bool GlFramebuffer::resize(int width, int height) {
    if (width == width_ && height == height_ && framebuffer_) return true;
    if (width <= 0 || height <= 0) return false;
    const int oldWidth = width_;
    const int oldHeight = height_;
    // The old target goes before the new one is made, so its picture is lost, and ids taken
    // earlier from id() or colorTexture() must be fetched again.
    release();
    if (allocate(width, height)) return true;
    // Keep a usable target rather than none.
    allocate(oldWidth, oldHeight);
    return false;
}

void GlFramebuffer::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
}

// The whole source is stretched: a 960 x 540 target blitted to 1920 x 1080 doubles each side. Only
// colour is copied, since OpenGL accepts linear filtering for colour but not for depth or stencil.
void GlFramebuffer::blitTo(GLuint target, int x, int y, int width, int height) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, width_, height_, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    // Rejoins the read and draw bindings that were split above. The viewport is left alone, so a
    // caller that goes on drawing into the target sets its own.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

void GlFramebuffer::resolveInto(const GlFramebuffer& target, bool withDepth) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer_);
    const GLbitfield what =
        GL_COLOR_BUFFER_BIT | (withDepth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, target.width_, target.height_, what, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer_);
}

void GlFramebuffer::attachDepth(bool attached) const {
    if (samples_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                           attached ? depth_ : 0, 0);
}

}  // namespace velmar
