#!/usr/bin/env python3
"""Writes the recorded wins of story levels 1 to 4 by playing each against the real game, then
pressing NEXT on the win panel:

    python3 tests/e2e/make_story_run.py build/release/app/gritline 1 > tests/e2e/level1_run.rec

Each level is a plan of steps: walk through points (the checkpoint gates), press a key, shoot
named objects until they break, fight named guards until they fall. The plan runs in a closed
loop: the recording so far is replayed headless from the menu on fresh data, the game prints
where the camera, the player and the plan's objects are (`--print-object`), and the driver adds
the next frames of keys, mouse motion and trigger clicks. The game is deterministic, so the file
replays to the same win. Use a release build, and write the files again after changing a level,
the player, the guards or the guns.
"""
import math
import os
import re
import sys
import tempfile

from driver import aim, replay, steer, wrap
from recording import Recording, key, mouse_button, mouse_move

NEXT_TAP = (440, 512)  # the win panel's NEXT button in the 1280 x 720 window
WALK_CHUNK = 20
AIM_CHUNK = 6
CHEST = 1.2
SHOT_GAP = 16  # frames between trigger clicks: a little over the pistol's 0.25 s
# Frames between careful shots: the pistol's spread grows with each shot and settles over about
# two seconds, so quick shots at small or far targets mostly stray.
STEADY_GAP = 100
MAGAZINE = 12  # rounds before a reload


def world(origin, x, z, y=0.0):
    return (origin[0] + x, y, origin[2] + z)


# Level group origins in "GamePlay".
L1, L2, L3, L4 = (-20, 0, -60), (20, 0, -60), (60, 0, -60), (-60, 0, -20)

PLANS = {
    1: dict(level=1, steps=[
        ("go", [world(L1, x, z) for x, z in
                [(0, -5), (-7, -1), (-11, 5), (-7, 10), (-2, 6), (3, 10), (-3.5, 9)]]),
        ("shoot", ["Roadblock%d" % i for i in range(8)], 0.6),
        ("fight", ["KidnapperWest", "KidnapperEast"]),
    ]),
    2: dict(level=2, shot_gap=STEADY_GAP, steps=[
        # Through the ammunition box beside the start: the crates take more rounds than a
        # magazine and the reserve.
        ("go", [world(L2, 1.8, -11.5), world(L2, 1.8, -8.0), world(L2, 0, -6)]),
        ("shoot", ["SupplyCrate%d" % i for i in range(8)], 0.5),
        ("shoot_spawned", "DroppedCrate", 0.45, 12),
        ("go", [world(L2, -4, 19)]),
        ("shoot", ["GetawayCar"], 0.8),
    ]),
    3: dict(level=3, steps=[
        ("go", [world(L3, -4, 0.4)]),
        ("press", "V"),
        ("wait", 90),
        ("go", [world(L3, -4, 4)]),
        ("shoot", ["LightNorth", "LightWest", "LightEast"], 0.0),
        ("fight", ["GuardYard", "GuardBoss", "GuardBack"]),
    ]),
    4: dict(level=4, steps=[
        ("go", [world(L4, x, z) for x, z in
                [(0, -8), (-7, -13), (-15, -7), (-16, -3), (-16, 3), (-9, 8), (-2, 16), (5, 20),
                 (12, 21), (18, 17), (17, 2), (7, -3), (4, -1)]]),
        ("shoot", ["TankA", "TankB"], 1.1),
    ]),
}


class Player:
    """The recording and what the last replay showed."""

    def __init__(self, game, workdir, level, names, shot_gap=SHOT_GAP):
        self.game, self.workdir, self.level = game, workdir, level
        self.shot_gap = shot_gap
        self.names = ["MainCamera", "Player", "Pistol"] + names
        self.rec = Recording()
        self.aiming = False
        self.seen, self.out = {}, ""
        self.last_shot, self.in_magazine = -shot_gap, MAGAZINE

    def look(self, extra=()):
        self.seen, self.out = replay(self.game, self.rec, self.workdir, self.level,
                                     self.names + list(extra))
        if os.environ.get("STORY_DUMP"):
            with open(os.environ["STORY_DUMP"], "w") as f:
                self.rec.write(f)
        return self.seen

    def won(self):
        return "Mission won" in self.out

    def frames(self):
        return len(self.rec.frames)

    def set_aim(self, on):
        if on != self.aiming:
            self.rec.add(mouse_button("mousedown" if on else "mouseup", 1))
            self.aiming = on

    def arm(self):
        """The pistol in hand: on a first launch the mission starts with it, else take it."""
        for _ in range(3):
            self.look()
            pistol = self.seen.get("Pistol")
            if pistol and pistol["active"]:
                return
            self.rec.add(key("keydown", "X"))
            self.rec.add(key("keyup", "X"))
            self.rec.idle(30)
        sys.exit("could not take the pistol")

    def go(self, points):
        """Runs through each point in turn, steering the camera's heading toward it."""
        self.set_aim(False)
        running = False
        for point in points:
            while True:
                seen = self.look()
                cam, me = seen.get("MainCamera"), seen.get("Player")
                if not cam or not me:
                    self.rec.idle(WALK_CHUNK)
                    continue
                px, _, pz = me["pos"]
                dist = math.hypot(point[0] - px, point[2] - pz)
                if dist < 1.0:
                    break
                yaw_err = wrap(math.degrees(math.atan2(point[0] - px, point[2] - pz)) - cam["yaw"])
                chunk = max(4, min(WALK_CHUNK, int(dist / 6.0 * 60 / 2)))
                if not running:
                    self.rec.add(key("keydown", "W"), key("keydown", "LeftShift"))
                    running = True
                for _ in range(chunk):
                    step = max(-30.0, min(30.0, yaw_err / 0.25 / chunk * 0.9))
                    self.rec.add(mouse_move(step, 0.0))
                print("frame %d: to (%.1f, %.1f), %.1f m, yaw %+.1f" %
                      (self.frames(), point[0], point[2], dist, yaw_err), file=sys.stderr)
                if self.frames() > 60 * 300:
                    sys.exit("lost on the way")
        self.rec.add(key("keyup", "W"), key("keyup", "LeftShift"))
        self.rec.idle(20)

    def fire_at(self, point, tolerance=1.2, fire=True):
        """One look's worth of aiming at a point and a click when the sights are on it (no click
        when `fire` is false)."""
        cam = self.seen.get("MainCamera")
        if not cam:
            self.rec.idle(AIM_CHUNK)
            return
        yaw_err, pitch_err = aim(cam, point)
        if self.in_magazine == 0:
            self.rec.add(key("keydown", "R"))
            self.rec.add(key("keyup", "R"))
            self.rec.idle(100)
            self.in_magazine = MAGAZINE
            return
        on = fire and abs(yaw_err) < tolerance and abs(pitch_err) < tolerance
        since = self.frames() - self.last_shot
        if on and since < self.shot_gap - AIM_CHUNK:
            # On target but the spread has not settled: hold still a while (one look).
            self.rec.idle(min(self.shot_gap - since - AIM_CHUNK, 30))
            return
        on = on and since >= self.shot_gap
        for i in range(AIM_CHUNK):
            motion = steer(yaw_err, pitch_err, AIM_CHUNK)
            events = [motion] if motion else []
            if on and i == 0:
                events.append(mouse_button("mousedown"))
                self.last_shot = self.frames()
                self.in_magazine -= 1
            elif on and i == 1:
                events.append(mouse_button("mouseup"))
            self.rec.add(*events)
        print("frame %d: yaw %+.1f pitch %+.1f%s" % (self.frames(), yaw_err, pitch_err,
                                                     " fire" if on else ""), file=sys.stderr)

    def closer(self, target, reach):
        """Walks toward a target that is farther than `reach` metres (the pistol strays)."""
        me = self.seen.get("Player")
        if not me:
            return False
        dx, dz = target[0] - me["pos"][0], target[2] - me["pos"][2]
        dist = math.hypot(dx, dz)
        if dist <= reach:
            return False
        self.go([(me["pos"][0] + dx * (1 - (reach - 1) / dist), 0,
                  me["pos"][2] + dz * (1 - (reach - 1) / dist))])
        self.set_aim(True)
        return True

    def shoot(self, names, height, reach=8.0):
        """Shoots each named object until it is gone (broken props are destroyed), from
        within `reach` metres."""
        self.set_aim(True)
        for name in names:
            while True:
                seen = self.look()
                target = seen.get(name)
                if not target or not target["active"] or self.won():
                    break
                if self.closer(target["pos"], reach):
                    continue
                x, y, z = target["pos"]
                self.fire_at((x, y + height, z), tolerance=1.0)
                if self.frames() > 60 * 300:
                    sys.exit("could not break " + name)

    def count(self):
        """The mission count the log reached so far."""
        counts = re.findall(r"mission count (\d+)", self.out)
        return int(counts[-1]) if counts else 0

    def shoot_spawned(self, name, height, until):
        """Shoots copies of a spawned template, the one printed each time, until the mission
        count reaches `until` (a copy left alone goes by itself, uncounted)."""
        self.set_aim(True)
        while True:
            seen = self.look()
            if self.count() >= until:
                return
            target = seen.get(name)
            if not target or not target["active"]:
                self.fire_at(world(L2, -1, 11, 1.0), fire=False)  # wait with the sights there
                continue
            x, y, z = target["pos"]
            self.fire_at((x, y + height, z), tolerance=0.9)
            if self.frames() > 60 * 300:
                sys.exit("could not break the spawned " + name)

    def fight(self, names):
        """Shoots the nearest guard still standing in the chest until every one is down."""
        self.set_aim(True)
        while True:
            seen = self.look()
            if self.won():
                return
            me = seen.get("Player")
            standing = [seen[n] for n in names if n in seen and seen[n]["active"]]
            dead = len(re.findall(r"health0\b", self.out))
            if dead >= len(names) or not standing or not me:
                if dead >= len(names):
                    return
                self.rec.idle(AIM_CHUNK)
                continue
            px, _, pz = me["pos"]
            guard = min(standing, key=lambda g: math.hypot(g["pos"][0] - px, g["pos"][2] - pz))
            x, y, z = guard["pos"]
            self.fire_at((x, y + CHEST, z), tolerance=1.5)
            if self.frames() > 60 * 300:
                sys.exit("the guards outlasted the player")

    def win_and_next(self):
        for _ in range(40):
            self.look()
            if self.won():
                break
            self.rec.idle(30)
        else:
            sys.exit("no win")
        self.set_aim(False)
        self.rec.idle(150)  # the win panel comes a second after the win
        x, y = NEXT_TAP
        self.rec.add("e touchdown 0 0 %s %s 0x0p+0 0x0p+0 0x0p+0 -" % (float(x).hex(), float(y).hex()))
        self.rec.add("e touchup 0 0 %s %s 0x0p+0 0x0p+0 0x0p+0 -" % (float(x).hex(), float(y).hex()))
        self.rec.idle(240)


def play(game, workdir, level):
    plan = PLANS[level]
    names = []
    for step in plan["steps"]:
        if step[0] in ("shoot", "fight"):
            names += step[1]
        elif step[0] == "shoot_spawned":
            names.append(step[1])
    p = Player(game, workdir, plan["level"], names, plan.get("shot_gap", SHOT_GAP))
    # The window's size first, as a real window reports it: taps on the panels are read in it.
    p.rec.add("e resize 0 0 1280 720 0 0 0 -")
    p.rec.idle(239)  # the menu hands over to the level
    p.arm()
    for step in plan["steps"]:
        kind = step[0]
        print("step", step, file=sys.stderr)
        if kind == "go":
            p.go(step[1])
        elif kind == "press":
            p.rec.add(key("keydown", step[1]))
            p.rec.add(key("keyup", step[1]))
        elif kind == "wait":
            p.rec.idle(step[1])
        elif kind == "shoot":
            p.shoot(step[1], step[2])
        elif kind == "shoot_spawned":
            p.shoot_spawned(step[1], step[2], step[3])
        elif kind == "fight":
            p.fight(step[1])
    p.win_and_next()
    return p.rec


def main():
    if len(sys.argv) != 3 or int(sys.argv[2]) not in PLANS:
        sys.exit(__doc__)
    game = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as workdir:
        rec = play(game, workdir, int(sys.argv[2]))
    rec.write()


if __name__ == "__main__":
    main()
