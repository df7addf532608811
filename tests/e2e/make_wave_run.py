#!/usr/bin/env python3
"""Writes the wave mode's recorded run by playing it against the real game:

    python3 tests/e2e/make_wave_run.py build/release/app/gritline > tests/e2e/wave_run.rec

A first launch taps WAVE MODE in the menu and fights the first wave with the pistol it owns:
the recording so far is replayed headless on fresh data, the game prints where the camera, the
player and every wave enemy are (`--print-all`), and the driver adds the next frames of mouse
motion and trigger clicks, aimed at the nearest enemy standing. Once "WAVE 2" has started it
stops fighting; the second wave overruns the player, and a tap on the run-over panel's MENU
goes back to the menu, which shows the best wave. The game is deterministic, so the file
replays to the same run. Use a release build, and write the file again after changing the wave
mode, its enemies, the player or the pistol.
"""
import math
import os
import re
import subprocess
import sys
import tempfile

from driver import aim, steer, write_recording
from recording import Recording, key, mouse_button

KINDS = ["WaveWalker", "WaveRunner", "WaveBrute"]
LINE = re.compile(r'gritline: object "(\w+)" at (\S+) (\S+) (\S+) heading (\S+) pitch (\S+) '
                  r'active (\d)')
DIED = re.compile(r"(\w+) died at (\S+) (\S+) (\S+)")
WAVE_TAP = (253, 387)  # the menu's WAVE MODE button in the 1280 x 720 window
MENU_TAP = (767, 513)  # the run-over panel's MENU button
CHUNK = 4  # frames added per look at the game
CHEST = 1.25
# The pistol: 12 rounds a magazine, 0.25 s between shots, each shot adding 0.6 to a spread that
# shrinks by 0.8 of itself a second (per frame at 60 frames a second).
MAGAZINE = 12
FIRE_FRAMES = 16
RELOAD_FRAMES = 90
LOSS = 0.6
RECOVERY = 1 - 0.8 / 60
HALF_WIDTH = 0.3  # half the width of an enemy's body


def tap(rec, x, y):
    rec.add("e touchdown 0 0 %d %d 0 0 0 -" % (x, y))
    rec.add("e touchup 0 0 %d %d 0 0 0 -" % (x, y))


def run(game, rec, workdir):
    """Replays `rec` on fresh data; the objects printed (camera and player by name, the enemies
    still standing as a list: a body lies where its death was logged) and the whole output."""
    path = os.path.join(workdir, "prefix.rec")
    with open(path, "w") as f:
        rec.write(f)
    data = tempfile.mkdtemp(dir=workdir)
    args = [game, "--headless", "--scene", "MainMenu", "--data-dir", data, "--replay", path,
            "--verbose", "--print-object", "MainCamera", "--print-object", "Player"]
    for kind in KINDS:
        args += ["--print-all", kind]
    done = subprocess.run(args, capture_output=True, text=True)
    out = done.stdout + done.stderr
    named, enemies = {}, []
    bodies = [tuple(float(v) for v in m.groups()[1:4]) for m in DIED.finditer(out)]
    lying = lambda p: any(math.dist(p, b) < 0.05 for b in bodies)
    for m in LINE.finditer(out):
        x, y, z, yaw, pitch = (float(v) for v in m.groups()[1:6])
        seen = dict(pos=(x, y, z), yaw=yaw, pitch=pitch, active=m.group(7) == "1")
        if m.group(1) in KINDS:
            if not lying(seen["pos"]):
                enemies.append(seen)
        else:
            named[m.group(1)] = seen
    return named, enemies, out


def fight(game, workdir):
    rec = Recording()
    rec.add("e resize 0 0 1280 720 0 0 0 -")
    rec.idle(9)
    tap(rec, *WAVE_TAP)
    rec.idle(180 + 300)  # the loading panel, then the pause before the first wave
    rec.add(mouse_button("mousedown", 1))  # aim
    spread, since, loaded, shots = 0.0, FIRE_FRAMES, MAGAZINE, 0
    while len(rec.frames) < 60 * 150:
        named, enemies, out = run(game, rec, workdir)
        if "Wave 2 starts" in out:
            return rec
        if "Wave run over" in out:
            sys.exit("the player fell in the first wave")
        camera, player = named.get("MainCamera"), named.get("Player")
        standing = [e for e in enemies if e["active"]]
        if not camera or not player or not standing:
            rec.idle(4 * CHUNK)
            since += 4 * CHUNK
            spread *= RECOVERY ** (4 * CHUNK)
            continue
        px, _, pz = player["pos"]
        target = min(standing, key=lambda e: math.hypot(e["pos"][0] - px, e["pos"][2] - pz))
        tx, ty, tz = target["pos"]
        dist = math.hypot(tx - px, tz - pz)
        yaw_err, pitch_err = aim(camera, (tx, ty + CHEST, tz))
        if loaded == 0:
            rec.add(key("keydown", "R"))
            rec.add(key("keyup", "R"))
            rec.idle(RELOAD_FRAMES)
            loaded, since = MAGAZINE, since + RELOAD_FRAMES + 2
            spread *= RECOVERY ** (RELOAD_FRAMES + 2)
            continue
        # A shot goes where the camera looks, off by up to half the spread on each axis: fire
        # once it would land on the body, and no faster than the pistol's fire rate.
        tolerance = max(0.5, min(4.0, math.degrees(math.atan2(0.4 * HALF_WIDTH, dist))))
        aligned = abs(yaw_err) < tolerance and abs(pitch_err) < 2 * tolerance
        fire = (aligned and since >= FIRE_FRAMES and dist < 30 and
                0.5 * spread * dist <= HALF_WIDTH)
        # Until the next shot may go, look again only as often as the aim needs.
        frames = CHUNK
        if not fire:
            wait = max(FIRE_FRAMES - since, 0)
            if 0.5 * spread * dist > HALF_WIDTH:
                wait = max(wait, math.ceil(math.log(HALF_WIDTH / (0.5 * spread * dist)) /
                                           math.log(RECOVERY)))
            frames = max(CHUNK, min(4 * CHUNK, wait))
        for i in range(frames):
            motion = steer(yaw_err, pitch_err, frames)
            events = [motion] if motion else []
            if fire and i == 0:
                events.append(mouse_button("mousedown"))
                spread, since, loaded, shots = spread + LOSS, 0, loaded - 1, shots + 1
            if fire and i == 1:
                events.append(mouse_button("mouseup"))
            rec.add(*events)
            since += 1
            spread *= RECOVERY
        print("frame %d: %d standing, nearest at %.1f m, yaw %+.1f pitch %+.1f, shots %d" %
              (len(rec.frames), len(standing), dist, yaw_err, pitch_err, shots), file=sys.stderr)
    sys.exit("the first wave did not end within two and a half minutes")


def overrun(game, rec, workdir):
    """Stands still until the second wave has beaten the player, then goes back to the menu."""
    rec.add(mouse_button("mouseup", 1))
    while len(rec.frames) < 60 * 300:
        rec.idle(120)
        if "Wave run over" in run(game, rec, workdir)[2]:
            rec.idle(10)
            tap(rec, *MENU_TAP)
            rec.idle(240)
            out = run(game, rec, workdir)[2]
            if "Menu shows best wave 2" not in out:
                sys.exit("the menu did not show the best wave")
            return rec
    sys.exit("the second wave did not beat the player")


def play(game, workdir):
    return overrun(game, fight(game, workdir), workdir)


if __name__ == "__main__":
    write_recording(play, __doc__)
