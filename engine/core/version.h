#pragma once
// The engine's version. Downloaded scene bundles name the version they were made for and load
// only into the same one.
namespace grit {

#ifndef GRITLINE_VERSION
#error "GRITLINE_VERSION is set by the build (the project's version)"
#endif
inline constexpr const char* kEngineVersion = GRITLINE_VERSION;

}  // namespace grit
