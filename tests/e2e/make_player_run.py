#!/usr/bin/env python3
"""Writes player_run.rec: a scripted run across the training ground (walk, run, a running jump,
a roll, a turn of the camera by mouse, walking on, stopping) as an input recording at 60 frames
a second. Key codes are read from the engine's key list, so the file follows the engine.

    python3 tests/e2e/make_player_run.py > tests/e2e/player_run.rec
"""
from recording import Recording, key, mouse_move

rec = Recording()
rec.idle(30)
rec.add(key("keydown", "W")); rec.idle(89)           # walk 1.5 s
rec.add(key("keydown", "LeftShift")); rec.idle(89)   # run 1.5 s
rec.add(key("keydown", "F"))                     # a running jump
rec.add(key("keyup", "F")); rec.idle(58)
rec.add(key("keyup", "LeftShift"))
rec.add(key("keydown", "Q"))                     # roll
rec.add(key("keyup", "Q")); rec.idle(70)
for _ in range(30):                                      # turn the camera right by mouse
    rec.add(mouse_move(12))
rec.idle(60)
rec.add(key("keyup", "W")); rec.idle(60)              # stop and settle

rec.write()
