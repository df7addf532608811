// glTF 2.0 meshes (.gltf with its buffers, or .glb) through the system's TinyGLTF library.
#include <tiny_gltf.h>

#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "engine/core/files.h"
#include "engine/render/mat4.h"
#include "engine/render/mesh.h"

namespace grit::render {

namespace {

// Reads element `i` of a float accessor with `n` components.
bool readFloats(const tinygltf::Model& m, const tinygltf::Accessor& a, size_t i, int n,
                float* out) {
    // out is written only on success, which lets loadGltf keep its zero defaults when a normal or
    // uv cannot be read.
    if (a.bufferView < 0 || a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || i >= a.count)
        return false;
    const auto& view = m.bufferViews[static_cast<size_t>(a.bufferView)];
    const auto& buffer = m.buffers[static_cast<size_t>(view.buffer)];
    // A byteStride of 0 means tightly packed, so three floats give a stride of 12.
    const size_t stride =
        view.byteStride ? view.byteStride : sizeof(float) * static_cast<size_t>(n);
    // With a view offset of 100, an accessor offset of 12 and a stride of 24, element 2 starts at
    // 160, and reading three floats needs a buffer of at least 172 bytes.
    const size_t at = view.byteOffset + a.byteOffset + i * stride;
    if (at + sizeof(float) * static_cast<size_t>(n) > buffer.data.size()) return false;
    std::memcpy(out, buffer.data.data() + at, sizeof(float) * static_cast<size_t>(n));
    return true;
}

// Reads an index of 1, 2 or 4 bytes and widens it to 32 bits; any other component type gives size
// 0 and fails.
bool readIndex(const tinygltf::Model& m, const tinygltf::Accessor& a, size_t i, uint32_t& out) {
    if (a.bufferView < 0 || i >= a.count) return false;
    const auto& view = m.bufferViews[static_cast<size_t>(a.bufferView)];
    const auto& buffer = m.buffers[static_cast<size_t>(view.buffer)];
    size_t size = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                  : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                  : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                              : 0;
    if (!size) return false;
    const size_t stride = view.byteStride ? view.byteStride : size;
    const size_t at = view.byteOffset + a.byteOffset + i * stride;
    if (at + size > buffer.data.size()) return false;
    const unsigned char* p = buffer.data.data() + at;
    // glTF data is little-endian, so building the value from bytes works on any host: 0x34, 0x12
    // gives 0x1234. The top byte is widened first because shifting it as an int could reach the
    // sign bit.
    out = size == 1   ? p[0]
          : size == 2 ? uint32_t(p[0] | (p[1] << 8))
                      : uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
    return true;
}

// A full matrix takes precedence over separate parts. glTF and Mat4 both store columns first, so
// its 16 numbers are copied in order. Scale starts at 1 because a node may leave it out, and 0
// would collapse the mesh.
Mat4 nodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Mat4 r;
        for (int i = 0; i < 16; ++i)
            r.m[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
        return r;
    }
    Vec3 t, s{1, 1, 1};
    Quat q;
    if (n.translation.size() == 3)
        t = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
    if (n.scale.size() == 3) s = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
    if (n.rotation.size() == 4)
        q = Quat(float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]),
                 float(n.rotation[3]))
                .normalized();
    return Mat4::trs(t, q, s);
}

// Files a model refers to (buffers, images) follow the content-path rule with the model's own
// folder as the root, and go through the bounded reader.
std::string insideFolder(const std::string& abs, const std::string& folder) {
    // abs must be the folder, a slash and at least one more character. Without the slash test,
    // "models/car2/x.bin" would pass as lying in "models/car". An empty result means refused.
    if (abs.size() <= folder.size() + 1 || abs.compare(0, folder.size(), folder) != 0 ||
        abs[folder.size()] != '/')
        return {};
    return files::resolveContentPath(folder, abs.substr(folder.size() + 1));
}

// folder is TinyGLTF's user pointer; it points to the std::string owned by loadGltf.
bool gltfFileExists(const std::string& abs, void* folder) {
    return !insideFolder(abs, *static_cast<const std::string*>(folder)).empty();
}

// Returns the path unchanged, so no home directory or environment variable is expanded.
std::string gltfExpandPath(const std::string& path, void*) {
    return path;
}

bool gltfReadFile(std::vector<unsigned char>* out, std::string* err, const std::string& abs,
                  void* folder) {
    std::string why;
    std::string full = insideFolder(abs, *static_cast<const std::string*>(folder));
    std::optional<std::string> bytes;
    if (full.empty())
        why = abs + ": outside the model's folder";
    else
        bytes = files::readFile(full, files::FileKind::Mesh, &why);
    if (!bytes) {
        // Appended, not assigned, so messages already in err are kept.
        if (err) *err += why + "\n";
        return false;
    }
    out->assign(bytes->begin(), bytes->end());
    return true;
}

bool gltfRefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&,
                     void*) {
    if (err) *err += "models are never written\n";
    return false;
}

}  // namespace

// Parses the file, then bakes each visited node's transform into the vertices of one merged mesh.
// The result is built in m and moved to out only after the last check, so a failure leaves out
// unchanged.
bool loadGltf(const std::string& path, MeshData& out, std::string& error) {
    std::optional<std::string> bytes = files::readFile(path, files::FileKind::Mesh, &error);
    if (!bytes) return false;
    // TinyGLTF takes the length as unsigned int; without this test the cast below could cut it
    // short.
    if (bytes->size() > std::numeric_limits<unsigned int>::max()) {
        error = path + ": too large";
        return false;
    }
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string folder = files::parentDirectory(path);
    loader.SetFsCallbacks({gltfFileExists, gltfExpandPath, gltfReadFile, gltfRefuseWrite, &folder});
    std::string err, warn;
    const bool binary = path.size() >= 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    const auto size = static_cast<unsigned int>(bytes->size());
    const bool ok =
        binary ? loader.LoadBinaryFromMemory(&model, &err, &warn,
                                             reinterpret_cast<const unsigned char*>(bytes->data()),
                                             size, folder)
               : loader.LoadASCIIFromString(&model, &err, &warn, bytes->data(), size, folder);
    if (!ok) {
        error = path + ": " + (err.empty() ? "cannot read the glTF file" : err);
        return false;
    }
    MeshData m;
    // Doubles as a stop signal: addMesh sets it on bad data, visit then returns at once, and it
    // ends up in error.
    std::string problem;
    auto addMesh = [&](const tinygltf::Mesh& mesh, const Mat4& world) {
        // glTF is right-handed with assets facing +z and their right side at -x; ours is
        // left-handed with +x right: mirroring x keeps them facing our forward.
        for (const auto& prim : mesh.primitives) {
            // An unset mode is -1, and glTF's default is triangles. Strips, fans, lines and points
            // are skipped without an error.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
            auto pos = prim.attributes.find("POSITION");
            if (pos == prim.attributes.end()) continue;
            const auto& pa = model.accessors[static_cast<size_t>(pos->second)];
            const tinygltf::Accessor* na = nullptr;
            const tinygltf::Accessor* ta = nullptr;
            if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end())
                na = &model.accessors[static_cast<size_t>(it->second)];
            if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end())
                ta = &model.accessors[static_cast<size_t>(it->second)];
            // Indices in a primitive count from its own first vertex: with 100 vertices already in
            // m, index 5 becomes 105.
            const auto base = static_cast<uint32_t>(m.vertices.size());
            for (size_t i = 0; i < pa.count; ++i) {
                float p[3], n[3] = {0, 0, 0}, t[2] = {0, 0};
                if (!readFloats(model, pa, i, 3, p)) {
                    problem = "bad POSITION data";
                    return;
                }
                if (na) readFloats(model, *na, i, 3, n);
                if (ta) readFloats(model, *ta, i, 2, t);
                Vec3 wp = world.transformPoint({p[0], p[1], p[2]});
                // Subtracting the transformed origin removes the translation, which must not act
                // on a direction: for a move by (5, 0, 0), the normal (0, 1, 0) gives (5, 1, 0) -
                // (5, 0, 0) = (0, 1, 0).
                Vec3 wn =
                    world.transformPoint({n[0], n[1], n[2]}) - world.transformPoint({0, 0, 0});
                m.vertices.push_back(
                    {{-wp.x, wp.y, wp.z}, Vec3(-wn.x, wn.y, wn.z).normalized(), {t[0], t[1]}});
            }
            std::vector<uint32_t> idx;
            if (prim.indices >= 0) {
                const auto& ia = model.accessors[static_cast<size_t>(prim.indices)];
                for (size_t i = 0; i < ia.count; ++i) {
                    uint32_t v = 0;
                    // The limit is this primitive's own count, so an index cannot reach vertices
                    // of another primitive.
                    if (!readIndex(model, ia, i, v) || v >= pa.count) {
                        problem = "bad index data";
                        return;
                    }
                    idx.push_back(base + v);
                }
            } else {
                for (uint32_t i = 0; i < pa.count; ++i)
                    idx.push_back(base + i);
            }
            // Mirroring flips the winding; keep it consistent with our meshes.
            for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                // Indices 0, 1, 2 are stored as 0, 2, 1. One or two indices left over at the end
                // are dropped.
                m.indices.push_back(idx[i]);
                m.indices.push_back(idx[i + 2]);
                m.indices.push_back(idx[i + 1]);
            }
        }
    };
    // std::function gives the lambda a name to call itself by. The parent matrix stands on the
    // left, so a point goes through the node's own transform first. A mesh used by several nodes
    // is added once for each.
    std::function<void(int, const Mat4&)> visit = [&](int node, const Mat4& parent) {
        if (node < 0 || static_cast<size_t>(node) >= model.nodes.size() || !problem.empty()) return;
        const auto& n = model.nodes[static_cast<size_t>(node)];
        const Mat4 world = parent * nodeMatrix(n);
        if (n.mesh >= 0 && static_cast<size_t>(n.mesh) < model.meshes.size())
            addMesh(model.meshes[static_cast<size_t>(n.mesh)], world);
        for (int c : n.children)
            visit(c, world);
    };
    if (!model.scenes.empty()) {
        // defaultScene is -1 when the file names none; the first scene is used then.
        const auto& scene = model.scenes[static_cast<size_t>(std::max(0, model.defaultScene))];
        for (int n : scene.nodes)
            visit(n, Mat4::identity());
    } else {
        for (const auto& mesh : model.meshes)
            addMesh(mesh, Mat4::identity());
    }
    if (!problem.empty()) {
        error = path + ": " + problem;
        return false;
    }
    if (m.indices.empty()) {
        error = path + ": no triangles";
        return false;
    }
    // Here a missing normal becomes plain up; parseObj instead derives one from the triangle.
    for (auto& v : m.vertices)
        if (v.normal.lengthSquared() == 0) v.normal = Vec3::up();
    out = std::move(m);
    return true;
}

}  // namespace grit::render
