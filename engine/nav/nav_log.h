#pragma once
// Warnings that a bad caller could raise every frame: the first is logged, then one in 500
// with a count, so a broken agent cannot flood the log.
#include <cstdint>
#include <string_view>

namespace grit {

enum class NavWarn : int {
    SampleNonFinite,
    PathNonFinite,
    PathStartOff,
    PathEndOff,
    MoveNonFinite,
    WallNonFinite,
    RandomNonFinite,
    NoMesh,
    AgentNonFinite,
    AgentOffMesh,
    AgentDestinationOff,
    AgentNoPath,
    AgentCrowdFull,
    Count
};

struct NavWarnings {
    uint32_t counts[static_cast<int>(NavWarn::Count)] = {};
    void warn(NavWarn kind, std::string_view text);
};

}  // namespace grit
