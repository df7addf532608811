#pragma once
// Mesh geometry: primitives made in code, OBJ files, and their GPU buffers.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vec.h"
#include "engine/render/gl.h"

namespace grit::render {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

/// Triangles on the CPU: what loaders and primitive makers produce, and what colliders may read.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

// Unit-sized primitives centred on the origin (the plane lies in xz, 10 × 10 like a floor tile).
MeshData makeBox();
MeshData makeSphere(int segments = 24, int rings = 16);
/// Height 2, radius 0.5, along y.
MeshData makeCapsule(int segments = 24, int rings = 8);
/// Height 2, radius 0.5, along y.
MeshData makeCylinder(int segments = 24);
MeshData makePlane();
/// 1 × 1 in xy, facing -z (towards a camera looking along +z).
MeshData makeQuad();

/// The primitive of a mesh name ("box", "sphere", "capsule", "cylinder", "plane", "quad");
/// false for any other name (a file path).
bool primitiveMesh(const std::string& name, MeshData& out);

/// Wavefront OBJ: v, vt, vn and f (triangles or polygons, negative indices). False with
/// `error` as "<file>:<line>: <what>" on a bad file.
bool loadObj(const std::string& path, MeshData& out, std::string& error);
bool parseObj(const std::string& text, const std::string& name, MeshData& out, std::string& error);
/// glTF 2.0 (.gltf with its buffers, or .glb): every triangle mesh of the default scene with its
/// node transforms, mirrored in x into our left-handed frame (assets keep facing +z).
bool loadGltf(const std::string& path, MeshData& out, std::string& error);
/// By extension: .obj, .gltf or .glb.
bool loadMeshFile(const std::string& path, MeshData& out, std::string& error);

/// A mesh in GPU buffers, with per-instance attributes (model matrix at 3..6, colour at 7).
class GpuMesh {
  public:
    GpuMesh() = default;
    explicit GpuMesh(const MeshData& data);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    /// Points the instance attributes at `buffer` from byte `offset` (stride: 20 floats).
    void bindInstances(GLuint buffer, size_t offset) const;
    void drawInstanced(int count) const;
    GLuint vao() const { return vao_; }
    int indexCount() const { return indexCount_; }

  private:
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    int indexCount_ = 0;
};

}  // namespace grit::render
