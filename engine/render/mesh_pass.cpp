// The mesh passes: meshes gathered and sorted into instanced batches, drawn into the shadow map
// and then lit into the frame.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"

namespace grit::render {

// Turns the mesh renderers into one sorted instance buffer and draws it twice, for shadows and for
// the lit image. gatherMeshes must run first: it leaves items_ and the rows of instanceBuffer_ in
// the same key order, so a run of equal keys is also a run of rows. drawShadows and drawMeshes
// each walk those runs, and a run's start index gives the byte offset for bindInstances. The
// shadow pass compares only the upper key bits and so merges more instances per draw.
void RenderSystem::gatherMeshes() {
    items_.clear();
    instanceData_.clear();
    for (MeshRenderer* r : meshes_) {
        assets_->resolve(*r);
        Vec3 pos;
        Quat rot;
        Vec3 scl;
        SceneObject* bone = r->bone.get();
        if (bone) {
            // A character part: the bone's pose, then the part's own offset.
            const Pose b = drawn_->pose(*bone);
            // The offset lies in the bone's frame: it is scaled, then rotated, then moved. For an
            // unrotated bone at (0, 1, 0) with scale 2, an offset of (0.5, 0, 0) lands at (1, 1,
            // 0).
            rot = b.rotation * Quat::euler(r->offsetRotation);
            pos = b.position + b.rotation * scale(r->offsetPosition, b.scale);
            scl = scale(b.scale, r->offsetScale);
        } else {
            const Pose p = drawn_->pose(r->object());
            pos = p.position;
            rot = p.rotation;
            scl = p.scale;
        }
        const Mat4 m = Mat4::trs(pos, rot, scl);
        const auto index = static_cast<uint32_t>(items_.size());
        // Batch key: mesh, then shadow casting, then texture, then lighting.
        const uint64_t key = (uint64_t(r->meshIndex_) << 40) |
                             (uint64_t(r->castShadows ? 0 : 1) << 39) |
                             (uint64_t(r->textureIndex_) << 1) | uint64_t(r->lit ? 1 : 0);
        items_.push_back({key, index});
        // A row is 16 matrix floats and 4 colour floats, which must match the stride and offsets
        // in GpuMesh::bindInstances.
        instanceData_.insert(instanceData_.end(), m.m, m.m + 16);
        const Color& c = r->color;
        instanceData_.push_back(c.r);
        instanceData_.push_back(c.g);
        instanceData_.push_back(c.b);
        instanceData_.push_back(c.a);
    }
    // Only keys and indices are sorted; the larger rows are then copied once. If the sorted
    // instances are 2, 0, 1, the first sorted row comes from row 2.
    std::sort(items_.begin(), items_.end());
    sortedData_.resize(instanceData_.size());
    for (size_t i = 0; i < items_.size(); ++i)
        std::memcpy(&sortedData_[i * kFloatsPerInstance],
                    &instanceData_[size_t(items_[i].instance) * kFloatsPerInstance],
                    kFloatsPerInstance * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t bytes = sortedData_.size() * sizeof(float);
    // Growth at least doubles the buffer, so slowly rising counts do not reallocate each time: at
    // 8000 bytes, a need for 8080 gives 16000.
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                     GL_STREAM_DRAW);
    }
    if (bytes)
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sortedData_.data());
    stats_.instances = static_cast<int>(items_.size());
}

void RenderSystem::drawShadows(const Mat4& lightViewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    // glClear obeys the depth mask, so depth writes must be on before it.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Pushes stored depths slightly away from the light, so that lit surfaces do not shadow
    // themselves.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    shadow_.use();
    glUniformMatrix4fv(uShadowViewProj_, 1, GL_FALSE, lightViewProj.m);
    // One draw per mesh: casters of a mesh sit together whatever their texture or lighting.
    for (size_t i = 0; i < items_.size();) {
        // Leaves the mesh index and the shadow bit: for mesh 2, casters give 4 and the others 5.
        // An even group casts, and group >> 1 gives back 2.
        const uint64_t group = items_[i].key >> 39;
        size_t j = i;
        while (j < items_.size() && (items_[j].key >> 39) == group)
            ++j;
        if ((group & 1) == 0) {
            const GpuMesh& mesh = assets_->gpuMesh(static_cast<uint32_t>(group >> 1));
            mesh.bindInstances(instanceBuffer_, i * kFloatsPerInstance * sizeof(float));
            mesh.drawInstanced(static_cast<int>(j - i));
            ++stats_.drawCalls;
        }
        i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

// Sets no framebuffer or viewport, so the caller must bind the target first; drawShadows leaves
// the shadow map's bound.
void RenderSystem::drawMeshes(const Mat4& viewProj, const Mat4& lightViewProj, const Camera& cam,
                              const Light* light, bool shadowsOn) {
    lit_.use();
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(u_.lightViewProj, 1, GL_FALSE, lightViewProj.m);
    const Vec3 cp = drawn_->pose(cam.object()).position;
    glUniform3f(u_.cameraPos, cp.x, cp.y, cp.z);
    glUniform1i(u_.texture, 0);
    glUniform1i(u_.shadowMap, 1);
    glUniform1i(u_.shadows, shadowsOn ? 1 : 0);
    Vec3 dir(0.3f, -0.8f, 0.5f);
    Color lc(1, 1, 1, 1), amb(0.4f, 0.4f, 0.45f, 1);
    float intensity = 1;
    if (light) {
        dir = light->object().forward();
        lc = light->color;
        amb = light->ambient;
        intensity = light->intensity;
    }
    dir = dir.normalized();
    glUniform3f(u_.lightDir, dir.x, dir.y, dir.z);
    glUniform3f(u_.lightColor, lc.r * intensity, lc.g * intensity, lc.b * intensity);
    glUniform3f(u_.ambient, amb.r, amb.g, amb.b);
    glUniform1i(u_.fogOn, cam.fog ? 1 : 0);
    glUniform3f(u_.fogColor, cam.fogColor.r, cam.fogColor.g, cam.fogColor.b);
    glUniform2f(u_.fog, cam.fogStart, cam.fogEnd);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    // Unit 0 is made active last because glBindTexture in the loop acts on the active unit.
    glActiveTexture(GL_TEXTURE0);
    int batches = 0;
    // -1 matches neither 0 nor 1, so the first batch uploads the flag.
    int lastLit = -1;
    for (size_t i = 0; i < items_.size();) {
        const uint64_t key = items_[i].key;
        size_t j = i;
        while (j < items_.size() && items_[j].key == key)
            ++j;
        const GpuMesh& mesh = assets_->gpuMesh(static_cast<uint32_t>(key >> 40));
        // Undoes the packing in gatherMeshes: for a shadow caster with texture 5 that is lit, the
        // bits below the mesh index are 11, giving 5 here and 1 for lit.
        const auto tex = static_cast<uint32_t>((key >> 1) & 0xFFFFFFFFu);
        const int lit = static_cast<int>(key & 1);
        if (lit != lastLit) glUniform1i(u_.lit, lastLit = lit);
        glBindTexture(GL_TEXTURE_2D, assets_->textureId(tex));
        mesh.bindInstances(instanceBuffer_, i * kFloatsPerInstance * sizeof(float));
        mesh.drawInstanced(static_cast<int>(j - i));
        ++stats_.drawCalls;
        ++batches;
        i = j;
    }
    stats_.batches = batches;
    glBindVertexArray(0);
}

}  // namespace grit::render
