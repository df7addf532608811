#!/usr/bin/env python3
"""Writes range_run.rec: a scripted visit to the shooting range (two punches at the wall, a
step aside, then pistol shots and a reload, a rifle burst, a shotgun blast and a sniper shot,
and back to bare hands) as an input recording at 60 frames a second.

    python3 tests/e2e/make_range_run.py > tests/e2e/range_run.rec
"""
from recording import Recording, key, mouse_button

rec = Recording()


def tap(name, after):
    rec.add(key("keydown", name))
    rec.add(key("keyup", name))
    rec.idle(after)


def click(after, hold=1):
    rec.add(mouse_button("mousedown"))
    rec.idle(hold - 1)
    rec.add(mouse_button("mouseup"))
    rec.idle(after)


rec.idle(30)
click(60)                                   # punch the wall twice
click(60)
rec.add(key("keydown", "A")); rec.idle(69)  # step aside, clear of the wall
rec.add(key("keyup", "A")); rec.idle(30)
tap("X", 50)                                # pistol
for _ in range(3):
    click(20)
tap("R", 120)                               # reload
tap("X", 50)                                # rifle: a one-second burst
click(30, hold=60)
tap("X", 50)                                # shotgun
click(60)
tap("X", 50)                                # sniper
click(90)
tap("X", 30)                                # bare hands again

rec.write()
