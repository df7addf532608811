#!/usr/bin/env python3
"""Writes the depot level's two recordings by playing it against the real game.

    python3 tests/e2e/make_mission_run.py build/release/app/gritline win > tests/e2e/mission_win.rec
    python3 tests/e2e/make_mission_run.py build/release/app/gritline fail > tests/e2e/mission_fail.rec

The win is found in a closed loop: the recording so far is replayed headless, the game prints
where the camera and the guards are, and the driver adds the next few frames of mouse motion and
trigger presses, aiming at the nearest guard still standing. The game is deterministic, so the
finished file replays to the same win. The fail run walks into the depot and stands there
unarmed until the guards have beaten the player. Use a release build, and write the files again
after changing the level, the guards or the player.
"""
import math
import os
import re
import subprocess
import sys
import tempfile

from recording import Recording, key, mouse_button, mouse_move

GUARDS = ["GuardLoop", "GuardPingPong", "RoverEast", "RoverWest"]
CHUNK = 6  # frames added per look at the game
CHEST = 1.2  # aim height above a guard's feet
LINE = re.compile(r'gritline: object "(\w+)" at (\S+) (\S+) (\S+) heading (\S+) pitch (\S+) active (\d)')


def run(game, rec, workdir):
    path = os.path.join(workdir, "prefix.rec")
    with open(path, "w") as f:
        rec.write(f)
    data = tempfile.mkdtemp(dir=workdir)
    args = [game, "--headless", "--scene", "MainMenu", "--level", "5", "--data-dir", data, "--verbose",
            "--replay", path, "--print-object", "MainCamera", "--print-object", "Player"]
    for g in GUARDS:
        args += ["--print-object", g]
    done = subprocess.run(args, capture_output=True, text=True)
    out = done.stdout + done.stderr
    seen = {}
    for m in LINE.finditer(out):
        x, y, z, yaw, pitch = (float(v) for v in m.groups()[1:6])
        seen[m.group(1)] = dict(pos=(x, y, z), yaw=yaw, pitch=pitch, active=m.group(7) == "1")
    kills = sum(1 for line in out.splitlines() if line.strip().endswith("health0"))
    hits = len(re.findall(r"Agent \w+: \w+ -> hit", out))
    return seen, kills, hits, out


def wrap(angle):
    return (angle + 180.0) % 360.0 - 180.0


def aim(camera, player, guard):
    """Yaw and pitch errors of the camera toward a guard's chest, and the guard's distance from
    the player. Shots follow the camera's ray, so the bearing is taken from the camera, except
    for a guard right by the camera, whose bearing from the player is clearer."""
    gx, gy, gz = guard["pos"]
    ox, oy, oz = camera["pos"]
    if math.hypot(gx - ox, gz - oz) < 1.5:
        ox, _, oz = player["pos"]
    dx, dz = gx - ox, gz - oz
    flat = math.hypot(dx, dz)
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(oy - (gy + CHEST), max(flat, 1.0)))
    px, _, pz = player["pos"]
    return wrap(yaw - camera["yaw"]), wrap(pitch - camera["pitch"]), math.hypot(gx - px, gz - pz)


def win(game, workdir):
    rec = Recording()
    rec.idle(240)  # the menu hands over to the level
    dead = set()
    kills = 0
    armed = False
    firing = False
    current = None
    last_hits, dry = 0, 0
    deg_per_px = 0.25  # refined from what the game does with the motion
    while len(rec.frames) < 60 * 240:
        seen, now_kills, hits, out = run(game, rec, workdir)
        if "Mission won" in out:
            rec.idle(240)
            return rec
        camera = seen.get("MainCamera")
        player = seen.get("Player")
        if not camera or not player:
            rec.idle(CHUNK)
            continue
        if not armed:  # bare hands -> pistol -> rifle, then hold the aim
            for _ in range(2):
                rec.add(key("keydown", "X"))
                rec.add(key("keyup", "X"))
                rec.idle(30)
            rec.add(mouse_button("mousedown", 1))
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
            rec.add(key("keydown", "X"))
            rec.add(key("keyup", "X"))
            rec.idle(30)
            firing, dry = False, 0
            continue
        # Short bursts: every other look, so the spread settles between them.
        burst = on_target and not firing
        for i in range(CHUNK):
            events = []
            step_x = max(-40.0, min(40.0, yaw_err / deg_per_px / CHUNK * 0.8))
            step_y = max(-20.0, min(20.0, pitch_err / deg_per_px / CHUNK * 0.8))
            if abs(step_x) > 0.05 or abs(step_y) > 0.05:
                events.append(mouse_move(step_x, step_y))
            if i == 0 and burst != firing:
                events.append(mouse_button("mousedown" if burst else "mouseup"))
                firing = burst
            rec.add(*events)
        print("frame %d: %s at %.1f m, yaw %+.1f pitch %+.1f, kills %d%s" %
              (len(rec.frames), name, dist, yaw_err, pitch_err, kills,
               " firing" if firing else ""), file=sys.stderr)
    sys.exit("no win within four minutes of play")


def fail(game, workdir):
    rec = Recording()
    rec.idle(240)
    rec.add(key("keydown", "W"))  # into the alarm at the depot's entrance
    rec.idle(150)
    rec.add(key("keyup", "W"))
    rec.idle(60 * 150)
    out = run(game, rec, workdir)[3]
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
