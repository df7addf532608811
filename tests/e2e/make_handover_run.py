#!/usr/bin/env python3
"""Writes the hand-over level's recorded win (level 11) by playing it against the real game.

    python3 tests/e2e/make_handover_run.py build/release/app/gritline > tests/e2e/handover_win.rec

Played in a closed loop from a first launch (the pistol in hand): the recording so far is
replayed headless, the game prints where the camera, the player, the contact, the rifle he
hands over and the three gang members are, and the driver adds the next few frames of input.
It walks up to the contact, waits for the rifle, walks over it and picks it up (E), takes it in
hand (X) and aims, then walks up the street toward the nearest gang member until 10 m off and
shoots them one at a time as they come, as the depot's run does. Use a release build, and write the file again after changing the level, the gang, the
player or the guns.
"""
import math
import re
import sys

from driver import aim as aim_at, aim_and_fire, chest_aim, replay, steer, write_recording
from recording import Recording, key, mouse_button

LEVEL = 11
GANG = ["ThugA", "ThugB", "ThugC"]
CHUNK = 6
CHEST = 1.2
CLOSE = 10.0  # metres: nearer than this the player stands and shoots


def run(game, rec, workdir):
    seen, out = replay(game, rec, workdir, LEVEL,
                       ["MainCamera", "Player", "MeetMarker", "RiflePickup"] + GANG)
    dead = set(re.findall(r"Agent (Thug\w): \w+ -> death", out))
    return seen, dead, out


def walk_to(game, rec, workdir, name, reach, until=None):
    """Walks to the named object's place until within `reach` (or until `until(seen, out)`)."""
    walking = False
    while True:
        seen, dead, out = run(game, rec, workdir)
        camera, player, spot = seen["MainCamera"], seen["Player"], seen[name]["pos"]
        px, _, pz = player["pos"]
        dist = math.hypot(spot[0] - px, spot[2] - pz)
        if dist <= reach or (until and until(seen, out)):
            if walking:
                rec.add(key("keyup", "W"))
            return seen, out
        yaw_err, _ = aim_at(camera, (spot[0], camera["pos"][1], spot[2]), player["pos"])
        want = abs(yaw_err) < 30
        first = []
        if want != walking:
            first.append(key("keydown" if want else "keyup", "W"))
            walking = want
        frames = CHUNK if dist > 1.5 else 3
        for i in range(frames):
            motion = steer(yaw_err, 0, frames)
            rec.add(*(first if i == 0 else []), *([motion] if motion else []))
        print("frame %d: %.2f m to %s" % (len(rec.frames), dist, name), file=sys.stderr)


def play(game, workdir):
    rec = Recording()
    rec.idle(240)  # the menu hands over to the level
    walk_to(game, rec, workdir, "MeetMarker", 0.6)
    # The words, then the rifle at his feet three seconds after the arrival.
    for _ in range(60):
        seen, _, out = run(game, rec, workdir)
        if seen["RiflePickup"]["active"]:
            break
        rec.idle(CHUNK * 2)
    else:
        sys.exit("no rifle handed over")
    walk_to(game, rec, workdir, "RiflePickup", 0.4)
    rec.add(key("keydown", "E"))  # pick it up
    rec.add(key("keyup", "E"))
    rec.idle(20)
    rec.add(key("keydown", "X"))  # and take it in hand
    rec.add(key("keyup", "X"))
    rec.idle(40)
    seen, _, out = run(game, rec, workdir)
    if seen.get("RiflePickup", {}).get("active"):
        sys.exit("the rifle is still on the ground")
    rec.add(mouse_button("mousedown", 1))  # aim
    firing, walking, current = False, False, None
    while len(rec.frames) < 60 * 240:
        seen, dead, out = run(game, rec, workdir)
        if "Mission won" in out:
            rec.idle(240)
            return rec
        if "Mission failed" in out:
            sys.exit("the player died at frame %d" % len(rec.frames))
        camera, player = seen["MainCamera"], seen["Player"]
        standing = [(n, g) for n, g in seen.items() if n in GANG and g["active"] and n not in dead]
        if not standing:
            rec.idle(CHUNK)
            continue

        def bearing(g):
            return chest_aim(camera, player, g, CHEST)

        name, thug = min(standing, key=lambda ng: bearing(ng[1])[2] - (4.0 if ng[0] == current else 0))
        current = name
        yaw_err, pitch_err, dist = bearing(thug)
        on_target = abs(yaw_err) < 1.5 and abs(pitch_err) < 2.0
        # Closer up while the gang member is far: the rifle's scatter wastes rounds at 20 m.
        close_in = dist > CLOSE and abs(yaw_err) < 10
        walk = [key("keydown" if close_in else "keyup", "W")] if close_in != walking else []
        walking = close_in
        firing = aim_and_fire(rec, yaw_err, pitch_err, CHUNK, firing, on_target and not firing,
                              walk)
        print("frame %d: %s at %.1f m, yaw %+.1f pitch %+.1f, dead %d%s" %
              (len(rec.frames), name, dist, yaw_err, pitch_err, len(dead),
               " firing" if firing else ""), file=sys.stderr)
    sys.exit("no win within four minutes of play")


if __name__ == "__main__":
    write_recording(play, __doc__)
