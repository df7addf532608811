#!/usr/bin/env python3
"""Writes the recorded win of a level fought on foot: the compound (13), the stronghold (15),
the fuel dump (16) or the last stand (19).

    python3 tests/e2e/make_fight_run.py build/release/app/gritline 13 > tests/e2e/compound_win.rec
    (15 > stronghold_win.rec, 16 > fuel_dump_win.rec, 19 > last_stand_win.rec,
     15n > stronghold_next_win.rec)

15n is the stronghold as NEXT on level 14's win panel opens it, in "OperationMode": the courier
run's recorded win (courier_win.rec) is played first, then NEXT is tapped.

From the data the shop run leaves (the rifle bought and chosen), in a closed loop like the
yard's (make_yard_run.py): the recording so far is replayed headless, the game prints where the
camera, the player, the enemies and the targets are, and the driver adds the next frames of
input. The player walks the level's route from cover to cover; at each stop it shoots what the
sights can reach (judged against the level's walls, containers and crates): whoever charges it
first, then the nearest in the sights, single aimed rounds a little apart so the scatter
settles. When nothing has been in sight for a while it moves on. In the container yards (15 and
19), where five or six gunmen would shoot down a player standing in the open, it crouches behind
the cover at each stop, stands up only to shoot whoever a standing eye sees, and ducks again
once struck twice or after a few seconds up. Use a release build, and write the file again after
changing the level, the enemies, the player or the guns.
"""
import math
import os
import re
import sys

from driver import (HERE, aim as aim_at, aim_gun_in_hand, replay, replay_with, shop_data, steer,
                    write_recording)
from fight import blocked, obstacles
from recording import Recording, key, mouse_button, read, touch

# Per level: the group's place in its scene, the template, the extra boxes (the town building in
# the group's north-east corner in "GamePlay"), the enemies and targets by name, and the route
# in the group's space as (x, z, stop) where the player fights at a stop.
TOWN_CORNER = ((12.0, 5.0, 12.0), (4.0, 5.0, 4.0), 0.0)
# The container yard of 15 and 19: the start wall first, then round the low walls and the
# containers (never through them) to stops that see behind the northern stacks.
YARD_ROUTE = [(0, -14.2, True), (-3, -14.6, False), (-5, -11, True), (-2.3, -11.3, False),
              (-1, -3.2, False), (0, -3, True), (-7.3, -3, False), (-7.3, 2, False),
              (-9, 4, True), (0, 9.3, True), (4.5, 8.8, True), (-5.6, 12.5, True)]
LEVELS = {
    13: dict(origin=(-20.0, 0.0, 60.0), template="level13_compound.json", corner=True,
             enemies=["GunmanGate", "GunmanYard", "GunmanNorth", "GruntA", "GruntB", "GruntC",
                      "BruteA", "BruteB"], targets=[],
             route=[(1.5, -15, False), (-5, -12, True), (5, -11.5, True), (0, -8, False),
                    (-3, -5, True), (-4, 0, True), (0, 8, True)]),
    15: dict(origin=(60.0, 0.0, 60.0), template="level15_stronghold.json", corner=True,
             enemies=["GunmanA", "GunmanB", "GunmanC", "GunmanD", "GunmanE", "GruntA", "GruntB",
                      "GruntC", "BruteA", "BruteB"], targets=[],
             route=YARD_ROUTE, careful=True),
    16: dict(origin=(-30.0, 0.0, 15.0), template="level16_fuel_dump.json", corner=False,
             enemies=["HandA", "HandB", "HandC", "HandD", "HandE", "Foreman"],
             targets=["TankWest", "TankEast"],
             route=[(1.5, -15, False), (0, -10, True), (0, 0, True)]),
    19: dict(origin=(45.0, 0.0, -40.0), template="level19_last_stand.json", corner=False,
             enemies=["GunmanA", "GunmanB", "GunmanC", "GunmanD", "GunmanE", "GunmanF", "GruntA",
                      "GruntB", "GruntC", "GruntD", "BruteA", "BruteB", "BruteBoss"], targets=[],
             route=YARD_ROUTE, careful=True),
}
# The same yard as NEXT after the courier run opens it: south of the apron in "OperationMode".
LEVELS["15n"] = dict(LEVELS[15], origin=(0.0, 0.0, -40.0), corner=False, start=14,
                     prefix="courier_win.rec", won="Mission won: level 16")
NEXT_TAP = (440, 512)  # the win panel's NEXT button in the 1280 x 720 window
CHUNK = 8
GAP = 30  # frames between single rounds at a far enemy
CLOSE_GAP = 12  # ... at one charging within CLOSE metres
CLOSE = 7.0
QUIET = 12  # looks with nothing in sight before moving on
REACH = 30.0
CHEST = 1.2
DEATH = re.compile(r"Agent (\w+): \w+ -> death")
BROKE = re.compile(r"(\w+) broke; mission count")
WAVE_DEATH = re.compile(r"(\w+) died at ")


def look(game, rec, workdir, data, level, names, every=False):
    """Replays the recording so far; with `every`, the enemies are printed from the active
    group only (--print-all), for levels whose enemies' names recur in other groups."""
    if every:
        extra = ["--level", str(level)] + [a for n in names for a in ("--print-all", n)]
        seen, out = replay_with(game, rec, workdir, extra, ["MainCamera", "Player"], data)
    else:
        seen, out = replay(game, rec, workdir, level, ["MainCamera", "Player"] + names, data)
    gone = set(DEATH.findall(out)) | set(BROKE.findall(out)) | set(WAVE_DEATH.findall(out))
    return seen, gone, out


def setting(cfg, margin=0.0):
    """The level's solid boxes, each grown by `margin`, and its route in the world."""
    ox, _, oz = cfg["origin"]
    extra = [((ox + TOWN_CORNER[0][0], 5.0, oz + TOWN_CORNER[0][2]),) + TOWN_CORNER[1:]] \
        if cfg["corner"] else []
    boxes = [(c, tuple(h + margin for h in half), yaw)
             for c, half, yaw in obstacles(cfg["template"], cfg["origin"], extra)]
    return boxes, [((ox + x, 0.0, oz + z), stop) for x, z, stop in cfg["route"]]


def observe(game, rec, workdir, data, level, names, every=False, won="Mission won"):
    """One look: None once the level is won (the recording then ends), else what look() gives
    with the camera and the player (None before the level shows them)."""
    seen, gone, out = look(game, rec, workdir, data, level, names, every)
    if won in out:
        rec.idle(240)
        return None
    if "Mission failed" in out:
        sys.exit("the player died at frame %d" % len(rec.frames))
    return seen, gone, out, seen.get("MainCamera"), seen.get("Player")


def shoot_and_steer(rec, fire, yaw_err, pitch_err):
    """A single round when `fire`, then a chunk of frames steering the sights."""
    if fire:
        rec.add(mouse_button("mousedown"))
        rec.add(mouse_button("mouseup"))
    for _ in range(CHUNK):
        motion = steer(yaw_err, pitch_err, CHUNK)
        rec.add(*([motion] if motion else []))


def play_level(game, workdir, level):
    cfg = LEVELS[level]
    if cfg.get("careful"):
        return play_careful(game, workdir, level)
    boxes, route = setting(cfg)
    names = cfg["enemies"] + cfg["targets"]
    data = shop_data(game, workdir)
    rec = Recording()
    rec.idle(240)  # the menu hands over to the level
    aim_gun_in_hand(rec)
    walking, spot, at_stop, quiet, since_shot, current = False, 0, False, 0, GAP, None
    while len(rec.frames) < 60 * 420:
        looked = observe(game, rec, workdir, data, level, names)
        if looked is None:
            return rec
        seen, gone, out, camera, player = looked
        if not camera or not player:
            rec.idle(CHUNK)
            continue
        px, _, pz = player["pos"]
        eye = (camera["pos"][0], max(camera["pos"][1], 1.9), camera["pos"][2])

        def aim_point(n, o):
            x, y, z = o["pos"]
            return (x, y + (1.0 if n in cfg["targets"] else CHEST), z)

        up = [(n, o) for n, o in seen.items() if n in names and o["active"] and n not in gone
              and math.hypot(o["pos"][0] - px, o["pos"][2] - pz) < REACH
              and not blocked(boxes, eye, aim_point(n, o))]
        charging = [(n, o) for n, o in up if n in cfg["enemies"] and
                    math.hypot(o["pos"][0] - px, o["pos"][2] - pz) < CLOSE]
        if not at_stop and not charging:
            goal = route[spot][0]
            dist = math.hypot(goal[0] - px, goal[2] - pz)
            yaw_err, _ = aim_at(camera, (goal[0], camera["pos"][1], goal[2]), player["pos"])
            want = dist > 0.5 and abs(yaw_err) < 25
            events = [] if want == walking else [key("keydown" if want else "keyup", "W")]
            walking = want
            for i in range(CHUNK):
                motion = steer(yaw_err, 0, CHUNK)
                rec.add(*(([motion] if motion else []) + (events if i == 0 else [])))
            since_shot += CHUNK
            if dist <= 0.5:
                if route[spot][1]:
                    at_stop, quiet = True, 0
                    if walking:
                        rec.add(key("keyup", "W"))
                        walking = False
                elif spot + 1 < len(route):
                    spot += 1
            print("frame %d: walking to %d, %.1f m, %d gone" % (len(rec.frames), spot, dist,
                                                                 len(gone)), file=sys.stderr)
            continue
        if walking:
            rec.add(key("keyup", "W"))
            walking = False
        pool = charging or up
        quiet = 0 if pool else quiet + 1
        if not pool:
            if quiet > QUIET and spot + 1 < len(route):
                spot, at_stop = spot + 1, False
            rec.idle(CHUNK * 2)
            since_shot += CHUNK * 2
            continue
        kept = [no for no in pool if no[0] == current]
        name, obj = kept[0] if kept else min(
            pool, key=lambda no: math.hypot(no[1]["pos"][0] - px, no[1]["pos"][2] - pz))
        current = name
        near = math.hypot(obj["pos"][0] - camera["pos"][0], obj["pos"][2] - camera["pos"][2]) < 1.5
        yaw_err, pitch_err = aim_at(camera, aim_point(name, obj), player["pos"] if near else None)
        gap = CLOSE_GAP if charging else GAP
        fire = abs(yaw_err) < 1.5 and abs(pitch_err) < 2.0 and since_shot >= gap
        shoot_and_steer(rec, fire, yaw_err, pitch_err)
        since_shot = (2 if fire else since_shot) + CHUNK
        print("frame %d: %s yaw %+.1f pitch %+.1f, %d gone" %
              (len(rec.frames), name, yaw_err, pitch_err, len(gone)), file=sys.stderr)
    sys.exit("no win within seven minutes of play")


STAND_EYE, CROUCH_EYE = 1.35, 1.0  # the aimed camera above the feet, standing and crouched
CROUCHED_BELOW = 1.2  # an aimed camera lower than this above the feet is a crouched player's
AIMED_WITHIN = 1.0  # the aimed camera is this close to the player; over the shoulder, further
AIM_HEIGHTS = (1.2, 1.55, 0.9)  # chest, then over a low wall, then under an edge
MARGIN = 0.15  # boxes grown by this for the sight test: a round grazing an edge is lost
CAREFUL_GAP = 18  # frames between single rounds
HIDE = 120  # frames crouched after being struck before looking out again
EXPOSED = 100  # frames standing at most before ducking again
CAREFUL_QUIET = 40  # looks with nobody in sight, even standing, before moving on
FAR = 22.0  # single rounds beyond this mostly miss: walk closer instead
PRESS_GAP = 20  # frames between presses of the crouch toggle, so one settles first
HEALTH = re.compile(r'(?:Shot by|Blow on the player from) "\w+": health (-?[\d.]+)')


def play_careful(game, workdir, level):
    """The stronghold's way: crouched behind the cover at each stop, standing only to shoot at
    whoever is in sight from a standing eye, ducking again once struck twice or after a few
    seconds up; grunts and brutes who charge are shot from wherever the player is. Whether the
    player crouches is read from the camera's height, and the toggle pressed until it agrees."""
    cfg = LEVELS[level]
    boxes, route = setting(cfg, MARGIN)
    names = cfg["enemies"]
    data = shop_data(game, workdir)
    if cfg.get("prefix"):
        rec = read(os.path.join(HERE, cfg["prefix"]))
        rec.add(touch("touchdown", *NEXT_TAP))
        rec.add(touch("touchup", *NEXT_TAP))
        rec.idle(240)  # the loading screen, then the level
        level = cfg["start"]
    else:
        rec = Recording()
        rec.idle(240)  # the menu hands over to the level
    aim_gun_in_hand(rec)
    walking, duck, spot, at_stop = False, False, 0, False
    quiet, since_shot, current, pressed, reaimed = 0, GAP, None, -PRESS_GAP, -PRESS_GAP
    crouched = False
    health, blows, struck, up_since, hide_until = 100.0, 0, 0, 0, 0
    while len(rec.frames) < 60 * 420:
        looked = observe(game, rec, workdir, data, level, names, every=True,
                         won=cfg.get("won", "Mission won"))
        if looked is None:
            return rec
        seen, gone, out, camera, player = looked
        if not camera or not player:
            rec.idle(CHUNK)
            continue
        now = len(rec.frames)
        levels = [float(v) for v in HEALTH.findall(out)]
        struck += len(levels) - blows
        blows = len(levels)
        health = levels[-1] if levels else health
        px, py, pz = player["pos"]
        # A reload lets the aimed view go though the button is held: press it again.
        aimed = math.hypot(camera["pos"][0] - px, camera["pos"][2] - pz) < AIMED_WITHIN
        if not aimed and now - reaimed >= PRESS_GAP:
            rec.add(mouse_button("mouseup", 1))
            rec.add(mouse_button("mousedown", 1))
            reaimed = now
        crouched = camera["pos"][1] - py < CROUCHED_BELOW if aimed else crouched

        def in_sight(eye_height):
            eye = (camera["pos"][0], py + eye_height, camera["pos"][2])
            found = []
            for n, o in seen.items():
                if n not in names or not o["active"] or n in gone:
                    continue
                x, y, z = o["pos"]
                if math.hypot(x - px, z - pz) > FAR:
                    continue
                for h in AIM_HEIGHTS:
                    if not blocked(boxes, eye, (x, y + h, z)):
                        found.append((n, o, (x, y + h, z)))
                        break
            return found

        standing_sight = in_sight(STAND_EYE)
        sight = in_sight(CROUCH_EYE) if crouched else standing_sight
        # Grunts and brutes on top of the player are shot whatever else is up; a gunman close
        # by is fought like any other, ducking when struck.
        charging = [t for t in sight + standing_sight if not t[0].startswith("Gunman")
                    and math.hypot(t[1]["pos"][0] - px, t[1]["pos"][2] - pz) < CLOSE]
        # Shot at on the way by one a standing eye sees: stop and fight him from here.
        shot_at = struck > 0 and standing_sight
        if not at_stop and not charging and not shot_at:
            duck = False
            goal = route[spot][0]
            dist = math.hypot(goal[0] - px, goal[2] - pz)
            yaw_err, _ = aim_at(camera, (goal[0], camera["pos"][1], goal[2]), player["pos"])
            want = dist > 0.5 and abs(yaw_err) < 25 and not crouched
            events = [] if want == walking else [key("keydown" if want else "keyup", "W")]
            walking = want
            if crouched and now - pressed >= PRESS_GAP:
                events += [key("keydown", "C")]
                pressed = now
            for i in range(CHUNK):
                motion = steer(yaw_err, 0, CHUNK)
                rec.add(*(([motion] if motion else []) + (events if i == 0 else []) +
                          ([key("keyup", "C")] if i == 1 and pressed == now else [])))
            since_shot += CHUNK
            if dist <= 0.5:
                if route[spot][1]:
                    at_stop, quiet, duck, hide_until = True, 0, True, now
                    if walking:
                        rec.add(key("keyup", "W"))
                        walking = False
                elif spot + 1 < len(route):
                    spot += 1
            print("frame %d: walking to %d, %.1f m, %d gone, health %.0f" %
                  (now, spot, dist, len(gone), health), file=sys.stderr)
            continue
        if walking:
            rec.add(key("keyup", "W"))
            walking = False
        if charging:
            duck = False  # up to shoot it over the cover, whoever else is up
        elif not duck and (struck >= 2 or now - up_since > EXPOSED):
            duck, hide_until = True, now + (HIDE if struck >= 2 else HIDE // 2)
        elif duck and not sight and standing_sight and now >= hide_until:
            duck, struck, up_since = False, 0, now  # look out over the cover
        if aimed and duck != crouched and now - pressed >= PRESS_GAP:
            rec.add(key("keydown", "C"))
            rec.add(key("keyup", "C"))
            pressed = now
        pool = charging or sight or standing_sight
        quiet = 0 if standing_sight or charging else quiet + 1
        if not pool:
            if quiet > CAREFUL_QUIET and spot + 1 < len(route):
                spot, at_stop = spot + 1, False
            rec.idle(CHUNK * 2)
            since_shot += CHUNK * 2
            print("frame %d: crouched %s, quiet %d, health %.0f" % (now, crouched, quiet, health),
                  file=sys.stderr)
            continue
        kept = [t for t in pool if t[0] == current]
        name, obj, point = kept[0] if kept else min(
            pool, key=lambda t: math.hypot(t[1]["pos"][0] - px, t[1]["pos"][2] - pz))
        current = name
        near = math.hypot(obj["pos"][0] - camera["pos"][0], obj["pos"][2] - camera["pos"][2]) < 1.5
        yaw_err, pitch_err = aim_at(camera, point, player["pos"] if near else None)
        gap = CLOSE_GAP if charging else CAREFUL_GAP
        # Fire only at one the sights reach from where the camera is now, once the sights are
        # within the body's width (a hit volume of about 0.35 m each side, 0.5 m up and down).
        can_fire = aimed and any(t[0] == name for t in sight)
        d = max(1.0, math.hypot(obj["pos"][0] - px, obj["pos"][2] - pz))
        yaw_ok = abs(yaw_err) < max(1.2, math.degrees(math.atan(0.35 / d)))
        pitch_ok = abs(pitch_err) < max(1.8, math.degrees(math.atan(0.5 / d)))
        fire = can_fire and yaw_ok and pitch_ok and since_shot >= gap
        shoot_and_steer(rec, fire, yaw_err, pitch_err)
        since_shot = (2 if fire else since_shot) + CHUNK
        print("frame %d: %s yaw %+.1f pitch %+.1f, %d gone, health %.0f%s" %
              (now, name, yaw_err, pitch_err, len(gone), health,
               " crouched" if crouched else ""), file=sys.stderr)
    sys.exit("no win within seven minutes of play")


def main():
    level = sys.argv[2] if len(sys.argv) == 3 and sys.argv[2] in LEVELS else \
        int(sys.argv[2]) if len(sys.argv) == 3 and sys.argv[2].isdigit() else None
    if level not in LEVELS:
        sys.exit(__doc__)
    sys.argv = sys.argv[:2]
    write_recording(lambda game, workdir: play_level(game, workdir, level), __doc__)


if __name__ == "__main__":
    main()
