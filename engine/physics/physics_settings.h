#pragma once
// Layer names and the layer collision matrix, read from content/physics.json.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/math/vec.h"

namespace grit {

struct PhysicsSettings {
    Vec3 gravity{0, -9.81f, 0};
    /// Empty names are unused layers.
    std::array<std::string, 32> layerNames{};
    /// Bit b of row a: layers a and b collide. Kept symmetric.
    std::array<uint32_t, 32> collisionMatrix{};
    /// Whether queries report triggers when a query does not say.
    bool queriesHitTriggers = false;

    /// Every layer collides with every other; only layer 0 "Default" is named.
    PhysicsSettings();

    /// Reads the file; on failure `error` names the fault and the settings stay as they were.
    bool loadFile(const std::string& path, std::string& error);
    bool parse(const nlohmann::json& j, std::string& error);

    /// Layer number of a name, −1 when no layer has it.
    int layer(std::string_view name) const;
    /// Mask of the named layers; unknown names add nothing.
    uint32_t mask(std::initializer_list<std::string_view> names) const;
    bool collides(int a, int b) const;
    void setCollides(int a, int b, bool on);
};

}  // namespace grit
