#pragma once
// The menu's gun shop: one gun on show at a time, bought with coins and chosen.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_codec.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

struct GunInfor {
    int Price = 0;
    /// Ratings shown as bars; the shop logic does not read them.
    float Power = 0, Break = 0, Speed = 0, Nitro = 0;
    /// The gun model shown in the shop.
    grit::Ref<grit::SceneObject> Gun;

    static void reflect(grit::StructFields<GunInfor>& f) {
        f.field("Price", &GunInfor::Price)
            .field("Power", &GunInfor::Power)
            .field("Break", &GunInfor::Break)
            .field("Speed", &GunInfor::Speed)
            .field("Nitro", &GunInfor::Nitro)
            .field("Gun", &GunInfor::Gun);
    }
};

class Gun_Selection : public grit::Component {
  public:
    /// Guns in display order; entry 0 is free.
    std::vector<GunInfor> GunData;
    /// Index of the gun on show.
    int current_Gun = 0;
    /// Text widget "Price:<n>".
    grit::Ref<grit::SceneObject> Gun_Price;
    /// Coin balance last read from the store.
    int Coins = 0;
    grit::Ref<grit::SceneObject> Coin_Text;
    grit::Ref<grit::SceneObject> Play_Button, Buy_Button;
    /// Panel closed by the choose button.
    grit::Ref<grit::SceneObject> gun_SelectPenal;
    /// Step buttons; their images show only where a step is possible.
    grit::Ref<grit::SceneObject> Next, Prev;

    void onFirstFrame() override;
    /// Reopening the shop shows the gun on show again (closing it hid every model).
    void onEnabled() override;
    void onFrame() override;

    void OnClickNext();
    void OnClickPrevious();
    void OnClickSelect();
    void OnClickBuy();
    void OnClickBack();
    /// Shows the buy or the choose button for the gun on show.
    void GunStatus();

    static void reflect(grit::TypeBuilder<Gun_Selection>& t) {
        t.field("GunData", &Gun_Selection::GunData)
            .field("current_Gun", &Gun_Selection::current_Gun)
            .field("Gun_Price", &Gun_Selection::Gun_Price)
            .field("Coins", &Gun_Selection::Coins)
            .field("Coin_Text", &Gun_Selection::Coin_Text)
            .field("Play_Button", &Gun_Selection::Play_Button)
            .field("Buy_Button", &Gun_Selection::Buy_Button)
            .field("gun_SelectPenal", &Gun_Selection::gun_SelectPenal)
            .field("Next", &Gun_Selection::Next)
            .field("Prev", &Gun_Selection::Prev)
            .method("OnClickNext", &Gun_Selection::OnClickNext)
            .method("OnClickPrevious", &Gun_Selection::OnClickPrevious)
            .method("OnClickSelect", &Gun_Selection::OnClickSelect)
            .method("OnClickBuy", &Gun_Selection::OnClickBuy)
            .method("OnClickBack", &Gun_Selection::OnClickBack)
            .method("GunStatus", &Gun_Selection::GunStatus);
    }

  private:
    bool hasGun() const;
    void showGun(int index);
    void showBalance();
    void step(int delta);
    bool opened_ = false;
};

}  // namespace game
