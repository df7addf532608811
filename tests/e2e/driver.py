"""Playing a level against the real game in a closed loop, for the scripts that write recordings:
the recording so far is replayed headless, the game prints where the named objects are
(`--print-object`), and the script decides the next few frames of input from that."""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

from recording import key, mouse_at, mouse_button, mouse_move

HERE = os.path.dirname(os.path.abspath(__file__))

LINE = re.compile(r'gritline: object "(\w+)" at (\S+) (\S+) (\S+) heading (\S+) pitch (\S+) active (\d)')
DEG_PER_PX = 0.25  # camera turn per pixel of mouse motion at 60 frames a second


def replay(game, rec, workdir, level, objects, data_from=None):
    """Replays `rec` from the menu with `level` chosen and a fresh data folder (a copy of
    `data_from` when given). Returns the printed objects by name (pos, yaw, pitch, active) and
    the whole output, log included."""
    return replay_with(game, rec, workdir, ["--level", str(level)], objects, data_from)


def replay_with(game, rec, workdir, extra, objects, data_from=None):
    """Replays `rec` from the menu with `extra` arguments, as replay()."""
    path = os.path.join(workdir, "prefix.rec")
    with open(path, "w") as f:
        rec.write(f)
    data = tempfile.mkdtemp(dir=workdir)
    if data_from:
        shutil.copytree(data_from, data, dirs_exist_ok=True)
    # Without ads: an interstitial would hold the game at the win, and whether one shows
    # depends on the machine's network.
    args = [game, "--headless", "--scene", "MainMenu", "--data-dir", data, "--replay", path,
            "--verbose", "--no-ads"] + extra
    for name in objects:
        args += ["--print-object", name]
    done = subprocess.run(args, capture_output=True, text=True)
    out = done.stdout + done.stderr
    seen = {}
    for m in LINE.finditer(out):
        x, y, z, yaw, pitch = (float(v) for v in m.groups()[1:6])
        seen[m.group(1)] = dict(pos=(x, y, z), yaw=yaw, pitch=pitch, active=m.group(7) == "1")
    return seen, out


def wrap(angle):
    return (angle + 180.0) % 360.0 - 180.0


def aim(camera, point, origin=None):
    """Yaw and pitch errors of the camera toward a world point; shots follow the camera's ray,
    so the bearing is taken from the camera unless another origin is given."""
    ox, oy, oz = camera["pos"]
    if origin is not None:
        ox, _, oz = origin
    dx, dz = point[0] - ox, point[2] - oz
    flat = math.hypot(dx, dz)
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(oy - point[1], max(flat, 1.0)))
    return wrap(yaw - camera["yaw"]), wrap(pitch - camera["pitch"])


def steer(yaw_err, pitch_err, frames):
    """The mouse motion of one frame that closes most of the error over `frames` frames, or
    None when there is nothing to correct."""
    step_x = max(-40.0, min(40.0, yaw_err / DEG_PER_PX / frames * 0.8))
    step_y = max(-20.0, min(20.0, pitch_err / DEG_PER_PX / frames * 0.8))
    if abs(step_x) > 0.05 or abs(step_y) > 0.05:
        return mouse_move(step_x, step_y)
    return None


def aim_gun_in_hand(rec):
    """Hold the aim button: a level starts with the gun chosen in the shop in hand."""
    rec.add(mouse_button("mousedown", 1))


class Keys:
    """The keys held, changed only when asked for a new set."""

    def __init__(self, rec):
        self.rec = rec
        self.down = set()

    def hold(self, wanted):
        events = [key("keyup", k) for k in sorted(self.down - wanted)]
        events += [key("keydown", k) for k in sorted(wanted - self.down)]
        self.down = set(wanted)
        return events


def heading_to(pos, point):
    """The heading in degrees from a world position to a point given as (x, z)."""
    return math.degrees(math.atan2(point[0] - pos[0], point[1] - pos[2]))


def drive_keys(error, speed, limit, slack=3.0):
    """The keys for a car off its heading by `error` degrees at `speed` m/s: steer towards it,
    drive below `limit`, brake once more than `slack` above it."""
    wanted = set()
    if abs(error) > 4:
        wanted.add("D" if error > 0 else "A")
    if speed < limit:
        wanted.add("W")
    elif speed > limit + slack:
        wanted.add("S")
    return wanted


def get_in(rec, keys):
    """Stops walking and presses E beside a vehicle."""
    rec.add(*keys.hold(set()))
    rec.idle(10)
    rec.add(key("keydown", "E"))
    rec.add(key("keyup", "E"))
    rec.idle(10)


def walk_or_get_in(rec, keys, still_walking, chunk):
    """One chunk of the walk to a vehicle: W held while `still_walking`, else get in. True once
    the player got in."""
    if still_walking:
        rec.add(*keys.hold({"W"}))
        rec.idle(chunk - 1)
        return False
    get_in(rec, keys)
    return True


def click_at(rec, x, y):
    """Moves the free cursor to window pixel (x, y) and clicks there."""
    rec.add(mouse_at("mousemove", x, y))
    rec.add(mouse_at("mousedown", x, y))
    rec.add(mouse_at("mouseup", x, y))


def take_rifle_and_aim(rec):
    """Bare hands -> pistol -> rifle, then hold the aim button (a fresh data folder, where the
    gun in hand is not the one wanted)."""
    for _ in range(2):
        rec.add(key("keydown", "X"))
        rec.add(key("keyup", "X"))
        rec.idle(30)
    rec.add(mouse_button("mousedown", 1))


def chest_aim(camera, player, enemy, chest):
    """Yaw and pitch errors toward an enemy's chest, `chest` above its feet, and its distance from
    the player. An enemy right by the camera is aimed at from the player, whose bearing to it is
    clearer."""
    gx, gy, gz = enemy["pos"]
    cx, _, cz = camera["pos"]
    origin = player["pos"] if math.hypot(gx - cx, gz - cz) < 1.5 else None
    yaw_err, pitch_err = aim(camera, (gx, gy + chest, gz), origin)
    px, _, pz = player["pos"]
    return yaw_err, pitch_err, math.hypot(gx - px, gz - pz)


HIT = re.compile(r"Agent \w+: \w+ -> hit")
DEATH = re.compile(r"Agent (\w+): \w+ -> death")


def aim_and_fire(rec, yaw_err, pitch_err, chunk, firing, burst, first=()):
    """A chunk of frames steering the sights by the errors given; on its first frame the
    trigger is pressed or let go when `burst` differs from `firing`, and the `first` events
    follow. Returns whether the trigger is held afterwards."""
    for i in range(chunk):
        motion = steer(yaw_err, pitch_err, chunk)
        events = [motion] if motion else []
        if i == 0:
            if burst != firing:
                events.append(mouse_button("mousedown" if burst else "mouseup"))
                firing = burst
            events += list(first)
        rec.add(*events)
    return firing


def fight_in_bursts(rec, look, enemies, other_gun, arm=None, chunk=6, chest=1.2):
    """Fights until the mission is won: aims at the nearest enemy still standing and fires short
    bursts, every other look, so the spread settles between them. `look(rec)` replays the
    recording so far and returns (printed objects, output). `arm(rec)`, when given, readies the
    gun once the camera and the player are first seen. Half a minute of bursts without a hit
    means the gun in hand is empty: the key `other_gun` changes it."""
    armed = arm is None
    firing = False
    current = None
    last_hits, dry = 0, 0
    while len(rec.frames) < 60 * 240:
        seen, out = look(rec)
        # Who died is read from the agents' own state lines, not guessed from the enemy in the
        # sights at each "health0" line: a guess can take a living enemy for dead, and the
        # fight then waits for nobody.
        dead = set(DEATH.findall(out))
        kills = len(dead)
        hits = len(HIT.findall(out))
        if "Mission won" in out:
            rec.idle(240)
            return rec
        camera = seen.get("MainCamera")
        player = seen.get("Player")
        if not camera or not player:
            rec.idle(chunk)
            continue
        if not armed:
            arm(rec)
            armed = True
            continue

        def sight(enemy):
            return chest_aim(camera, player, enemy, chest)

        standing = [(n, g) for n, g in seen.items()
                    if n in enemies and g["active"] and n not in dead]
        if not standing:
            rec.idle(chunk)
            continue
        # Keep to the enemy in the sights unless another comes much closer.
        name, enemy = min(standing, key=lambda ng: sight(ng[1])[2] -
                          (4.0 if ng[0] == current else 0.0))
        current = name
        yaw_err, pitch_err, dist = sight(enemy)
        on_target = abs(yaw_err) < 2.0 and abs(pitch_err) < 2.5 and dist < 30
        if hits > last_hits:
            last_hits, dry = hits, 0
        elif firing:
            dry += 1
        if dry > 30:
            rec.add(mouse_button("mouseup"))
            rec.add(key("keydown", other_gun))
            rec.add(key("keyup", other_gun))
            rec.idle(30)
            firing, dry = False, 0
            continue
        firing = aim_and_fire(rec, yaw_err, pitch_err, chunk, firing, on_target and not firing)
        print("frame %d: %s at %.1f m, yaw %+.1f pitch %+.1f, kills %d%s" %
              (len(rec.frames), name, dist, yaw_err, pitch_err, kills,
               " firing" if firing else ""), file=sys.stderr)
    sys.exit("no win within four minutes of play")


def shop_data(game, workdir):
    """The data folder the shop run leaves: the rifle bought with the first launch's coins and
    chosen (shop_run.rec, written by make_shop_run.py)."""
    data = os.path.join(workdir, "shop_data")
    shutil.rmtree(data, ignore_errors=True)
    subprocess.run([game, "--headless", "--scene", "MainMenu", "--data-dir", data, "--no-ads",
                    "--replay", os.path.join(HERE, "shop_run.rec")], capture_output=True, check=True)
    return data


def write_recording(play, usage):
    """The scripts' command line: `script.py GAME` plays with `play(game, workdir)` in a
    scratch folder and writes the recording it returns to standard output (the usage when `play`
    is None)."""
    if play is None or len(sys.argv) != 2:
        sys.exit(usage)
    game = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as workdir:
        rec = play(game, workdir)
    rec.write()
