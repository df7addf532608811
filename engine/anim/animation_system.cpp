// The animation library (clips and controllers loaded once by path) and the pass that evaluates
// every live animator.
#include "engine/anim/animation_system.h"

#include <algorithm>
#include <cstdlib>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"

namespace grit {

AnimationLibrary::AnimationLibrary(Reader reader) : reader_(std::move(reader)) {}

bool AnimationLibrary::read(const std::string& path, std::string& text, std::string& error) {
    // An empty reader behaves like one that finds no file, so the caller gets the same error.
    std::optional<std::string> got = reader_ ? reader_(path) : std::nullopt;
    if (!got) {
        error = path + ": cannot be read";
        return false;
    }
    text = std::move(*got);
    return true;
}

std::shared_ptr<const Clip> AnimationLibrary::clip(const std::string& path, std::string& error) {
    auto it = clips_.find(path);
    if (it == clips_.end()) {
        Entry<Clip> e;
        std::string text;
        if (read(path, text, e.error)) e.value = parseClipText(text, path, e.error);
        // Failures are stored too, with a null value, so a missing file is not read again until
        // clear() is called.
        it = clips_.emplace(path, std::move(e)).first;
    }
    // Overwritten on every call, so an error left in the caller's string by an earlier load does
    // not linger.
    error = it->second.error;
    return it->second.value;
}

std::shared_ptr<const ControllerAsset> AnimationLibrary::controller(const std::string& path,
                                                                    std::string& error) {
    auto it = controllers_.find(path);
    if (it == controllers_.end()) {
        Entry<ControllerAsset> e;
        std::string text;
        if (read(path, text, e.error)) {
            // Clips are loaded through clip(), so controllers naming the same path share one clip.
            // That fills clips_ only and leaves the search in controllers_ undisturbed.
            ClipSource clips = [this](const std::string& p, std::string& why) {
                return clip(p, why);
            };
            e.value = parseControllerText(text, path, clips, e.error);
        }
        it = controllers_.emplace(path, std::move(e)).first;
    }
    error = it->second.error;
    return it->second.value;
}

void AnimationLibrary::clear() {
    // Drops only the cache's own references: an animator still holding a controller keeps it alive
    // and goes on playing the old one.
    clips_.clear();
    controllers_.clear();
}

AnimationLibrary::Reader contentFileReader(std::string root) {
    return [root = std::move(root)](const std::string& path) -> std::optional<std::string> {
        std::string full = files::resolveContentPath(root, path);
        // An empty path means the request was refused, which the library then reports as a file
        // that cannot be read.
        if (full.empty()) return std::nullopt;
        return files::readFile(full, files::FileKind::Animation);
    };
}

std::string animationContentRoot() {
    if (const char* env = std::getenv("GRITLINE_CONTENT"); env && *env) return env;
#ifdef GRITLINE_SOURCE_DIR
    return std::string(GRITLINE_SOURCE_DIR) + "/content";
#else
    return "content";
#endif
}

AnimationSystem::AnimationSystem(AnimationLibrary::Reader reader) : library_(std::move(reader)) {}

void registerAnimationTypes(TypeRegistry& types) {
    // Each type is looked up first, so calling this repeatedly does not register it twice.
    if (!types.find("Animator")) types.add<Animator>("Animator");
    if (!types.find("HumanoidMap")) types.add<HumanoidMap>("HumanoidMap");
}

AnimationSystem& installAnimation(Engine& engine, AnimationConfig config) {
    registerAnimationTypes(engine.types());
    // Once the system exists, the config of a later call is ignored, including its reader.
    if (AnimationSystem* s = engine.system<AnimationSystem>()) return *s;
    if (!config.reader) config.reader = contentFileReader(animationContentRoot());
    return engine.addSystem(std::make_unique<AnimationSystem>(std::move(config.reader)));
}

void AnimationSystem::add(Animator& a) {
    // A second entry for the same animator would advance it twice in one pass.
    if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end())
        animators_.push_back(&a);
}

void AnimationSystem::remove(Animator& a) {
    auto it = std::find(animators_.begin(), animators_.end(), &a);
    if (it == animators_.end()) return;
    // Erasing during a pass would shift the entries and make the loop skip one, so the slot is
    // only emptied.
    if (iterating_ > 0) {
        *it = nullptr;  // compacted after the pass
        dirty_ = true;
    } else {
        animators_.erase(it);
    }
}

size_t AnimationSystem::animatorCount() const {
    // Slots emptied during a pass are still in the list and must not be counted.
    return static_cast<size_t>(std::count_if(animators_.begin(), animators_.end(),
                                             [](const Animator* a) { return a != nullptr; }));
}

void AnimationSystem::run(bool physicsStep, float dt, double unscaledDt) {
    // A counter, not a flag, so that if passes nest, only the outermost one compacts the list.
    ++iterating_;
    // Index loop: event handlers may enable animators (appended, evaluated from next pass).
    for (size_t i = 0, n = animators_.size(); i < n; ++i) {
        Animator* a = animators_[i];
        if (!a || !a->isLive()) continue;
        bool physics = a->updateMode == AnimatorUpdateMode::Physics;
        // Each animator belongs to one of the two passes, so it is not advanced by both the fixed
        // steps and the frame.
        if (physics != physicsStep) continue;
        float step =
            a->updateMode == AnimatorUpdateMode::Unscaled ? static_cast<float>(unscaledDt) : dt;
        a->evaluate(step);
    }
    if (--iterating_ == 0 && dirty_) {
        std::erase(animators_, nullptr);
        dirty_ = false;
    }
}

void AnimationSystem::fixedAnimate(Engine&, float dt) {
    // The unscaled time is never read in this pass, since animators in physics mode always take
    // dt; dt merely fills the argument.
    run(true, dt, dt);
}

void AnimationSystem::animate(Engine& engine, float dt) {
    run(false, dt, engine.time().unscaledDeltaTime);
}

}  // namespace grit
