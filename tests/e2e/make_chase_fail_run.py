#!/usr/bin/env python3
"""Writes chase_fail.rec: level 8's chase started as make_chase_run.py starts it, but at the first
crossing, where the chase car turns north, the player drives straight on east, falls more than
70 m behind and the mission fails.

    python3 tests/e2e/make_chase_fail_run.py build/release/app/gritline > tests/e2e/chase_fail.rec
"""
from driver import write_recording
from make_chase_run import play

if __name__ == "__main__":
    write_recording(lambda game, workdir: play(game, workdir, stray=True), __doc__)
