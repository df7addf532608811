#!/usr/bin/env python3
"""Writes player_run.rec: a scripted run across the training ground (walk, run, a running jump,
a roll, a turn of the camera by mouse, walking on, stopping) as an input recording at 60 frames
a second. Key codes are read from the engine's key list, so the file follows the engine.

    python3 tests/e2e/make_player_run.py > tests/e2e/player_run.rec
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


def mouse(dx):
    return "e mousemove 0 0 0x0p+0 0x0p+0 %s 0x0p+0 0x0p+0 -" % float(dx).hex()


idle(30)
frames.append([key("keydown", "W")]); idle(89)           # walk 1.5 s
frames.append([key("keydown", "LeftShift")]); idle(89)   # run 1.5 s
frames.append([key("keydown", "F")])                     # a running jump
frames.append([key("keyup", "F")]); idle(58)
frames.append([key("keyup", "LeftShift")])
frames.append([key("keydown", "Q")])                     # roll
frames.append([key("keyup", "Q")]); idle(70)
for _ in range(30):                                      # turn the camera right by mouse
    frames.append([mouse(12)])
idle(60)
frames.append([key("keyup", "W")]); idle(60)              # stop and settle

out = sys.stdout
out.write("gritline-input-recording 1\n")
for events in frames:
    out.write("frame %s %d\n" % (DT, len(events)))
    for e in events:
        out.write(e + "\n")
out.write("end %d\n" % len(frames))
