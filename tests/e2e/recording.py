"""Building input recordings for end-to-end runs: frames of plain input events at 60 frames a
second, in the engine's recording format. Key codes are read from the engine's key list, so the
files follow the engine."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EVENTS = os.path.join(HERE, "..", "..", "engine", "input", "input_event.h")


def key_codes():
    text = open(EVENTS).read()
    block = text[text.index("#define GRIT_INPUT_KEYS"):text.index("// clang-format on")]
    names = re.findall(r'KEY\((\w+), "', block)
    return {n: i for i, n in enumerate(names)}


KEYS = key_codes()
DT = (1.0 / 60.0).hex()


class Recording:
    def __init__(self):
        self.frames = []

    def idle(self, n):
        self.frames.extend([[]] * n)

    def add(self, *events):
        self.frames.append(list(events))

    def window(self, width=1280, height=720):
        """A frame telling the game the window's size, so that taps land where they are meant."""
        self.add("e resize 0 0 %s %s 0x0p+0 0x0p+0 0x0p+0 -" %
                 (float(width).hex(), float(height).hex()))

    def tap(self, x, y, wait=30):
        """A finger tap at window pixel (x, y), then `wait` idle frames."""
        self.add(touch("touchdown", x, y))
        self.add(touch("touchup", x, y))
        self.idle(wait)

    def write(self, out=sys.stdout):
        out.write("gritline-input-recording 1\n")
        for events in self.frames:
            out.write("frame %s %d\n" % (DT, len(events)))
            for e in events:
                out.write(e + "\n")
        out.write("end %d\n" % len(self.frames))


def read(path):
    """A recording written earlier, to be played on from its end."""
    rec = Recording()
    lines = iter(open(path).read().splitlines()[1:])
    for line in lines:
        if line.startswith("frame "):
            rec.add(*[next(lines) for _ in range(int(line.split()[2]))])
    return rec


def key(kind, name):
    return "e %s %d 0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 -" % (kind, KEYS[name])


def mouse_button(kind, button=0):
    """A mouse button event; button 0 is the left one, 1 the right one."""
    return "e %s %d 0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 -" % (kind, button)


def touch(kind, x, y):
    """A finger (id 0) going down or up at window pixel (x, y) from the top-left corner."""
    return "e %s 0 0 %s %s 0x0p+0 0x0p+0 0x0p+0 -" % (kind, float(x).hex(), float(y).hex())


def mouse_at(kind, x, y):
    """A mouse event ("mousemove", "mousedown", "mouseup") at window pixel (x, y) from the top
    left."""
    return "e %s 0 0 %s %s 0x0p+0 0x0p+0 0x0p+0 -" % (kind, float(x).hex(), float(y).hex())


def mouse_move(dx, dy=0.0):
    return "e mousemove 0 0 0x0p+0 0x0p+0 %s %s 0x0p+0 -" % (float(dx).hex(), float(dy).hex())


def resize(width, height):
    """The window's size, for the UI to map touches (the first frame of a menu recording)."""
    return "e resize 0 0 %d %d 0 0 0 -" % (width, height)
