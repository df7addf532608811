#pragma once
// Render components. Each registers with the RenderSystem while live; without one (headless) they
// are plain data and cost nothing. Fields are public so scene files can set them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace grit {
class SceneObject;
class TypeRegistry;
}  // namespace grit

namespace grit::render {

class GpuMesh;
class Texture;

/// Registers every render component type (Camera, Light, MeshRenderer, ParticleSystem,
/// LineRenderer, Billboard) with its fields.
void registerRenderTypes(TypeRegistry& types);

/// Looks along its object's +z. The live camera with the highest `depth` draws the frame.
class Camera : public Component {
  public:
    /// Vertical, degrees.
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 1000;
    Color clearColor{0.22f, 0.32f, 0.45f, 1};
    int depth = 0;
    /// Linear fog by distance from the camera, from `fogStart` (none) to `fogEnd` (full).
    bool fog = false;
    Color fogColor{0.6f, 0.66f, 0.72f, 1};
    float fogStart = 40;
    float fogEnd = 200;

    static void reflect(TypeBuilder<Camera>& t);
    void onEnabled() override;
    void onDisabled() override;

    /// Pixel position (top-left origin) of a world point on a `width` × `height` target, and in z
    /// its distance along the view; z < 0 is behind the camera.
    Vec3 worldToScreen(Vec3 world, int width, int height) const;
    /// The ray from the camera through a pixel: origin on the near plane, unit direction.
    void screenRay(Vec2 pixel, int width, int height, Vec3& origin, Vec3& direction) const;
};

/// The one directional light: it shines along its object's +z.
class Light : public Component {
  public:
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    Color ambient{0.36f, 0.4f, 0.48f, 1};
    bool shadows = true;
    /// Shadows are drawn this far in front of the camera.
    float shadowDistance = 30;

    static void reflect(TypeBuilder<Light>& t);
    void onEnabled() override;
    void onDisabled() override;
};

/// Draws a mesh with a simple material. With `bone` set it is a part of a character: it follows
/// that bone object (plus the offsets) instead of its own object, the skinned look of the
/// animation system.
class MeshRenderer : public Component {
  public:
    /// "box", "sphere", "capsule", "cylinder", "plane", "quad", or a content path to an .obj,
    /// .gltf or .glb file.
    std::string mesh = "box";
    Color color = Color::white();
    /// Content path of a PNG, or empty.
    std::string texture;
    bool lit = true;
    bool castShadows = true;
    Ref<SceneObject> bone;
    Vec3 offsetPosition;
    /// Euler degrees.
    Vec3 offsetRotation;
    Vec3 offsetScale{1, 1, 1};

    static void reflect(TypeBuilder<MeshRenderer>& t);
    void onEnabled() override;
    void onDisabled() override;

    // Resolved by the RenderSystem when `mesh` or `texture` change.
    const GpuMesh* gpuMesh_ = nullptr;
    uint32_t meshIndex_ = 0;
    std::string resolvedMesh_;
    const Texture* gpuTexture_ = nullptr;
    uint32_t textureIndex_ = 0;
    std::string resolvedTexture_;
};

/// Simple particles: bursts and a steady rate, straight-line motion with gravity, size and colour
/// blended over each particle's life. Emits along its object's +y within `spread` degrees.
class ParticleSystem : public Component {
  public:
    bool playOnCreate = true;
    bool loop = true;
    /// Seconds of one emission cycle; a burst starts each cycle.
    float duration = 1;
    int burst = 0;
    /// Particles per second.
    float rate = 10;
    float lifetime = 1;
    float speed = 2;
    float spread = 25;
    float startSize = 0.2f;
    float endSize = 0.1f;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    /// Multiplies 9.81 m/s² downwards.
    float gravity = 0;
    int maxParticles = 200;

    static void reflect(TypeBuilder<ParticleSystem>& t);
    void onEnabled() override;
    void onDisabled() override;

    void Play();
    void Stop();
    void Clear();
    bool isPlaying() const { return playing_; }
    int aliveCount() const { return alive_; }

    /// Advances by `dt` scaled seconds (the RenderSystem calls it once a frame).
    void simulate(float dt);

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
    };
    const std::vector<Particle>& particles() const { return pool_; }

  private:
    void emit(int count);
    float random01();

    std::vector<Particle> pool_;  // the first alive_ are alive; sized at enable
    int alive_ = 0;
    bool playing_ = false;
    float cycleTime_ = 0;
    float emitDebt_ = 0;
    bool burstDone_ = false;
    uint32_t rng_ = 1;
};

/// A camera-facing ribbon through its points (bullet trails, aim lines).
class LineRenderer : public Component {
  public:
    std::vector<Vec3> positions;
    float startWidth = 0.05f;
    float endWidth = 0.03f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    /// Points are world positions; otherwise relative to the object.
    bool useWorldSpace = true;

    static void reflect(TypeBuilder<LineRenderer>& t);
    void onEnabled() override;
    void onDisabled() override;
    void setPosition(size_t index, Vec3 p) {
        if (index < positions.size()) positions[index] = p;
    }
};

/// A flat coloured quad (impact marks, markers): facing the camera, or lying in its object's
/// xy plane when `faceCamera` is off.
class Billboard : public Component {
  public:
    Vec2 size{0.3f, 0.3f};
    Color color = Color::white();
    bool faceCamera = true;
    /// Soft round edge instead of a square.
    bool round = false;

    static void reflect(TypeBuilder<Billboard>& t);
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace grit::render
