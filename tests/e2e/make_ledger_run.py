#!/usr/bin/env python3
"""Writes the ledger level's recorded win (level 12) by playing it against the real game.

    python3 tests/e2e/make_ledger_run.py build/release/app/gritline > tests/e2e/ledger_win.rec

Played in a closed loop from a first launch (the pistol in hand): the recording so far is
replayed headless, the game prints where the camera, the player, the two gate guards and a
thrown stone are, and the driver adds the next few frames of input. It puts the pistol away,
walks from the start to the wall east of the gate, out of the guards' sight, turns west along
the wall and throws a stone; a throw that does not draw both guards is taken back and thrown
again a little higher or lower. Once both guards have walked out to the noise, their backs to
the gate, it runs along the wall, in through the gate and to the ledger. Use a release build,
and write the file again after changing the level, the guards, the stone or the player.
"""
import math
import re
import sys

from driver import aim as aim_at, replay, steer, wrap, write_recording
from recording import Recording, key, mouse_move

LEVEL = 12
ORIGIN = (-60.0, 0.0, 60.0)  # the level group in the town
GUARDS = ["GateGuardWest", "GateGuardEast"]
CHUNK = 8


def world(x, z):
    return (ORIGIN[0] + x, 0.0, ORIGIN[2] + z)


HIDE = world(8.0, -2.0)     # by the wall, east of the gate, out of the guards' sight
GATE_FRONT = world(0.0, -1.3)
INSIDE = world(0.0, 2.5)
LEDGER = world(0.0, 9.0)
STATE = re.compile(r"Agent (GateGuard\w+): \w+ -> (\w+) at")


def run(game, rec, workdir):
    seen, out = replay(game, rec, workdir, LEVEL, ["MainCamera", "Player", "Stone"] + GUARDS)
    states = {g: "normal" for g in GUARDS}
    for name, state in STATE.findall(out):
        states[name] = state
    return seen, states, out


def walk_leg(game, rec, workdir, spot, run_keys=False, reach=0.5, guard_check=True):
    """Walks to `spot`, camera turned to it, W (and Shift) held; fails the script if a guard sees
    the player on the way."""
    walking = False
    while True:
        seen, states, out = run(game, rec, workdir)
        if guard_check and "Spotted by" in out:
            sys.exit("spotted at frame %d on the way to %s" % (len(rec.frames), spot))
        camera, player = seen.get("MainCamera"), seen.get("Player")
        px, _, pz = player["pos"]
        dist = math.hypot(spot[0] - px, spot[2] - pz)
        if dist <= reach:
            if walking:
                rec.add(key("keyup", "W"), *([key("keyup", "LeftShift")] if run_keys else []))
            return seen, states, out
        yaw_err, _ = aim_at(camera, (spot[0], camera["pos"][1], spot[2]), player["pos"])
        want = abs(yaw_err) < 30
        first = []
        if want != walking:
            first.append(key("keydown" if want else "keyup", "W"))
            if run_keys:
                first.append(key("keydown" if want else "keyup", "LeftShift"))
            walking = want
        frames = CHUNK if dist > 2 else 4
        for i in range(frames):
            motion = steer(yaw_err, 0, frames)
            rec.add(*(first if i == 0 else []), *([motion] if motion else []))
        print("frame %d: %.2f m to %s, yaw %+.1f" % (len(rec.frames), dist, spot, yaw_err),
              file=sys.stderr)


def turn_to(game, rec, workdir, yaw, pitch):
    """Turns the camera to a heading and pitch (degrees; pitch positive looks down)."""
    for _ in range(12):
        seen, _, _ = run(game, rec, workdir)
        camera = seen["MainCamera"]
        dy = wrap(yaw - camera["yaw"])
        dp = wrap(pitch - camera["pitch"])
        if abs(dy) < 0.5 and abs(dp) < 0.5:
            return
        for _ in range(CHUNK):
            motion = steer(dy, dp, CHUNK)
            rec.add(*([motion] if motion else []))


def both_drawn(states, seen):
    """Both guards distracted and out in front of the wall, 3 m or more west of the gate."""
    for g in GUARDS:
        x, _, z = seen[g]["pos"]
        if states[g] != "distracted" or z > ORIGIN[2] - 0.8 or x > ORIGIN[0] - 3.0:
            return False
    return True


def play(game, workdir):
    rec = Recording()
    rec.idle(240)  # the menu hands over to the level
    # The pistol away: the previous weapon from the pistol is bare hands whether the rifle is
    # owned or not (the next one would be the rifle once it is bought).
    rec.add(key("keydown", "Z"))
    rec.add(key("keyup", "Z"))
    rec.idle(30)
    walk_leg(game, rec, workdir, HIDE)
    rec.idle(20)
    # West along the wall, a little above level: the stone lands about 12 m off, beside the gate.
    base = len(rec.frames)
    for pitch in (-4.0, -8.0, 0.0, -12.0, 4.0):
        del rec.frames[base:]
        turn_to(game, rec, workdir, -90.0, pitch)
        rec.add(key("keydown", "E"))
        rec.add(key("keyup", "E"))
        rec.idle(150)
        seen, states, out = run(game, rec, workdir)
        heard = re.findall(r"Stone landed: (\d+) guards heard it", out)
        stone = seen.get("Stone", {}).get("pos")
        print("pitch %+.0f: stone at %s, heard %s, guards %s" % (pitch, stone, heard, states),
              file=sys.stderr)
        if "Spotted by" in out or not heard or heard[-1] != "2":
            continue
        # Wait for both to walk out to the noise.
        for _ in range(90):
            if both_drawn(states, seen):
                break
            rec.idle(CHUNK)
            seen, states, out = run(game, rec, workdir)
        if both_drawn(states, seen) and "Spotted by" not in out:
            break
    else:
        sys.exit("no throw drew both guards out")
    walk_leg(game, rec, workdir, GATE_FRONT, run_keys=True, reach=0.6)
    walk_leg(game, rec, workdir, INSIDE, run_keys=True, reach=0.8)
    walk_leg(game, rec, workdir, LEDGER, run_keys=True, reach=1.0)
    for _ in range(20):
        seen, states, out = run(game, rec, workdir)
        if "Mission won" in out:
            rec.idle(120)
            return rec
        if "Spotted by" in out:
            sys.exit("spotted at the end")
        rec.idle(CHUNK * 4)
    sys.exit("no win at the ledger")


if __name__ == "__main__":
    write_recording(play, __doc__)
