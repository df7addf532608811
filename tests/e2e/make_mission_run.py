#!/usr/bin/env python3
"""Writes the depot level's two recordings by playing it against the real game.

    python3 tests/e2e/make_mission_run.py build/release/app/gritline win > tests/e2e/mission_win.rec
    python3 tests/e2e/make_mission_run.py build/release/app/gritline fail > tests/e2e/mission_fail.rec

Both start from the data the shop run leaves (the rifle bought and chosen, shop_run.rec), so the
rifle is in hand from the start. The win is found in a closed loop: the recording so far is replayed headless, the game prints
where the camera and the guards are, and the driver adds the next few frames of mouse motion and
trigger presses, aiming at the nearest guard still standing. The game is deterministic, so the
finished file replays to the same win. The fail run walks into the depot and stands there
without firing until the guards have beaten the player. Use a release build, and write the files again
after changing the level, the guards or the player.
"""
import math
import os
import re
import sys
import tempfile

from driver import aim as aim_at, aim_gun_in_hand, replay, shop_data, steer
from recording import Recording, key, mouse_button

GUARDS = ["GuardLoop", "GuardPingPong", "RoverEast", "RoverWest"]
CHUNK = 6  # frames added per look at the game
CHEST = 1.2  # aim height above a guard's feet


def run(game, rec, workdir, data):
    seen, out = replay(game, rec, workdir, 5, ["MainCamera", "Player"] + GUARDS, data)
    kills = sum(1 for line in out.splitlines() if line.strip().endswith("health0"))
    hits = len(re.findall(r"Agent \w+: \w+ -> hit", out))
    return seen, kills, hits, out


def aim(camera, player, guard):
    """Yaw and pitch errors toward a guard's chest, and its distance from the player. A guard
    right by the camera is aimed at from the player, whose bearing to it is clearer."""
    gx, gy, gz = guard["pos"]
    cx, _, cz = camera["pos"]
    origin = player["pos"] if math.hypot(gx - cx, gz - cz) < 1.5 else None
    yaw_err, pitch_err = aim_at(camera, (gx, gy + CHEST, gz), origin)
    px, _, pz = player["pos"]
    return yaw_err, pitch_err, math.hypot(gx - px, gz - pz)


def win(game, workdir):
    data = shop_data(game, workdir)
    rec = Recording()
    rec.idle(240)  # the menu hands over to the level
    dead = set()
    kills = 0
    armed = False
    firing = False
    current = None
    last_hits, dry = 0, 0
    while len(rec.frames) < 60 * 240:
        seen, now_kills, hits, out = run(game, rec, workdir, data)
        if "Mission won" in out:
            rec.idle(240)
            return rec
        camera = seen.get("MainCamera")
        player = seen.get("Player")
        if not camera or not player:
            rec.idle(CHUNK)
            continue
        if not armed:
            aim_gun_in_hand(rec)
            armed = True
            continue
        standing = [(n, g) for n, g in seen.items()
                    if n in GUARDS and g["active"] and n not in dead]
        if now_kills > kills and standing:
            # The guard just killed is the one in the sights.
            dead.add(min(standing, key=lambda ng: abs(aim(camera, player, ng[1])[0]))[0])
            kills = now_kills
            continue
        if not standing:
            rec.idle(CHUNK)
            continue
        # Keep to the guard in the sights unless another comes much closer.
        name, guard = min(standing, key=lambda ng: aim(camera, player, ng[1])[2] -
                          (4.0 if ng[0] == current else 0.0))
        current = name
        yaw_err, pitch_err, dist = aim(camera, player, guard)
        on_target = abs(yaw_err) < 2.0 and abs(pitch_err) < 2.5 and dist < 30
        if hits > last_hits:
            last_hits, dry = hits, 0
        elif firing:
            dry += 1
        if dry > 30:  # half a minute of bursts without a hit: this gun is empty
            rec.add(mouse_button("mouseup"))
            rec.add(key("keydown", "Z"))  # back to the pistol
            rec.add(key("keyup", "Z"))
            rec.idle(30)
            firing, dry = False, 0
            continue
        # Short bursts: every other look, so the spread settles between them.
        burst = on_target and not firing
        for i in range(CHUNK):
            motion = steer(yaw_err, pitch_err, CHUNK)
            events = [motion] if motion else []
            if i == 0 and burst != firing:
                events.append(mouse_button("mousedown" if burst else "mouseup"))
                firing = burst
            rec.add(*events)
        print("frame %d: %s at %.1f m, yaw %+.1f pitch %+.1f, kills %d%s" %
              (len(rec.frames), name, dist, yaw_err, pitch_err, kills,
               " firing" if firing else ""), file=sys.stderr)
    sys.exit("no win within four minutes of play")


def fail(game, workdir):
    data = shop_data(game, workdir)
    rec = Recording()
    rec.idle(240)
    rec.add(key("keydown", "W"))  # into the alarm at the depot's entrance
    rec.idle(150)
    rec.add(key("keyup", "W"))
    rec.idle(60 * 150)
    out = run(game, rec, workdir, data)[3]
    if "Mission failed" not in out:
        sys.exit("the guards did not beat the player")
    return rec


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("win", "fail"):
        sys.exit(__doc__)
    game = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as workdir:
        rec = win(game, workdir) if sys.argv[2] == "win" else fail(game, workdir)
    rec.write()


if __name__ == "__main__":
    main()
