#pragma once
// Small look-ups the damage receivers share: components found by their registered type name
// (for kinds that other subsystems own), fields written by name, and numbers as the log prints
// them.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace grit {
class Component;
class Engine;
class SceneObject;
}  // namespace grit

namespace game::combat_detail {

/// The first component of the registered type `typeName` (or one derived from it) on an active
/// object, in scene order; null when there is none or the type is not registered.
grit::Component* findFirstByTypeName(grit::Engine& engine, std::string_view typeName);
/// Writes a reflected field; false when the type has no such field or the value does not fit.
bool setField(grit::Component& c, std::string_view field, const nlohmann::json& value);
/// A float as the logs print it: integral values bare ("30"), others shortest ("7.5").
std::string numberText(float v);
/// Distance between two objects' positions.
float distanceBetween(const grit::SceneObject& a, const grit::SceneObject& b);

}  // namespace game::combat_detail
