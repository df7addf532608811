/*
 * Exercises the navmesh cache on disk: a build with a new input bakes and writes a file, and a
 * later build with the same input loads it. The crafted cases change bytes of a good file, renew
 * its checksum where a deeper check is the target, and expect a rejection with a reason, a fresh
 * bake and a repaired file. The byte helpers work on offsets into the file header, the first
 * tile's record and Detour's own tile layout, so they must change together with the format.
 * Further tests cover random damage, special files, pruning and a folder that cannot be written.
 */
#include <gtest/gtest.h>

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/nav_hash.h"
#include "engine/nav/nav_world.h"
#include "tests/engine/nav/nav_fixture.h"
#include "tests/support/hostile_files.h"

using namespace grit;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector and no error, so callers that need content
// have to check for it.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Truncates first, so a shorter image leaves no tail of the old file behind.
void writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Cache file layout the crafted cases poke at: header size at 12, input hash at 16, payload
// checksum at 24; the first tile's record (16 bytes) follows the header.
uint32_t headerBytes(const std::vector<uint8_t>& f) {
    // Copied out with memcpy, which needs no alignment of the buffer. The file must hold at least
    // 16 bytes, as nothing is checked here.
    uint32_t n;
    std::memcpy(&n, f.data() + 12, 4);
    return n;
}
// Recomputes the checksum over everything after the header, seeded with the input hash stored at
// 16. Call it after the last change to the payload; without it the checksum test would reject the
// file before the check under test is reached.
void resign(std::vector<uint8_t>& f) {
    uint64_t hash;
    std::memcpy(&hash, f.data() + 16, 8);
    uint32_t h = headerBytes(f);
    uint64_t sum = navHash64(f.data() + h, f.size() - h, hash);
    std::memcpy(f.data() + 24, &sum, 8);
}
// Points into the vector, so it is lost as soon as bytes are inserted or erased.
unsigned char* firstTile(std::vector<uint8_t>& f) {
    return f.data() + headerBytes(f) + 16;
}
// Returns a copy: changes to it reach the file only when the caller writes it back.
dtMeshHeader tileHeader(std::vector<uint8_t>& f) {
    dtMeshHeader h;
    std::memcpy(&h, firstTile(f), sizeof(h));
    return h;
}
// Polygons come after the tile header and the vertices, which take 12 bytes each as three floats.
// Each block is rounded up to 4 bytes, as in Detour's layout.
size_t polysOffset(const dtMeshHeader& h) {
    return dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(12 * h.vertCount);
}
// The detail meshes follow the polygons and the link slots; the detail triangles follow the
// detail meshes and their vertices.
size_t detailMeshesOffset(const dtMeshHeader& h) {
    return polysOffset(h) + dtAlign4(sizeof(dtPoly) * h.polyCount) +
           dtAlign4(sizeof(dtLink) * h.maxLinkCount);
}
size_t detailTrisOffset(const dtMeshHeader& h) {
    // Detail vertices take 12 bytes each; the triangles after them take 4, three corners and one
    // byte of edge flags.
    return detailMeshesOffset(h) + dtAlign4(sizeof(dtPolyDetail) * h.detailMeshCount) +
           dtAlign4(12 * h.detailVertCount);
}
// Gives the first tile `links` link slots, moving everything after them, and fixes every size
// and the checksum: a tile whose counts agree with its bytes in every way the file can tell.
void setLinkCount(std::vector<uint8_t>& f, int links) {
    dtMeshHeader h = tileHeader(f);
    // Kept as an offset and not a pointer, because the inserts below may move the buffer.
    const size_t tileAt = firstTile(f) - f.data();
    const size_t linksAt = tileAt + polysOffset(h) + dtAlign4(sizeof(dtPoly) * h.polyCount);
    const size_t oldBytes = sizeof(dtLink) * h.maxLinkCount, newBytes = sizeof(dtLink) * links;
    // The tile's size sits 8 bytes before its data, in the second half of the 16-byte record.
    uint32_t size;
    std::memcpy(&size, f.data() + tileAt - 8, 4);
    // Rounds up to a multiple of 8: 100 becomes 104, and 104 stays.
    auto padded = [](size_t n) { return (n + 7) & ~size_t(7); };
    const size_t oldPadded = padded(size);
    f.erase(f.begin() + linksAt, f.begin() + linksAt + oldBytes);
    f.insert(f.begin() + linksAt, newBytes, 0);
    size = static_cast<uint32_t>(size - oldBytes + newBytes);
    // The record's padding follows the tile's bytes.
    const size_t tileEnd = tileAt + size;
    // The bracket restores the old size, so the old padding is what goes. With 100 bytes, 40 of
    // them links, and no new links, the size is 60: 104 - (60 + 40 - 0) = 4 bytes are erased, then
    // 4 are added to reach 64.
    f.erase(f.begin() + tileEnd, f.begin() + tileEnd + (oldPadded - (size + oldBytes - newBytes)));
    f.insert(f.begin() + tileEnd, padded(size) - size, 0);
    std::memcpy(f.data() + tileAt - 8, &size, 4);
    h.maxLinkCount = links;
    std::memcpy(f.data() + tileAt, &h, sizeof(h));
    // The header also stores the payload size, at 32. It is taken once all bytes have moved, and
    // the checksum comes last because it covers the final payload.
    const uint64_t payload = f.size() - headerBytes(f);
    std::memcpy(f.data() + 32, &payload, 8);
    resign(f);
}

class NavCache : public ::testing::Test {
  protected:
    // A folder of this run's own: runs of the suite side by side never share cache files. The
    // cache folder itself does not exist yet, as on a first launch.
    void SetUp() override {
        dir_ = fs::path(tmp_.path()) / "navcache";
        config_.cacheDirectory = dir_.string();
    }
    /// Bakes `input` once, so its cache file exists; returns the file's path.
    std::string bakeIntoCache(const NavBakeInput& input) {
        // The world ends with this function, so a test that follows has only the file to load
        // from. EXPECT is used since ASSERT cannot stand in a function that returns a value.
        NavWorld world(config_);
        EXPECT_TRUE(world.build(input));
        return world.lastBuild().cacheFile;
    }
    test::TempDir tmp_;
    fs::path dir_;
    NavWorldConfig config_;
};

TEST_F(NavCache, SecondBuildLoadsTheSameMeshFromTheCache) {
    NavBakeInput input = test::yardInput();
    // Declared outside the block so that the baked path outlives the first world and can be
    // compared with the loaded one.
    NavPath baked, loaded;
    int polygons = 0;
    std::string file;
    {
        NavWorld world(config_);
        ASSERT_TRUE(world.build(input));
        EXPECT_FALSE(world.lastBuild().fromCache);
        file = world.lastBuild().cacheFile;
        EXPECT_TRUE(fs::exists(file));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
            << "no temporary file left";
        polygons = world.mesh()->polygonCount();
        // The same query is run on both meshes; equal corners show that the geometry and links
        // survived the file, which the polygon count alone would not.
        world.mesh()->calculatePath({-15, 0, -15}, {0, 0, 10}, baked);
    }
    NavWorld world(config_);
    LogCapture log;
    ASSERT_TRUE(world.build(input));
    EXPECT_TRUE(world.lastBuild().fromCache);
    EXPECT_FALSE(world.lastBuild().cacheRejected);
    EXPECT_FALSE(log.contains(LogLevel::Warning, ""));
    EXPECT_EQ(world.mesh()->polygonCount(), polygons);
    EXPECT_EQ(world.mesh()->inputHash(), input.hash());
    world.mesh()->calculatePath({-15, 0, -15}, {0, 0, 10}, loaded);
    EXPECT_EQ(loaded.status, baked.status);
    EXPECT_EQ(loaded.corners, baked.corners);

    // Other settings are another key: a fresh bake beside the first file.
    input.settings.agentRadius = 0.6f;
    ASSERT_TRUE(world.build(input));
    EXPECT_FALSE(world.lastBuild().fromCache);
    EXPECT_NE(world.lastBuild().cacheFile, file);
}

TEST_F(NavCache, DamagedFilesAreRejectedAndRebuilt) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    };
    // Each case names its damage and a piece of the warning it must cause, which proves that the
    // intended check caught it. Changes in the file header and the plainly flipped byte are left
    // with the old checksum; changes inside a tile are signed again to get past it.
    const Case cases[] = {
        {"empty", [](auto& f) { f.clear(); }, "shorter than its header"},
        {"truncated", [](auto& f) { f.resize(f.size() / 2); }, "file size"},
        {"magic", [](auto& f) { f[0] ^= 0xff; }, "not a navmesh cache"},
        {"version", [](auto& f) { f[8] += 1; }, "version"},
        {"other input", [](auto& f) { f[16] ^= 1; }, "other geometry"},
        {"flipped tile byte", [](auto& f) { f[f.size() - 40] ^= 0x5a; }, "checksum"},
        {"polygon vertex index past the tile",
         [](auto& f) {
             dtMeshHeader h = tileHeader(f);
             auto* poly = reinterpret_cast<dtPoly*>(firstTile(f) + polysOffset(h));
             // 0xfff0 is 65520, far beyond the vertices of this tile.
             poly->verts[1] = 0xfff0;
             resign(f);
         },
         "polygon vertex index"},
        {"tile bounds moved off its cell",
         [](auto& f) {
             dtMeshHeader h = tileHeader(f);
             // Only the upper x bound moves, by 500 m, so the tile no longer fits the grid cell it
             // claims.
             h.bmax[0] += 500;
             std::memcpy(firstTile(f), &h, sizeof(h));
             resign(f);
         },
         "tile bounds"},
        {"tile counts inflated",
         [](auto& f) {
             dtMeshHeader h = tileHeader(f);
             // The count grows without the bytes for it, so the size computed from the counts
             // exceeds the stored one.
             h.detailTriCount += 1000;
             std::memcpy(firstTile(f), &h, sizeof(h));
             resign(f);
         },
         "tile size does not match"},
        {"detail triangles outside their mesh",
         [](auto& f) {
             dtMeshHeader h = tileHeader(f);
             size_t at = detailMeshesOffset(h);
             auto* d = reinterpret_cast<dtPolyDetail*>(firstTile(f) + at);
             // At 4 bytes a triangle this base is 2^32 bytes in, which wraps to 0 in 32-bit
             // arithmetic, so the range has to be compared without that product.
             d->triBase = 1u << 30;
             resign(f);
         },
         "detail mesh range"},
        {"a polygon without detail triangles",
         [](auto& f) {
             dtMeshHeader h = tileHeader(f);
             size_t at = detailMeshesOffset(h);
             reinterpret_cast<dtPolyDetail*>(firstTile(f) + at)->triCount = 0;
             resign(f);
         },
         "detail mesh range"},
        // Each of these left Detour's nearest-edge search without an edge: a null read in the
        // first position query.
        {"a polygon whose detail edges are all inner",
         [](auto& f) {
             dtMeshHeader h = tileHeader(f);
             size_t details = detailMeshesOffset(h), tris = detailTrisOffset(h);
             const auto* d = reinterpret_cast<const dtPolyDetail*>(firstTile(f) + details);
             // Clears the flag byte of each triangle of the first polygon, so none of its edges is
             // marked as lying on the boundary.
             for (int t = 0; t < d->triCount; ++t)
                 firstTile(f)[tris + 4 * (d->triBase + t) + 3] = 0;
             resign(f);
         },
         "without a boundary edge"},
        {"a detail triangle with repeated corners",
         [](auto& f) {
             dtMeshHeader h = tileHeader(f);
             unsigned char* tri = firstTile(f) + detailTrisOffset(h);
             // All three corners become the same vertex, leaving a triangle without area or edges.
             tri[1] = tri[2] = tri[0];
             resign(f);
         },
         "repeated corners"},
        {"a grid far beyond any level",
         [](auto& f) {
             // The header's origin follows its 8-byte magic, version, size, hash, checksum and
             // payload size.
             float far = 3e37f;
             // 8 + 4 + 4 + 8 + 8 + 8 = 40 is where the origin starts. It lies in the header,
             // outside the checksum, so no new signature is needed.
             std::memcpy(f.data() + 40, &far, 4);
         },
         "mesh layout out of range"},
        // Consistent sizes and checksum: Detour would build its free list of links from slot -1.
        {"no link slots", [](auto& f) { setLinkCount(f, 0); }, "link count 0 below the"},
        {"too few link slots", [](auto& f) { setLinkCount(f, tileHeader(f).maxLinkCount / 2); },
         "below the"},
    };
    NavBakeInput input = test::yardInput();
    const std::string file = bakeIntoCache(input);
    const std::vector<uint8_t> good = readAll(file);
    ASSERT_FALSE(good.empty());
    for (const Case& c : cases) {
        // Every case starts from the good bytes, so damage does not add up from one to the next.
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        writeAll(file, bad);
        // A new world has no mesh in memory and must go to the file.
        NavWorld world(config_);
        LogCapture log;
        ASSERT_TRUE(world.build(input)) << c.name;
        EXPECT_TRUE(world.lastBuild().cacheRejected) << c.name;
        EXPECT_FALSE(world.lastBuild().fromCache) << c.name;
        EXPECT_TRUE(log.contains(LogLevel::Warning, "unusable")) << c.name;
        EXPECT_TRUE(log.contains(LogLevel::Warning, c.reason))
            << c.name << ": " << log.texts().front();
        NavPath path;
        EXPECT_EQ(world.mesh()->calculatePath({-15, 0, -15}, {0, 0, 10}, path),
                  NavPathStatus::Complete)
            << c.name;
        // Holds because a bake of the same input gives the same bytes; it also shows that the
        // rejected file was replaced and will not be refused on each start.
        EXPECT_EQ(readAll(file), good) << c.name << ": the rebuilt mesh is cached again";
    }
}

// A FIFO would block the start for ever and a device would be read without end: the mesh is
// baked instead, and the cache written anew.
TEST_F(NavCache, SpecialFilesAtTheCachePathAreBakedOver) {
    NavBakeInput input = test::yardInput();
    const std::string file = bakeIntoCache(input);
    const std::vector<uint8_t> good = readAll(file);
    for (const test::SpecialFile& special : test::specialFiles()) {
        // The path has to be free before the special file can be made there, and the round before
        // left a regular file.
        fs::remove(file);
        special.make(file);
        NavWorld world(config_);
        LogCapture log;
        ASSERT_TRUE(world.build(input)) << special.what;
        EXPECT_TRUE(world.lastBuild().cacheRejected) << special.what;
        EXPECT_TRUE(log.contains(LogLevel::Warning, "not a regular file")) << special.what;
        // symlink_status does not follow links, so a link to a regular file would not pass for
        // one.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << special.what;
        EXPECT_EQ(readAll(file), good) << special.what;
    }
}

TEST(NavCacheImage, RandomDamageWithAValidChecksumNeverReachesDetourUnchecked) {
    auto mesh = test::bakeYard();
    const std::vector<uint8_t> good = mesh->serialize();
    const uint64_t hash = mesh->inputHash();
    // A fixed seed gives the same damage on every run, so a failing round can be repeated.
    Random rng(77);
    int accepted = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bad = good;
        int flips = rng.range(1, 4);
        for (int i = 0; i < flips; ++i) {
            // Positions are counted from the end of the header, so the damage falls on tile
            // records and tiles; the header's own fields have their cases above.
            size_t at = headerBytes(bad) + static_cast<size_t>(rng.range(
                                               0, static_cast<int>(bad.size() - headerBytes(bad))));
            bad[at] ^= static_cast<uint8_t>(1u << rng.range(0, 8));
        }
        // Signing again lets the damage through to the structural checks, which are what this test
        // is about.
        resign(bad);
        std::string error;
        auto loaded = NavMesh::deserialize(bad, hash, &error);
        if (!loaded) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        // Whatever passed the checks must be safe to query.
        ++accepted;
        // No results are compared, since a changed coordinate may rightly give another path. The
        // queries only have to finish without a crash on whatever was accepted.
        NavPath path;
        loaded->calculatePath({-15, 0, -15}, {0, 0, 10}, path);
        loaded->samplePosition({3, 0, 3}, 1.0f);
        Random r(1);
        loaded->randomPoint(r);
        std::vector<NavDebugLine> lines;
        loaded->debugLines(lines);
    }
    // At least one round must be refused, or the checks would not be doing anything.
    EXPECT_LT(accepted, 300);
}

TEST_F(NavCache, OnlyTheNewestFilesAreKept) {
    // Four files are made in all with room for two, so the two oldest have to go.
    config_.maxCacheFiles = 2;
    NavWorld world(config_);
    NavBakeInput input = test::yardInput();
    std::vector<std::string> made;
    for (float radius : {0.3f, 0.4f, 0.5f}) {
        input.settings.agentRadius = radius;
        ASSERT_TRUE(world.build(input));
        made.push_back(world.lastBuild().cacheFile);
        // Older by the hour, in the order they were made.
        fs::last_write_time(made.back(), fs::file_time_type::clock::now() - std::chrono::hours(1) +
                                             std::chrono::seconds(static_cast<int>(made.size())));
    }
    // A file of another kind must be neither counted nor deleted, whatever its age.
    std::ofstream(dir_ / "notes.txt") << "not a cache file";
    input.settings.agentRadius = 0.6f;
    ASSERT_TRUE(world.build(input));
    EXPECT_FALSE(fs::exists(made[0]));
    EXPECT_FALSE(fs::exists(made[1]));
    EXPECT_TRUE(fs::exists(made[2]));
    EXPECT_TRUE(fs::exists(world.lastBuild().cacheFile));
    EXPECT_TRUE(fs::exists(dir_ / "notes.txt"));
}

TEST_F(NavCache, UnwritableCacheDirectoryOnlyWarns) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "blocker") << "x";
    // No folder can be created where a file already stands, so the write fails even for a user
    // whom permissions would not stop.
    config_.cacheDirectory = (dir_ / "blocker").string();  // a file, not a directory
    NavWorld world(config_);
    LogCapture log;
    // The cache only saves time: the mesh is baked and usable, and the failed write costs a
    // warning.
    EXPECT_TRUE(world.build(test::yardInput()));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "cache not written"));
}

}  // namespace
