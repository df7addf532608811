"""Driving a vehicle mission in a closed loop, for the scripts that write recordings: walk up to
the vehicle, get in with E, drive the route on the keyboard (W to drive, S to brake, A and D to
steer) and press CONTINUE on the completion banner. The recording so far is replayed headless,
the game prints where the player and the vehicle are (`--print-object`), and the driver adds the
next few frames of keys: the steering key towards the next point of the route while the vehicle
points more than a few degrees off it, the throttle while below the speed the next corner
allows."""
import math
import sys

from driver import Keys, click_at, drive_keys, heading_to, replay, walk_or_get_in, wrap
from recording import Recording

CHUNK = 8
# A click on the completion banner's CONTINUE button in the 1280 x 720 window.
CONTINUE = (640, 400)


def drive(game, workdir, level, vehicle, route, walking, corner=9.0, straight=16.0):
    """Plays a vehicle mission: W held while `walking(player position)` holds, then E, then the
    `route` of (x, z) world points to the finish and CONTINUE. Returns the recording."""
    rec = Recording()
    rec.window()
    rec.idle(239)  # the menu hands over to the level
    keys = Keys(rec)
    stage, target, last, clicked = "walk", 0, None, False
    while len(rec.frames) < 60 * 90:
        seen, out = replay(game, rec, workdir, level, ["Player", vehicle])
        if "Mission won" in out:
            rec.add(*keys.hold(set()))
            rec.idle(120)
            return rec
        if "lose marker" in out or "Out of time" in out:
            sys.exit("the drive failed at frame %d" % len(rec.frames))
        player, car = seen.get("Player"), seen.get(vehicle)
        if not player or not car:
            rec.idle(CHUNK)
            continue
        if stage == "walk":
            if walk_or_get_in(rec, keys, walking(player["pos"]), CHUNK):
                stage = "drive"
            continue
        if stage == "finish":
            if not clicked:
                rec.idle(30)  # the banner is up and the cursor free
                click_at(rec, *CONTINUE)
                clicked = True
            rec.idle(CHUNK)
            continue
        if "reached the win marker" in out:
            stage = "finish"
            rec.add(*keys.hold(set()))
            continue
        pos = car["pos"]
        speed = 0.0 if last is None else math.hypot(pos[0] - last[0], pos[2] - last[2]) * 60 / CHUNK
        last = pos
        while target < len(route) - 1 and math.hypot(route[target][0] - pos[0],
                                                     route[target][1] - pos[2]) < 6:
            target += 1
        goal = route[target]
        error = wrap(heading_to(pos, goal) - car["yaw"])
        ahead = math.hypot(goal[0] - pos[0], goal[1] - pos[2])
        turn = 0.0
        if target + 1 < len(route):
            turn = abs(wrap(heading_to((goal[0], 0, goal[1]), route[target + 1]) -
                            heading_to(pos, goal)))
        limit = corner if (turn > 40 and ahead < 18) or abs(error) > 30 else straight
        wanted = drive_keys(error, speed, limit)
        rec.add(*keys.hold(wanted))
        rec.idle(CHUNK - 1)
        print("frame %d: point %d, at %.1f %.1f, %.1f m/s, off by %+.0f deg, keys %s" %
              (len(rec.frames), target, pos[0], pos[2], speed, error, "".join(sorted(wanted))),
              file=sys.stderr)
    sys.exit("no win within 90 s of play")
