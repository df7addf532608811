#!/usr/bin/env python3
"""Writes range_run.rec: a scripted visit to the shooting range (two punches at the wall, a
step aside, then pistol shots and a reload, a rifle burst, a shotgun blast and a sniper shot,
and back to bare hands) as an input recording at 60 frames a second.

    python3 tests/e2e/make_range_run.py > tests/e2e/range_run.rec
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EVENTS = os.path.join(HERE, "..", "..", "engine", "input", "input_event.h")


def key_codes():
    text = open(EVENTS).read()
    block = text[text.index("#define GRIT_INPUT_KEYS"):text.index("// clang-format on")]
    names = re.findall(r'KEY\((\w+), "', block)
    return {n: i for i, n in enumerate(names)}


KEYS = key_codes()
DT = (1.0 / 60.0).hex()
frames = []


def idle(n):
    frames.extend([[]] * n)


def key(kind, name):
    return "e %s %d 0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 -" % (kind, KEYS[name])


def mouse(kind):
    return "e %s 0 0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 -" % kind


def tap(name, after):
    frames.append([key("keydown", name)])
    frames.append([key("keyup", name)])
    idle(after)


def click(after, hold=1):
    frames.append([mouse("mousedown")])
    idle(hold - 1)
    frames.append([mouse("mouseup")])
    idle(after)


idle(30)
click(60)                                   # punch the wall twice
click(60)
frames.append([key("keydown", "A")]); idle(69)  # step aside, clear of the wall
frames.append([key("keyup", "A")]); idle(30)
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

out = sys.stdout
out.write("gritline-input-recording 1\n")
for events in frames:
    out.write("frame %s %d\n" % (DT, len(events)))
    for e in events:
        out.write(e + "\n")
out.write("end %d\n" % len(frames))
