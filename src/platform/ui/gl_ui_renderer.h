// GlUiRenderer: draws the interface (a UiFrame) with OpenGL over whatever the bound
// framebuffer already shows, normally the scene just drawn. It blends with straight
// alpha, uses no depth and draws in the frame's order, at window pixels with the
// origin at the top-left (the UiFrame's own coordinates).
//
// Widgets become vertex lists (ui_batch.h) each frame; the font atlases and the
// generated sprites are kept as textures and sent again only when they change (a new
// glyph, an atlas that grew). Everything it creates belongs to the context that was
// current when it was made; destroy it with that context current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/ui/font_cache.h"
#include "platform/ui/ui_batch.h"
#include "platform/ui/ui_frame.h"

namespace velmar {

class GlProgram;

class GlUiRenderer {  // see the top of the file
public:
    // Needs a current OpenGL 3.3 context. Null with `error` set when the interface font
    // cannot be found or read, or the shaders do not build.
    static std::unique_ptr<GlUiRenderer> create(std::string& error);
    // The same with a font of the caller's choosing.
    static std::unique_ptr<GlUiRenderer> create(FontFace font, std::string& error);
    ~GlUiRenderer();
    GlUiRenderer(const GlUiRenderer&) = delete;
    GlUiRenderer& operator=(const GlUiRenderer&) = delete;

    // Draws the frame into the bound framebuffer, whose drawable area is width x height
    // pixels (the viewport is set to it; a frame collected for another size is
    // stretched over it). The depth test, face culling and scissor test
    // are off while it draws and are put back as they were; blending is left as found.
    void draw(const UiFrame& frame, int width, int height);

    FontCache& fonts() { return fonts_; }                // the atlases behind the text
    const UiBatch& lastBatch() const { return batch_; }  // what the last draw sent

private:
    struct Texture {
        unsigned id = 0;  // GLuint
        int width = 0;
        int height = 0;
        std::uint64_t version = 0;
    };

    GlUiRenderer(FontFace font, std::unique_ptr<GlProgram> program);
    void syncAtlasTextures();
    const Texture* textureFor(const UiTextureRef& ref);

    FontCache fonts_;
    std::unique_ptr<GlProgram> program_;
    unsigned vertexArray_ = 0;   // GLuint
    unsigned vertexBuffer_ = 0;  // GLuint
    std::size_t bufferBytes_ = 0;
    Texture white_;  // samples as full coverage, for untextured widgets
    std::unordered_map<std::uint64_t, Texture> atlasTextures_;   // by FontAtlas::id
    std::unordered_map<std::uint64_t, Texture> spriteTextures_;  // by UiSprite::id
    UiBatch batch_;
};

}  // namespace velmar
