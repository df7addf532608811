#pragma once
// The renderer's shader sources (bodies only: `Program::build` adds the version line).
namespace grit::render::shaders {

/// Lit, textured, instanced meshes with one directional light, its shadow map and linear fog.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
/// Depth only, from the light.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
/// Camera-facing quads with vertex colour; soft ones fade to a round edge.
extern const char* const kEffectsVertex;
extern const char* const kEffectsFragment;

}  // namespace grit::render::shaders
