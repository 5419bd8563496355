// The GLSL programs of the scene renderer, as source text: the lit surface shader with
// its patterns, the shadow depth pass, the sky, particle streaks, the motion vectors and
// blur, and the pass that finishes the picture onto the screen. All of them keep to
// what OpenGL ES 3.0 can also compile (after its version line).
//
// Software OpenGL runs both sides of every branch, so what a draw does not need is left
// out at compile time instead of skipped at run time: each surface pattern, bumps and
// shadows, the clouds and the finishing steps are variants of their programs.
#pragma once

#include <string>

namespace velmar::glsl {

// The lit surface for one pattern (SurfacePattern as a number), with or without the
// pattern's bumps and the sun's and contact shadows.
std::string litVertex(int pattern, bool bumps, bool shadows);
std::string litFragment(int pattern, bool bumps, bool shadows);
std::string skyFragment(bool clouds, bool fine);  // fine: a second, smaller layer of cloud
// The finishing pass, with FXAA edge smoothing and with sharpening.
std::string finishFragment(bool smooth, bool sharpen);

extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kVelocityVertex;
extern const char* const kVelocityFragment;
extern const char* const kContactVertex;
extern const char* const kContactFragment;
extern const char* const kScreenVertex;  // a full-screen triangle, for the two below
extern const char* const kBlurFragment;


}  // namespace velmar::glsl
