#!/usr/bin/env python3
"""Writes pause_run.rec: level 0 on a first launch, the player walks forward, presses Escape,
waits on the pause panel for a second and a half, resumes with P and walks on. Frame 360 falls
in the pause.

    python3 tests/e2e/make_pause_run.py > tests/e2e/pause_run.rec
"""
from recording import Recording, key

rec = Recording()
rec.idle(240)  # the menu hands over to the level
rec.add(key("keydown", "W")); rec.idle(59)     # walk a second
rec.add(key("keyup", "W"))
rec.add(key("keydown", "Escape"))              # pause
rec.add(key("keyup", "Escape")); rec.idle(90)
rec.add(key("keydown", "P"))                   # resume
rec.add(key("keyup", "P"))
rec.add(key("keydown", "W")); rec.idle(59)     # walk on
rec.add(key("keyup", "W")); rec.idle(30)

rec.write()
