#!/usr/bin/env python3
"""Writes stunt_track1.rec by playing the stunt mode (level 18) against the real game: the player
walks to the motorcycle, gets on with E, rides into the orange gate and stops there, presses RIDE
on the stunt-mode prompt, and rides the first track over its two kickers to the flag.

    python3 tests/e2e/make_stunt_run.py build/release/app/gritline > tests/e2e/stunt_track1.rec

Like make_drive_run.py it plays in a closed loop: the recording so far is replayed headless, the
game prints where the player, the motorcycle and the prompt are, and the next few frames of keys
are chosen from that. Use a release build, and write the file again after changing the level,
the motorcycle, the wheels or the player.
"""
import math
import sys

from driver import Keys, click_at, get_in, heading_to, replay, wrap, write_recording
from recording import Recording

LEVEL = 18
BIKE = "StuntBike"
DOOR = (11.0, -9.5)  # beside the parked motorcycle's left side
GATE_STOP = -26.0  # the middle of the gate's box
TRACK_X = 10.0
CHUNK = 8
RIDE = (640, 400)  # the prompt's RIDE button in the 1280 x 720 window


def walk_keys(player, camera, goal):
    """The movement keys that walk towards goal: movement is read relative to the camera."""
    bearing = wrap(heading_to(player["pos"], goal) - camera["yaw"])
    wanted = set()
    if abs(bearing) < 67.5:
        wanted.add("W")
    if abs(bearing) > 112.5:
        wanted.add("S")
    if 22.5 < bearing < 157.5:
        wanted.add("D")
    if -157.5 < bearing < -22.5:
        wanted.add("A")
    return wanted


def play(game, workdir):
    rec = Recording()
    rec.window()
    rec.idle(239)
    keys = Keys(rec)
    stage, last = "walk", None
    while len(rec.frames) < 60 * 90:
        seen, out = replay(game, rec, workdir, LEVEL, ["Player", BIKE, "Popup", "MainCamera"])
        if "reached the win marker 'Finish'" in out:
            rec.add(*keys.hold(set()))
            rec.idle(90)
            return rec
        player, bike, popup = seen.get("Player"), seen.get(BIKE), seen.get("Popup")
        if not player or not bike:
            rec.idle(CHUNK)
            continue
        print("frame %d: %s, player %s, bike %s, popup %s" % (
            len(rec.frames), stage, [round(v, 1) for v in player["pos"]],
            [round(v, 1) for v in bike["pos"]], popup and popup["active"]), file=sys.stderr)
        pos = bike["pos"]
        speed = 0.0 if last is None else math.hypot(pos[0] - last[0], pos[2] - last[2]) * 60 / CHUNK
        last = pos
        if stage == "walk":
            px, _, pz = player["pos"]
            away = math.hypot(px - DOOR[0], pz - DOOR[1])
            if away > 1.0:
                rec.add(*keys.hold(walk_keys(player, seen["MainCamera"], DOOR)))
                if away < 2.0:
                    rec.add(*keys.hold(set()))  # short steps close to the door
                    rec.idle(CHUNK - 2)
                else:
                    rec.idle(CHUNK - 1)
                continue
            get_in(rec, keys)
            stage = "gate"
            continue
        if stage == "gate":
            if popup and popup["active"]:
                # In the gate: stop there, then press RIDE.
                rec.add(*keys.hold({"Space"}))
                rec.idle(40)
                rec.add(*keys.hold(set()))
                click_at(rec, *RIDE)
                rec.idle(10)
                stage = "track"
                continue
            wanted = set()
            error = wrap(heading_to(pos, (TRACK_X, GATE_STOP)) - bike["yaw"])
            if abs(error) > 4 and abs(pos[2] - GATE_STOP) > 4:
                wanted.add("D" if error > 0 else "A")
            wanted.add("W" if speed < 6 else "S" if speed > 8 else "")
            wanted.discard("")
            rec.add(*keys.hold(wanted))
            rec.idle(CHUNK - 1)
            print("  yaw %.0f, off by %+.0f deg, %.1f m/s, keys %s" %
                  (bike["yaw"], error, speed, "".join(sorted(wanted))), file=sys.stderr)
            continue
        # The first track: straight south along the road, over both kickers to the flag.
        error = wrap(heading_to(pos, (TRACK_X, pos[2] - 20)) - bike["yaw"])
        wanted = {"W"} if speed < 15 else set()
        if abs(error) > 3:
            wanted.add("D" if error > 0 else "A")
        rec.add(*keys.hold(wanted))
        rec.idle(CHUNK - 1)
        print("frame %d: %s at z %.1f, %.1f m/s, keys %s" %
              (len(rec.frames), stage, pos[2], speed, "".join(sorted(wanted))), file=sys.stderr)
    sys.exit("no finish within 90 s of play")


if __name__ == "__main__":
    write_recording(play, __doc__)
