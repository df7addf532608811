// Primitive meshes, OBJ files, and uploading meshes to the GPU.
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>

#include "engine/core/files.h"

namespace grit::render {

namespace {

// Builds triangle meshes on the CPU and hands them to the GPU. The make functions compose their
// shapes from a flat quad, a lathe and a disc, helpers that append to one MeshData and offset
// their indices by the vertices already there. parseObj turns OBJ text into the same structure,
// and loadMeshFile picks a reader by file extension. GpuMesh uploads such a mesh once;
// bindInstances must come before drawInstanced, because it sets the per-instance pointers and
// leaves the vertex array bound.
constexpr float kPi = 3.14159265358979f;

// Corners go round the face from the lower left of its texture: a and b get v = 1, c and d get v =
// 0, because v runs down. The triangles are (a, b, c) and (a, c, d).
void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n, {0, 1}});
    m.vertices.push_back({b, n, {1, 1}});
    m.vertices.push_back({c, n, {1, 0}});
    m.vertices.push_back({d, n, {0, 0}});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.indices.push_back(base + i);
}

// A lathe around y: `profile` gives (radius, y, normal radial part, normal y) per ring.
struct Ring {
    float radius, y, nr, ny, v;
};
// Sweeps each ring round y and joins neighbouring rings with two triangles per segment. Callers
// list rings from top to bottom. segments is a divisor and must be above zero.
void lathe(MeshData& m, const std::vector<Ring>& rings, int segments) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (const Ring& r : rings) {
        // The loop includes s == segments, so the seam has two vertices in one place, with u = 0
        // and u = 1. With a shared vertex the last strip would run the texture backwards.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::sin(a), cz = std::cos(a);
            m.vertices.push_back({{cx * r.radius, r.y, cz * r.radius},
                                  Vec3(cx * r.nr, r.ny, cz * r.nr).normalized(),
                                  {static_cast<float>(s) / static_cast<float>(segments), r.v}});
        }
    }
    // With 24 segments and base 0, a ring holds 25 vertices, and the quad at r = 1, s = 0 has a =
    // 25, b = 26, c = 50 and d = 51.
    const auto stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < rings.size(); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = base + r * stride + s, b = a + 1, c = a + stride, d = c + 1;
            for (uint32_t i : {a, c, b, b, c, d})
                m.indices.push_back(i);
        }
}

// Builds a disc as a fan round a centre vertex. The rim has its own vertices, apart from the
// lathe's, because their normals point along y. It also closes with a doubled vertex, so centre +
// 2 + s is valid for the last s.
void cap(MeshData& m, float y, float radius, int segments, bool up) {
    const auto centre = static_cast<uint32_t>(m.vertices.size());
    const Vec3 n(0, up ? 1.0f : -1.0f, 0);
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({{std::sin(a) * radius, y, std::cos(a) * radius},
                              n,
                              {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        m.indices.push_back(centre);
        m.indices.push_back(centre + 1 + s);
        m.indices.push_back(centre + 2 + s);
    }
}

}  // namespace

// Each corner position appears three times, once per adjoining face, to carry that face's normal
// and uv: 24 vertices and 36 indices in all.
MeshData makeBox() {
    MeshData m;
    const float h = 0.5f;
    addQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
    addQuad(m, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
    addQuad(m, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
    addQuad(m, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
    addQuad(m, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
    addQuad(m, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
    return m;
}

// At a pole the radius is zero, so a whole ring of vertices falls on one point while u still
// varies. The defaults give 17 × 25 = 425 vertices. rings is a divisor and must be above zero.
MeshData makeSphere(int segments, int rings) {
    MeshData m;
    std::vector<Ring> profile;
    for (int r = 0; r <= rings; ++r) {
        const float a = kPi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the top
        const float s = std::sin(a), c = std::cos(a);
        profile.push_back(
            {0.5f * s, 0.5f * c, s, c, static_cast<float>(r) / static_cast<float>(rings)});
    }
    lathe(m, profile, segments);
    return m;
}

// The half-spheres are centred at y = 0.5 and y = -0.5. The straight side has no rings of its own:
// the lathe joins the last ring of the top half to the first of the bottom half, and that band
// takes v from 0.25 to 0.75.
MeshData makeCapsule(int segments, int rings) {
    MeshData m;
    std::vector<Ring> profile;
    // The lower bound also keeps the divisions below away from zero.
    const int half = std::max(2, rings);
    for (int r = 0; r <= half; ++r) {  // top hemisphere
        const float a = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(half);
        profile.push_back({0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a), std::sin(a), std::cos(a),
                           0.25f * static_cast<float>(r) / static_cast<float>(half)});
    }
    for (int r = 0; r <= half; ++r) {  // bottom hemisphere
        const float a = 0.5f * kPi + 0.5f * kPi * static_cast<float>(r) / static_cast<float>(half);
        profile.push_back({0.5f * std::sin(a), -0.5f + 0.5f * std::cos(a), std::sin(a), std::cos(a),
                           0.75f + 0.25f * static_cast<float>(r) / static_cast<float>(half)});
    }
    lathe(m, profile, segments);
    return m;
}

// The side's normals are purely radial and the caps' lie along y, so the rim stays a sharp edge in
// the lighting.
MeshData makeCylinder(int segments) {
    MeshData m;
    lathe(m, {{0.5f, 1, 1, 0, 0}, {0.5f, -1, 1, 0, 1}}, segments);
    cap(m, 1, 0.5f, segments, true);
    cap(m, -1, 0.5f, segments, false);
    return m;
}

MeshData makePlane() {
    MeshData m;
    const float h = 5;
    addQuad(m, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {0, 1, 0});
    return m;
}

MeshData makeQuad() {
    MeshData m;
    addQuad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    return m;
}

// Fills a local mesh and moves it to out only at the end, so a failure leaves out untouched.
bool parseObj(const std::string& text, const std::string& name, MeshData& out, std::string& error) {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    // Maps a (position, uv, normal) index triple to the vertex made for it, so corners that agree
    // in all three share one vertex.
    std::map<std::tuple<int, int, int>, uint32_t> seen;
    MeshData m;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    // Turns an OBJ index into a zero-based one. Positive indices count from 1, negative ones back
    // from the latest element read: with 8 positions, 1 gives 0 and -1 gives 7. Zero gives -1,
    // which is no valid index.
    auto resolve = [](long i, size_t n) -> long {
        if (i > 0) return i - 1;
        if (i < 0) return static_cast<long>(n) + i;
        return -1;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream ls(line);
        std::string tag;
        if (!(ls >> tag) || tag[0] == '#') continue;
        if (tag == "v" || tag == "vn") {
            Vec3 v;
            if (!(ls >> v.x >> v.y >> v.z) || !v.isFinite()) return fail("bad " + tag + " line");
            (tag == "v" ? positions : normals).push_back(v);
        } else if (tag == "vt") {
            Vec2 t;
            if (!(ls >> t.x >> t.y)) return fail("bad vt line");
            uvs.push_back({t.x, 1 - t.y});  // OBJ's v runs up; ours runs down
        } else if (tag == "f") {
            std::vector<uint32_t> poly;
            std::string corner;
            while (ls >> corner) {
                long idx[3] = {0, 0, 0};
                int part = 0;
                size_t start = 0;
                // Splits corners such as "3/4/5", "3//5" or "3" at the slashes; the end of the
                // string acts as a last slash. An empty part keeps its 0, meaning absent.
                for (size_t i = 0; i <= corner.size() && part < 3; ++i) {
                    if (i == corner.size() || corner[i] == '/') {
                        if (i > start) {
                            char* end = nullptr;
                            idx[part] = std::strtol(corner.c_str() + start, &end, 10);
                            // strtol must stop exactly at the separator, so "3x/1" is rejected
                            // instead of being read as 3.
                            if (end != corner.c_str() + i)
                                return fail("bad face corner \"" + corner + "\"");
                        }
                        ++part;
                        start = i + 1;
                    }
                }
                long p = resolve(idx[0], positions.size());
                long t = idx[1] ? resolve(idx[1], uvs.size()) : -1;
                long n = idx[2] ? resolve(idx[2], normals.size()) : -1;
                // An absent uv or normal is also -1, so idx has to tell it from a bad index: with
                // 4 uvs, -5 resolves to -1 too. The limits are the counts read so far, so a face
                // must follow the elements it uses.
                if (p < 0 || p >= static_cast<long>(positions.size()) ||
                    t >= static_cast<long>(uvs.size()) || n >= static_cast<long>(normals.size()) ||
                    (idx[1] && t < 0) || (idx[2] && n < 0))
                    return fail("face index out of range");
                auto key =
                    std::make_tuple(static_cast<int>(p), static_cast<int>(t), static_cast<int>(n));
                auto it = seen.find(key);
                if (it == seen.end()) {
                    MeshVertex v{positions[static_cast<size_t>(p)],
                                 n >= 0 ? normals[static_cast<size_t>(n)] : Vec3(),
                                 t >= 0 ? uvs[static_cast<size_t>(t)] : Vec2()};
                    it = seen.emplace(key, static_cast<uint32_t>(m.vertices.size())).first;
                    m.vertices.push_back(v);
                }
                poly.push_back(it->second);
            }
            if (poly.size() < 3) return fail("face with fewer than 3 corners");
            // Cuts the polygon into a fan from its first corner, which suits convex faces: four
            // corners give (0, 1, 2) and (0, 2, 3).
            for (size_t i = 1; i + 1 < poly.size(); ++i) {
                m.indices.push_back(poly[0]);
                m.indices.push_back(poly[i]);
                m.indices.push_back(poly[i + 1]);
            }
        }
        // Groups, objects, materials and smoothing are not needed: one mesh, one material.
    }
    if (m.indices.empty()) return fail("no faces");
    // Faces without normals get flat ones from their triangle.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        MeshVertex& a = m.vertices[m.indices[i]];
        MeshVertex& b = m.vertices[m.indices[i + 1]];
        MeshVertex& c = m.vertices[m.indices[i + 2]];
        Vec3 n = cross(b.position - a.position, c.position - a.position).normalized();
        for (MeshVertex* v : {&a, &b, &c})
            if (v->normal.lengthSquared() == 0) v->normal = n;
    }
    out = std::move(m);
    return true;
}

bool loadObj(const std::string& path, MeshData& out, std::string& error) {
    std::optional<std::string> text = files::readFile(path, files::FileKind::Mesh, &error);
    if (!text) {
        error = "cannot read mesh " + error;
        return false;
    }
    return parseObj(*text, path, out, error);
}

bool primitiveMesh(const std::string& name, MeshData& out) {
    struct Maker {
        const char* name;
        MeshData (*make)();
    };
    // Lambdas are needed because default arguments are not part of a function's type: makeSphere
    // takes two ints, so its address does not fit a pointer without parameters.
    static constexpr Maker kMakers[] = {
        {"box", [] { return makeBox(); }},         {"sphere", [] { return makeSphere(); }},
        {"capsule", [] { return makeCapsule(); }}, {"cylinder", [] { return makeCylinder(); }},
        {"plane", [] { return makePlane(); }},     {"quad", [] { return makeQuad(); }},
    };
    for (const Maker& m : kMakers)
        if (name == m.name) {
            out = m.make();
            return true;
        }
    return false;
}

bool loadMeshFile(const std::string& path, MeshData& out, std::string& error) {
    auto ends = [&](const char* ext) {
        const size_t n = std::strlen(ext);
        // The length test comes first, since the subtraction would wrap for a path shorter than
        // the ending.
        return path.size() >= n && path.compare(path.size() - n, n, ext) == 0;
    };
    if (ends(".gltf") || ends(".glb")) return loadGltf(path, out, error);
    return loadObj(path, out, error);
}

// Needs a current GL context. The vertex array records the attribute pointers and the index buffer
// bound while it is active, so a later draw only has to bind vao_.
GpuMesh::GpuMesh(const MeshData& data) {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * 4),
                 data.indices.data(), GL_STATIC_DRAW);
    // These attributes advance once per instance, not per vertex. Their pointers are set later, in
    // bindInstances.
    for (GLuint a = 3; a <= 7; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    indexCount_ = static_cast<int>(data.indices.size());
}

GpuMesh::~GpuMesh() {
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Moving offset lets a draw start at any instance of a shared buffer. A matrix takes four
// attribute locations, one 16-byte column each. For the third instance offset is 160, so the
// columns start at 160, 176, 192 and 208 and the colour at 224.
void GpuMesh::bindInstances(GLuint buffer, size_t offset) const {
    constexpr GLsizei stride = 20 * sizeof(float);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset + c * 4 * sizeof(float)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offset + 16 * sizeof(float)));
}

// Draws from the vertex array currently bound; nullptr means the start of its index buffer.
void GpuMesh::drawInstanced(int count) const {
    glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, count);
}

}  // namespace grit::render
