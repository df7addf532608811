#!/usr/bin/env python3
"""Writes flee_win.rec by playing level 10 against the real game on a first launch: the player
runs after the bookkeeper, who walks to the getaway car at the end of the street and breaks into
a run when the player comes within 15 m; close enough, the player raises the pistol, shoots him
down and the level is won.

    python3 tests/e2e/make_flee_run.py build/release/app/gritline > tests/e2e/flee_win.rec

A closed loop: the recording so far is replayed headless, the game prints where the camera, the
player and the runner are, and the script adds the next few frames of keys, mouse motion and
trigger presses. The game is deterministic, so the finished file replays to the same run. Use a
release build, and write the file again after changing the level, the runner or the player.
"""
import math
import sys

from driver import aim, replay, steer, write_recording
from recording import Recording, key, mouse_button

LEVEL = 10
RUNNER = "Runner"
CHEST = 1.2
CHUNK = 6
SHOOT_FROM = 11.0  # metres: walk up to this, then stop, aim and fire


def play(game, workdir):
    rec = Recording()
    rec.add("e resize 0 0 %s %s 0x0p+0 0x0p+0 0x0p+0 -" % (1280.0.hex(), 720.0.hex()))
    rec.idle(239)  # the menu hands over to the level
    walking = aiming = False
    while len(rec.frames) < 60 * 120:
        seen, out = replay(game, rec, workdir, LEVEL, ["MainCamera", "Player", RUNNER])
        if "Mission won" in out:
            rec.add(*([key("keyup", "W"), key("keyup", "LeftShift")] if walking else []))
            rec.idle(240)
            return rec
        camera, player, runner = seen.get("MainCamera"), seen.get("Player"), seen.get(RUNNER)
        if not camera or not player or not runner or not runner["active"]:
            rec.idle(CHUNK)
            continue
        rx, ry, rz = runner["pos"]
        gap = math.hypot(rx - player["pos"][0], rz - player["pos"][2])
        yaw_err, pitch_err = aim(camera, (rx, ry + CHEST, rz))
        events = []
        want_walk = gap > SHOOT_FROM
        if want_walk != walking:
            kind = "keydown" if want_walk else "keyup"
            events += [key(kind, "W"), key(kind, "LeftShift")]  # running after him
            walking = want_walk
        want_aim = not want_walk
        if want_aim != aiming:
            events.append(mouse_button("mousedown" if want_aim else "mouseup", 1))
            aiming = want_aim
        on_target = aiming and abs(yaw_err) < 1.5 and abs(pitch_err) < 1.5
        for i in range(CHUNK):
            motion = steer(yaw_err, pitch_err, CHUNK)
            frame = list(events) if i == 0 else []
            if motion:
                frame.append(motion)
            # Single shots: the pistol's scatter settles between them.
            if on_target and i == 0:
                frame.append(mouse_button("mousedown"))
            elif on_target and i == 1:
                frame.append(mouse_button("mouseup"))
            rec.add(*frame)
        if on_target:
            rec.idle(18)
        print("frame %d: %.1f m, yaw %+.1f pitch %+.1f%s" %
              (len(rec.frames), gap, yaw_err, pitch_err, " shot" if on_target else ""),
              file=sys.stderr)
    sys.exit("no win within two minutes of play")


if __name__ == "__main__":
    write_recording(play, __doc__)
