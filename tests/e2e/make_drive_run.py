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
import math
import sys

from driver import Keys, click_at, drive_keys, get_in, heading_to, replay, wrap, write_recording
from recording import Recording

LEVEL = 6
CAR = "EscapeCar"
# The route in world metres: along the south street, north up the east one keeping to the lane
# each roadblock leaves free, then west along the north street to the finish.
ROUTE = [(30, -39.0), (37.5, -30), (37.4, -10), (42.5, 8), (42, 24), (36, 38), (24, 37.5),
         (3, 38)]
CHUNK = 8
# A click on the completion banner's CONTINUE button in the 1280 x 720 window.
CONTINUE = (640, 400)


def play(game, workdir):
    rec = Recording()
    rec.window()
    rec.idle(239)  # the menu hands over to the level
    keys = Keys(rec)
    stage, target, last, clicked = "walk", 0, None, False
    while len(rec.frames) < 60 * 90:
        seen, out = replay(game, rec, workdir, LEVEL, ["Player", CAR])
        if "Mission won" in out:
            rec.add(*keys.hold(set()))
            rec.idle(120)
            return rec
        if "lose marker" in out or "Out of time" in out:
            sys.exit("the drive failed at frame %d" % len(rec.frames))
        player, car = seen.get("Player"), seen.get(CAR)
        if not player or not car:
            rec.idle(CHUNK)
            continue
        if stage == "walk":
            # Walk up to the driver's door (the car's left side faces north), then get in.
            if player["pos"][2] > -36.4:
                rec.add(*keys.hold({"W"}))
                rec.idle(CHUNK - 1)
                continue
            get_in(rec, keys)
            stage = "drive"
            continue
        if stage == "finish":
            if not clicked:
                rec.idle(30)  # the banner is up and the cursor free
                click_at(rec, *CONTINUE)
                clicked = True
            rec.idle(CHUNK)
            continue
        if "reached the win marker" in out:
            stage = "finish"
            rec.add(*keys.hold(set()))
            continue
        pos = car["pos"]
        speed = 0.0 if last is None else math.hypot(pos[0] - last[0], pos[2] - last[2]) * 60 / CHUNK
        last = pos
        while target < len(ROUTE) - 1 and math.hypot(ROUTE[target][0] - pos[0],
                                                     ROUTE[target][1] - pos[2]) < 6:
            target += 1
        goal = ROUTE[target]
        error = wrap(heading_to(pos, goal) - car["yaw"])
        ahead = math.hypot(goal[0] - pos[0], goal[1] - pos[2])
        turn = 0.0
        if target + 1 < len(ROUTE):
            turn = abs(wrap(heading_to((goal[0], 0, goal[1]), ROUTE[target + 1]) -
                            heading_to(pos, goal)))
        limit = 9.0 if (turn > 40 and ahead < 18) or abs(error) > 30 else 16.0
        wanted = drive_keys(error, speed, limit)
        rec.add(*keys.hold(wanted))
        rec.idle(CHUNK - 1)
        print("frame %d: point %d, at %.1f %.1f, %.1f m/s, off by %+.0f deg, keys %s" %
              (len(rec.frames), target, pos[0], pos[2], speed, error, "".join(sorted(wanted))),
              file=sys.stderr)
    sys.exit("no win within 90 s of play")


if __name__ == "__main__":
    write_recording(play, __doc__)
