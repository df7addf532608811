#pragma once
// The renderer's asset cache: meshes (the built-in primitives and loaded files) and textures by
// name, loaded on first use and uploaded once. A name that fails to load is logged once and
// drawn as a box or untextured from then on.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace grit::render {

class MeshRenderer;

class RenderAssets {
  public:
    /// Uploads the primitives and a 1×1 white texture (index 0); needs a current GL context.
    RenderAssets();

    /// Where relative mesh and texture paths are found (content/).
    void setContentRoot(std::string root) { contentRoot_ = std::move(root); }
    /// Index of a mesh by name; 0 (the box) when it cannot be loaded.
    uint32_t meshIndex(const std::string& name);
    /// Index of a texture by content path; 0 (white) for none or when it cannot be loaded.
    uint32_t textureIndex(const std::string& name);
    /// CPU geometry of a mesh by name; null when it cannot be loaded.
    const MeshData* meshData(const std::string& name);
    const GpuMesh& gpuMesh(uint32_t index) const { return *meshes_[index].gpu; }
    GLuint textureId(uint32_t index) const {
        return index < textures_.size() ? textures_[index]->id() : textures_[0]->id();
    }
    /// Brings a renderer's resolved mesh and texture up to date with its names.
    void resolve(MeshRenderer& r);

  private:
    /// A mesh or texture name as a file path: the content-path rule when there is a folder.
    std::string contentPath(const std::string& name, std::string& error) const;

    struct MeshEntry {
        std::string name;
        MeshData data;
        std::unique_ptr<GpuMesh> gpu;
    };
    std::string contentRoot_;
    std::vector<MeshEntry> meshes_;
    std::vector<std::unique_ptr<Texture>> textures_;  // index 0: none (white)
    std::vector<std::string> textureNames_;
    std::map<std::string, std::string> failedAssets_;  // logged once each
};

}  // namespace grit::render
