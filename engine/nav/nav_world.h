#pragma once
// The navigation system: bakes (or loads from the cache) the scene's navmesh when a scene has
// loaded, owns the crowd, and steps every agent once per frame in the animate slot, after
// frame updates and sequences (so destinations and moves of this frame count) and before late
// updates (so camera rigs see where agents went).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_types.h"

class dtCrowd;

namespace grit {

class Engine;
class NavAgent;
class TypeRegistry;

struct NavWorldConfig {
    /// Where baked meshes are cached (e.g. <data dir>/navmesh); empty keeps no cache files.
    std::string cacheDirectory;
    /// Cache files kept; older ones are removed after a new one is written.
    int maxCacheFiles = 32;
    /// Crowd capacity.
    int maxAgents = 256;
    /// How far an agent switched on (or warped) may be from the mesh and still snap onto it.
    float agentSnapDistance = 2.0f;
    bool bakeOnSceneLoad = true;
    /// Static physics colliders join the bake input.
    bool useStaticColliders = true;
};

/// What the last build did.
struct NavBuildOutcome {
    bool built = false;
    bool fromCache = false;
    /// A cache file existed but failed validation (it was rebuilt and rewritten).
    bool cacheRejected = false;
    std::string cacheFile;
    NavBakeReport report;
    double seconds = 0;
};

/// Registers NavAgent, NavMeshSource and NavSceneSettings.
void registerNavTypes(TypeRegistry& types);

class NavWorld : public EngineSystem {
  public:
    explicit NavWorld(NavWorldConfig config = {});
    ~NavWorld() override;

    void sceneLoaded(Engine& engine) override;
    void animate(Engine& engine, float dt) override;
    void endFrame(Engine& engine) override;

    /// Extra bake input from other modules (static physics colliders, for one).
    using GeometrySource = std::function<void(Engine&, NavBakeInput&)>;
    void addGeometrySource(GeometrySource source);
    /// Scene settings, marked shapes, static colliders and the geometry sources, gathered
    /// into one input.
    void gatherSceneInput(Engine& engine, NavBakeInput& input) const;
    /// Gathers and builds. A scene with no input at all simply has no navmesh.
    bool bakeScene(Engine& engine);
    /// Bakes the scene again at the end of this frame (after static geometry was switched on or
    /// off: a level's second half, say). Unchanged geometry loads from the cache.
    void requestRebake() { rebakeRequested_ = true; }
    /// Loads the cached mesh for this input or bakes it (and caches it).
    bool build(const NavBakeInput& input);
    void setMesh(std::unique_ptr<NavMesh> mesh);
    NavMesh* mesh() const { return mesh_.get(); }
    const NavBuildOutcome& lastBuild() const { return outcome_; }
    const NavWorldConfig& config() const { return config_; }
    /// Relative cost of walking through an area, for queries and agents, on this and later meshes.
    void setAreaCost(NavArea area, float cost);
    /// Path of the cache file for an input hash ("" without a cache directory).
    std::string cachePath(uint64_t hash) const;

    /// One crowd step of `dt` seconds for every agent.
    void update(float dt);
    int agentCount() const { return static_cast<int>(agents_.size()); }
    /// Agents' remaining path corners, as line segments.
    void debugAgentLines(std::vector<NavDebugLine>& out) const;
    /// The navmesh polygons, as line segments (nothing without a mesh).
    void debugMeshLines(std::vector<NavDebugLine>& out) const;

  private:
    friend class NavAgent;
    void addAgent(NavAgent& agent);
    void removeAgent(NavAgent& agent);
    int filterFor(uint32_t areaMask);
    void makeCrowd();
    void pruneCache() const;

    NavWorldConfig config_;
    std::unique_ptr<NavMesh> mesh_;
    dtCrowd* crowd_ = nullptr;
    uint64_t meshGeneration_ = 0;
    std::vector<uint32_t> filterMasks_;  // crowd filter slot -> area mask
    std::vector<std::pair<NavArea, float>> areaCosts_;
    std::vector<NavAgent*> agents_;
    std::vector<GeometrySource> sources_;
    NavBuildOutcome outcome_;
    bool warnedFilters_ = false;
    bool rebakeRequested_ = false;
};

/// Registers the types and adds a world (once; later calls return the same world).
NavWorld& installNav(Engine& engine, NavWorldConfig config = {});

}  // namespace grit
