#!/usr/bin/env python3
"""Writes the gameplay HUD's templates (content/templates/hud/) from one description, so the
touch controls share their sizes and styles:

    python3 tools/hudgen/make_hud.py [CONTENT_DIR]

game_hud.json      the HUD of both gameplay scenes: its manager (touch or desktop, the panels,
                   the weapon's name and ammunition, the scope, the interaction prompt), the
                   render scale, the crosshair and health bar (templates/ui/hud.json), the
                   desktop key hints, the frame-rate counter and the touch controls.
                   The touch controls: the look area, the on-foot set (stick, fire, aim, jump,
                   crouch, roll, reload, run, pick-up, weapon switch), the driving set (steer,
                   gas, brake, handbrake) and the get-in / get-out button; the layout
                   mode's toolbar.

Positions are canvas units of the 1080-high canvas from the corner a control is anchored to:
the left thumb's controls from the bottom-left, the right thumb's from the bottom-right, so
they stay within reach on a 19.5:9 phone and on a 4:3 tablet (1440 units wide). Run it after
changing a control here, and commit its output.
"""
import json
import os
import sys

BUTTON = "ui/touch_button.png"
ACCENT = "ui/touch_button_accent.png"
WHITE = [1, 1, 1, 1]
LABEL = [1, 1, 1, 0.92]
REST = [1, 1, 1, 0.5]  # a control's tint at rest (the press animation's normal colour)
PANEL = [0.03, 0.04, 0.06, 0.6]

MIDDLE = 4  # text alignments
MIDDLE_LEFT = 3
UPPER = 1
LOWER = 7


def rect(anchor_min, anchor_max, pivot, pos, size):
    return {"type": "RectTransform", "fields": {
        "anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "pivot": list(pivot),
        "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def fill(inset=0):
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-inset, -inset))


def at(anchor, pos, size, pivot=(0.5, 0.5)):
    return rect(anchor, anchor, pivot, pos, size)


def image(color=WHITE, sprite=None, **extra):
    fields = {"color": list(color)}
    if sprite:
        fields["sprite"] = sprite
    fields.update(extra)
    return {"type": "Image", "fields": fields}


def text(value, size, color=WHITE, align=MIDDLE, fit=None, wrap=False):
    fields = {"text": value, "fontSize": size, "color": list(color), "alignment": align,
              "wrap": wrap}
    if fit:
        fields.update({"bestFit": True, "minSize": fit, "maxSize": size})
    return {"type": "Text", "fields": fields}


def comp(kind, **fields):
    c = {"type": kind}
    if fields:
        c["fields"] = fields
    return c


def ref(path):
    """A reference by id: the id is the object's path inside its template (dots for slashes),
    which holds for the template loaded alone and for an instance in a scene."""
    return {"ref": "#" + (path.replace("/", ".") if path else "root")}


def give_ids(node, path=""):
    """Gives every object below the root its path as id (template instances keep their own)."""
    for child in node.get("children", []):
        child_path = (path + "." if path else "") + child["name"]
        if "template" not in child:
            child["id"] = child_path
            give_ids(child, child_path)


def obj(name, components=None, children=None, active=None):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def touch_button(slot, name, anchor, centre, diameter, label=None, icon=None, sprite=BUTTON,
                 extra=None, label_size=None):
    """A control's slot (what the layout mode moves and sizes) holding the button itself (what
    the press animation scales) with its label or icon."""
    inner = []
    if label:
        size = label_size or max(20, int(diameter * 0.2))
        inner.append(obj("Label", [fill(diameter * 0.22), text(label, size, LABEL, MIDDLE,
                                                               fit=14, wrap=" " in label)]))
    if icon:
        inner.append(obj("Icon", [fill(diameter * 0.5), image(LABEL, icon, preserveAspect=True)]))
    button = obj(name, [fill(), image(REST, sprite), comp("ButtonVirtual")] + (extra or []),
                 inner)
    return obj(slot, [at(anchor, centre, (diameter, diameter)), comp("CommonOnScreenControl")],
               [button])


LEFT, RIGHT, TOP_RIGHT = (0, 0), (1, 0), (1, 1)
TOUCH = "HudRoot/TouchControls/"


def stick():
    base = obj("Base", [at((0.5, 0.5), (0, 0), (300, 300)), image(WHITE, "ui/stick_base.png")])
    knob = obj("Knob", [at((0.5, 0.5), (0, 0), (130, 130)), image(REST, "ui/stick_knob.png")])
    joystick = obj("Stick", [fill(), comp("JoystickVirtual",
                                          BackgroundImage=ref(TOUCH + "OnFoot/Move/Stick/Base"),
                                          JoystickImage=ref(TOUCH + "OnFoot/Move/Stick/Knob"))],
                   [base, knob])
    return obj("Move", [at(LEFT, (270, 270), (480, 480)), comp("CommonOnScreenControl")],
               [joystick])


def on_foot():
    return obj("OnFoot", [fill()], [
        stick(),
        touch_button("Run", "RunButton", LEFT, (270, 610), 140, "RUN"),
        touch_button("Fire", "ShotButton", RIGHT, (-250, 250), 240, "FIRE", sprite=ACCENT,
                     extra=[comp("Touchfield")], label_size=44),
        touch_button("Aim", "AimingButton", RIGHT, (-515, 180), 170, "AIM"),
        touch_button("Jump", "JumpButton", RIGHT, (-135, 530), 160, "JUMP"),
        touch_button("Reload", "ReloadButton", RIGHT, (-435, 435), 140, "RELOAD"),
        touch_button("Roll", "RollButton", RIGHT, (-710, 315), 140, "ROLL"),
        touch_button("Crouch", "CrouchButton", RIGHT, (-730, 115), 140, "CROUCH"),
        touch_button("RunRight", "RightRunButton", RIGHT, (-300, 700), 130, "RUN"),
        touch_button("PickUp", "WeaponButton", RIGHT, (-650, 560), 160, "PICK UP",
                     sprite=ACCENT),
        touch_button("PreviousWeapon", "PreviousWeaponButton", TOP_RIGHT, (-410, -235), 100,
                     icon="ui/arrow_left.png"),
        touch_button("NextWeapon", "NextWeaponButton", TOP_RIGHT, (-255, -235), 100,
                     icon="ui/arrow_right.png"),
    ])


def driving():
    return obj("Driving", [fill()], [
        touch_button("SteerLeft", "LeftButton", LEFT, (160, 210), 210, icon="ui/arrow_left.png"),
        touch_button("SteerRight", "RightButton", LEFT, (420, 210), 210,
                     icon="ui/arrow_right.png"),
        touch_button("Gas", "ForwardButton", RIGHT, (-210, 240), 240, "GAS", sprite=ACCENT,
                     label_size=44),
        touch_button("Brake", "BackButton", RIGHT, (-480, 165), 170, "BRAKE"),
        touch_button("Handbrake", "HandbrakeButton", RIGHT, (-450, 410), 140, "HAND BRAKE"),
    ], active=False)


def touch_controls():
    root = obj("TouchControls", [
        fill(),
        comp("MobileHUDAnimation", Joystick=ref(TOUCH + "OnFoot/Move/Stick"),
             RunButton=ref(TOUCH + "OnFoot/Run/RunButton"),
             RunButtonRight=ref(TOUCH + "OnFoot/RunRight/RightRunButton"),
             PickupButton=ref(TOUCH + "OnFoot/PickUp/WeaponButton")),
    ], [
        # The look area lies under every control: a finger anywhere else turns the view.
        obj("Touch", [fill(), comp("Touchfield")]),
        on_foot(),
        driving(),
        touch_button("Vehicle", "VehicleButton", RIGHT, (-130, 745), 150, "GET IN",
                     sprite=ACCENT),
    ], active=False)
    return root


def weapon_info():
    return obj("WeaponInfo", [at(TOP_RIGHT, (-180, -36), (330, 120), (1, 1)), image(PANEL)], [
        obj("Name", [rect((0, 1), (1, 1), (0.5, 1), (0, -8), (-24, 40)),
                     text("", 30, [0.8, 0.85, 0.95, 1], MIDDLE, fit=16)]),
        obj("Ammo", [rect((0, 0), (1, 0), (0.5, 0), (0, 6), (-24, 66)),
                     text("", 52, WHITE, MIDDLE, fit=20)]),
    ], active=False)


def interact_prompt():
    key_cap = obj("KeyCap", [at((0, 0.5), (-14, 0), (64, 58), (1, 0.5)),
                             image([0.95, 0.95, 0.95, 0.95])], [
        obj("Key", [fill(8), text("E", 34, [0.05, 0.06, 0.09, 1], MIDDLE, fit=12)])])
    return obj("Interact", [at((0.5, 0), (32, 330), (640, 72)), image(PANEL)], [
        obj("Text", [fill(16), text("", 40, WHITE, MIDDLE, fit=18)]),
        key_cap,
    ], active=False)


def key_hints():
    return obj("HintBar", [rect((0, 0), (1, 0), (0.5, 0), (0, 20), (-48, 50)),
                            image([0.03, 0.04, 0.06, 0.45])], [
        obj("Text", [fill(24), text("", 26, [1, 1, 1, 0.9], MIDDLE, fit=14)])])


def scope():
    # The lens shows through; the CutoutMask darkens whatever lies outside the square.
    surround = obj("Surround", [rect((0.5, 0), (0.5, 1), (0.5, 0.5), (0, 0), (8000, 0)),
                                comp("CutoutMask", color=[0, 0, 0, 1])], active=False)
    return obj("Scope", [rect((0.5, 0), (0.5, 1), (0.5, 0.5), (0, 0), (1080, 0)),
                         image(WHITE, None, preserveAspect=True, visible=False),
                         comp("Mask", showMaskGraphic=True)], [surround])


def toolbar_button(name, x, label, method, color=PANEL):
    return obj(name, [
        at((0.5, 0.5), (x, 0), (190, 84)), image(color, raycastTarget=True),
        comp("Button", onClick=[{"target": ref(""), "method": method}],
             highlightedColor=[1.08, 1.08, 1.08, 1], pressedColor=[0.72, 0.72, 0.72, 1]),
    ], [obj("Label", [fill(12), text(label, 30, WHITE, MIDDLE, fit=14)])])


def layout_toolbar():
    """The layout mode's buttons, top centre, clear of the controls below them."""
    return obj("LayoutToolbar", [at((0.5, 1), (0, -20), (1060, 170), (0.5, 1)),
                                 image([0.03, 0.04, 0.06, 0.8])], [
        obj("Buttons", [rect((0, 1), (1, 1), (0.5, 1), (0, -10), (-20, 84))], [
            toolbar_button("Done", -420, "DONE", "StopEditing", [0.2, 0.66, 0.34, 1]),
            toolbar_button("Smaller", -210, "SMALLER", "Smaller"),
            toolbar_button("Bigger", 0, "BIGGER", "Bigger"),
            toolbar_button("OtherSet", 210, "OTHER SET", "SwitchSet"),
            toolbar_button("Reset", 420, "RESET", "ResetLayout", [0.55, 0.2, 0.2, 1]),
        ]),
        obj("Status", [rect((0, 0), (1, 0), (0.5, 0), (0, 10), (-40, 56)),
                       text("", 30, [0.8, 0.85, 0.95, 1], MIDDLE, fit=14)]),
    ], active=False)


def game_hud():
    hud_root = obj("HudRoot", [fill()], [
        scope(),
        {"template": "templates/ui/hud.json", "name": "PlayerHud"},
        weapon_info(),
        interact_prompt(),
        obj("KeyHints", [fill()], [key_hints()]),
        obj("FrameRate", [at((0, 1), (40, -84), (240, 40), (0, 1)),
                          text("", 28, WHITE, MIDDLE_LEFT)]),
        touch_controls(),
    ])
    hints = hud_root["children"][4]
    hints["components"].append(comp(
        "KeyHints", Hints=ref("HudRoot/KeyHints/HintBar/Text"), HintsPanel=ref("HudRoot/KeyHints/HintBar"),
        InteractKeyCap=ref("HudRoot/Interact/KeyCap"), InteractKey=ref("HudRoot/Interact/KeyCap/Key"),
        InteractText=ref("HudRoot/Interact/Text")))
    hud_root["children"][5]["components"].append(comp(
        "FPSCounter", FPSText=ref("HudRoot/FrameRate"), RefreshRate=0.5, ShowWithSetting=True))
    controls = TOUCH
    manager = comp(
        "GameManagerAndUI", SwitchWithLastInput=True, HiddenUIWhenPressF2=True,
        All_UI=ref("HudRoot"), MobileUIPanel=ref(controls[:-1]),
        MobileButtonsPanel=ref(controls + "OnFoot"),
        MobileButtonsDrivingPanel=ref(controls + "Driving"),
        ShowInteractText=True, InteractText=ref("HudRoot/Interact/Text"),
        InteractPanel=ref("HudRoot/Interact"),
        ScaleCrosshairWithPrecision=True, HiddenWhenDriving=True,
        Scope=ref("HudRoot/Scope"),
        DisplayWeaponInformation=True, WeaponName=ref("HudRoot/WeaponInfo/Name"),
        BulletsCount=ref("HudRoot/WeaponInfo/Ammo"),
        WeaponInformationPanel=ref("HudRoot/WeaponInfo"),
        VehicleButtonLabel=ref(controls + "Vehicle/VehicleButton/Label"))
    layout = comp("TouchLayout", Toolbar=ref("LayoutToolbar"),
                  ToolbarStatus=ref("LayoutToolbar/Status"))
    return obj("GameHud", [fill(), manager, comp("PixelQualityScale", FollowSettings=True),
                           layout], [hud_root, layout_toolbar()])


def write(path, root):
    root["id"] = "root"  # what the template's own buttons call: ref("")
    give_ids(root)
    with open(path, "w") as f:
        json.dump({"format": "gritline-template", "version": 1, "object": root}, f, indent=1)
        f.write("\n")


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else "content"
    out = os.path.join(content, "templates", "hud")
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "game_hud.json"), game_hud())


if __name__ == "__main__":
    main()
