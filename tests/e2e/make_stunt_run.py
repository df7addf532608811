#!/usr/bin/env python3
"""Writes stunt_win.rec by playing the stunt mode (level 18) to its win against the real game: the
player walks to the motorcycle, gets on with E, rides into the orange gate and stops there,
presses RIDE on the stunt-mode prompt and rides the three tracks one after another. Each flag
stops the motorcycle; NEXT TRACK on the completion banner switches the next track on, which
starts at that flag, and past the third flag it wins the level.

    python3 tests/e2e/make_stunt_run.py build/release/app/gritline > tests/e2e/stunt_win.rec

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
GATE_X = 10.0
CHUNK = 8
# The prompt's RIDE and the completion banner's NEXT TRACK, both mid-window in 1280 x 720.
BUTTON = (640, 400)
FLAG = "reached the win marker 'Finish'"
LOOK = 10.0  # metres ahead along the route the motorcycle steers at
# Each track as world points (x, z) with the speed to ride towards each, from its start to just
# past its flag. One: south over two kickers. Two: the wide turn east, the table-top and a
# kicker. Three: the wide bend north, three rollers and the gap jump.
STARTS = [(10, -37), (10, -96), (104, -124)]  # the start line, then each track's flag before it
TRACKS = [
    [(10, -60, 15), (10, -110, 15)],
    [(10, -112, 6), (16, -120, 6), (29, -123.6, 8), (38, -124, 11), (106, -124, 13)],
    [(110, -123, 6), (118, -119.5, 6), (124, -115, 6), (127.5, -107, 7), (128, -92, 12),
     (128, -66, 12), (128, -52, 22), (128, -4, 22)],
]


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


def look_ahead(route, target, pos, start):
    """The point LOOK metres along the route ahead of the motorcycle's place on it: steering at
    it brings the motorcycle back onto the line, where a far point would leave it riding beside
    the line a few degrees off."""
    ax, az = (start if target == 0 else route[target - 1][:2])
    bx, bz = route[target][:2]
    dx, dz = bx - ax, bz - az
    length = math.hypot(dx, dz) or 1.0
    t = max(0.0, min(1.0, ((pos[0] - ax) * dx + (pos[2] - az) * dz) / (length * length)))
    along = min(length, t * length + LOOK)
    return ax + dx * along / length, az + dz * along / length


def ride_keys(bike, speed, route, target, start):
    """The keys along the route and the index of the point ridden to: steer while more than a
    few degrees off the look-ahead point, throttle below the point's speed, brake well above
    it."""
    pos = bike["pos"]
    while target < len(route) - 1 and math.hypot(route[target][0] - pos[0],
                                                 route[target][1] - pos[2]) < 5:
        target += 1
    limit = route[target][2]
    error = wrap(heading_to(pos, look_ahead(route, target, pos, start)) - bike["yaw"])
    if abs(error) > 25:
        limit = min(limit, 5)  # the motorcycle turns tightly only slowly
    wanted = set()
    if abs(error) > 3:
        wanted.add("D" if error > 0 else "A")
    if speed < limit:
        wanted.add("W")
    elif speed > limit + 4:
        wanted.add("S")
    return wanted, target, error


def play(game, workdir):
    rec = Recording()
    rec.window()
    rec.idle(239)
    keys = Keys(rec)
    stage, last, track, target, flags = "walk", None, 0, 0, 0
    while len(rec.frames) < 60 * 180:
        seen, out = replay(game, rec, workdir, LEVEL, ["Player", BIKE, "Popup", "MainCamera"])
        if "Mission won" in out:
            rec.add(*keys.hold(set()))
            rec.idle(120)
            return rec
        player, bike, popup = seen.get("Player"), seen.get(BIKE), seen.get("Popup")
        if not player or not bike:
            rec.idle(CHUNK)
            continue
        pos = bike["pos"]
        speed = 0.0 if last is None else math.hypot(pos[0] - last[0], pos[2] - last[2]) * 60 / CHUNK
        last = pos
        print("frame %d: %s %d, player %s, bike %s, %.1f m/s, popup %s" % (
            len(rec.frames), stage, track, [round(v, 1) for v in player["pos"]],
            [round(v, 1) for v in pos], speed, popup and popup["active"]), file=sys.stderr)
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
                click_at(rec, *BUTTON)
                rec.idle(10)
                stage, track, target = "track", 0, 0
                continue
            wanted = set()
            error = wrap(heading_to(pos, (GATE_X, GATE_STOP)) - bike["yaw"])
            if abs(error) > 4 and abs(pos[2] - GATE_STOP) > 4:
                wanted.add("D" if error > 0 else "A")
            wanted.add("W" if speed < 6 else "S" if speed > 8 else "")
            wanted.discard("")
            rec.add(*keys.hold(wanted))
            rec.idle(CHUNK - 1)
            continue
        if out.count(FLAG) > flags:
            # A flag stopped the motorcycle: let go, wait for the banner and press NEXT TRACK.
            flags = out.count(FLAG)
            rec.add(*keys.hold(set()))
            rec.idle(60)
            click_at(rec, *BUTTON)
            rec.idle(10)
            track, target, last = track + 1, 0, None
            continue
        if track >= len(TRACKS):
            rec.idle(CHUNK)
            continue
        wanted, target, error = ride_keys(bike, speed, TRACKS[track], target, STARTS[track])
        rec.add(*keys.hold(wanted))
        rec.idle(CHUNK - 1)
        print("  point %d, off by %+.0f deg, keys %s" % (target, error, "".join(sorted(wanted))),
              file=sys.stderr)
    sys.exit("no win within three minutes of play")


if __name__ == "__main__":
    write_recording(play, __doc__)
