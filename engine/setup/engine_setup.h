#pragma once
// Setting up an engine: every engine system installed in one place, in the order the frame
// needs, with the component types of all of them registered. The game, the test fixtures and the
// benchmarks all start here; each asks only for the systems it needs.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics_settings.h"
#include "engine/platform/download.h"
#include "engine/ui/ui_system.h"

namespace grit {

class ContentLibrary;
class Engine;
class ObjectPools;
class PhysicsWorld;
namespace input {
class InputSystem;
}
namespace render {
class RenderSystem;
}

/// The engine's systems, to pick from.
enum EngineParts : uint32_t {
    kContentPart = 1u << 0,  // the content library (a service and the scene provider)
    kInputPart = 1u << 1,
    kPhysicsPart = 1u << 2,
    kNavPart = 1u << 3,
    kAnimationPart = 1u << 4,
    kAudioPart = 1u << 5,
    kUiPart = 1u << 6,
    /// Needs a current GL context; installed last, so it draws after every other system.
    kRenderPart = 1u << 7,
    /// Pools of template instances; after the physics, so objects handed back in a step's
    /// contacts go at the end of that step.
    kPoolsPart = 1u << 8,
    /// Downloads over HTTP, advanced at the start of every frame.
    kDownloadsPart = 1u << 9,
    /// Everything that runs headless.
    kHeadlessParts =
        kContentPart | kInputPart | kPhysicsPart | kNavPart | kAnimationPart | kAudioPart | kUiPart,
};

struct EngineSetup {
    uint32_t parts = kHeadlessParts;
    /// The content folder; empty: defaultContentRoot().
    std::string contentRoot;
    // The input system gets the content folder's input.json.
    /// Unset: read from the content folder's physics.json (a bad file is logged as an error and
    /// the defaults are used).
    std::optional<PhysicsSettings> physics;
    NavWorldConfig nav;
    /// An empty reader reads through the content library, or the content folder's files.
    AnimationConfig animation;
    /// Its null device unless `audio.nullDevice` is cleared (runs with sound).
    AudioConfig audio{.contentRoot = {}, .nullDevice = true};
    UiConfig ui;
    DownloaderConfig downloads;
};

/// What was installed (null for parts not asked for).
struct EngineSystems {
    ContentLibrary* content = nullptr;
    input::InputSystem* input = nullptr;
    PhysicsWorld* physics = nullptr;
    NavWorld* nav = nullptr;
    AnimationSystem* animation = nullptr;
    AudioSystem* audio = nullptr;
    UiSystem* ui = nullptr;
    render::RenderSystem* render = nullptr;
    ObjectPools* pools = nullptr;
    Downloader* downloads = nullptr;
};

/// Registers every engine component type and installs the parts asked for, in frame order:
/// content, downloads, input, physics, pools, navigation, animation, audio, UI, then the
/// renderer. Parts
/// already installed are kept.
EngineSystems setUpEngine(Engine& engine, const EngineSetup& setup = {});

}  // namespace grit
