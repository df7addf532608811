// Tweens: starting, replacing and stepping the float tweens of components.
#include "engine/services/tween.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace grit {

Tween* Tween::running(const Component& target, std::string_view property) {
    std::vector<Tween*> tweens;
    target.object().getComponents(tweens);
    // Finished tweens are skipped, so start() never reuses one that is still attached after
    // finish().
    for (Tween* t : tweens)
        if (!t->done_ && t->target_.get() == &target && t->property_ == property) return t;
    return nullptr;
}

Tween& Tween::start(Component& target, std::string_view property, float from, float to,
                    double seconds, Apply apply) {
    Tween* t = running(target, property);
    // Reusing the running tween keeps one per pair; its end value is not written.
    if (!t) {
        t = &target.object().addComponent<Tween>();
        t->target_ = &target;
        t->property_ = std::string(property);
    }
    t->from_ = from;
    t->to_ = to;
    t->duration_ = seconds;
    t->elapsed_ = 0;
    t->apply_ = std::move(apply);
    // Finishing here also keeps a zero duration away from the division in onFrame.
    if (seconds <= 0) t->finish();
    return *t;
}

void Tween::onFrame() {
    if (done_) return;
    Component* target = target_.get();
    if (!target) {
        finish();
        return;
    }
    elapsed_ += engine().time().deltaTime;
    if (elapsed_ >= duration_) {
        finish();
        return;
    }
    // From 2 to 10 over 4 s, 1 s in: k is 0.25 and the value 4.
    const float k = static_cast<float>(elapsed_ / duration_);
    if (apply_) apply_(*target, from_ + (to_ - from_) * k);
}

void Tween::finish() {
    // Set before apply_ runs, so a callback that starts the same pair again gets a new tween, not
    // this one.
    done_ = true;
    if (Component* target = target_.get(); target && apply_) apply_(*target, to_);
    engine().destroy(*this);
}

}  // namespace grit
