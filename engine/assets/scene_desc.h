#pragma once
// A parsed and validated scene or template: everything checked, nothing created yet.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/math/quat.h"

namespace grit {

struct ComponentDesc {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    nlohmann::json fields = nlohmann::json::object();
};

struct ObjectDesc {
    std::string name;
    std::string id;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    bool keepAcrossLoads = false;
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::one();
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
    int scope = 0;  // id scope: 0 is the file, each template instance opens one
    std::string path;  // for error messages
};

/// Ids are scoped: the file is scope 0 and every template instance opens its own.
struct DescScope {
    int parent = -1;
    const ObjectDesc* root = nullptr;  // template root; null for the file scope
    std::map<std::string, const ObjectDesc*> ids;
};

struct SceneDesc {
    std::string file;  // where it came from, for messages
    std::vector<ObjectDesc> roots;
    /// Per-scene settings block, free-form (navigation bake settings and the like).
    nlohmann::json settings = nlohmann::json::object();
    std::vector<DescScope> scopes;
    size_t objectCount = 0;
};

/// Finds the object a reference names: "#id" (innermost scope outwards), "a/b" relative to the
/// scope's root (scene roots for the file scope), "/a/b" from the scene roots.
const ObjectDesc* lookupRef(const SceneDesc& desc, const std::string& ref, int scope,
                            std::string& why);

}  // namespace grit
