// The navigation system: baking or loading the scene's navmesh, the crowd, and stepping agents.
#include "engine/nav/nav_world.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_colliders.h"
#include "engine/nav/nav_source.h"

namespace grit {

namespace {

// Turns scene geometry into a navmesh and moves the agents over it with a Detour crowd. A scene
// load or a requested rebake gathers the input, and build loads the mesh from a cache file named
// after the input's hash, or bakes it and writes that file. setMesh then swaps the mesh in, which
// also replaces the crowd, so agents are detached before and attached again after. Each frame,
// update lets the agents prepare, steps the crowd and hands the result back to them.
constexpr int kAvoidanceBands = 4;

}  // namespace

void registerNavTypes(TypeRegistry& types) {
    // The three types are added together, so finding the first one means all are registered.
    if (types.find("NavAgent")) return;
    types.add<NavAgent>("NavAgent");
    types.add<NavMeshSource>("NavMeshSource");
    types.add<NavSceneSettings>("NavSceneSettings");
}

NavWorld& installNav(Engine& engine, NavWorldConfig config) {
    registerNavTypes(engine.types());
    // A second call returns the existing world and drops the new `config`.
    if (NavWorld* w = engine.system<NavWorld>()) return *w;
    return engine.addSystem(std::make_unique<NavWorld>(std::move(config)));
}

NavWorld::NavWorld(NavWorldConfig config) : config_(std::move(config)) {
    config_.maxAgents = std::clamp(config_.maxAgents, 1, 4096);
    // Written as a negated test so that NaN falls back to 2 as well, along with zero and negative
    // values.
    if (!(config_.agentSnapDistance > 0)) config_.agentSnapDistance = 2.0f;
}

NavWorld::~NavWorld() {
    // Agents may outlive the world, so their links to it are cut here. The crowd is freed in the
    // body, before the mesh_ member that it refers to is destroyed.
    for (NavAgent* a : agents_) {
        a->crowdIndex_ = -1;
        a->world_ = nullptr;
    }
    dtFreeCrowd(crowd_);
}

void NavWorld::sceneLoaded(Engine& engine) {
    // Drops a request left from before the load, since the bake below would already cover it.
    rebakeRequested_ = false;
    if (config_.bakeOnSceneLoad) bakeScene(engine);
}

void NavWorld::animate(Engine&, float dt) {
    update(dt);
}

void NavWorld::endFrame(Engine& engine) {
    if (!rebakeRequested_) return;
    // Cleared before baking, so a request made by a geometry source during the bake survives to
    // the next frame. Several requests in one frame lead to one bake.
    rebakeRequested_ = false;
    bakeScene(engine);
}

void NavWorld::addGeometrySource(GeometrySource source) {
    sources_.push_back(std::move(source));
}

void NavWorld::gatherSceneInput(Engine& engine, NavBakeInput& input) const {
    // Without a settings component the input keeps its default settings. The gathering order below
    // also decides the triangle order, and with it the hash and the cache file name.
    if (auto* s = engine.findFirst<NavSceneSettings>()) input.settings = s->settings;
    std::vector<NavMeshSource*> marked;
    engine.findAll(marked);
    for (NavMeshSource* m : marked)
        if (m->enabled()) m->appendTo(input);
    if (config_.useStaticColliders) gatherStaticColliders(engine, input);
    for (const GeometrySource& g : sources_)
        g(engine, input);
}

bool NavWorld::bakeScene(Engine& engine) {
    NavBakeInput input;
    gatherSceneInput(engine, input);
    if (input.triangles.empty()) {
        log::debug("Scene \"" + engine.activeSceneName() + "\" has no navigation geometry");
        // With no triangles the old mesh is dropped too, so agents do not go on walking a mesh
        // that no longer matches the scene.
        outcome_ = {};
        setMesh(nullptr);
        return false;
    }
    return build(input);
}

std::string NavWorld::cachePath(uint64_t hash) const {
    if (config_.cacheDirectory.empty()) return {};
    char name[32];
    // Sixteen padded hex digits plus the extension and terminator take 25 characters, which fits
    // the buffer. Hash 0x2a gives 000000000000002a.navmesh.
    std::snprintf(name, sizeof(name), "%016llx.navmesh", static_cast<unsigned long long>(hash));
    return files::join(config_.cacheDirectory, name);
}

bool NavWorld::build(const NavBakeInput& input) {
    auto started = std::chrono::steady_clock::now();
    outcome_ = {};
    uint64_t hash = input.hash();
    outcome_.cacheFile = cachePath(hash);
    std::unique_ptr<NavMesh> mesh;
    if (!outcome_.cacheFile.empty() && files::exists(outcome_.cacheFile)) {
        std::string error;
        // An unreadable file and a rejected image both leave `mesh` null, and `error` says why.
        // Either way the code falls through to a fresh bake that overwrites the file.
        if (auto bytes = files::readFile(outcome_.cacheFile, files::FileKind::NavCache, &error))
            mesh = NavMesh::deserialize(std::string_view(*bytes), hash, &error);
        if (mesh) {
            outcome_.fromCache = true;
        } else {
            outcome_.cacheRejected = true;
            log::warning("Navmesh cache " + outcome_.cacheFile + " is unusable (" + error +
                         "); baking again");
        }
    }
    if (!mesh) {
        mesh = NavMesh::bake(input, &outcome_.report);
        if (mesh && !outcome_.cacheFile.empty()) {
            std::string error;
            std::vector<uint8_t> image = mesh->serialize();
            // A cache that cannot be written costs only a warning; the baked mesh is still used.
            bool written = files::makeDirectories(config_.cacheDirectory);
            if (!written)
                error = "cannot create " + config_.cacheDirectory;
            else
                written = files::writeTextAtomic(outcome_.cacheFile,
                                                 std::string(image.begin(), image.end()), &error);
            if (!written) log::warning("Navmesh cache not written: " + error);
            if (written) pruneCache();
        }
    }
    outcome_.built = mesh != nullptr;
    // The time covers hashing, cache access and baking, but not gathering the input or installing
    // the mesh.
    outcome_.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (mesh)
        log::info("Navmesh ready: " + std::to_string(mesh->polygonCount()) + " polygons in " +
                  std::to_string(mesh->tileCount()) + " tiles" +
                  (outcome_.fromCache ? " (from the cache)" : ""));
    // Also called after a failed bake, with null, so the previous mesh does not stay in use.
    setMesh(std::move(mesh));
    return outcome_.built;
}

void NavWorld::pruneCache() const {
    // Each change of a scene's geometry leaves a file behind: keep the newest few.
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    for (const auto& e : fs::directory_iterator(config_.cacheDirectory, ec))
        if (e.path().extension() == ".navmesh") found.push_back({e.last_write_time(ec), e.path()});
    if (static_cast<int>(found.size()) <= config_.maxCacheFiles) return;
    // Pairs sort by write time first, so the oldest files come first. With 35 files and a limit of
    // 32, the loop removes indices 0, 1 and 2.
    std::sort(found.begin(), found.end());
    for (size_t i = 0; i + config_.maxCacheFiles < found.size(); ++i)
        fs::remove(found[i].second, ec);
}

void NavWorld::setMesh(std::unique_ptr<NavMesh> mesh) {
    // The order matters: agents let go while their crowd still exists, and the crowd is freed
    // before the mesh it was initialised with.
    for (NavAgent* a : agents_)
        a->detach();
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    mesh_ = std::move(mesh);
    ++meshGeneration_;
    // Slots belong to the crowd just freed; agents attached below need slots in the new one.
    filterMasks_.clear();
    if (!mesh_) return;
    // Remembered costs must be in the mesh before makeCrowd, which fills the crowd's first filter
    // from the mesh.
    for (const auto& [area, cost] : areaCosts_)
        mesh_->setAreaCost(area, cost);
    makeCrowd();
    for (NavAgent* a : agents_)
        a->attach();
}

void NavWorld::setAreaCost(NavArea area, float cost) {
    if (static_cast<int>(area) >= kNavMaxAreas) return;
    if (!std::isfinite(cost) || cost < 0.01f) {
        log::warning("Navmesh area cost must be a number of at least 0.01; using 1");
        cost = 1;
    }
    // Replacing the old entry keeps one cost per area. It is stored even without a mesh, and
    // setMesh applies it to the next one.
    areaCosts_.erase(std::remove_if(areaCosts_.begin(), areaCosts_.end(),
                                    [&](const auto& e) { return e.first == area; }),
                     areaCosts_.end());
    areaCosts_.push_back({area, cost});
    if (!mesh_) return;
    mesh_->setAreaCost(area, cost);
    // Each crowd slot in use holds its own filter, so changing the mesh alone would leave agents
    // on the old cost.
    if (crowd_)
        for (size_t i = 0; i < filterMasks_.size(); ++i)
            crowd_->getEditableFilter(static_cast<int>(i))
                ->setAreaCost(static_cast<int>(area), cost);
}

void NavWorld::makeCrowd() {
    crowd_ = dtAllocCrowd();
    // The crowd sizes its neighbour search from this radius. The default agent radius of 0.4 is
    // raised to 0.6.
    float maxRadius = std::max(0.6f, mesh_->settings().agentRadius);
    if (!crowd_ || !crowd_->init(config_.maxAgents, maxRadius, mesh_->detourMesh())) {
        log::error("Navmesh crowd could not be made; agents will not move");
        // On failure crowd_ goes back to null, which makes update and filterFor return early.
        dtFreeCrowd(crowd_);
        crowd_ = nullptr;
        return;
    }
    // More important agents hold their course; less important ones give way sooner.
    const float desired[kAvoidanceBands] = {3.0f, 2.3f, 1.7f, 1.2f};
    const float impact[kAvoidanceBands] = {1.5f, 2.5f, 3.0f, 3.5f};
    // Across the bands the pull towards the desired velocity falls while the penalty for an early
    // collision rises: 3.0 against 1.5 in band 0, 1.2 against 3.5 in band 3.
    for (int b = 0; b < kAvoidanceBands; ++b) {
        dtObstacleAvoidanceParams p{};
        p.velBias = 0.4f;
        p.weightDesVel = desired[b];
        p.weightCurVel = 0.75f;
        p.weightSide = 0.75f;
        p.weightToi = impact[b];
        p.horizTime = 2.5f;
        p.gridSize = 33;
        p.adaptiveDivs = 5;
        p.adaptiveRings = 2;
        p.adaptiveDepth = 2;
        crowd_->setObstacleAvoidanceParams(b, &p);
    }
    // Slot 0 is reserved for all areas, which is why filterFor can return 0 both for a full mask
    // and as its fallback.
    filterMasks_.assign(1, kNavAllAreas);
    *crowd_->getEditableFilter(0) = mesh_->filter(kNavAllAreas);
}

int NavWorld::filterFor(uint32_t areaMask) {
    if (!crowd_) return 0;
    // Polygon flags in Detour have 16 bits, so only the low half of a mask counts: 0x10005 and 0x5
    // share a slot.
    if ((areaMask & 0xffffu) == 0xffffu) return 0;
    for (size_t i = 0; i < filterMasks_.size(); ++i)
        if ((filterMasks_[i] & 0xffffu) == (areaMask & 0xffffu)) return static_cast<int>(i);
    if (static_cast<int>(filterMasks_.size()) >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        if (!warnedFilters_)
            log::warning(
                "Navmesh crowd: more than 16 different agent area masks; extra ones use all areas");
        warnedFilters_ = true;
        return 0;
    }
    // The index in filterMasks_ is the crowd slot, so the two must grow together. Slots are not
    // given back until the next setMesh.
    filterMasks_.push_back(areaMask);
    int slot = static_cast<int>(filterMasks_.size()) - 1;
    *crowd_->getEditableFilter(slot) = mesh_->filter(areaMask);
    return slot;
}

void NavWorld::addAgent(NavAgent& agent) {
    // Adding an agent twice keeps one entry, so it is not stepped twice. Without a mesh it just
    // waits in the list, and setMesh attaches it later.
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end())
        agents_.push_back(&agent);
    if (mesh_) agent.attach();
}

void NavWorld::removeAgent(NavAgent& agent) {
    agent.detach();
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
}

void NavWorld::update(float dt) {
    if (!crowd_) return;
    // Runs even when dt is zero, so agents still get this call while time stands still. The test
    // below then stops zero, negative, NaN and infinite steps from reaching the crowd.
    for (NavAgent* a : agents_)
        a->beforeCrowd();
    if (!(dt > 0) || !std::isfinite(dt)) return;
    crowd_->update(dt, nullptr);
    for (NavAgent* a : agents_)
        a->afterCrowd(dt);
}

void NavWorld::debugAgentLines(std::vector<NavDebugLine>& out) const {
    const Color path{1.0f, 0.85f, 0.1f, 1.0f};
    std::vector<Vec3> corners;
    for (const NavAgent* a : agents_) {
        if (!a->isOnNavMesh()) continue;
        corners.clear();
        a->pathCorners(corners);
        // The first segment starts at the agent and each later one at the previous corner, so k
        // corners give k lines.
        Vec3 from = a->nextPosition();
        for (Vec3 c : corners) {
            out.push_back({from, c, path});
            from = c;
        }
    }
}

void NavWorld::debugMeshLines(std::vector<NavDebugLine>& out) const {
    if (mesh_) mesh_->debugLines(out);
}

}  // namespace grit
