"""Fighting in a walled level, for the scripts that write recordings: the level's solid boxes
read from its template, and whether a line of sight passes through one of them."""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
LEVELS = os.path.join(HERE, "..", "..", "content", "templates", "levels")
CRATE = (1.2, 1.5, 1.2)  # the levels' crates: the prop template scaled


def obstacles(template, origin, extra=()):
    """The level's solid boxes in the world as (centre, half size, yaw in degrees): the walls,
    containers and crates among the top-level objects of `template` (a file under
    content/templates/levels) placed at `origin`, and the `extra` boxes given."""
    boxes = list(extra)
    for o in json.load(open(os.path.join(LEVELS, template)))["object"]["children"]:
        if "position" not in o:
            continue  # the prompt, the clocks and groups
        x, y, z = o["position"]
        yaw = o.get("rotation", [0, 0, 0])[1]
        if o.get("template", "").endswith("crate.json"):
            size, y = CRATE, CRATE[1] / 2
        elif any(c["type"] == "BoxCollider" and not c["fields"].get("isTrigger")
                 for c in o.get("components", [])) and o.get("layer") != 14:
            size = o["scale"]
        else:
            continue
        boxes.append(((x + origin[0], y, z + origin[2]), tuple(v / 2 for v in size), yaw))
    return boxes


def blocked(boxes, a, b):
    """Whether the segment a-b passes through one of the boxes (slab test in each box's own
    frame)."""
    for (cx, cy, cz), (hx, hy, hz), yaw in boxes:
        r = math.radians(yaw)
        def local(p):
            dx, dz = p[0] - cx, p[2] - cz
            # Undo the box's turn about y (a positive turn takes +z toward +x).
            return (dx * math.cos(r) - dz * math.sin(r), p[1] - cy, dx * math.sin(r) + dz * math.cos(r))
        p, q = local(a), local(b)
        t0, t1 = 0.0, 1.0
        for i, h in enumerate((hx, hy, hz)):
            d = q[i] - p[i]
            if abs(d) < 1e-9:
                if abs(p[i]) > h:
                    break
                continue
            ta, tb = (-h - p[i]) / d, (h - p[i]) / d
            t0, t1 = max(t0, min(ta, tb)), min(t1, max(ta, tb))
            if t0 > t1:
                break
        else:
            return True
    return False
