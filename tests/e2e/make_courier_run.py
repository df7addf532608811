#!/usr/bin/env python3
"""Writes courier_win.rec by playing level 14 against the real game: the player walks up to the
blue car, gets in with E, drives west, north up the side street and east along the north
street, weaving past the half-street barriers, reaches the finish before the clock runs out and
presses CONTINUE on the completion banner, which wins the level.

    python3 tests/e2e/make_courier_run.py build/release/app/gritline > tests/e2e/courier_win.rec

Driven in a closed loop like the drive (make_drive_run.py, driving.py). Use a release build,
and write the file again after changing the level, the car, the wheels or the player.
"""
from driver import write_recording
from driving import drive

LEVEL = 14
CAR = "CourierCar"
# The route in world metres (the level's group stands at (20, 60)): west along the south street
# on the lane the first barrier leaves, north up the side street past the barriers on either
# half, east along the north street to the finish short of the corner building.
ROUTE = [(14, 38.5), (7, 38.5), (0.5, 46), (2.5, 58), (-2.5, 66), (-2.5, 70.5), (5, 78.5), (12, 78.5),
         (22, 79)]


def play(game, workdir):
    # The player starts north of the car, facing it.
    return drive(game, workdir, LEVEL, CAR, ROUTE, lambda pos: pos[2] > 43.1, corner=6.0,
                 straight=10.0)


if __name__ == "__main__":
    write_recording(play, __doc__)
