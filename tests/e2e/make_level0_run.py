#!/usr/bin/env python3
"""Writes level0_run.rec by playing the training level against the real game: rifle in hand, it
shoots the eight targets on the range one after the other, then hunts down the bag carrier that
appears behind them until the level is won.

    python3 tests/e2e/make_level0_run.py build/release/app/gritline > tests/e2e/level0_run.rec

The aim is found in a closed loop: the recording so far is replayed headless, the game prints
where the camera, the player and the bag carrier are, and the driver adds the next few frames of
mouse motion and trigger presses, aiming at the next target still standing (or at the carrier's
chest). The game is deterministic, so the finished file replays to the same run. Use a release
build, and write the file again after changing the level, the targets, the guard or the player.
"""
import math
import os
import re
import subprocess
import sys
import tempfile

from recording import Recording, key, mouse_button, mouse_move

TARGETS = 8
BOARD_Y = 1.5  # board centres above the ground
# Board centres in the world: the level group sits at z = -160, the row 8 m in front.
BOARDS = [(-7.0 + 2.0 * i, BOARD_Y, -152.0) for i in range(TARGETS)]
CARRIER = "BagCarrier"
CHEST = 1.2
CHUNK = 6  # frames added per look at the game
DEG_PER_PX = 0.25
LINE = re.compile(r'gritline: object "(\w+)" at (\S+) (\S+) (\S+) heading (\S+) pitch (\S+) active (\d)')
BROKE = re.compile(r"Target\d broke; mission count (\d+)")


def run(game, rec, workdir):
    path = os.path.join(workdir, "prefix.rec")
    with open(path, "w") as f:
        rec.write(f)
    data = tempfile.mkdtemp(dir=workdir)
    args = [game, "--headless", "--scene", "MainMenu", "--level", "0", "--data-dir", data,
            "--replay", path, "--verbose", "--print-object", "MainCamera",
            "--print-object", "Player", "--print-object", CARRIER]
    done = subprocess.run(args, capture_output=True, text=True)
    out = done.stdout + done.stderr
    seen = {}
    for m in LINE.finditer(out):
        x, y, z, yaw, pitch = (float(v) for v in m.groups()[1:6])
        seen[m.group(1)] = dict(pos=(x, y, z), yaw=yaw, pitch=pitch, active=m.group(7) == "1")
    counts = [int(c) for c in BROKE.findall(out)]
    return seen, max(counts, default=0), out


def wrap(angle):
    return (angle + 180.0) % 360.0 - 180.0


def aim(camera, point):
    """Yaw and pitch errors of the camera toward a world point (shots follow its ray)."""
    ox, oy, oz = camera["pos"]
    dx, dz = point[0] - ox, point[2] - oz
    flat = math.hypot(dx, dz)
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(oy - point[1], max(flat, 1.0)))
    return wrap(yaw - camera["yaw"]), wrap(pitch - camera["pitch"])


def play(game, workdir):
    rec = Recording()
    rec.idle(240)  # the menu hands over to the level
    for _ in range(2):  # bare hands -> pistol -> rifle, then hold the aim
        rec.add(key("keydown", "X"))
        rec.add(key("keyup", "X"))
        rec.idle(30)
    rec.add(mouse_button("mousedown", 1))
    firing = False
    while len(rec.frames) < 60 * 180:
        seen, broken, out = run(game, rec, workdir)
        if "Mission won" in out:
            rec.idle(120)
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
            events = []
            step_x = max(-40.0, min(40.0, yaw_err / DEG_PER_PX / CHUNK * 0.8))
            step_y = max(-20.0, min(20.0, pitch_err / DEG_PER_PX / CHUNK * 0.8))
            if abs(step_x) > 0.05 or abs(step_y) > 0.05:
                events.append(mouse_move(step_x, step_y))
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


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    game = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as workdir:
        rec = play(game, workdir)
    rec.write()


if __name__ == "__main__":
    main()
