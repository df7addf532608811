#!/usr/bin/env python3
"""Writes chase_win.rec by playing level 8 against the real game: the player walks to the blue
car, presses START CHASE on the prompt that comes up there, gets in with E and tails the red
car on the keyboard (W to drive, S to brake, A and D to steer) until the countdown ends and the
level is won.

    python3 tests/e2e/make_chase_run.py build/release/app/gritline > tests/e2e/chase_win.rec

The driver does not know the chase car's route: in a closed loop (the recording so far replayed
headless, the game printing where the cars are) it keeps a trail of the places the chase car has
been and steers along it, faster while the gap grows and braking when it closes in, as a player
following the car and the on-screen arrow would. The game is deterministic, so the finished file
replays to the same run. Use a release build, and write the file again after changing the level,
the cars or the player. make_chase_fail_run.py uses the same driver to stray instead.
"""
import math
import sys

from driver import Keys, click_at, drive_keys, heading_to, replay, wrap, write_recording
from recording import Recording, key

LEVEL = 8
CHASE = "ChaseCar"
MINE = "PlayerCar"
CHUNK = 12
# The START CHASE button in the 1280 x 720 window (the prompt sits at the bottom of the screen).
START = (640, 627)


def flat(p):
    return (p[0], p[2])


def play(game, workdir, stray=False):
    rec = Recording()
    rec.add("e resize 0 0 %s %s 0x0p+0 0x0p+0 0x0p+0 -" % (1280.0.hex(), 720.0.hex()))
    rec.idle(239)  # the menu hands over to the level
    keys = Keys(rec)
    stage, trail, last, strayed_at = "walk", [], None, None
    while len(rec.frames) < 60 * 150:
        seen, out = replay(game, rec, workdir, LEVEL, ["Player", CHASE, MINE])
        if "Mission won" in out:
            rec.add(*keys.hold(set()))
            rec.idle(150)
            return rec
        if "level Fail" in out:
            if not stray:
                sys.exit("lost the chase car at frame %d" % len(rec.frames))
            rec.add(*keys.hold(set()))
            rec.idle(120)
            return rec
        player, chase, mine = seen.get("Player"), seen.get(CHASE), seen.get(MINE)
        if not player or not chase or not mine:
            rec.idle(CHUNK)
            continue
        if stage == "walk":
            # Straight on to the blue car's door; the prompt comes up on the way.
            if player["pos"][0] < -65.2:
                rec.add(*keys.hold({"W"}))
                rec.idle(CHUNK - 1)
                continue
            rec.add(*keys.hold(set()))
            rec.idle(30)  # the prompt is up and the cursor free
            click_at(rec, *START)
            rec.idle(6)
            rec.add(key("keydown", "E"))
            rec.add(key("keyup", "E"))
            rec.idle(10)
            stage = "chase"
            continue

        pos = mine["pos"]
        speed = 0.0 if last is None else math.hypot(pos[0] - last[0], pos[2] - last[2]) * 60 / CHUNK
        last = pos
        if not trail or math.hypot(chase["pos"][0] - trail[-1][0], chase["pos"][2] - trail[-1][1]) > 3:
            trail.append(flat(chase["pos"]))
        while len(trail) > 1 and math.hypot(trail[0][0] - pos[0], trail[0][1] - pos[2]) < 6:
            trail.pop(0)
        gap = math.hypot(chase["pos"][0] - pos[0], chase["pos"][2] - pos[2])
        goal = trail[0]
        if stray and strayed_at is None and chase["pos"][0] > 38:
            strayed_at = len(rec.frames)  # the chase car turns at the crossing: drive on east
        if strayed_at is not None:
            goal = (pos[0] + 50, -2.0)
        error = wrap(heading_to(pos, goal) - mine["yaw"])
        # Keep about 20 m back: closer in, ease off; falling behind, put the foot down.
        limit = 6.0 + max(0.0, gap - 12.0) * 0.6
        limit = min(limit, 19.0)
        if abs(error) > 30:
            limit = min(limit, 8.0)
        wanted = drive_keys(error, speed, limit, slack=2.0)
        rec.add(*keys.hold(wanted))
        rec.idle(CHUNK - 1)
        print("frame %d: gap %.1f m, %.1f m/s, off by %+.0f deg, trail %d, keys %s" %
              (len(rec.frames), gap, speed, error, len(trail), "".join(sorted(wanted))),
              file=sys.stderr)
    sys.exit("no end within 150 s of play")


if __name__ == "__main__":
    write_recording(play, __doc__)
