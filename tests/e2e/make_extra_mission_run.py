#!/usr/bin/env python3
"""Writes extra_mission_run.rec by playing the extra mission from the menu against the real
game and its content server:

    python3 tests/e2e/make_extra_mission_run.py build/release/app/gritline build/release/bundles \\
        > tests/e2e/extra_mission_run.rec

scripts/serve-bundles serves the bundle folder on a free port. The recording taps EXTRA MISSIONS
in the menu, waits for the window to show the mission, taps PLAY, walks through the dock's gate
(which brings the smugglers out) and then, in a closed loop, aims at the nearest smuggler still
standing and fires short rifle bursts until the mission is won: the recording so far is replayed
headless, the game prints where the camera, the player and the smugglers are, and the next few
frames of input follow from that. Downloads finish in the frame after they start while input is
replayed, so the file replays to the same win. Use a release build, and write the file again after
changing the mission, the menu's layout, the enemies or the player.
"""
import math
import os
import re
import sys
import tempfile

from driver import aim as aim_at, replay_with, steer, take_rifle_and_aim
from recording import Recording, key, mouse_button, resize, tap
from with_bundle_server import start

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "..", "scripts", "serve-bundles")
SMUGGLERS = ["SmugglerLoop", "SmugglerQuay", "SmugglerEast", "SmugglerWest"]
CHUNK = 6  # frames added per look at the game
CHEST = 1.2  # aim height above a smuggler's feet
# A 1280 x 720 window: the menu's EXTRA MISSIONS button and the window's PLAY button.
EXTRA_BUTTON = (253, 600)
PLAY_BUTTON = (507, 520)


def run(game, rec, workdir, address):
    seen, out = replay_with(game, rec, workdir,
                            ["--bundle-url", address + "/extra_missions.bundle"],
                            ["MainCamera", "Player"] + SMUGGLERS)
    kills = sum(1 for line in out.splitlines() if line.strip().endswith("health0"))
    hits = len(re.findall(r"Agent \w+: \w+ -> hit", out))
    return seen, kills, hits, out


def aim(camera, player, guard):
    """Yaw and pitch errors toward a smuggler's chest, and its distance from the player."""
    gx, gy, gz = guard["pos"]
    cx, _, cz = camera["pos"]
    origin = player["pos"] if math.hypot(gx - cx, gz - cz) < 1.5 else None
    yaw_err, pitch_err = aim_at(camera, (gx, gy + CHEST, gz), origin)
    px, _, pz = player["pos"]
    return yaw_err, pitch_err, math.hypot(gx - px, gz - pz)


def start_mission(rec):
    """From the menu into the mission, through the gate."""
    rec.add(resize(1280, 720))
    rec.idle(30)
    tap(rec, *EXTRA_BUTTON)
    rec.idle(30)  # the window opens and the bundle comes in
    tap(rec, *PLAY_BUTTON)
    rec.idle(120)  # the mission loads and the instruction is typed
    rec.add(key("keydown", "W"))  # through the gate and on to the alarm line, 9 m ahead
    rec.idle(330)
    rec.add(key("keyup", "W"))


def win(game, workdir, address):
    rec = Recording()
    start_mission(rec)
    seen, _, _, out = run(game, rec, workdir, address)
    if "Loaded scene \"Dockside\"" not in out:
        sys.exit("the mission did not load from the window:\n" + out[-3000:])
    take_rifle_and_aim(rec)
    dead = set()
    kills = 0
    firing = False
    current = None
    last_hits, dry = 0, 0
    while len(rec.frames) < 60 * 240:
        seen, now_kills, hits, out = run(game, rec, workdir, address)
        if "Mission won" in out:
            rec.idle(240)
            return rec
        camera = seen.get("MainCamera")
        player = seen.get("Player")
        if not camera or not player:
            rec.idle(CHUNK)
            continue
        standing = [(n, g) for n, g in seen.items()
                    if n in SMUGGLERS and g["active"] and n not in dead]
        if now_kills > kills and standing:
            # The smuggler just killed is the one in the sights.
            dead.add(min(standing, key=lambda ng: abs(aim(camera, player, ng[1])[0]))[0])
            kills = now_kills
            continue
        if not standing:
            rec.idle(CHUNK)
            continue
        # Keep to the smuggler in the sights unless another comes much closer.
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


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    game = os.path.abspath(sys.argv[1])
    server, address = start(SERVE, os.path.abspath(sys.argv[2]))
    try:
        with tempfile.TemporaryDirectory() as workdir:
            rec = win(game, workdir, address)
    finally:
        server.terminate()
        server.wait(timeout=10)
    rec.write()


if __name__ == "__main__":
    main()
