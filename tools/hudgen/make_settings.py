#!/usr/bin/env python3
"""Writes the settings panel's template (content/templates/ui/settings_panel.json):

    python3 tools/hudgen/make_settings.py [CONTENT_DIR]

A full-screen shade over a card: on the left the sliders (music, effects, look sensitivity,
render scale, control size) and the switches (invert look, frame rate); on the right the
controls, one row per rebindable action with its key (or pad button) in a key cap to press;
a status line, RESET and BACK. The rows' names ("Bind <action>") are what the panel looks
them up by: keep ACTIONS in the order and with the names of the game's list of actions.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_hud import (MIDDLE, MIDDLE_LEFT, WHITE, at, comp, fill, image, obj, rect, ref,  # noqa
                      text, write)

CARD = [0.1, 0.12, 0.17, 0.98]
ROW = [0.16, 0.19, 0.26, 1]
TRACK = [0.06, 0.07, 0.1, 1]
ORANGE = [0.98, 0.56, 0.12, 1]
SOFT = [0.8, 0.85, 0.95, 1]
KEYCAP = [0.9, 0.92, 0.96, 1]
DARK = [0.05, 0.06, 0.09, 1]

# (label, action key) in the game's order.
ACTIONS = [
    ("Move forward", "Vertical+"), ("Move back", "Vertical-"), ("Move left", "Horizontal-"),
    ("Move right", "Horizontal+"), ("Fire", "Fire1"), ("Aim", "Fire2"), ("Reload", "Reload"),
    ("Jump", "Jump"), ("Run", "Run"), ("Roll", "Roll"), ("Crouch", "Crouch"),
    ("Interact", "Interact"), ("Next weapon", "Next"), ("Previous weapon", "Previous"),
    ("Handbrake", "Handbrake"), ("Pause", "Pause"),
]

PANEL = "SettingsPanel"


def call(method, argument=None):
    c = {"target": ref(""), "method": method}
    if argument is not None:
        c["argument"] = {"string": argument}
    return c


def button(name, anchor, pos, size, label, color, method, argument=None, label_size=34,
           label_color=WHITE):
    return obj(name, [
        at(anchor, pos, size), image(color, raycastTarget=True),
        comp("Button", onClick=[call(method, argument)], highlightedColor=[1.08, 1.08, 1.08, 1],
             pressedColor=[0.72, 0.72, 0.72, 1]),
    ], [obj("Label", [fill(12), text(label, label_size, label_color, MIDDLE, fit=14)])])


def slider_row(name, label, y, low, high):
    path = "Card/Options/" + name
    track = obj("Slider", [
        rect((0, 0.5), (0, 0.5), (0, 0.5), (300, 0), (250, 56)), image(TRACK, raycastTarget=True),
        comp("Slider", minValue=low, maxValue=high, wholeNumbers=True, value=high,
             fillRect=ref(path + "/Slider/Fill"), handleRect=ref(path + "/Slider/Handle")),
    ], [
        obj("Fill", [rect((0, 0), (1, 1), (0, 0.5), (0, 0), (0, -20)), image(ORANGE)]),
        obj("Handle", [rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 0), (30, 56)),
                       image(WHITE)]),
    ])
    return obj(name, [rect((0, 1), (1, 1), (0.5, 1), (0, y), (-40, 76)), image(ROW)], [
        obj("Label", [rect((0, 0), (0, 1), (0, 0.5), (20, 0), (280, 0)),
                      text(label, 30, WHITE, MIDDLE_LEFT, fit=14)]),
        track,
        obj("Value", [rect((1, 0), (1, 1), (1, 0.5), (-16, 0), (100, 0)),
                      text("", 30, SOFT, MIDDLE, fit=14)]),
    ])


def switch_row(name, label, y, method):
    return obj(name, [rect((0, 1), (1, 1), (0.5, 1), (0, y), (-40, 76)), image(ROW)], [
        obj("Label", [rect((0, 0), (0, 1), (0, 0.5), (20, 0), (380, 0)),
                      text(label, 30, WHITE, MIDDLE_LEFT, fit=14)]),
        button("Switch", (1, 0.5), (-90, 0), (150, 56), "OFF", TRACK, method),
    ])


def options():
    rows = [
        slider_row("Music", "Music volume", -20, 0, 100),
        slider_row("Effects", "Effects volume", -106, 0, 100),
        slider_row("Look", "Look sensitivity", -192, 25, 300),
        switch_row("Invert", "Invert look", -278, "ToggleInvert"),
        slider_row("RenderScale", "Render scale", -364, 50, 100),
        slider_row("ControlSize", "Control size", -450, 60, 150),
        switch_row("FrameRate", "Frame rate counter", -536, "ToggleFrameRate"),
    ]
    return obj("Options", [rect((0, 0), (0.5, 1), (0, 0.5), (20, -40), (-20, -200))], rows)


def binding_rows():
    rows = []
    for i, (label, key) in enumerate(ACTIONS):
        column, line = divmod(i, 8)
        x = 10 + column * 355
        y = -10 - line * 66
        rows.append(obj("Bind " + key, [
            rect((0, 1), (0, 1), (0, 1), (x, y), (345, 58)), image(ROW)], [
            obj("Label", [rect((0, 0), (0, 1), (0, 0.5), (14, 0), (190, 0)),
                          text(label, 24, WHITE, MIDDLE_LEFT, fit=12)]),
            button("Key", (1, 0.5), (-84, 0), (156, 46), "-", KEYCAP, "PickAction", key,
                   label_size=24, label_color=DARK),
        ]))
    return obj("Rows", [rect((0, 1), (1, 1), (0.5, 1), (0, -70), (0, 540))], rows)


def controls():
    return obj("Controls", [rect((0.5, 0), (1, 1), (0, 0.5), (0, -40), (-20, -200))], [
        obj("Heading", [rect((0, 1), (1, 1), (0.5, 1), (-100, -6), (-220, 56)),
                        text("CONTROLS", 32, SOFT, MIDDLE_LEFT)]),
        button("Device", (1, 1), (-110, -32), (200, 52), "KEYBOARD", TRACK, "ToggleDevice",
               label_size=26),
        binding_rows(),
    ])


def settings_panel():
    card = obj("Card", [at((0.5, 0.5), (0, 0), (1560, 930)), image(CARD)], [
        obj("TitleBar", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 96)),
                         image([0.2, 0.25, 0.34, 1])], [
            obj("Title", [fill(24), text("SETTINGS", 48, WHITE, MIDDLE, fit=20)])]),
        options(),
        controls(),
        obj("Status", [rect((0, 0), (1, 0), (0.5, 0), (-160, 30), (-360, 60)),
                       text("", 28, SOFT, MIDDLE_LEFT, fit=14)]),
        button("ResetButton", (1, 0), (-290, 60), (200, 76), "RESET", [0.55, 0.2, 0.2, 1],
               "ResetDefaults"),
        button("BackButton", (1, 0), (-120, 60), (200, 76), "BACK", [0.2, 0.66, 0.34, 1],
               "Close"),
    ])
    opt = "Card/Options/"
    panel = comp(
        "SettingsPanel",
        MusicSlider=ref(opt + "Music/Slider"), EffectsSlider=ref(opt + "Effects/Slider"),
        LookSlider=ref(opt + "Look/Slider"), RenderScaleSlider=ref(opt + "RenderScale/Slider"),
        ControlSizeSlider=ref(opt + "ControlSize/Slider"),
        MusicValue=ref(opt + "Music/Value"), EffectsValue=ref(opt + "Effects/Value"),
        LookValue=ref(opt + "Look/Value"), RenderScaleValue=ref(opt + "RenderScale/Value"),
        ControlSizeValue=ref(opt + "ControlSize/Value"),
        InvertLabel=ref(opt + "Invert/Switch/Label"),
        FrameRateLabel=ref(opt + "FrameRate/Switch/Label"),
        DeviceLabel=ref("Card/Controls/Device/Label"), BindingRows=ref("Card/Controls/Rows"),
        Status=ref("Card/Status"))
    # The shade takes every press that misses the card, so nothing behind it is hit.
    return obj(PANEL, [fill(), image([0, 0, 0, 0.6], raycastTarget=True), panel], [card],
               active=False)


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else "content"
    write(os.path.join(content, "templates", "ui", "settings_panel.json"), settings_panel())


if __name__ == "__main__":
    main()
