#pragma once
// Scene and template files (JSON). Parsing validates everything — component types and fields,
// value types, references, ids, template cycles — and reports the first fault as one message
// naming the file and the object path.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/scene_desc.h"
#include "engine/core/engine.h"

namespace grit {

/// Reads a template's JSON by content path ("templates/enemy.json"); nullopt when missing.
using TemplateReader = std::function<std::optional<std::string>(const std::string& path)>;

struct SceneParseLimits {
    size_t maxObjects = 200000;
    int maxDepth = 64;
    int maxTemplateNesting = 16;
    /// Colliders of one object all overlap, and physics pairs overlapping colliders with each
    /// other: a bound keeps a hostile file from stalling the first step.
    size_t maxComponentsPerObject = 1024;
    /// Bytes of template text all instances of one file may copy in (each instance counts its
    /// template's whole text).
    size_t maxExpandedBytes = size_t(64) << 20;
};

/// Parses a scene file ("format": "gritline-scene") or, with `asTemplate`, a template file
/// ("format": "gritline-template"). Null and `error` set on any fault.
std::unique_ptr<SceneDesc> parseSceneText(const std::string& text, const std::string& file,
                                          const TypeRegistry& types, const TemplateReader& reader,
                                          std::string& error, bool asTemplate = false,
                                          const SceneParseLimits& limits = {});

/// Creates the objects of a validated description (inside the caller's engine batch).
/// Returns the created roots in order. `parent` (optional) receives the roots.
std::vector<SceneObject*> instantiateDesc(Engine& engine, const SceneDesc& desc,
                                          SceneObject* parent = nullptr);

}  // namespace grit
