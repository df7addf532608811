// Setting up an engine: the parts asked for, in frame order.
#include "engine/setup/engine_setup.h"

#include "engine/anim/animation_system.h"
#include "engine/assets/content_library.h"
#include "engine/assets/object_pools.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/input/input_map.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/core/files.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "engine/ui/register.h"

namespace grit {

EngineSystems setUpEngine(Engine& engine, const EngineSetup& setup) {
    // One root serves the content library, the input and physics files and the fallbacks below.
    const std::string root = setup.contentRoot.empty() ? defaultContentRoot() : setup.contentRoot;
    const uint32_t parts = setup.parts;
    // Scene files may carry any engine component, whichever systems run.
    TypeRegistry& types = engine.types();
    registerPhysicsTypes(types);
    registerNavTypes(types);
    registerAnimationTypes(types);
    registerAudioTypes(types);
    registerUiTypes(types);
    render::registerRenderTypes(types);

    EngineSystems out;
    // Must come before the animation block, which looks the content library up as a service.
    if (parts & kContentPart) out.content = &installContent(engine, {.root = root});
    if (parts & kDownloadsPart) out.downloads = &installDownloads(engine, setup.downloads);
    if (parts & kInputPart) {
        out.input = &input::installInput(engine);
        out.input->state().setMap(input::loadInputMap(files::join(root, "input.json")));
    }
    // Settings given by the caller win, and physics.json is then not read at all.
    if (parts & kPhysicsPart)
        out.physics = &installPhysics(
            engine, setup.physics ? *setup.physics
                                  : loadPhysicsSettings(files::join(root, "physics.json")));
    if (parts & kPoolsPart) out.pools = &installPools(engine);
    if (parts & kNavPart) out.nav = &installNav(engine, setup.nav);
    if (parts & kAnimationPart) {
        // A copy, since setup is const and the reader may have to be filled in.
        AnimationConfig config = setup.animation;
        // Asked of the engine, not taken from out.content, so a library installed by an earlier
        // call is found even when this call does not ask for the content part.
        const ContentLibrary* content = engine.service<ContentLibrary>();
        // A reader supplied by the caller is kept. The lambda holds a plain pointer, so the
        // library must outlive the animation system's use of it.
        if (!config.reader && content)
            config.reader = [content](const std::string& path) { return content->readText(path); };
        else if (!config.reader)
            config.reader = contentFileReader(root);
        out.animation = &installAnimation(engine, std::move(config));
    }
    if (parts & kAudioPart) out.audio = &installAudio(engine, setup.audio);
    if (parts & kUiPart) {
        UiConfig ui = setup.ui;
        // Only an empty root is replaced; one set by the caller stays.
        if (ui.contentRoot.empty()) ui.contentRoot = root;
        out.ui = &installUi(engine, ui);
    }
    if (parts & kRenderPart) out.render = &render::installRender(engine, {.contentRoot = root});
    return out;
}

}  // namespace grit
