#pragma once
// Makes copies of a template where it stands: once, TimeToSpawn seconds after its first frame,
// or, with Repeat, then every RepeatingTime seconds for as long as it lives.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class AutoInstantiate : public grit::Component {
  public:
    /// Content path of the template.
    std::string Template;
    float TimeToSpawn = 2;
    bool Repeat = false;
    float RepeatingTime = 1;

    void onFirstFrame() override;
    /// Creates the template at this object's position and rotation.
    void InstantiateTemplate();

    static void reflect(grit::TypeBuilder<AutoInstantiate>& t) {
        t.field("Template", &AutoInstantiate::Template)
            .field("TimeToSpawn", &AutoInstantiate::TimeToSpawn)
            .field("Repeat", &AutoInstantiate::Repeat)
            .field("RepeatingTime", &AutoInstantiate::RepeatingTime)
            .method("InstantiateTemplate", &AutoInstantiate::InstantiateTemplate);
    }
};

}  // namespace game
