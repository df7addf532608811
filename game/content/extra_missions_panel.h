#pragma once
// The menu's extra missions window: opened by its menu button, closed by its own. The bundle
// loader inside starts its download the first time the window opens.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class ExtraMissionsPanel : public grit::Component {
  public:
    void Open();
    void Close();

    static void reflect(grit::TypeBuilder<ExtraMissionsPanel>& t) {
        t.method("Open", &ExtraMissionsPanel::Open).method("Close", &ExtraMissionsPanel::Close);
    }
};

}  // namespace game
