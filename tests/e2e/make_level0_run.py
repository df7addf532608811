#!/usr/bin/env python3
"""Writes level0_run.rec by playing the training level against the real game on a first launch:
with the pistol, the one gun a new player owns, it shoots the eight targets on the range one
after the other, then hunts down the bag carrier that appears behind them until the level is won.

    python3 tests/e2e/make_level0_run.py build/release/app/gritline > tests/e2e/level0_run.rec

The aim is found in a closed loop: the recording so far is replayed headless, the game prints
where the camera, the player and the bag carrier are, and the driver adds the next few frames of
mouse motion and trigger presses, aiming at the next target still standing (or at the carrier's
chest). The game is deterministic, so the finished file replays to the same run. Use a release
build, and write the file again after changing the level, the targets, the guard or the player.
"""
import re
import sys

from driver import aim, aim_gun_in_hand, replay, steer, write_recording
from recording import Recording, mouse_button

TARGETS = 8
BOARD_Y = 1.5  # board centres above the ground
# Board centres in the world: the level group sits at z = -160, the row 8 m in front.
BOARDS = [(-7.0 + 2.0 * i, BOARD_Y, -152.0) for i in range(TARGETS)]
CARRIER = "BagCarrier"
CHEST = 1.2
CHUNK = 6  # frames added per look at the game
BROKE = re.compile(r"Target\d broke; mission count (\d+)")


def run(game, rec, workdir):
    seen, out = replay(game, rec, workdir, 0, ["MainCamera", "Player", CARRIER])
    counts = [int(c) for c in BROKE.findall(out)]
    return seen, max(counts, default=0), out


def play(game, workdir):
    rec = Recording()
    rec.idle(240)  # the menu hands over to the level
    aim_gun_in_hand(rec)
    firing = False
    while len(rec.frames) < 60 * 180:
        seen, broken, out = run(game, rec, workdir)
        if "Mission won" in out:
            # Long enough for the run with ads too, where an interstitial of 5 s comes first.
            rec.idle(420)
            return rec
        camera = seen.get("MainCamera")
        if not camera:
            rec.idle(CHUNK)
            continue
        carrier = seen.get(CARRIER)
        if broken < TARGETS:
            point, tolerance, burst = BOARDS[broken], 1.0, False
        elif carrier and carrier["active"]:
            cx, cy, cz = carrier["pos"]
            point, tolerance, burst = (cx, cy + CHEST, cz), 1.5, True
        else:
            rec.idle(CHUNK)
            continue
        yaw_err, pitch_err = aim(camera, point)
        on_target = abs(yaw_err) < tolerance and abs(pitch_err) < tolerance
        for i in range(CHUNK):
            motion = steer(yaw_err, pitch_err, CHUNK)
            events = [motion] if motion else []
            if burst:
                # The guard moves: hold the trigger while the sights are on it.
                if i == 0 and on_target != firing:
                    events.append(mouse_button("mousedown" if on_target else "mouseup"))
                    firing = on_target
            elif on_target and i == 0:
                events.append(mouse_button("mousedown"))
            elif on_target and i == 1:
                events.append(mouse_button("mouseup"))
            rec.add(*events)
        if on_target and not burst:
            rec.idle(24)  # the shot lands and the pieces fly before the next look
        print("frame %d: %d targets down, yaw %+.1f pitch %+.1f%s" %
              (len(rec.frames), broken, yaw_err, pitch_err, " firing" if firing else ""),
              file=sys.stderr)
    sys.exit("no win within three minutes of play")


if __name__ == "__main__":
    write_recording(play, __doc__)
