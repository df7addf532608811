#!/usr/bin/env python3
"""Writes the safehouse's recorded win (level 9) by playing it against the real game.

    python3 tests/e2e/make_holdout_run.py build/release/app/gritline > tests/e2e/holdout_win.rec

From the data the shop run leaves (the rifle bought and chosen), in a closed loop like the
depot's (make_mission_run.py): the recording so far is replayed headless, the game prints where
the camera, the player and the attackers are, and the driver adds the next frames of input. The
player holds its post in the middle of the safehouse and turns to the nearest attacker in the
open, firing short bursts at its chest; while no attacker is up it waits in longer steps. The
level is won when the three-minute countdown runs out. Use a release build, and write the file
again after changing the level, the enemies, the player or the guns.
"""
import math
import re
import sys

from driver import aim as aim_at, aim_and_fire, aim_gun_in_hand, replay, shop_data, write_recording
from recording import Recording, mouse_button

LEVEL = 9
ENEMIES = ["GruntN1", "GruntN2", "GruntW1", "GruntE1", "GruntE2", "BruteW", "GunmanNW",
           "GunmanNE", "GruntS1", "BruteE"]
CHUNK = 10  # frames added per look while fighting
WAIT = 90  # frames added per look while nobody is up
REACH = 30  # metres within which an attacker is worth a round
CHEST = 1.2
DEATH = re.compile(r"Agent (\w+): \w+ -> death")


def run(game, rec, workdir, data):
    seen, out = replay(game, rec, workdir, LEVEL, ["MainCamera", "Player"] + ENEMIES, data)
    return seen, set(DEATH.findall(out)), out


def play(game, workdir):
    data = shop_data(game, workdir)
    rec = Recording()
    rec.idle(240)  # the menu hands over to the level
    aim_gun_in_hand(rec)
    firing, current = False, None
    while len(rec.frames) < 60 * 200:
        seen, dead, out = run(game, rec, workdir, data)
        if "Mission won" in out:
            rec.idle(240)
            return rec
        if "Mission failed" in out:
            sys.exit("the player died at frame %d" % len(rec.frames))
        camera, player = seen.get("MainCamera"), seen.get("Player")
        if not camera or not player:
            rec.idle(CHUNK)
            continue
        px, _, pz = player["pos"]
        standing = [(n, g) for n, g in seen.items() if n in ENEMIES and g["active"] and
                    n not in dead and math.hypot(g["pos"][0] - px, g["pos"][2] - pz) < REACH]
        if not standing:
            if firing:
                rec.add(mouse_button("mouseup"))
                firing = False
            rec.idle(WAIT)
            print("frame %d: waiting, %d down" % (len(rec.frames), len(dead)), file=sys.stderr)
            continue

        def dist(ng):
            gx, _, gz = ng[1]["pos"]
            return math.hypot(gx - px, gz - pz) - (3.0 if ng[0] == current else 0.0)

        name, enemy = min(standing, key=dist)
        current = name
        gx, gy, gz = enemy["pos"]
        near = math.hypot(gx - camera["pos"][0], gz - camera["pos"][2]) < 1.5
        yaw_err, pitch_err = aim_at(camera, (gx, gy + CHEST, gz), player["pos"] if near else None)
        on_target = abs(yaw_err) < 2.5 and abs(pitch_err) < 3.0
        # Bursts every other look, so the scatter settles between them.
        firing = aim_and_fire(rec, yaw_err, pitch_err, CHUNK, firing, on_target and not firing)
        print("frame %d: %s yaw %+.1f pitch %+.1f, %d down%s" %
              (len(rec.frames), name, yaw_err, pitch_err, len(dead), " firing" if firing else ""),
              file=sys.stderr)
    sys.exit("no win within 200 s of play")


if __name__ == "__main__":
    write_recording(play, __doc__)
