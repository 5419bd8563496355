// GlProgram: a linked vertex + fragment shader pair. Compile and link errors carry the
// driver's log, so a broken shader says where it is broken. Uniform locations are
// looked up once per name and kept.
#pragma once

#include <epoxy/gl.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velmar {

class GlProgram {
public:
    // Null with `error` set ("vertex shader: 0:12(3): error: ...") when a stage does
    // not compile or the program does not link. Needs a current context.
    static std::unique_ptr<GlProgram> build(std::string_view vertexSource,
                                            std::string_view fragmentSource, std::string& error);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint id() const { return id_; }
    void use() const { glUseProgram(id_); }
    GLint uniform(std::string_view name);  // -1 when the program has no such uniform

private:
    explicit GlProgram(GLuint id) : id_(id) {}

    GLuint id_ = 0;
    // Looked up by string_view, so a per-frame lookup by a literal allocates nothing.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>()(name);
        }
    };
    std::unordered_map<std::string, GLint, NameHash, std::equal_to<>> uniforms_;
};

}  // namespace velmar
