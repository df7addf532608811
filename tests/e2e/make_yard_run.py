#!/usr/bin/env python3
"""Writes the yard level's recorded win (level 7) by playing it against the real game.

    python3 tests/e2e/make_yard_run.py build/release/app/gritline > tests/e2e/yard_win.rec

Played in a closed loop like the depot's (make_mission_run.py), from the data the shop run
leaves (the rifle bought and chosen): the recording so far is replayed headless, the game prints
where the camera, the player and the gunmen are, and the driver adds the next few frames of
input. It walks over the rifle's ammunition box to the first low wall, and fights from there and
then from the covers further up as a careful player would: single aimed rounds a second apart,
so the scatter settles, at the gunmen the sights can reach, down behind the wall for a breath
whenever a gunman's rounds have just struck, and on to the next cover when nobody has been in
sight for a while. Use a release build, and write the file again after changing the level, the
gunmen, the player or the guns.
"""
import math
import re
import sys

from driver import aim as aim_at, aim_gun_in_hand, replay, shop_data, steer, write_recording
from fight import blocked as blocked_by, obstacles
from recording import Recording, key, mouse_button

LEVEL = 7
GUNMEN = ["Gunman" + c for c in "ABCDEF"]
ORIGIN = (60.0, 0.0, -20.0)  # the level group in the town
# The way up the yard: over the rifle's ammunition box beside the start, then the places behind
# cover it fights from (True), the first low wall, the middle crate and the wall beyond it, with
# the points it only walks through (False) to pass the wall's end and the crate's corner. The
# player moves on when nobody has been in sight for a while.
ROUTE = [((ORIGIN[0] + x, 0.0, ORIGIN[2] + z), fight) for x, z, fight in [
    (1.5, -16.0, False), (-4.5, -12.4, True), (-2.5, -12.4, False), (1.5, -4.6, True),
    (-0.5, -4.6, False), (-2.0, 3.6, True)]]
GAP = 45  # frames between single shots: the rifle's scatter mostly settles in that time
QUIET = 14  # looks without a gunman in sight before moving on
CHUNK = 8
CHEST = 1.25
SHOT = re.compile(r'Shot by "\w+": health (-?[\d.]+)')
STATE = re.compile(r"Agent (Gunman\w): \w+ -> (\w+) at")
EXPOSED = ("normal", "alert", "attack", "returningToAlert", "surprised", "hit")


# The town building that stands in the yard's north-east corner, and the yard's own boxes.
BOXES = obstacles("level7_yard.json", ORIGIN, [((72.0, 5.0, -8.0), (4.0, 5.0, 4.0), 0.0)])


def blocked(a, b):
    return blocked_by(BOXES, a, b)


def point(gunman, state):
    """Where to aim: the chest, or lower for a gunman in cover (crouched or pressed to it)."""
    gx, gy, gz = gunman["pos"]
    return (gx, gy + (CHEST if state in EXPOSED else 0.8), gz)


def run(game, rec, workdir, data):
    seen, out = replay(game, rec, workdir, LEVEL, ["MainCamera", "Player"] + GUNMEN, data)
    dead = set(re.findall(r"Agent (Gunman\w): \w+ -> death", out))
    health = [float(h) for h in SHOT.findall(out)]
    hits = len(re.findall(r"Agent \w+: \w+ -> hit", out))
    states = {name: "normal" for name in GUNMEN}
    for name, state in STATE.findall(out):
        states[name] = state
    return seen, dead, (health[-1] if health else 100.0), len(health), hits, states, out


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


def hunt_spot(player, gunman, state):
    """A place near a gunman hidden from every cover of the route: one the player can walk to
    in a straight line and from which the standing sights reach him, the nearest such."""
    px, _, pz = player["pos"]
    gx, _, gz = gunman["pos"]
    best = None
    for r in (4.0, 6.0, 8.0):
        for i in range(16):
            a = 2 * math.pi * i / 16
            s = (gx + r * math.sin(a), 0.0, gz + r * math.cos(a))
            if abs(s[0] - ORIGIN[0]) > 9 or abs(s[2] - ORIGIN[2]) > 19:
                continue  # outside the yard
            if blocked((px, 0.5, pz), (s[0], 0.5, s[2])):
                continue
            if blocked((s[0], 2.0, s[2]), point(gunman, state)):
                continue
            d = math.hypot(s[0] - px, s[2] - pz)
            if best is None or d < best[0]:
                best = (d, s)
    return best[1] if best else None


def play(game, workdir):
    data = shop_data(game, workdir)
    rec = Recording()
    rec.idle(240)  # the menu hands over to the level
    aim_gun_in_hand(rec)
    since_shot = GAP
    walking, at_wall = False, False
    spot, quiet = 0, 0
    hits_seen, shots, crouched = 0, 0, False
    last_seen = {}
    current = None
    route = list(ROUTE)
    while len(rec.frames) < 60 * 300:
        seen, dead, health, hits_taken, hits, states, out = run(game, rec, workdir, data)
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
            if crouched:
                rec.add(key("keydown", "C"))
                rec.add(key("keyup", "C"))
                crouched = False
            dist, yaw_err = walk_to(rec, camera, player, route[spot][0])
            want = dist > 0.5 and abs(yaw_err) < 25
            if want != walking:
                rec.frames[-CHUNK].append(key("keydown" if want else "keyup", "W"))
                walking = want
            if dist <= 0.5 and not route[spot][1]:
                spot += 1  # only passing through
            elif dist <= 0.5:
                at_wall = True
                if walking:
                    rec.add(key("keyup", "W"))
                    walking = False
            print("frame %d: walking, %.2f m to the wall, yaw %+.1f" %
                  (len(rec.frames), dist, yaw_err), file=sys.stderr)
            continue
        standing = [(n, g) for n, g in seen.items() if n in GUNMEN and g["active"] and n not in dead]
        # Only gunmen the sights can reach are worth a round: one behind a wall takes them all.
        # Judged from the standing eye: crouched, the wall hides everyone.
        eye = (camera["pos"][0], max(camera["pos"][1], 2.0), camera["pos"][2])
        exposed = [(n, g) for n, g in standing if not blocked(eye, point(g, states[n]))]
        hit_now = hits_taken > hits_seen
        hits_seen = hits_taken
        if hit_now and health < 70 and not crouched:
            # Struck and hurt: down behind the wall until the burst is over.
            if not crouched:
                rec.add(key("keydown", "C"))
                rec.add(key("keyup", "C"))
                crouched = True
            rec.idle(70)
            since_shot += 72
            last_seen = {}
            continue
        quiet = 0 if exposed else quiet + 1
        if quiet > QUIET and spot + 1 == len(route) and standing:
            # Past the last cover with a gunman still hidden behind one: go where he shows.
            px, _, pz = player["pos"]
            name, gunman = min(standing, key=lambda ng: math.hypot(ng[1]["pos"][0] - px,
                                                                   ng[1]["pos"][2] - pz))
            found = hunt_spot(player, gunman, states[name])
            if found:
                route.append((found, True))
                print("frame %d: after %s, to %.1f %.1f" % (len(rec.frames), name, found[0],
                                                            found[2]), file=sys.stderr)
        if quiet > QUIET and spot + 1 < len(route):
            # Nobody in sight for a while: on to the next cover.
            spot, quiet, at_wall = spot + 1, 0, False
            continue
        if not exposed:
            # Nobody to shoot: down behind the wall until someone shows.
            if not crouched:
                rec.add(key("keydown", "C"))
                rec.add(key("keyup", "C"))
                crouched = True
            rec.idle(CHUNK * 2)
            since_shot += CHUNK * 2 + 2
            last_seen = {}
            continue
        if crouched:
            rec.add(key("keydown", "C"))
            rec.add(key("keyup", "C"))
            rec.idle(10)
            since_shot += 12
            crouched = False
            last_seen = {}
            continue
        # One gunman at a time, down to his death: rounds spread over several kill nobody.
        kept = [ng for ng in exposed if ng[0] == current]
        name, gunman = kept[0] if kept else min(
            exposed, key=lambda ng: abs(aim_at(camera, point(ng[1], states[ng[0]]))[0]))
        current = name
        yaw_err, pitch_err = aim_at(camera, point(gunman, states[name]))
        # Steered toward where a walking gunman will be a look later, so the sights keep up.
        was = last_seen.get(name, gunman["pos"])
        ahead = dict(gunman, pos=tuple(2 * p - q for p, q in zip(gunman["pos"], was)))
        lead_yaw, lead_pitch = aim_at(camera, point(ahead, states[name]))
        last_seen = {name: gunman["pos"]}
        on_target = abs(yaw_err) < 1.2 and abs(pitch_err) < 1.5
        if on_target and since_shot >= GAP:
            # One aimed round: a press of a single frame fires once, and an empty magazine
            # reloads on the next press.
            rec.add(mouse_button("mousedown"))
            rec.add(mouse_button("mouseup"))
            since_shot = 2
            shots += 1
        for i in range(CHUNK):
            motion = steer(lead_yaw, lead_pitch, CHUNK)
            rec.add(*([motion] if motion else []))
        since_shot += CHUNK
        print("frame %d: %s yaw %+.1f pitch %+.1f, shots %d, hits %d, kills %d, health %.0f" %
              (len(rec.frames), name, yaw_err, pitch_err, shots, hits, len(dead), health),
              file=sys.stderr)
    sys.exit("no win within five minutes of play")


if __name__ == "__main__":
    write_recording(play, __doc__)
