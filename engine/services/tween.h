#pragma once
// The value-tweening stand-in: one float property of a component moves linearly to a value
// over scaled time. A (component, property) pair runs one tween at a time: starting another
// on the same pair replaces the running one, which then stops where it was.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace grit {

class Tween : public Component {
  public:
    /// Writes the tweened value into the target.
    using Apply = std::function<void(Component& target, float value)>;

    /// Moves `property` of `target` from `from` to `to` over `seconds` of scaled time, first
    /// written in the frame after this call (at once when `seconds` is not above 0). The tween
    /// lives on the target's object, so it pauses while that object is switched off.
    static Tween& start(Component& target, std::string_view property, float from, float to,
                        double seconds, Apply apply);
    /// The running tween of `property` on `target`, or null.
    static Tween* running(const Component& target, std::string_view property);

    float from() const { return from_; }
    float to() const { return to_; }
    double duration() const { return duration_; }
    double elapsed() const { return elapsed_; }

    void onFrame() override;

  private:
    void finish();

    Ref<Component> target_;
    std::string property_;
    float from_ = 0, to_ = 0;
    double duration_ = 0, elapsed_ = 0;
    Apply apply_;
    bool done_ = false;
};

}  // namespace grit
