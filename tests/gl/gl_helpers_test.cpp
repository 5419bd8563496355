// The OpenGL helpers on a real (offscreen) context: clearing and reading back with the
// right row order, PNG files that decode to what was drawn, shader errors that carry
// the compiler's log, scaled copies between framebuffers, and a clear error (not a
// crash) where no context can be made.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "gl/gl_test_support.h"
#include "platform/gl/gl_framebuffer.h"
#include "platform/gl/gl_program.h"
#include "platform/gl/rgba_image.h"

namespace velmar {
namespace {

using test::colourDistance;
using test::GlTest;

// The process id keeps test programs running at the same time apart. Each call creates the folder
// again if it is gone, so a test may call this after removing it.
std::filesystem::path scratchDir() {
    auto dir =
        std::filesystem::temp_directory_path() / ("velmar_gl_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Clears the bound target to `bottom`, then the top half (GL's upper rows) to `top`.
void clearHalves(int width, int height, Rgba8 bottom, Rgba8 top) {
    // The whole target takes the bottom colour first; the second clear then overwrites only the
    // scissored part. GL counts rows from the bottom, so starting at height / 2 selects the upper
    // rows. For an odd height such as 5 that is row 2 with 3 rows, leaving no gap.
    glClearColor(bottom.r / 255.f, bottom.g / 255.f, bottom.b / 255.f, bottom.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, height / 2, width, height - height / 2);
    glClearColor(top.r / 255.f, top.g / 255.f, top.b / 255.f, top.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A scissor left on would also clip the clears and blits that follow.
    glDisable(GL_SCISSOR_TEST);
}

using GlHelpersTest = GlTest;

// Follows one picture from the framebuffer to an image, to a PNG file and back. Width and height
// differ so that swapping them would show.
TEST_F(GlHelpersTest, ReadBackIsTopRowFirstAndPngDecodesToTheSamePixels) {
    std::string error;
    auto target = GlFramebuffer::create(40, 30, error);
    ASSERT_NE(target, nullptr) << error;
    target->bind();
    const Rgba8 red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    clearHalves(40, 30, red, blue);

    const RgbaImage image = RgbaImage::readFramebuffer(40, 30);
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 30);
    EXPECT_EQ(image.at(5, 0), blue) << "GL's upper rows are the image's first rows";
    // Last column of the last image row, which is GL's row 0 and so in the bottom colour.
    EXPECT_EQ(image.at(39, 29), red);

    const auto path = scratchDir() / "halves.png";
    ASSERT_FALSE(writePng(path, image).has_value());
    std::ifstream file(path, std::ios::binary);
    char header[8] = {};
    file.read(header, 8);
    // A PNG file starts with one non-text byte followed by these three letters.
    EXPECT_EQ(std::string(header + 1, 3), "PNG");
    // An unreadable file gives an empty image, which the size assertions below catch before the
    // pixels are compared.
    const RgbaImage decoded = test::readPngImage(path);
    ASSERT_EQ(decoded.width, 40);
    ASSERT_EQ(decoded.height, 30);
    EXPECT_EQ(decoded.pixels, image.pixels);
    std::filesystem::remove_all(path.parent_path());
}

TEST_F(GlHelpersTest, WritePngRefusesWhatItCannotWrite) {
    RgbaImage image(4, 4);
    // scratchDir() makes its own folder, so only the last folder in this path is missing; writePng
    // must report that and not create it.
    const auto missing = scratchDir() / "no_such_folder" / "shot.png";
    const auto folderError = writePng(missing, image);
    ASSERT_TRUE(folderError.has_value());
    EXPECT_NE(folderError->find("does not exist"), std::string::npos) << *folderError;
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

    // An image without pixels is refused, and no empty file may be left behind.
    const auto emptyError = writePng(scratchDir() / "empty.png", RgbaImage{});
    ASSERT_TRUE(emptyError.has_value());
    EXPECT_FALSE(std::filesystem::exists(scratchDir() / "empty.png"));
    std::filesystem::remove_all(scratchDir());
}

TEST_F(GlHelpersTest, BlitStretchesOneTargetOverAnother) {
    std::string error;
    auto small = GlFramebuffer::create(8, 4, error);
    auto large = GlFramebuffer::create(64, 32, error);
    ASSERT_TRUE(small && large) << error;
    small->bind();
    clearHalves(8, 4, {0, 255, 0, 255}, {255, 255, 0, 255});
    // Black differs from both source colours, so any part the blit missed would show.
    large->bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Both sides grow eightfold, putting the colour seam at image row 16. The samples at rows 2
    // and 29 are far from it, so blending at the seam cannot affect them.
    small->blitTo(large->id(), 0, 0, 64, 32);
    // Nothing is bound between the blit and this read, so the check also needs the large target to
    // be the one read from after blitTo.
    const RgbaImage image = RgbaImage::readFramebuffer(64, 32);
    EXPECT_EQ(image.at(2, 2), (Rgba8{255, 255, 0, 255}));
    EXPECT_EQ(image.at(61, 29), (Rgba8{0, 255, 0, 255}));

    ASSERT_TRUE(large->resize(16, 8));
    EXPECT_EQ(large->width(), 16);
    EXPECT_EQ(large->height(), 8);
    EXPECT_FALSE(large->resize(0, 8));
    EXPECT_EQ(large->width(), 16) << "a refused size keeps the target as it was";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Location 0 matches the attribute index enabled for the quad below.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
void main() { gl_Position = vec4(position, 0.0, 1.0); })";

TEST_F(GlHelpersTest, ProgramDrawsAndReportsCompileAndLinkErrors) {
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        const char* expected;  // in the error; null: builds
    };
    // Each broken program has a single fault, so the error prefix must name that stage. The "no
    // main" shader compiles, because a missing entry point only matters when the program is
    // linked.
    const Case cases[] = {
        {"good", kVertex,
         "#version 330 core\nuniform vec4 tint;\nout vec4 c;\nvoid main() { c = tint; }", nullptr},
        {"bad fragment", kVertex, "#version 330 core\nvoid main() { undeclared = 1.0; }",
         "fragment shader: "},
        {"bad vertex", "#version 330 core\nvoid main() { gl_Position = nope; }",
         "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1); }", "vertex shader: "},
        {"no main", kVertex, "#version 330 core\nout vec4 c;\nvoid other() { c = vec4(1); }",
         "link: "},
    };
    for (const Case& c : cases) {
        std::string error;
        auto program = GlProgram::build(c.vertex, c.fragment, error);
        if (!c.expected) {
            EXPECT_NE(program, nullptr) << c.name << ": " << error;
            continue;
        }
        EXPECT_EQ(program, nullptr) << c.name;
        // A search from position 0 can only match at the very start, so this is a prefix test.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.name << ": " << error;
        EXPECT_GT(error.size(), std::string(c.expected).size() + 4)
            << c.name << ": the driver's log is in the message";
    }

    // The good program draws with its uniform, looked up through the cache.
    std::string error;
    auto program = GlProgram::build(cases[0].vertex, cases[0].fragment, error);
    ASSERT_NE(program, nullptr) << error;
    // -1 is GL's answer for a name the program does not have, while 0 is a valid location; hence
    // the >= 0 check on tint.
    EXPECT_EQ(program->uniform("missing"), -1);
    const GLint tint = program->uniform("tint");
    ASSERT_GE(tint, 0);
    EXPECT_EQ(program->uniform("tint"), tint);

    auto target = GlFramebuffer::create(16, 16, error);
    ASSERT_NE(target, nullptr) << error;
    target->bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Two triangles covering the whole clip space, two floats for each of the six vertices.
    const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    // The vertex array records the attribute set-up, so it must be bound before the calls that
    // make it.
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // glUniform4f writes to the program in use, so this must come first.
    program->use();
    glUniform4f(tint, 0.0f, 1.0f, 1.0f, 1.0f);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    const RgbaImage image = RgbaImage::readFramebuffer(16, 16);
    // The distance is an integer mean: channel differences adding up to 5 still give 1, which
    // leaves room for rounding in the driver.
    EXPECT_LE(colourDistance(image.at(8, 8), {0, 255, 255, 255}), 1);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Run in a fresh process (a death-test child) so the test program's own SDL video
// state and display do not leak in; the child prints the error it got.
TEST(GlContextTest, WithoutADisplayCreationFailsWithAClearError) {
    // The default style only forks, and the child would inherit this process's SDL state;
    // "threadsafe" starts the test program anew.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only when creation failed, so getting a context counts as a failure
    // here. The pattern also demands some detail after the colon.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("SDL_VIDEODRIVER", "x11", 1);
            std::string error;
            auto context = GlContext::createOffscreen(32, 32, error);
            fprintf(stderr, "%s\n", context ? "made a context" : error.c_str());
            std::exit(context ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "cannot create an OpenGL 3.3 context: .+");
    // A null window must give the same kind of error in this process, not a crash.
    std::string error;
    EXPECT_EQ(GlContext::createForWindow(nullptr, error), nullptr);
    EXPECT_NE(error.find("cannot create an OpenGL 3.3 context"), std::string::npos) << error;
}

}  // namespace
}  // namespace velmar
