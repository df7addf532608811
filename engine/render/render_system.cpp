// The renderer's set-up and frame: its GL objects, the render target's size, components taken
// on, and the order of the passes.
#include "engine/render/render_system.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/platform/display.h"
#include "engine/core/files.h"
#include "engine/platform/window.h"
#include "engine/render/render_shaders.h"

namespace grit::render {

// Sets up the renderer and runs its frame. Installing registers the component types and adds one
// system; if one exists it is returned and the new config is not applied. The constructor builds
// programs, assets, buffers and the shadow map, which the later calls rely on. Each frame
// animate() advances particles, and render() then settles the target size, picks a camera, clears,
// gathers meshes and draws shadows, meshes and effects in that order. Whichever of the two runs
// first also adopts components that were live before the system existed.
RenderSystem& installRender(Engine& engine, RenderConfig config) {
    registerRenderTypes(engine.types());
    if (RenderSystem* s = engine.system<RenderSystem>()) return *s;
    auto system = std::make_unique<RenderSystem>();
    if (!config.contentRoot.empty()) system->setContentRoot(std::move(config.contentRoot));
    return engine.addSystem(std::move(system));
}

RenderSystem::RenderSystem() {
    detectGlKind();
    // The chain stops at the first program that fails to build. ok_ is then false, and render()
    // returns before it draws anything.
    ok_ = lit_.build("lit", shaders::kLitVertex, shaders::kLitFragment) &&
          shadow_.build("shadow", shaders::kShadowVertex, shaders::kShadowFragment) &&
          effects_.build("effects", shaders::kEffectsVertex, shaders::kEffectsFragment);
    u_.viewProj = lit_.uniform("uViewProj");
    u_.lightViewProj = lit_.uniform("uLightViewProj");
    u_.cameraPos = lit_.uniform("uCameraPos");
    u_.texture = lit_.uniform("uTexture");
    u_.shadowMap = lit_.uniform("uShadowMap");
    u_.lit = lit_.uniform("uLit");
    u_.shadows = lit_.uniform("uShadows");
    u_.lightDir = lit_.uniform("uLightDir");
    u_.lightColor = lit_.uniform("uLightColor");
    u_.ambient = lit_.uniform("uAmbient");
    u_.fogColor = lit_.uniform("uFogColor");
    u_.fog = lit_.uniform("uFog");
    u_.fogOn = lit_.uniform("uFogOn");
    uShadowViewProj_ = shadow_.uniform("uLightViewProj");
    uEffectsViewProj_ = effects_.uniform("uViewProj");

    assets_ = std::make_unique<RenderAssets>();

    glGenBuffers(1, &instanceBuffer_);
    glGenVertexArrays(1, &dynVao_);
    glBindVertexArray(dynVao_);
    glGenBuffers(1, &dynVbo_);
    // glVertexAttribPointer records the buffer bound at the time of the call, so dynVbo_ must be
    // bound before the attributes are described.
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DynVertex),
                          reinterpret_cast<void*>(offsetof(DynVertex, u)));
    glEnableVertexAttribArray(2);
    // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DynVertex),
                          reinterpret_cast<void*>(offsetof(DynVertex, r)));
    glBindVertexArray(0);
    buildShadowMap(shadowSize_);

    items_.reserve(1024);
    // Room for 1024 meshes of 20 floats each; the vectors keep their capacity between frames, so a
    // steady scene does not allocate again.
    instanceData_.reserve(1024 * kFloatsPerInstance);
    sortedData_.reserve(1024 * kFloatsPerInstance);
    dyn_.reserve(8192);
    overlayText_.resize(512);
    overlayQuads_.resize(16 * 4 * 600);
}

RenderSystem::~RenderSystem() {
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &dynVbo_);
    glDeleteVertexArrays(1, &dynVao_);
    // shadowFbo_ may be 0 after a failed build; GL ignores the name 0 when deleting.
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTex_);
    if (scaledFbo_) glDeleteFramebuffers(1, &scaledFbo_);
    if (scaledColor_) glDeleteRenderbuffers(1, &scaledColor_);
    if (scaledDepth_) glDeleteRenderbuffers(1, &scaledDepth_);
}

// Returns early while the size is unchanged, so storage is not reallocated every frame. On a new
// size the same GL names get new storage. It leaves scaledFbo_ bound, and render() binds its own
// target afterwards.
void RenderSystem::ensureScaledTarget(int w, int h) {
    if (scaledFbo_ && scaledW_ == w && scaledH_ == h) return;
    if (!scaledFbo_) {
        glGenFramebuffers(1, &scaledFbo_);
        glGenRenderbuffers(1, &scaledColor_);
        glGenRenderbuffers(1, &scaledDepth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, scaledColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, scaledDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaledColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              scaledDepth_);
    scaledW_ = w;
    scaledH_ = h;
}

// render() uses the fixed size only when both values are positive, so (1920, 0) still follows the
// Display or Window.
void RenderSystem::setTargetSize(int width, int height) {
    fixedW_ = std::max(0, width);
    fixedH_ = std::max(0, height);
}

void RenderSystem::setShadowMapSize(int size) {
    size = std::clamp(size, 64, 8192);
    if (size != shadowSize_) buildShadowMap(size);
}

// Replaces any earlier map and ends with framebuffer 0 bound, so a caller in the middle of drawing
// would have to bind its target again.
void RenderSystem::buildShadowMap(int size) {
    shadowSize_ = size;
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The shader reads this map through a sampler2DShadow, which needs compare mode. A lookup then
    // gives 1 where the point is no farther from the light than the stored depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has a depth attachment only, so drawing and reading colour are switched off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::error("render: the shadow map framebuffer is incomplete; shadows are off");
        glDeleteFramebuffers(1, &shadowFbo_);
        // A zero shadowFbo_ is what render() tests to leave shadows out; meshes are still drawn.
        shadowFbo_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderSystem::animate(Engine& engine, float dt) {
    if (!adopted_) {
        adoptLiveComponents(engine);
        adopted_ = true;
    }
    for (ParticleSystem* p : particles_)
        p->simulate(dt);
}

void RenderSystem::adoptLiveComponents(Engine& engine) {
    // Components enabled before the system was installed never registered: take them now, once.
    auto take = [](auto& list, auto* c) {
        // The search keeps out components that already registered through add(), which would
        // otherwise be simulated or drawn twice. Disabled ones are skipped, since they register
        // when enabled.
        if (c && c->isLive() && std::find(list.begin(), list.end(), c) == list.end())
            list.push_back(c);
    };
    for (const auto& o : engine.objects())
        for (const auto& c : o->components()) {
            Component* p = c.get();
            // A cast to the wrong type gives null, which `take` ignores, so a component lands only
            // in a list that fits its type.
            take(cameras_, dynamic_cast<Camera*>(p));
            take(lights_, dynamic_cast<Light*>(p));
            take(meshes_, dynamic_cast<MeshRenderer*>(p));
            take(particles_, dynamic_cast<ParticleSystem*>(p));
            take(lines_, dynamic_cast<LineRenderer*>(p));
            take(billboards_, dynamic_cast<Billboard*>(p));
        }
}

void RenderSystem::render(Engine& engine) {
    if (!adopted_) {
        adoptLiveComponents(engine);
        adopted_ = true;
    }
    stats_ = {};
    drawn_ = &engine.drawnPoses();
    scaledThisFrame_ = false;
    // An explicit size wins over the Display, and the Display over the Window. With none of them
    // the last size stays, 1280 by 720 at first.
    if (fixedW_ > 0 && fixedH_ > 0) {
        width_ = fixedW_;
        height_ = fixedH_;
    } else if (auto* d = engine.service<Display>()) {
        width_ = d->renderWidth();
        height_ = d->renderHeight();
        screenW_ = d->width();
        screenH_ = d->height();
        scaledThisFrame_ = d->scaled();
    } else if (auto* w = engine.service<Window>()) {
        width_ = w->width();
        height_ = w->height();
    }
    // This test comes after the size update, so targetWidth() and targetHeight() stay current even
    // when the shaders failed.
    if (!ok_) return;
    if (scaledThisFrame_) ensureScaledTarget(width_, height_);
    // Framebuffer 0 is the window's own; a scaled Display draws offscreen instead.
    const GLuint target = scaledThisFrame_ ? scaledFbo_ : 0;

    const Camera* cam = nullptr;
    // The greatest depth wins, and the strict comparison leaves a tie with the camera registered
    // first: depths 0, 5, 5 pick the second.
    for (const Camera* c : cameras_)
        if (!cam || c->depth > cam->depth) cam = c;
    const Light* light = lights_.empty() ? nullptr : lights_.front();

    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width_, height_);
    // glClear obeys the scissor test and the write masks, so state left by earlier drawing could
    // keep parts of the target from being cleared.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const Color clear = cam ? cam->clearColor : Color::black();
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Without a camera the frame ends here, cleared to black.
    if (!cam) return;

    // Drawn between fixed steps, like everything it looks at.
    const Pose co = drawn_->pose(cam->object());
    const Vec3 camPos = co.position;
    const Quat camRot = co.rotation;
    const float aspect = static_cast<float>(width_) / static_cast<float>(std::max(1, height_));
    // The near plane stays above zero and the far plane beyond it, so the projection never divides
    // by zero: 0 and 0 become 0.001 and 0.011.
    const float nearZ = std::max(1e-3f, cam->nearClip);
    const float farZ = std::max(nearZ + 1e-2f, cam->farClip);
    const Mat4 viewProj =
        Mat4::perspective(std::clamp(cam->fieldOfView, 1.0f, 179.0f), aspect, nearZ, farZ) *
        Mat4::inversePose(camPos, camRot);

    gatherMeshes();

    Mat4 lightViewProj;
    // items_ must already be gathered for this frame, because a scene without meshes skips the
    // shadow pass.
    const bool shadowsOn = light && light->shadows && shadowFbo_ && !items_.empty();
    if (shadowsOn) {
        const float dist = std::max(1.0f, light->shadowDistance);
        const Quat lrot = light->object().rotation();
        const Vec3 ldir = (lrot * Vec3::forward()).normalized();
        // The box is centred half the shadow distance ahead of the camera. At distance 50 the
        // radius is 30 and the centre 25 ahead, so along the view it can reach from 5 behind to 55
        // ahead.
        const float radius = dist * 0.6f;
        // Move the shadow box in whole texels only, so shadow edges do not crawl as the camera
        // moves.
        const float texel = 2 * radius / static_cast<float>(shadowSize_);
        // Snapping works in the light's own axes, where x and y run along the map; z only shifts
        // depth and stays as it is. With radius 30 and 1024 texels, a texel is about 0.0586, so x
        // = 1.0 snaps to 17 texels, about 0.996.
        Vec3 lc = lrot.inverse() * (camPos + camRot * Vec3::forward() * (dist * 0.5f));
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        const Vec3 centre = lrot * lc;
        // The light's viewpoint sits two distances back and sees four deep, which puts the centre
        // midway and lets casters well outside the camera's view throw shadows into it.
        lightViewProj = Mat4::orthographic(radius, radius, 0.1f, dist * 4) *
                        Mat4::inversePose(centre - ldir * (dist * 2), lrot);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        // With culling off, both sides of a triangle cast, so open meshes such as a plane throw
        // shadows whichever way they face.
        glDisable(GL_CULL_FACE);
        drawShadows(lightViewProj);
        // The main pass needs its own framebuffer and viewport back, or it would draw with those
        // of the shadow map.
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, width_, height_);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // lightViewProj is computed only when shadowsOn is true, so the flag must go along with it.
    drawMeshes(viewProj, lightViewProj, *cam, light, shadowsOn);
    // Effects come last so that they can blend over the finished meshes; the camera's right and up
    // vectors let their quads face the viewer.
    drawEffects(viewProj, camPos, camRot * Vec3::right(), camRot * Vec3::up());
}

}  // namespace grit::render
