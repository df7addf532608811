/*
 * Checks the three sources of MeshData: built-in primitives by name, OBJ text and glTF files. Each
 * is judged by its resulting vertices and indices, and the two parsers also by how they fail: they
 * must return false, and for malformed input the error must say where the trouble lies. The tests
 * need no GL context; only the glTF one touches the disk, through a file in the temp directory.
 */
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace grit::render {
namespace {

// Starts inside out, so the first vertex replaces both corners. A mesh without vertices would keep
// lo above hi and give a negative size.
struct Bounds {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
};
Bounds boundsOf(const MeshData& m) {
    Bounds b;
    for (const auto& v : m.vertices) {
        b.lo = {std::min(b.lo.x, v.position.x), std::min(b.lo.y, v.position.y),
                std::min(b.lo.z, v.position.z)};
        b.hi = {std::max(b.hi.x, v.position.x), std::max(b.hi.y, v.position.y),
                std::max(b.hi.z, v.position.z)};
    }
    return b;
}

TEST(MeshTest, PrimitivesByNameHaveTheirNominalSizeUnitNormalsAndValidIndices) {
    struct Case {
        const char* name;
        Vec3 size;
    };
    const Case cases[] = {{"box", {1, 1, 1}},      {"sphere", {1, 1, 1}}, {"capsule", {1, 2, 1}},
                          {"cylinder", {1, 2, 1}}, {"plane", {10, 0, 10}}, {"quad", {1, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData mesh;
        ASSERT_TRUE(primitiveMesh(c.name, mesh));
        ASSERT_FALSE(mesh.indices.empty());
        EXPECT_EQ(mesh.indices.size() % 3, 0u);
        // Asserts rather than expects, so one bad index ends the test instead of reporting every
        // later one.
        for (uint32_t i : mesh.indices)
            ASSERT_LT(i, mesh.vertices.size());
        for (const auto& v : mesh.vertices)
            EXPECT_NEAR(v.normal.length(), 1.0f, 1e-4f);
        Bounds b = boundsOf(mesh);
        Vec3 size = b.hi - b.lo;
        EXPECT_NEAR(size.x, c.size.x, 1e-3f);
        EXPECT_NEAR(size.y, c.size.y, 1e-3f);
        EXPECT_NEAR(size.z, c.size.z, 1e-2f);
    }
    MeshData file;
    EXPECT_FALSE(primitiveMesh("models/car.obj", file)) << "a file name is no primitive";
}

TEST(MeshTest, ObjFilesWithPolygonsNegativeIndicesAndNoNormals) {
    const char* text =
        "# a square and a triangle\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "f 1/1 2/2 3/3 4/4\n"
        "f -4 -3 -1\n";
    // The square splits into two triangles, 6 indices, and the second face adds 3, making 9. With
    // four vertices read so far, -4 -3 -1 means vertices 1, 2 and 4. That face has no texture
    // coordinates and no face has normals, so these must be worked out from the z = 0 plane;
    // either sign passes.
    MeshData m;
    std::string error;
    ASSERT_TRUE(parseObj(text, "sq.obj", m, error)) << error;
    EXPECT_EQ(m.indices.size(), 9u);
    for (const auto& v : m.vertices)
        EXPECT_NEAR(std::fabs(v.normal.z), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m.vertices[0].uv.y, 1.0f);  // v flipped to run down

    struct Bad {
        const char* text;
        const char* expect;
    };
    // The number after the file name is the 1-based line of the fault: the first text has two
    // vertices, so index 3 fails on its third line. Text without faces has no line to blame.
    const Bad bad[] = {{"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "bad.obj:3: face index out of range"},
                       {"v 0 0\n", "bad.obj:1: bad v line"},
                       {"v 0 0 0\nv 1 0 0\nf 1 2\n", "bad.obj:3: face with fewer than 3"},
                       {"v 0 0 0\nf 1/x 1 1\n", "bad.obj:2: bad face corner"},
                       {"# nothing\n", "no faces"}};
    for (const Bad& b : bad) {
        EXPECT_FALSE(parseObj(b.text, "bad.obj", m, error));
        EXPECT_NE(error.find(b.expect), std::string::npos) << error;
    }
}

TEST(MeshTest, GltfTrianglesTakeTheirNodeTransformIntoOurFrame) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string path = (dir / "gritline_tri.gltf").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before loadMeshFile opens it.
    std::ofstream(path)
        << R"GLTF({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0, "translation": [0, 0, 2]}], "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}], "buffers": [{"byteLength": 44, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIAAAA="}], "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}], "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]}, {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}]})GLTF";
    MeshData m;
    std::string error;
    ASSERT_TRUE(loadMeshFile(path, m, error)) << error;
    ASSERT_EQ(m.vertices.size(), 3u);
    ASSERT_EQ(m.indices.size(), 3u);
    // glTF's +z (the asset's front) stays our forward; its -x (the asset's right) is our +x.
    EXPECT_FLOAT_EQ(m.vertices[0].position.z, 2.0f);
    // The accessor's x runs from 0 to 1, so -1 here shows that x was negated on import.
    EXPECT_FLOAT_EQ(m.vertices[1].position.x, -1.0f);
    EXPECT_FLOAT_EQ(m.vertices[2].position.y, 1.0f);

    // Overwrites the same file with broken JSON; the error must then name the path.
    std::ofstream(path) << "{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [}";
    EXPECT_FALSE(loadMeshFile(path, m, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(loadMeshFile((dir / "absent.glb").string(), m, error));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace grit::render
