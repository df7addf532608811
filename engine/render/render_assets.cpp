// The renderer's asset cache: meshes and textures by name, loaded on first use.
#include "engine/render/render_assets.h"

#include "engine/core/log.h"
#include "engine/core/files.h"
#include "engine/render/image.h"
#include "engine/render/mesh_renderer.h"

namespace grit::render {

// Holds meshes and textures in lists that only grow, so an index handed out stays valid for the
// cache's life. Slot 0 of each list is the fallback, the box or the white texture, and the
// constructor must fill it before any lookup. A lookup searches the loaded names, then the failed
// ones, and only then reads a file and uploads it. resolve() runs these lookups for a renderer and
// stores the index and GPU pointer on it, so unchanged names cost only a string comparison.
RenderAssets::RenderAssets() {
    meshes_.push_back({"box", makeBox(), nullptr});
    meshes_.push_back({"sphere", makeSphere(), nullptr});
    meshes_.push_back({"capsule", makeCapsule(), nullptr});
    meshes_.push_back({"cylinder", makeCylinder(), nullptr});
    meshes_.push_back({"plane", makePlane(), nullptr});
    meshes_.push_back({"quad", makeQuad(), nullptr});
    for (auto& m : meshes_)
        m.gpu = std::make_unique<GpuMesh>(m.data);

    // The lit shader multiplies texture by colour, so a white texel leaves the mesh colour as it
    // is and untextured meshes need no separate shader.
    const uint8_t white[4] = {255, 255, 255, 255};
    textures_.push_back(std::make_unique<Texture>(Texture::fromPixels(white, 1, 1)));
    textureNames_.push_back("");
}

// Callers take an empty result as failure and read the reason from `error`.
std::string RenderAssets::contentPath(const std::string& name, std::string& error) const {
    // Without a content folder (tools, tests) names are file paths as they are.
    if (contentRoot_.empty()) return name;
    return files::resolveContentPath(contentRoot_, name, &error);
}

uint32_t RenderAssets::meshIndex(const std::string& name) {
    for (size_t i = 0; i < meshes_.size(); ++i)
        if (meshes_[i].name == name) return static_cast<uint32_t>(i);
    // A failed name is answered before the disk is touched, so it is neither read nor logged
    // again, even if the file appears later.
    if (failedAssets_.count(name)) return 0;
    MeshData data;
    std::string error;
    const std::string path = contentPath(name, error);
    if (path.empty() || !loadMeshFile(path, data, error)) {
        if (path.empty()) error = "mesh '" + name + "': " + error;
        log::error("render: " + error + "; drawing a box instead");
        failedAssets_[name] = error;
        return 0;
    }
    meshes_.push_back({name, std::move(data), nullptr});
    // The GpuMesh sits behind a unique_ptr, so its address survives when meshes_ grows and moves
    // its entries; renderers keep that raw pointer in gpuMesh_.
    meshes_.back().gpu = std::make_unique<GpuMesh>(meshes_.back().data);
    return static_cast<uint32_t>(meshes_.size() - 1);
}

uint32_t RenderAssets::textureIndex(const std::string& name) {
    if (name.empty()) return 0;
    for (size_t i = 0; i < textureNames_.size(); ++i)
        if (textureNames_[i] == name) return static_cast<uint32_t>(i);
    if (failedAssets_.count(name)) return 0;
    Image img;
    std::string error;
    const std::string path = contentPath(name, error);
    if (path.empty() || !readPng(path, img, error)) {
        if (path.empty()) error = "'" + name + "': " + error;
        log::error("render: texture " + error + "; drawing untextured");
        failedAssets_[name] = error;
        return 0;
    }
    textures_.push_back(
        std::make_unique<Texture>(Texture::fromPixels(img.pixels.data(), img.width, img.height)));
    // textureNames_ runs parallel to textures_, so both must be appended together or the indices
    // drift apart.
    textureNames_.push_back(name);
    return static_cast<uint32_t>(textures_.size() - 1);
}

const MeshData* RenderAssets::meshData(const std::string& name) {
    uint32_t i = meshIndex(name);
    // Index 0 means either the box itself or a failed load, and only the name tells them apart.
    if (i == 0 && name != "box") return nullptr;
    return &meshes_[i].data;
}

void RenderAssets::resolve(MeshRenderer& r) {
    // The null test forces a first lookup whatever the name is. Textures do without it because
    // textureIndex_ already starts at 0, the white slot.
    if (!r.gpuMesh_ || r.resolvedMesh_ != r.mesh) {
        r.meshIndex_ = meshIndex(r.mesh);
        r.gpuMesh_ = meshes_[r.meshIndex_].gpu.get();
        r.resolvedMesh_ = r.mesh;
    }
    if (r.resolvedTexture_ != r.texture) {
        r.textureIndex_ = textureIndex(r.texture);
        r.gpuTexture_ = textures_[r.textureIndex_].get();
        r.resolvedTexture_ = r.texture;
    }
}

}  // namespace grit::render
