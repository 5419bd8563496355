// The GLSL programs of the scene renderer, as source text: the lit surface shader, the
// shadow depth pass, the sky, particles and the full-screen copy used by motion blur.
// All of them keep to what OpenGL ES 3.0 can also compile (after its version line).
#pragma once

namespace velmar::glsl {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kCopyVertex;
extern const char* const kCopyFragment;

}  // namespace velmar::glsl
