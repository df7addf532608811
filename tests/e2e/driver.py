"""Playing a level against the real game in a closed loop, for the scripts that write recordings:
the recording so far is replayed headless, the game prints where the named objects are
(`--print-object`), and the script decides the next few frames of input from that."""
import math
import os
import re
import shutil
import subprocess
import tempfile

from recording import key, mouse_button, mouse_move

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


def shop_data(game, workdir):
    """The data folder the shop run leaves: the rifle bought with the first launch's coins and
    chosen (shop_run.rec, written by make_shop_run.py)."""
    data = os.path.join(workdir, "shop_data")
    shutil.rmtree(data, ignore_errors=True)
    subprocess.run([game, "--headless", "--scene", "MainMenu", "--data-dir", data, "--no-ads",
                    "--replay", os.path.join(HERE, "shop_run.rec")], capture_output=True, check=True)
    return data
