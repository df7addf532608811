#!/usr/bin/env python3
"""How evenly an object moves on screen over a run: replays a recording headless with
`--trace-object`, takes the per-frame change of the object's drawn position and of its simulated
one (the pose of the last fixed step, which is what frames drew before drawn poses were blended
between steps) over a window of frames, and prints both spreads.

    python3 tools/judder/judder.py build/release/app/gritline MainCamera -- \\
        --scene TrainingGround --replay tests/e2e/player_run.rec

Options before the object name: --from N (first frame of the window, default 40), --frames N
(its length, default 120). Everything after "--" goes to the game.
"""
import math
import re
import statistics
import subprocess
import sys
import tempfile

LINE = re.compile(r'gritline: frame (\d+) "[^"]*" drawn (\S+) (\S+) (\S+) simulated (\S+) (\S+) (\S+)')


def spread(points):
    moves = [math.dist(a, b) for a, b in zip(points, points[1:])]
    mean = statistics.fmean(moves)
    sd = statistics.pstdev(moves)
    judder = statistics.fmean(abs(b - a) for a, b in zip(moves, moves[1:]))
    return dict(mean=mean, sd=sd, lo=min(moves), hi=max(moves), cv=sd / mean if mean else 0.0,
                still=sum(1 for m in moves if m < 1e-6), judder=judder)


def main():
    args = sys.argv[1:]
    game_args = args[args.index("--") + 1:] if "--" in args else []
    args = args[:args.index("--")] if "--" in args else args
    first, count = 40, 120
    while args and args[0] in ("--from", "--frames"):
        value = int(args[1])
        first, count = (value, count) if args[0] == "--from" else (first, value)
        args = args[2:]
    if len(args) != 2:
        sys.exit(__doc__)
    game, name = args
    with tempfile.TemporaryDirectory() as data:
        out = subprocess.run([game, "--headless", "--data-dir", data, "--trace-object", name] +
                             game_args, capture_output=True, text=True).stdout
    frames = {int(m.group(1)): [float(v) for v in m.groups()[1:]] for m in LINE.finditer(out)}
    window = [frames[f] for f in range(first, first + count + 1) if f in frames]
    if len(window) < count + 1:
        sys.exit("the run traced %d of the frames %d-%d" % (len(window), first, first + count))
    for label, points in (("simulated (before)", [w[3:] for w in window]),
                          ("drawn (after)", [w[:3] for w in window])):
        s = spread(points)
        print("%-19s judder %.2f mm; per-frame move %.2f mm on average, sd %.2f mm (%.0f %% of "
              "it), %.2f-%.2f mm, %d frames standing still" %
              (label, s["judder"] * 1e3, s["mean"] * 1e3, s["sd"] * 1e3, s["cv"] * 100,
               s["lo"] * 1e3, s["hi"] * 1e3, s["still"]))


if __name__ == "__main__":
    main()
