// Navigation on a 200 m x 200 m procedural town: paths and samples through the engine's
// queries next to the same Detour calls made directly, a crowd of 200 agents, the bake and
// the cache load.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_town.h"
#include "engine/nav/nav_world.h"
#include "engine/setup/engine_setup.h"

using namespace grit;

namespace {

// Queries in one iteration, and also the length of the three point lists in Town, which the loops
// index without a check.
constexpr int kQueries = 1000;

// The bake input is kept beside the mesh because the crowd, bake and cache benchmarks build from
// it again. from[i] and to[i] are the two ends of one path.
struct Town {
    NavBakeInput input;
    std::unique_ptr<NavMesh> mesh;
    std::vector<Vec3> from, to, samples;
};

// Built once, on the first call, and shared by the benchmarks here, so nothing may change it. Each
// caller fetches it before its timed loop, which keeps the bake of the first use off the clock.
Town& town() {
    static Town t = [] {
        log::setConsoleLevel(LogLevel::Warning);
        Town town;
        town.input = makeNavTown();
        town.mesh = NavMesh::bake(town.input);
        // The fixed seed gives the engine benchmarks and their Detour counterparts identical
        // queries, and the same ones on the next run.
        Random rng(11);
        for (int i = 0; i < kQueries; ++i) {
            town.from.push_back(town.mesh->randomPoint(rng).position);
            town.to.push_back(town.mesh->randomPoint(rng).position);
            // Sample points near the mesh: off to the side and above it.
            Vec3 p = town.mesh->randomPoint(rng).position;
            // The circle's y becomes the offset in z. At most 1 m aside and 1 m up puts a sample
            // no more than about 1.41 m from a mesh point, inside the 2 m reach the sample
            // benchmarks use.
            Vec2 d = rng.insideUnitCircle() * 1.0f;
            town.samples.push_back({p.x + d.x, p.y + rng.range(0.0f, 1.0f), p.z + d.y});
        }
        return town;
    }();
    return t;
}

void BM_Path_Engine(benchmark::State& state) {
    Town& t = town();
    NavPath path;
    // The path is reused for all queries and has room for 256 corners, the same limit the Detour
    // version passes to findStraightPath.
    path.corners.reserve(256);
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            t.mesh->calculatePath(t.from[i], t.to[i], path);
            benchmark::DoNotOptimize(path.corners.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_Path_Engine)->Unit(benchmark::kMillisecond);

// The same paths by hand: snap both ends to polygons, find the polygon corridor, then pull it
// straight into corners. It borrows the engine mesh's own query object and filter, so both
// versions search the same data.
void BM_Path_Detour(benchmark::State& state) {
    Town& t = town();
    dtNavMeshQuery* q = t.mesh->detourQuery();
    const dtQueryFilter& f = t.mesh->filter(kNavAllAreas);
    const float half[3] = {2, 4, 2};
    // Allocated once, outside the timed loop. The sizes match the limits passed below: 2048
    // polygons, and 256 corners of three floats.
    std::vector<dtPolyRef> polys(2048);
    std::vector<float> straight(3 * 256);
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            dtPolyRef s = 0, e = 0;
            float sp[3], ep[3];
            // Detour reads three floats from this address, so Vec3 must keep x, y and z next to
            // each other.
            q->findNearestPoly(&t.from[i].x, half, &f, &s, sp);
            q->findNearestPoly(&t.to[i].x, half, &f, &e, ep);
            int n = 0, corners = 0;
            dtStatus st = q->findPath(s, e, sp, ep, &f, polys.data(), &n, 2048);
            if (dtStatusSucceed(st) && n > 0) {
                // findPath also succeeds with a partial path when the goal cannot be reached. The
                // corridor then ends in another polygon than e, so the end point is moved onto
                // that last polygon before the straight path is drawn.
                if (polys[n - 1] != e) q->closestPointOnPoly(polys[n - 1], ep, ep, nullptr);
                q->findStraightPath(sp, ep, polys.data(), n, straight.data(), nullptr, nullptr,
                                    &corners, 256, 0);
            }
            benchmark::DoNotOptimize(corners);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_Path_Detour)->Unit(benchmark::kMillisecond);

void BM_Sample_Engine(benchmark::State& state) {
    Town& t = town();
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            NavSample s = t.mesh->samplePosition(t.samples[i], 2.0f);
            benchmark::DoNotOptimize(s);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_Sample_Engine)->Unit(benchmark::kMicrosecond);

void BM_Sample_Detour(benchmark::State& state) {
    Town& t = town();
    dtNavMeshQuery* q = t.mesh->detourQuery();
    const dtQueryFilter& f = t.mesh->filter(kNavAllAreas);
    // Half extents: a search box reaching 2 m each way, the same figure BM_Sample_Engine passes.
    const float half[3] = {2, 2, 2};
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            dtPolyRef ref = 0;
            float pt[3];
            q->findNearestPoly(&t.samples[i].x, half, &f, &ref, pt);
            benchmark::DoNotOptimize(ref);
            benchmark::DoNotOptimize(pt);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_Sample_Detour)->Unit(benchmark::kMicrosecond);

void BM_Crowd_200(benchmark::State& state) {
    Town& t = town();
    Engine engine;
    NavWorld& world = *setUpEngine(engine, {.parts = kNavPart}).nav;
    // This world builds its own mesh from the shared input and leaves the town's mesh alone.
    world.build(t.input);
    Random rng(3);
    std::vector<NavAgent*> agents;
    // Agents start in a 60 m square in the town's middle and cross it, so they meet.
    auto pick = [&] { return world.mesh()->randomPointInCircle({0, 0, 0}, 40.0f, rng).position; };
    for (int i = 0; i < 200; ++i) {
        SceneObject& o = engine.createObject("agent");
        o.setPosition(pick());
        NavAgent& a = o.addComponent<NavAgent>();
        a.radius = 0.4f;
        a.setDestination(pick());
        agents.push_back(&a);
    }
    const float dt = 1.0f / 64.0f;
    // One simulated second off the clock, so the timed updates begin with a crowd already under
    // way.
    for (int i = 0; i < 64; ++i)
        world.update(dt);
    int64_t frames = 0;
    for (auto _ : state) {
        world.update(dt);
        // Every 128 updates, two simulated seconds, agents that have arrived or have no goal get a
        // new one. Without this the crowd would gradually come to rest and the benchmark would
        // time idle agents.
        if (++frames % 128 == 0) {
            state.PauseTiming();
            for (NavAgent* a : agents)
                if (a->hasArrived() || !a->hasDestination()) a->setDestination(pick());
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Crowd_200)->Unit(benchmark::kMicrosecond);

// Works on a copy of the input, so the thread count does not leak into the shared town. Each mesh
// is freed at the end of its iteration, inside the measured time.
void bakeTown(benchmark::State& state, int threads) {
    NavBakeInput input = town().input;
    input.settings.threads = threads;
    for (auto _ : state) {
        auto mesh = NavMesh::bake(input);
        benchmark::DoNotOptimize(mesh.get());
    }
}

/// The default bake, on every core.
void BM_Bake_Town(benchmark::State& state) {
    bakeTown(state, 0);
}
BENCHMARK(BM_Bake_Town)->Unit(benchmark::kMillisecond);

void BM_Bake_Town_OneThread(benchmark::State& state) {
    bakeTown(state, 1);
}
BENCHMARK(BM_Bake_Town_OneThread)->Unit(benchmark::kMillisecond);

void BM_Bake_Town_CacheLoad(benchmark::State& state) {
    Town& t = town();
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "gritline_nav_bench_cache";
    // Clears what an earlier run may have left, so the first build has to bake and write its own
    // file.
    fs::remove_all(dir);
    NavWorldConfig config;
    config.cacheDirectory = dir.string();
    {
        // Scoped so that this world is gone before the timed one is made, which then has only the
        // file to load from.
        NavWorld first(config);
        first.build(t.input);  // bakes and writes the file
    }
    NavWorld world(config);
    bool cached = true;
    for (auto _ : state) {
        world.build(t.input);  // hash, read, validate, load
        // Stays true only if every build came from the cache. A single miss would mix a full bake
        // into the figure, so it is reported as an error after the loop.
        cached = cached && world.lastBuild().fromCache;
    }
    if (!cached) state.SkipWithError("the cache was not used");
    fs::remove_all(dir);
}
BENCHMARK(BM_Bake_Town_CacheLoad)->Unit(benchmark::kMillisecond);

}  // namespace
