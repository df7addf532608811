#pragma once
// The animation pass of the frame: evaluates every live animator (in the frame's animation
// slot, or in fixed steps for those that update with physics) and caches controller and
// clip assets by content path.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/controller.h"
#include "engine/core/system.h"

namespace grit {

class Animator;
class Engine;

/// Parsed controllers and clips by content path; a failed load is remembered with its error.
class AnimationLibrary {
  public:
    /// Reads an asset's text by content path; nullopt when missing.
    using Reader = std::function<std::optional<std::string>(const std::string& path)>;

    explicit AnimationLibrary(Reader reader);
    std::shared_ptr<const Clip> clip(const std::string& path, std::string& error);
    std::shared_ptr<const ControllerAsset> controller(const std::string& path, std::string& error);
    /// Forgets everything loaded (files changed on disk).
    void clear();

  private:
    template <class T>
    struct Entry {
        std::shared_ptr<const T> value;
        std::string error;
    };
    bool read(const std::string& path, std::string& text, std::string& error);
    Reader reader_;
    std::map<std::string, Entry<Clip>, std::less<>> clips_;
    std::map<std::string, Entry<ControllerAsset>, std::less<>> controllers_;
};

/// Reads content files under `root`; refuses absolute paths and "..".
AnimationLibrary::Reader contentFileReader(std::string root);
/// The content folder: $GRITLINE_CONTENT, else the source tree's content/.
std::string animationContentRoot();

class AnimationSystem : public EngineSystem {
  public:
    explicit AnimationSystem(AnimationLibrary::Reader reader);

    AnimationLibrary& library() { return library_; }
    void add(Animator& a);
    void remove(Animator& a);
    size_t animatorCount() const;

    void fixedAnimate(Engine& engine, float dt) override;
    void animate(Engine& engine, float dt) override;

  private:
    void run(bool physicsStep, float dt, double unscaledDt);
    AnimationLibrary library_;
    std::vector<Animator*> animators_;
    int iterating_ = 0;
    bool dirty_ = false;
};

struct AnimationConfig {
    /// Reads clip and controller files by content path; empty: the files under
    /// animationContentRoot().
    AnimationLibrary::Reader reader;
};

/// Registers Animator and HumanoidMap for scene files.
void registerAnimationTypes(TypeRegistry& types);
/// Registers the types and adds the system (once; later calls return the same system).
AnimationSystem& installAnimation(Engine& engine, AnimationConfig config = {});

}  // namespace grit
