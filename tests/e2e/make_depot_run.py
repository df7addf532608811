#!/usr/bin/env python3
"""Writes depot_win.rec by playing the depot hold-out (level 17) on a first launch against the
real game: the player walks to the blue car, gets in with E, drives into the fuel depot between
the containers, which starts the 90 s hold and brings the gang on, stops there and gets out with
E, takes the pistol (X) and holds the depot on foot, shooting whoever charges it, until the
countdown ends and wins the level.

    python3 tests/e2e/make_depot_run.py build/release/app/gritline > tests/e2e/depot_win.rec

In a closed loop like the drive's and the fights' (make_drive_run.py, make_fight_run.py): the
recording so far is replayed headless, the game prints where the player, the car, the camera and
the gang are, and the next frames of input are chosen from that. Use a release build, and write
the file again after changing the level, the car, the enemies, the player or the guns.
"""
import math
import re
import sys

from driver import Keys, aim as aim_at, drive_keys, get_in, heading_to, replay, steer, \
    walk_or_get_in, wrap, write_recording
from fight import blocked, obstacles
from recording import Recording, key, mouse_button

LEVEL = 17
ORIGIN = (-10.0, 0.0, 15.0)  # the level's group in "OperationMode"
CAR = "DepotCar"
GANG = ["RaiderN1", "RaiderN2", "RaiderBoss", "RaiderS1", "RaiderW", "RaiderS2", "RaiderE"]
# The car's right side, reached walking straight north from the start.
DOOR_Z = 2.6
# Past the dock's barrels, then north into the depot; the hold starts on the way in.
ROUTE = [(-7.0, 9.0), (-11.0, 15.0), (-11.0, 24.0)]
# The dock's container row either side of the depot's northern gap, which the sights cannot
# see through.
DOCK = [((-16.0, 2.6, 29.0), (3.0, 2.6, 1.25), 0.0), ((-2.0, 2.6, 30.0), (3.0, 2.6, 1.25), 0.0)]
CHUNK = 8
GAP = 24  # frames between rounds at a far attacker
CLOSE_GAP = 12  # ... at one within CLOSE metres
CLOSE = 6.0
REACH = 26.0
CHEST = 1.2
WAVE_DEATH = re.compile(r"(\w+) died at ")


def look(game, rec, workdir):
    seen, out = replay(game, rec, workdir, LEVEL, ["MainCamera", "Player", CAR] + GANG)
    return seen, set(WAVE_DEATH.findall(out)), out


def play(game, workdir):
    boxes = obstacles("level17_depot.json", ORIGIN, DOCK)
    rec = Recording()
    rec.window()
    rec.idle(239)  # the menu hands over to the level
    keys = Keys(rec)
    stage, target, last, since_shot, current = "walk", 0, None, GAP, None
    while len(rec.frames) < 60 * 150:
        seen, gone, out = look(game, rec, workdir)
        if "Mission won" in out:
            rec.idle(240)
            return rec
        if "Mission failed" in out:
            sys.exit("the player died at frame %d" % len(rec.frames))
        camera, player, car = seen.get("MainCamera"), seen.get("Player"), seen.get(CAR)
        if not camera or not player or not car:
            rec.idle(CHUNK)
            continue
        px, _, pz = player["pos"]
        if stage == "walk":
            if walk_or_get_in(rec, keys, pz < DOOR_Z, CHUNK):
                stage = "drive"
            continue
        if stage == "drive":
            pos = car["pos"]
            speed = 0.0 if last is None else \
                math.hypot(pos[0] - last[0], pos[2] - last[2]) * 60 / CHUNK
            last = pos
            if seen.get(GANG[0], {}).get("active"):
                # The hold has started: stop in the depot, get out, take the pistol and aim.
                rec.add(*keys.hold({"Space"}))
                rec.idle(60)
                get_in(rec, keys)
                rec.idle(20)
                rec.add(key("keydown", "X"))
                rec.add(key("keyup", "X"))
                rec.idle(30)
                rec.add(mouse_button("mousedown", 1))
                stage = "hold"
                continue
            while target < len(ROUTE) - 1 and math.hypot(ROUTE[target][0] - pos[0],
                                                         ROUTE[target][1] - pos[2]) < 4:
                target += 1
            error = wrap(heading_to(pos, ROUTE[target]) - car["yaw"])
            wanted = drive_keys(error, speed, 6.0)
            rec.add(*keys.hold(wanted))
            rec.idle(CHUNK - 1)
            print("frame %d: driving to %d at %.1f %.1f, %.1f m/s, keys %s" % (
                len(rec.frames), target, pos[0], pos[2], speed, "".join(sorted(wanted))),
                file=sys.stderr)
            continue
        eye = (camera["pos"][0], max(camera["pos"][1], 1.9), camera["pos"][2])

        def chest(o):
            x, y, z = o["pos"]
            return (x, y + CHEST, z)

        up = [(n, o) for n, o in seen.items() if n in GANG and o["active"] and n not in gone
              and math.hypot(o["pos"][0] - px, o["pos"][2] - pz) < REACH
              and not blocked(boxes, eye, chest(o))]
        if not up:
            # Everyone down: the rest of the countdown passes in long steps.
            wait = 120 if gone >= set(GANG) else CHUNK * 2
            rec.idle(wait)
            since_shot += wait
            print("frame %d: holding, %d down" % (len(rec.frames), len(gone)), file=sys.stderr)
            continue

        def dist(no):
            return math.hypot(no[1]["pos"][0] - px, no[1]["pos"][2] - pz)

        kept = [no for no in up if no[0] == current and dist(no) < CLOSE + 4]
        name, obj = kept[0] if kept else min(up, key=dist)
        current = name
        near = math.hypot(obj["pos"][0] - camera["pos"][0], obj["pos"][2] - camera["pos"][2]) < 1.5
        yaw_err, pitch_err = aim_at(camera, chest(obj), player["pos"] if near else None)
        gap = CLOSE_GAP if dist((name, obj)) < CLOSE else GAP
        if abs(yaw_err) < 1.5 and abs(pitch_err) < 2.0 and since_shot >= gap:
            rec.add(mouse_button("mousedown"))
            rec.add(mouse_button("mouseup"))
            since_shot = 2
        for _ in range(CHUNK):
            motion = steer(yaw_err, pitch_err, CHUNK)
            rec.add(*([motion] if motion else []))
        since_shot += CHUNK
        print("frame %d: %s at %.1f m, yaw %+.1f pitch %+.1f, %d down" % (
            len(rec.frames), name, dist((name, obj)), yaw_err, pitch_err, len(gone)),
            file=sys.stderr)
    sys.exit("no win within 150 s of play")


if __name__ == "__main__":
    write_recording(play, __doc__)
