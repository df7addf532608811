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
import os
import sys
import tempfile

from driver import fight_in_bursts, replay_with, take_rifle_and_aim
from recording import Recording, key, resize
from with_bundle_server import start

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "..", "scripts", "serve-bundles")
SMUGGLERS = ["SmugglerLoop", "SmugglerQuay", "SmugglerEast", "SmugglerWest"]
# A 1280 x 720 window: the menu's EXTRA MISSIONS button and the window's PLAY button.
EXTRA_BUTTON = (253, 600)
PLAY_BUTTON = (507, 520)


def look(game, workdir, address):
    return lambda rec: replay_with(game, rec, workdir,
                                   ["--bundle-url", address + "/extra_missions.bundle"],
                                   ["MainCamera", "Player"] + SMUGGLERS)


def start_mission(rec):
    """From the menu into the mission, through the gate."""
    rec.add(resize(1280, 720))
    rec.idle(30)
    rec.tap(*EXTRA_BUTTON)  # the window opens and the bundle comes in
    rec.tap(*PLAY_BUTTON, wait=120)  # the mission loads and the instruction is typed
    rec.add(key("keydown", "W"))  # through the gate and on to the alarm line, 9 m ahead
    rec.idle(330)
    rec.add(key("keyup", "W"))


def win(game, workdir, address):
    rec = Recording()
    start_mission(rec)
    out = look(game, workdir, address)(rec)[1]
    if "Loaded scene \"Dockside\"" not in out:
        sys.exit("the mission did not load from the window:\n" + out[-3000:])
    take_rifle_and_aim(rec)
    return fight_in_bursts(rec, look(game, workdir, address), SMUGGLERS, "X")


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
