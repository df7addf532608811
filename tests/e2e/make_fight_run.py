#!/usr/bin/env python3
"""Writes the recorded win of a level fought on foot: the compound (13), the stronghold (15),
the fuel dump (16) or the last stand (19).

    python3 tests/e2e/make_fight_run.py build/release/app/gritline 13 > tests/e2e/compound_win.rec

From the data the shop run leaves (the rifle bought and chosen), in a closed loop like the
yard's (make_yard_run.py): the recording so far is replayed headless, the game prints where the
camera, the player, the enemies and the targets are, and the driver adds the next frames of
input. The player walks the level's route from cover to cover; at each stop it shoots what the
sights can reach (judged against the level's walls, containers and crates): whoever charges it
first, then the nearest in the sights, single aimed rounds a little apart so the scatter
settles. When nothing has been in sight for a while it moves on. Use a release build, and
write the file again after changing the level, the enemies, the player or the guns.
"""
import math
import re
import sys

from driver import aim as aim_at, aim_gun_in_hand, replay, shop_data, steer, write_recording
from fight import blocked, obstacles
from recording import Recording, key, mouse_button

# Per level: the group's place in its scene, the template, the extra boxes (the town building in
# the group's north-east corner in "GamePlay"), the enemies and targets by name, and the route
# in the group's space as (x, z, stop) where the player fights at a stop.
TOWN_CORNER = ((12.0, 5.0, 12.0), (4.0, 5.0, 4.0), 0.0)
LEVELS = {
    13: dict(origin=(-20.0, 0.0, 60.0), template="level13_compound.json", corner=True,
             enemies=["GunmanGate", "GunmanYard", "GunmanNorth", "GruntA", "GruntB", "GruntC",
                      "BruteA", "BruteB"], targets=[],
             route=[(1.5, -15, False), (-5, -12, True), (5, -11.5, True), (0, -8, False),
                    (-3, -5, True), (-4, 0, True), (0, 8, True)]),
    15: dict(origin=(60.0, 0.0, 60.0), template="level15_stronghold.json", corner=True,
             enemies=["GunmanA", "GunmanB", "GunmanC", "GunmanD", "GunmanE", "GruntA", "GruntB",
                      "GruntC", "BruteA", "BruteB"], targets=[],
             route=[(1.5, -15, False), (0, -14, True), (-3, -14.6, False), (-5, -11, True),
                    (-1, -3.2, False), (0, -3, True), (-9, 4, True), (0, 9.5, True)]),
    16: dict(origin=(-30.0, 0.0, 15.0), template="level16_fuel_dump.json", corner=False,
             enemies=["HandA", "HandB", "HandC", "HandD", "HandE", "Foreman"],
             targets=["TankWest", "TankEast"],
             route=[(1.5, -15, False), (0, -10, True), (0, 0, True)]),
    19: dict(origin=(45.0, 0.0, -40.0), template="level19_last_stand.json", corner=False,
             enemies=["GunmanA", "GunmanB", "GunmanC", "GunmanD", "GunmanE", "GunmanF", "GruntA",
                      "GruntB", "GruntC", "GruntD", "BruteA", "BruteB", "BruteBoss"], targets=[],
             route=[(1.5, -15, False), (0, -14, True), (-3, -14.6, False), (-5, -11, True),
                    (-1, -3.2, False), (0, -3, True), (-10, -6.5, False), (-9, 4, True),
                    (0, 9.5, True)]),
}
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


def look(game, rec, workdir, data, level, names):
    seen, out = replay(game, rec, workdir, level, ["MainCamera", "Player"] + names, data)
    gone = set(DEATH.findall(out)) | set(BROKE.findall(out)) | set(WAVE_DEATH.findall(out))
    return seen, gone, out


def play_level(game, workdir, level):
    cfg = LEVELS[level]
    ox, _, oz = cfg["origin"]
    extra = [((ox + TOWN_CORNER[0][0], 5.0, oz + TOWN_CORNER[0][2]),) + TOWN_CORNER[1:]] \
        if cfg["corner"] else []
    boxes = obstacles(cfg["template"], cfg["origin"], extra)
    route = [((ox + x, 0.0, oz + z), stop) for x, z, stop in cfg["route"]]
    names = cfg["enemies"] + cfg["targets"]
    data = shop_data(game, workdir)
    rec = Recording()
    rec.idle(240)  # the menu hands over to the level
    aim_gun_in_hand(rec)
    walking, spot, at_stop, quiet, since_shot, current = False, 0, False, 0, GAP, None
    while len(rec.frames) < 60 * 420:
        seen, gone, out = look(game, rec, workdir, data, level, names)
        if "Mission won" in out:
            rec.idle(240)
            return rec
        if "Mission failed" in out:
            sys.exit("the player died at frame %d" % len(rec.frames))
        camera, player = seen.get("MainCamera"), seen.get("Player")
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
        if abs(yaw_err) < 1.5 and abs(pitch_err) < 2.0 and since_shot >= gap:
            rec.add(mouse_button("mousedown"))
            rec.add(mouse_button("mouseup"))
            since_shot = 2
        for i in range(CHUNK):
            motion = steer(yaw_err, pitch_err, CHUNK)
            rec.add(*([motion] if motion else []))
        since_shot += CHUNK
        print("frame %d: %s yaw %+.1f pitch %+.1f, %d gone" %
              (len(rec.frames), name, yaw_err, pitch_err, len(gone)), file=sys.stderr)
    sys.exit("no win within seven minutes of play")


def main():
    if len(sys.argv) != 3 or int(sys.argv[2]) not in LEVELS:
        sys.exit(__doc__)
    level = int(sys.argv[2])
    sys.argv = sys.argv[:2]
    write_recording(lambda game, workdir: play_level(game, workdir, level), __doc__)


if __name__ == "__main__":
    main()
