#!/usr/bin/env python3
"""Writes level0_touch_run.rec: the training level won with fingers only, on a 2340 x 1080
phone screen (the game started with --mobile --window 2340x1080):

    python3 tests/e2e/make_level0_touch_run.py > tests/e2e/level0_touch_run.rec

It plays the aim of level0_run.rec (make_level0_run.py, the closed-loop run with the mouse) on
the touch controls: one finger rests on the look area and drags half of each mouse motion (a
look-area pixel turns the view twice as far as a mouse pixel), the aim button is tapped where
the right mouse button went down, and a finger on the fire button stands for the left one. The
looking finger is lifted and put back near the middle in frames without motion, so it stays on
the screen. Write level0_run.rec first when the level changes, then this file from it.
"""
import os
import sys

from recording import Recording

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 2340, 1080
# Window pixels from the top-left corner. The HUD's canvas is 1080 units high, so a unit is a
# pixel; the right thumb's buttons are placed from the bottom-right corner.
LOOK = (WIDTH * 0.55, HEIGHT * 0.4)  # open ground of the look area
AIM = (WIDTH - 515, HEIGHT - 180)
FIRE = (WIDTH - 250, HEIGHT - 250)
LOOK_REACH = 400  # pixels from LOOK before the finger is put back
AIM_ID, FIRE_ID, FIRST_LOOK_ID = 1, 2, 10


def touch(kind, finger, x, y):
    return "e %s 0 %d %s %s 0x0p+0 0x0p+0 0x0p+0 -" % (kind, finger, float(x).hex(),
                                                        float(y).hex())


def frames_of(path):
    """The events of each frame of a recording, as lines."""
    frames, current = [], None
    for line in open(path):
        line = line.rstrip("\n")
        if line.startswith("frame "):
            current = []
            frames.append(current)
        elif line.startswith("e ") and current is not None:
            current.append(line)
    return frames


def convert(mouse_frames):
    rec = Recording()
    look_id, look = None, None
    for n, events in enumerate(mouse_frames):
        out = []
        if n == 0:
            out.append("e resize 0 0 %s %s 0x0p+0 0x0p+0 0x0p+0 -" %
                       (float(WIDTH).hex(), float(HEIGHT).hex()))
        moved = False
        for e in events:
            f = e.split()
            kind = f[1]
            if kind == "mousemove":
                dx, dy = float.fromhex(f[6]) / 2, float.fromhex(f[7]) / 2
                look = (look[0] + dx, look[1] + dy)
                out.append(touch("touchmove", look_id, *look))
                moved = True
            elif kind == "mousedown" and f[2] == "1":
                # The gun is in hand: the aim button toggles the aim on. The looking finger
                # goes down with it.
                out.append(touch("touchdown", AIM_ID, *AIM))
                look_id, look = FIRST_LOOK_ID, LOOK
                out.append(touch("touchdown", look_id, *look))
            elif kind in ("mousedown", "mouseup") and f[2] == "0":
                out.append(touch("touchdown" if kind == "mousedown" else "touchup", FIRE_ID,
                                 *FIRE))
            else:
                sys.exit("frame %d: no touch for '%s'" % (n, e))
        if look_id is not None and n > 0 and any("touchdown 0 %d " % AIM_ID in e
                                                 for e in rec.frames[-1]):
            out.append(touch("touchup", AIM_ID, *AIM))
        far = look and max(abs(look[0] - LOOK[0]), abs(look[1] - LOOK[1])) > LOOK_REACH
        if far and not moved:
            out.append(touch("touchup", look_id, *look))
            look_id, look = look_id + 1, LOOK
            out.append(touch("touchdown", look_id, *look))
        rec.add(*out)
    return rec


def main():
    rec = convert(frames_of(os.path.join(HERE, "level0_run.rec")))
    rec.write()


if __name__ == "__main__":
    main()
