#pragma once
// Where the on-screen controls sit and how big they are. Each control (an object carrying
// `CommonOnScreenControl`) keeps its shipped place and size; the player's layout moves and
// scales it, and the control-size setting scales every control on top. In the layout mode,
// reached from the pause panel, a finger (or the mouse) drags the control it lands on and the
// toolbar's buttons resize the last one touched. The layout is kept in the progress store, one
// key per control ("touchLayout.<name>" = "x y scale"), and survives restarts.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/vec.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

class GameManagerAndUI;

class TouchLayout : public grit::Component {
  public:
    /// The HUD manager whose layout mode this runs; the first in the scene when empty.
    grit::Ref<GameManagerAndUI> Manager;
    /// The layout mode's buttons (done, reset, smaller, bigger, the other set).
    grit::Ref<grit::SceneObject> Toolbar;
    /// Names the control picked and its size.
    grit::Ref<grit::Text> ToolbarStatus;
    /// The panel hidden while the layout mode runs and shown again after it (the pause panel).
    grit::Ref<grit::SceneObject> ReturnPanel;

    static constexpr const char* kKeyPrefix = "touchLayout.";
    static constexpr float kMinScale = 0.5f, kMaxScale = 2.0f, kScaleStep = 0.1f;

    void onFirstFrame() override;
    void onFrame() override;

    void StartEditing();
    void StopEditing();
    /// Every control back to its shipped place and size (the stored layout is removed).
    void ResetLayout();
    void Bigger();
    void Smaller();
    /// Shows the driving set instead of the on-foot one, or back.
    void SwitchSet();

    bool editing() const;
    /// The control last touched in the layout mode ("" when none).
    std::string selected() const;
    /// A control's own offset and scale in the player's layout (false when no such control).
    bool placement(const std::string& control, grit::Vec2& position, float& scale) const;
    /// Moves a control to a place (canvas units, as its anchored position) and scale, as a
    /// drag and the size buttons do, and stores it.
    void place(const std::string& control, grit::Vec2 position, float scale);

    static void reflect(grit::TypeBuilder<TouchLayout>& t);

  private:
    struct Slot {
        grit::Ref<grit::RectTransform> rect;
        std::string name;
        grit::Vec2 shippedPosition, position;
        grit::Vec3 shippedScale{1, 1, 1};
        float scale = 1;
    };
    void collect();
    void load();
    void apply();
    void save(const Slot& slot);
    void editStep();
    void resize(float by);
    void showStatus();
    Slot* slotAt(grit::Vec2 screen);
    Slot* slotNamed(const std::string& name);
    const Slot* slotNamed(const std::string& name) const;

    std::vector<Slot> slots_;
    int selected_ = -1;
    /// The pointer dragging the selected control (-2: none).
    int dragPointer_ = -2;
    grit::Vec2 lastPointer_;
    uint32_t settingsVersion_ = 0;
    bool collected_ = false;
};

}  // namespace game
