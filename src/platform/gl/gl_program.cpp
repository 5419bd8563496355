// GlProgram: shader compilation with the driver's messages kept for the error text.
#include "platform/gl/gl_program.h"

#include <vector>

namespace velmar {

namespace {

// Shaders and programs have separate query functions, so the flag must match the kind of object
// passed. Trailing newlines and spaces are trimmed so the text can end an error message.
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The reported length counts the terminating null, so 1 means an empty log just as 0 does.
    if (length <= 1) return "(no log)";
    std::vector<char> text(static_cast<std::size_t>(length));
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    std::string log(text.data());
    while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
    return log;
}

// A compiled shader, or 0 with `error` set.
GLuint compile(GLenum stage, std::string_view source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.data();
    // A string_view need not end in a null, so the length is passed explicitly.
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log is read before the shader is deleted, because it goes away with the object.
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader: " + infoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Compiles the vertex stage first and stops at the first failure, so the error text describes a
// single stage or the link. Each exit deletes the objects made up to that point.
std::unique_ptr<GlProgram> GlProgram::build(std::string_view vertexSource,
                                            std::string_view fragmentSource, std::string& error) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vertex) return nullptr;
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The program keeps the compiled code; the shader objects are not needed again.
    glDetachShader(program, vertex);
    // A shader deleted while attached is only marked for deletion, so both are detached first.
    // Doing this before the link check leaves just the program to clean up if linking failed.
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "link: " + infoLog(program, true);
        glDeleteProgram(program);
        return nullptr;
    }
    return std::unique_ptr<GlProgram>(new GlProgram(program));
}

GlProgram::~GlProgram() {
    glDeleteProgram(id_);
}

// A name that is not found is stored too, as -1, so the driver is asked once per name either way.
// The stored locations stay valid because the program is never linked again after build().
GLint GlProgram::uniform(std::string_view name) {
    auto found = uniforms_.find(name);
    if (found != uniforms_.end()) return found->second;
    // OpenGL needs a null-terminated name, which a string_view does not promise; the copy then
    // becomes the map's key.
    std::string key(name);
    const GLint location = glGetUniformLocation(id_, key.c_str());
    uniforms_.emplace(std::move(key), location);
    return location;
}

}  // namespace velmar
