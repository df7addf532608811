#!/usr/bin/env python3
"""Writes the yard level's recorded win (level 7) by playing it against the real game.

    python3 tests/e2e/make_yard_run.py build/release/app/gritline > tests/e2e/yard_win.rec

Played in a closed loop like the depot's (make_mission_run.py): the recording so far is
replayed headless, the game prints where the camera, the player and the gunmen are, and the
driver adds the next few frames of input. It walks from the start to the first low wall, and
from there fights over it as a careful player would: aimed short bursts at the gunman nearest
the sights, and down behind the wall for a breath whenever a gunman's rounds have just struck.
Use a release build, and write the file again after changing the level, the gunmen, the player
or the guns.
"""
import math
import os
import re
import sys
import tempfile

from driver import aim as aim_at, replay, steer, take_rifle_and_aim
from recording import Recording, key, mouse_button

LEVEL = 7
GUNMEN = ["Gunman" + c for c in "ABCDEF"]
ORIGIN = (60.0, 0.0, -20.0)  # the level group in the town
WALL_SPOT = (ORIGIN[0] - 4.5, 0.0, ORIGIN[2] - 12.4)  # behind the first low wall
CHUNK = 6
CHEST = 1.25
SHOT = re.compile(r'Shot by "\w+": health (-?[\d.]+)')
STATE = re.compile(r"Agent (Gunman\w): \w+ -> (\w+) at")
EXPOSED = ("normal", "alert", "attack", "returningToAlert", "surprised", "hit")


def run(game, rec, workdir):
    seen, out = replay(game, rec, workdir, LEVEL, ["MainCamera", "Player"] + GUNMEN)
    kills = sum(1 for line in out.splitlines() if line.strip().endswith("health0"))
    health = [float(h) for h in SHOT.findall(out)]
    hits = len(re.findall(r"Agent \w+: \w+ -> hit", out))
    states = {name: "normal" for name in GUNMEN}
    for name, state in STATE.findall(out):
        states[name] = state
    return seen, kills, (health[-1] if health else 100.0), len(health), hits, states, out


def walk_to(rec, camera, player, spot):
    """A chunk of walking toward `spot`: the camera turned to it, W held while it is ahead.
    Returns the distance left."""
    px, _, pz = player["pos"]
    dist = math.hypot(spot[0] - px, spot[2] - pz)
    yaw_err, _ = aim_at(camera, (spot[0], camera["pos"][1], spot[2]), player["pos"])
    for i in range(CHUNK):
        motion = steer(yaw_err, 0, CHUNK)
        rec.add(*([motion] if motion else []))
    return dist, yaw_err


def play(game, workdir):
    rec = Recording()
    rec.idle(240)  # the menu hands over to the level
    take_rifle_and_aim(rec)
    dead = set()
    kills, firing, walking, at_wall = 0, False, False, False
    hits_seen, last_hits, dry, crouched = 0, 0, 0, False
    current = None
    while len(rec.frames) < 60 * 300:
        seen, now_kills, health, hits_taken, hits, states, out = run(game, rec, workdir)
        if "Mission won" in out:
            rec.idle(240)
            return rec
        if "Mission failed" in out or health <= 0:
            sys.exit("the player died at frame %d" % len(rec.frames))
        camera, player = seen.get("MainCamera"), seen.get("Player")
        if not camera or not player:
            rec.idle(CHUNK)
            continue
        if not at_wall:
            dist, yaw_err = walk_to(rec, camera, player, WALL_SPOT)
            want = dist > 0.35 and abs(yaw_err) < 25
            if want != walking:
                rec.frames[-CHUNK].append(key("keydown" if want else "keyup", "W"))
                walking = want
            if dist <= 0.35:
                at_wall = True
            continue
        standing = [(n, g) for n, g in seen.items() if n in GUNMEN and g["active"] and n not in dead]
        if now_kills > kills and standing:
            dead.add(min(standing, key=lambda ng: abs(aim(camera, ng[1])[0]))[0])
            kills = now_kills
            continue
        # Only gunmen out of cover are worth a round: one hiding behind a wall takes them all.
        exposed = [(n, g) for n, g in standing if states[n] in EXPOSED]
        hit_now = hits_taken > hits_seen
        hits_seen = hits_taken
        if not exposed or (hit_now and health < 50):
            # Nobody to shoot, or hurt: down behind the wall until someone shows.
            if firing:
                rec.add(mouse_button("mouseup"))
                firing = False
            if not crouched:
                rec.add(key("keydown", "C"))
                rec.add(key("keyup", "C"))
                crouched = True
            rec.idle(CHUNK * 2)
            continue
        if crouched:
            rec.add(key("keydown", "C"))
            rec.add(key("keyup", "C"))
            rec.idle(10)
            crouched = False
            continue
        standing = exposed
        name, gunman = min(standing, key=lambda ng: abs(aim(camera, ng[1])[0]) -
                           (15.0 if ng[0] == current else 0.0))
        current = name
        yaw_err, pitch_err = aim(camera, gunman)
        on_target = abs(yaw_err) < 1.5 and abs(pitch_err) < 2.0
        if hits > last_hits:
            last_hits, dry = hits, 0
        elif firing:
            dry += 1
        if dry > 40:  # a long while of bursts without a hit: this gun is empty
            rec.add(mouse_button("mouseup"))
            rec.add(key("keydown", "R"))
            rec.add(key("keyup", "R"))
            rec.idle(60)
            firing, dry = False, 0
            continue
        burst = on_target and not firing
        for i in range(CHUNK):
            motion = steer(yaw_err, pitch_err, CHUNK)
            events = [motion] if motion else []
            if i == 0 and burst != firing:
                events.append(mouse_button("mousedown" if burst else "mouseup"))
                firing = burst
            rec.add(*events)
        print("frame %d: %s yaw %+.1f pitch %+.1f, kills %d, health %.0f%s" %
              (len(rec.frames), name, yaw_err, pitch_err, kills, health,
               " firing" if firing else ""), file=sys.stderr)
    sys.exit("no win within five minutes of play")


def aim(camera, gunman):
    gx, gy, gz = gunman["pos"]
    return aim_at(camera, (gx, gy + CHEST, gz))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    game = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as workdir:
        rec = play(game, workdir)
    rec.write()


if __name__ == "__main__":
    main()
