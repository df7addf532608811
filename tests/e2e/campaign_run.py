#!/usr/bin/env python3
"""Plays the whole campaign from a first launch on one data folder, from the recorded wins beside
this file, and prints the stored level and coins after each step.

    python3 tests/e2e/campaign_run.py build/release/app/gritline [--data-dir DIR] [--from N]

Each level starts the way the menu's story button starts it (`--level` with the stored level,
which the script checks first), so a level is only played once the one before it was won on the
same data. Between levels the gun shop is used as a player would: the rifle is bought once level
4 is won, and before each level the gun its recording was made with is chosen (first-launch
recordings hold the pistol, the later fights the rifle). Not part of CI: it takes a few minutes
and stops at the first level whose recording no longer wins.
"""
import argparse
import os
import re
import sqlite3
import subprocess
import sys
import tempfile

from recording import Recording

HERE = os.path.dirname(os.path.abspath(__file__))

GUN_SHOP, NEXT_GUN, BUY_OR_CHOOSE = (253, 493), (1197, 320), (813, 655)

# (level, recording, gun in hand when it was recorded). The shop run between levels 4 and 5
# buys the rifle.
CAMPAIGN = [
    (0, "level0_run.rec", "Pistol"), (1, "level1_run.rec", "Pistol"),
    (2, "level2_run.rec", "Pistol"), (3, "level3_run.rec", "Pistol"),
    (4, "level4_run.rec", "Pistol"), ("shop", "shop_run.rec", None),
    (5, "mission_win.rec", "Rifle"), (6, "drive_win.rec", "Pistol"),
    (7, "yard_win.rec", "Rifle"), (8, "chase_win.rec", "Pistol"),
    (9, "holdout_win.rec", "Rifle"), (10, "flee_win.rec", "Pistol"),
    (11, "handover_win.rec", "Pistol"), (12, "ledger_win.rec", "Pistol"),
    (13, "compound_win.rec", "Rifle"), (14, "courier_win.rec", "Pistol"),
    (15, "stronghold_win.rec", "Rifle"), (16, "fuel_dump_win.rec", "Rifle"),
    (17, "depot_win.rec", "Pistol"), (18, "stunt_win.rec", "Pistol"),
    (19, "last_stand_win.rec", "Rifle"),
]
WON = re.compile(r"Mission won: level (\d+) stored, (\d+) coins")
IN_HAND = re.compile(r"Loadout: [^\n]*in hand: (\w+)")
RAN = re.compile(r"gritline: ran (\d+) frames")


def stored(data):
    """The stored level and coins, as the game keeps them."""
    with sqlite3.connect(os.path.join(data, "progress.db")) as db:
        rows = dict(db.execute("select key, value from kv where key in ('Levels', 'Coins')"))
    return int(rows.get("Levels", 0)), int(rows.get("Coins", 0))


def run(game, data, recording, extra):
    args = [game, "--headless", "--scene", "MainMenu", "--data-dir", data, "--replay", recording,
            "--verbose", "--no-ads"] + extra
    done = subprocess.run(args, capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def choose_gun(game, data, workdir, gun):
    """Opens the gun shop from the menu and chooses `gun` (owned already): the pistol is the
    shop's first gun, the rifle the next."""
    rec = Recording()
    rec.window()
    rec.idle(30)
    rec.tap(*GUN_SHOP)
    if gun == "Rifle":
        rec.tap(*NEXT_GUN)
    rec.tap(*BUY_OR_CHOOSE)  # "SELECT & PLAY" goes back to the menu
    rec.idle(30)
    path = os.path.join(workdir, "choose_%s.rec" % gun.lower())
    with open(path, "w") as f:
        rec.write(f)
    code, out = run(game, data, path, [])
    if code != 0:
        sys.exit("choosing the %s failed:\n%s" % (gun, out[-2000:]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game")
    parser.add_argument("--data-dir", help="the data folder (a new one by default); it must be "
                        "empty, or hold the progress of the levels before --from")
    parser.add_argument("--from", dest="start", type=int, default=0,
                        help="the first level to play, on data that has it stored")
    opts = parser.parse_args()
    game = os.path.abspath(opts.game)
    workdir = tempfile.mkdtemp(prefix="campaign-")
    data = os.path.abspath(opts.data_dir or os.path.join(workdir, "data"))
    print("data folder: %s" % data)
    chosen = None
    started = opts.start == 0
    for level, name, gun in CAMPAIGN:
        if not started:
            started = level == opts.start
            if not started:
                continue
        path = os.path.join(HERE, name)
        if not os.path.exists(path):
            sys.exit("%s: no recording %s yet" % (level, name))
        if level == "shop":
            code, out = run(game, data, path, [])
            chosen = (IN_HAND.findall(out) or [None])[-1]
            lv, coins = stored(data)
            print("gun shop: rifle bought, %s in hand; stored level %d, %d coins" %
                  (chosen, lv, coins))
            continue
        before = stored(data)[0] if os.path.exists(os.path.join(data, "progress.db")) else 0
        if before != level:
            sys.exit("level %d: the data holds level %d" % (level, before))
        if gun != chosen and level > 4:
            choose_gun(game, data, workdir, gun)
        code, out = run(game, data, path, ["--level", str(level)])
        chosen = (IN_HAND.findall(out) or [chosen])[-1]
        won = WON.findall(out)
        frames = int((RAN.findall(out) or ["0"])[-1])
        lv, coins = stored(data)
        print("level %2d (%s, %s in hand, %d:%02d of play): %s; stored level %d, %d coins" % (
            level, name, chosen, frames // 3600, frames // 60 % 60,
            "won" if won and int(won[0][0]) == level + 1 else "NOT WON", lv, coins))
        if code != 0 or not won or lv != level + 1:
            errors = [line for line in out.splitlines() if "[error]" in line or "failed" in line]
            sys.exit("level %d was not won (exit %d):\n%s" % (level, code,
                                                             "\n".join(errors[-10:])))
    print("campaign complete: stored level %d, %d coins" % stored(data))


if __name__ == "__main__":
    main()
