#!/usr/bin/env python3
"""Writes drive_win.rec by playing level 6 against the real game: the player walks to the parked
car, gets in with E, drives the route through the town on the keyboard (W to drive, S to brake,
A and D to steer), weaving past the half-street roadblocks, reaches the finish before the clock
runs out and presses CONTINUE on the completion banner, which wins the level.

    python3 tests/e2e/make_drive_run.py build/release/app/gritline > tests/e2e/drive_win.rec

Steering is a closed loop: the recording so far is replayed headless, the game prints where the
player and the car are (`--print-object`), and the driver adds the next few frames of keys:
the steering key towards the next point of the route while the car points more than a few
degrees off it, the throttle while below the speed the next corner allows. The game is
deterministic, so the finished file replays to the same run. Use a release build, and write the
file again after changing the level, the car, the wheels or the player.
"""
from driver import write_recording
from driving import drive

LEVEL = 6
CAR = "EscapeCar"
# The route in world metres: along the south street, north up the east one keeping to the lane
# each roadblock leaves free, then west along the north street to the finish.
ROUTE = [(30, -39.0), (37.5, -30), (37.4, -10), (42.5, 8), (42, 24), (36, 38), (24, 37.5),
         (3, 38)]


def play(game, workdir):
    # Walk up to the driver's door (the car's left side faces north), then get in.
    return drive(game, workdir, LEVEL, CAR, ROUTE, lambda pos: pos[2] > -36.4)


if __name__ == "__main__":
    write_recording(play, __doc__)
