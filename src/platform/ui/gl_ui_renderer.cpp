// GlUiRenderer: one shader, one vertex buffer, a texture per font atlas and sprite;
// see gl_ui_renderer.h.
#include "platform/ui/gl_ui_renderer.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <exception>
#include <vector>

#include "platform/gl/gl_program.h"
#include "platform/ui/ui_batch_sprites.h"

namespace velmar {

namespace {

// Positions arrive in window pixels, y down; the corner cut is a rounded-box distance
// function evaluated per pixel, smooth over one pixel.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalfSize;
layout(location = 5) in float aRadius;
uniform vec2 uScreen;
uniform vec2 uUvScale;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalfSize;
out float vRadius;
void main() {
    vec2 ndc = vec2(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
    vUv = aUv * uUvScale;
    vColor = aColor;
    vLocal = aLocal;
    vHalfSize = aHalfSize;
    vRadius = aRadius;
}
)";

// A negative radius skips the box test and leaves the texture's coverage alone. Otherwise d is the
// distance to the rounded edge, negative inside, with vLocal measured from the box centre. For
// half size (10, 10) and radius 4, the point (10, 0) gives q = (4, -6) and d = 0, so half
// coverage; the square corner (10, 10) gives d of about 1.66, so none.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalfSize;
in float vRadius;
uniform sampler2D uCoverage;
out vec4 fragColor;
void main() {
    float coverage = texture(uCoverage, vUv).r;
    if (vRadius >= 0.0) {
        vec2 q = abs(vLocal) - vHalfSize + vRadius;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vRadius;
        coverage *= clamp(0.5 - d, 0.0, 1.0);
    }
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

struct Attribute {
    GLint size;
    std::size_t offset;
};

// The position in this table is the attribute's location in the vertex shader, so both must keep
// the same order. Sizes count floats.
constexpr Attribute kAttributes[] = {
    {2, offsetof(UiVertex, position)}, {2, offsetof(UiVertex, uv)},
    {4, offsetof(UiVertex, color)},    {2, offsetof(UiVertex, local)},
    {2, offsetof(UiVertex, halfSize)}, {1, offsetof(UiVertex, radius)},
};

// Single-channel coverage, filtered linearly, never repeating past its edges.
GLuint makeCoverageTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

void uploadCoverage(GLuint id, int width, int height, const std::uint8_t* pixels, bool resized) {
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows are packed bytes, while OpenGL by default expects each row to start on a multiple of 4.
    // A 5-wide image would then be read 8 bytes per row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Only glTexImage2D allocates storage, so a new texture or a changed size must take this
    // branch; the other overwrites storage of the same size.
    if (resized) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, pixels);
    }
}

// Capabilities switched off while the interface draws, then put back.
class CapabilityOff {
public:
    // The old state is read in the initialiser list, before the body disables the capability.
    explicit CapabilityOff(GLenum cap) : cap_(cap), was_(glIsEnabled(cap) == GL_TRUE) {
        glDisable(cap);
    }
    ~CapabilityOff() {
        if (was_) glEnable(cap_);
    }
    // A copy would put the state back a second time, at the wrong moment.
    CapabilityOff(const CapabilityOff&) = delete;
    CapabilityOff& operator=(const CapabilityOff&) = delete;

private:
    GLenum cap_;
    bool was_;
};

class BlendingOn {  // straight alpha over what is there; alpha accumulates coverage
public:
    BlendingOn() : was_(glIsEnabled(GL_BLEND) == GL_TRUE) {
        glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb_);
        glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb_);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcAlpha_);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &dstAlpha_);
        glEnable(GL_BLEND);
        // Alpha uses GL_ONE as its source factor so that it is not multiplied by itself: drawing
        // alpha 0.5 over an empty target stores 0.5, where GL_SRC_ALPHA would store 0.25.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    ~BlendingOn() {
        // The factors go back even if blending was off, because they are separate state that later
        // code may rely on when it enables blending.
        glBlendFuncSeparate(GLenum(srcRgb_), GLenum(dstRgb_), GLenum(srcAlpha_), GLenum(dstAlpha_));
        if (!was_) glDisable(GL_BLEND);
    }
    BlendingOn(const BlendingOn&) = delete;
    BlendingOn& operator=(const BlendingOn&) = delete;

private:
    bool was_;
    GLint srcRgb_ = GL_ONE, dstRgb_ = GL_ZERO, srcAlpha_ = GL_ONE, dstAlpha_ = GL_ZERO;
};

}  // namespace

// Font loading reports failure by throwing; this turns that into the null and error text that
// callers of create expect.
std::unique_ptr<GlUiRenderer> GlUiRenderer::create(std::string& error) {
    try {
        return create(FontFace::loadInterfaceFont(), error);
    } catch (const std::exception& e) {
        error = std::string("interface renderer: ") + e.what();
        return nullptr;
    }
}

std::unique_ptr<GlUiRenderer> GlUiRenderer::create(FontFace font, std::string& error) {
    std::string shaderError;
    // The program is built before the renderer exists, so the constructor can count on having one.
    std::unique_ptr<GlProgram> program =
        GlProgram::build(kVertexShader, kFragmentShader, shaderError);
    if (!program) {
        error = "interface renderer: " + shaderError;
        return nullptr;
    }
    return std::unique_ptr<GlUiRenderer>(new GlUiRenderer(std::move(font), std::move(program)));
}

GlUiRenderer::GlUiRenderer(FontFace font, std::unique_ptr<GlProgram> program)
    : fonts_(std::move(font)), program_(std::move(program)) {
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glBindVertexArray(vertexArray_);
    // glVertexAttribPointer records the buffer bound at the time of the call, so the buffer must
    // be bound before the loop. Reallocating its storage later keeps the buffer's name, and the
    // vertex array stays valid.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    for (GLuint i = 0; i < std::size(kAttributes); ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, kAttributes[i].size, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<const void*>(kAttributes[i].offset));
    }
    glBindVertexArray(0);

    const std::uint8_t full = 255;
    // One full texel lets plain widgets use the same shader as text: coverage samples as 1
    // wherever the coordinates fall.
    white_ = {makeCoverageTexture(), 1, 1, 1};
    uploadCoverage(white_.id, 1, 1, &full, true);

    program_->use();
    // Setting a uniform needs the program in use. Unit 0 matches the GL_TEXTURE0 that draw makes
    // active.
    glUniform1i(program_->uniform("uCoverage"), 0);
    glUseProgram(0);
}

GlUiRenderer::~GlUiRenderer() {
    // Sprite entries may hold id 0 after a failed lookup; glDeleteTextures ignores zeros.
    std::vector<GLuint> textures{white_.id};
    for (const auto& [id, t] : atlasTextures_) textures.push_back(t.id);
    for (const auto& [id, t] : spriteTextures_) textures.push_back(t.id);
    glDeleteTextures(GLsizei(textures.size()), textures.data());
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
}

// New glyphs since the last frame go up; textures of atlases the cache dropped go away.
void GlUiRenderer::syncAtlasTextures() {
    for (const FontAtlas* atlas : fonts_.atlases()) {
        // A new atlas gets a zeroed entry here. Atlas versions start at 1, so version 0 forces the
        // first upload, and size 0 x 0 makes it allocate storage.
        Texture& t = atlasTextures_[atlas->id()];
        if (t.id == 0) t.id = makeCoverageTexture();
        if (t.version == atlas->version()) continue;
        const bool resized = t.width != atlas->width() || t.height != atlas->height();
        uploadCoverage(t.id, atlas->width(), atlas->height(), atlas->pixels().data(), resized);
        t = {t.id, atlas->width(), atlas->height(), atlas->version()};
    }
    // Runs over the textures rather than the atlases, since a dropped atlas is no longer in the
    // cache's list. Atlas ids are unique in the process, so a new atlas cannot inherit an old
    // one's texture.
    for (auto it = atlasTextures_.begin(); it != atlasTextures_.end();) {
        if (fonts_.findAtlas(it->first)) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second.id);
        it = atlasTextures_.erase(it);
    }
}

const GlUiRenderer::Texture* GlUiRenderer::textureFor(const UiTextureRef& ref) {
    switch (ref.kind) {
        case UiTextureKind::None:
            return &white_;
        case UiTextureKind::Glyphs: {
            auto it = atlasTextures_.find(ref.id);
            return it == atlasTextures_.end() ? nullptr : &it->second;
        }
        case UiTextureKind::Sprite: {
            Texture& t = spriteTextures_[ref.id];
            if (t.id == 0) {
                const UiSprite* sprite = uiSpriteById(ref.id);
                if (!sprite) return nullptr;
                t = {makeCoverageTexture(), sprite->width, sprite->height, 1};
                uploadCoverage(t.id, t.width, t.height, sprite->coverage.data(), true);
                // Icons are drawn far smaller than their mask (a 128-texel arrow on a
                // 40-pixel button): mipmaps keep their edges smooth there.
                glGenerateMipmap(GL_TEXTURE_2D);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            }
            return &t;
        }
    }
    return nullptr;
}

void GlUiRenderer::draw(const UiFrame& frame, int width, int height) {
    if (width <= 0 || height <= 0) return;
    // Building the batch comes before the sync because laying out text can add glyphs to the
    // atlases, and those must be in the textures before anything is drawn.
    buildUiBatch(frame, fonts_, batch_);
    if (batch_.vertices.empty()) return;
    syncAtlasTextures();

    // These guards restore the caller's state when draw returns, in reverse order of their making.
    CapabilityOff depth(GL_DEPTH_TEST), cull(GL_CULL_FACE), scissor(GL_SCISSOR_TEST);
    BlendingOn blending;
    glViewport(0, 0, width, height);

    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    const std::size_t bytes = batch_.vertices.size() * sizeof(UiVertex);
    // If 1000 bytes are needed first, 2000 are reserved, and a later frame of 1500 reuses them.
    // The buffer does not shrink.
    if (bytes > bufferBytes_) {
        bufferBytes_ = bytes * 2;  // room to grow without a new allocation every frame
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bufferBytes_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), batch_.vertices.data());

    // The frame's own size maps onto the target, so a frame collected for another size
    // still fills the window instead of being cut (both are the same in the game).
    const bool sized = frame.screenSize.x > 0 && frame.screenSize.y > 0;
    // A 1280 x 720 frame on a 1920 x 1080 target puts x = 640 at the middle, pixel 960. A frame
    // without a size is taken to be in target pixels, which also avoids dividing by zero in the
    // shader.
    const Vec2 screen = sized ? frame.screenSize : Vec2{float(width), float(height)};
    program_->use();
    glUniform2f(program_->uniform("uScreen"), screen.x, screen.y);
    const GLint uvScale = program_->uniform("uUvScale");
    glActiveTexture(GL_TEXTURE0);
    for (const UiDrawCommand& c : batch_.commands) {
        const Texture* t = c.count == 0 ? nullptr : textureFor(c.texture);
        if (!t) continue;
        // Glyph coordinates are in texels and are divided by the texture's size only now, as an
        // atlas may have grown while the batch was built. Texel 128 is 0.5 in a 256-wide texture
        // and 0.25 after growth to 512, yet the same glyph. Other coordinates pass unscaled.
        const bool texels = c.texture.kind == UiTextureKind::Glyphs;
        glUniform2f(uvScale, texels ? 1.0f / float(t->width) : 1.0f,
                    texels ? 1.0f / float(t->height) : 1.0f);
        glBindTexture(GL_TEXTURE_2D, t->id);
        // Commands run in batch order, and with no depth test that order alone decides what lies
        // on top.
        glDrawArrays(GL_TRIANGLES, GLint(c.first), GLsizei(c.count));
    }
    // These bindings end at zero, not at what the caller had bound, and the viewport keeps the
    // size set above.
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace velmar
