#!/usr/bin/env python3
"""Writes the depot level's two recordings by playing it against the real game.

    python3 tests/e2e/make_mission_run.py build/release/app/gritline win > tests/e2e/mission_win.rec
    python3 tests/e2e/make_mission_run.py build/release/app/gritline fail > tests/e2e/mission_fail.rec

Both start from the data the shop run leaves (the rifle bought and chosen, shop_run.rec), so the
rifle is in hand from the start. The win is found in a closed loop: the recording so far is replayed headless, the game prints
where the camera and the guards are, and the driver adds the next few frames of mouse motion and
trigger presses, aiming at the nearest guard still standing. The game is deterministic, so the
finished file replays to the same win. The fail run walks into the depot and stands there
without firing until the guards have beaten the player. Use a release build, and write the files again
after changing the level, the guards or the player.
"""
import sys

from driver import aim_gun_in_hand, fight_in_bursts, replay, shop_data, write_recording
from recording import Recording, key

GUARDS = ["GuardLoop", "GuardPingPong", "RoverEast", "RoverWest", "GunmanContainer", "GunmanKiosk"]


def look(game, workdir, data):
    return lambda rec: replay(game, rec, workdir, 5, ["MainCamera", "Player"] + GUARDS, data)


def win(game, workdir):
    data = shop_data(game, workdir)
    rec = Recording()
    rec.idle(240)  # the menu hands over to the level
    # Z goes back to the pistol when the rifle runs dry.
    return fight_in_bursts(rec, look(game, workdir, data), GUARDS, "Z", arm=aim_gun_in_hand)


def fail(game, workdir):
    data = shop_data(game, workdir)
    rec = Recording()
    rec.idle(240)
    rec.add(key("keydown", "W"))  # into the alarm at the depot's entrance
    rec.idle(150)
    rec.add(key("keyup", "W"))
    rec.idle(60 * 150)
    out = look(game, workdir, data)(rec)[1]
    if "Mission failed" not in out:
        sys.exit("the guards did not beat the player")
    return rec


if __name__ == "__main__":
    mode = sys.argv.pop() if len(sys.argv) == 3 else None
    write_recording({"win": win, "fail": fail}.get(mode), __doc__)
