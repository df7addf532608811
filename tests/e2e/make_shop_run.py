#!/usr/bin/env python3
"""Writes shop_run.rec: on a first launch the player opens the gun shop, steps to the rifle, buys
it with the 500 coins of the first launch, chooses it, starts the story and fires once in level 0.

    python3 tests/e2e/make_shop_run.py build/release/app/gritline > tests/e2e/shop_run.rec

The menu's buttons are tapped where they sit in a 1280 x 720 window. The script replays what it
wrote and stops with an error unless the rifle was bought, carried into the level and fired
first. The depot's recordings start from the data this run leaves (make_mission_run.py).
"""
import os
import subprocess
import sys
import tempfile

from recording import Recording, mouse_button

STORY = (253, 280)
GUN_SHOP = (253, 493)
NEXT = (1197, 320)
BUY_OR_CHOOSE = (813, 655)  # one place: choosing shows where buying was once the gun is owned


def record():
    rec = Recording()
    rec.window()
    rec.idle(30)
    rec.tap(*GUN_SHOP)
    rec.tap(*NEXT)  # the rifle
    rec.tap(*BUY_OR_CHOOSE)
    rec.tap(*BUY_OR_CHOOSE)  # "SELECT & PLAY" goes back to the menu
    rec.tap(*STORY, wait=300)  # the loading bar, then level 0
    rec.add(mouse_button("mousedown"))
    rec.idle(3)
    rec.add(mouse_button("mouseup"))
    rec.idle(60)
    return rec


def check(game, rec):
    with tempfile.TemporaryDirectory() as workdir:
        path = os.path.join(workdir, "shop.rec")
        with open(path, "w") as f:
            rec.write(f)
        out = subprocess.run([game, "--headless", "--scene", "MainMenu", "--data-dir",
                              os.path.join(workdir, "data"), "--replay", path, "--verbose",
                              "--no-ads"],
                             capture_output=True, text=True)
        text = out.stdout + out.stderr
    for want in ("Loadout: bare hands, Pistol, Rifle; in hand: Rifle", "Rifle fired"):
        if want not in text:
            sys.exit("the run lacks \"%s\":\n%s" % (want, text[-3000:]))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rec = record()
    check(os.path.abspath(sys.argv[1]), rec)
    rec.write()


if __name__ == "__main__":
    main()
