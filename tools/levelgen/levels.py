"""Building blocks of the campaign's level templates: ground, walls, cover, ammunition, agents,
the prompt, the view camera and the start point, as the scene loader reads them."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
LEVELS = os.path.join(HERE, "..", "..", "content", "templates", "levels")

GROUND, WALLS, PICKUPS = 14, 15, 16
CONCRETE = [0.52, 0.5, 0.47, 1]
LOW_WALL = [0.66, 0.63, 0.58, 1]
AMMO_COLOR = [0.55, 0.45, 0.2, 1]
PISTOL, RIFLE = 0, 1


def box(name, pos, size, color, layer=WALLS, tag="Concrete", yaw=0):
    o = {"name": name, "layer": layer, "position": list(pos), "scale": list(size),
         "components": [{"type": "BoxCollider", "fields": {}},
                        {"type": "MeshRenderer", "fields": {"mesh": "box", "color": color}}],
         "tag": tag}
    if yaw:
        o["rotation"] = [0, yaw, 0]
    return o


def ground(name, size, color=(0.47, 0.46, 0.43, 1)):
    return box(name, (0, -0.48, 0), (size[0], 1, size[1]), list(color), layer=GROUND)


def wall(name, x, z, length, along_x, height=2.5, thick=0.4, color=CONCRETE, yaw=0):
    size = (length, height, thick) if along_x else (thick, height, length)
    return box(name, (x, height / 2, z), size, color, yaw=yaw)


def low_wall(name, x, z, length, along_x, height=1.1, yaw=0):
    return wall(name, x, z, length, along_x, height=height, thick=0.35, color=LOW_WALL, yaw=yaw)


def container(name, x, z, along_x, color):
    size = (6, 2.6, 2.4) if along_x else (2.4, 2.6, 6)
    return box(name, (x, 1.3, z), size, color, tag="Metal")


def crate(name, x, z, yaw=0):
    o = {"template": "templates/props/crate.json", "name": name, "position": [x, 0, z],
         "scale": [1.2, 1.5, 1.2]}
    if yaw:
        o["rotation"] = [0, yaw, 0]
    return o


def ammo(name, x, z, count, weapon):
    return {"name": name, "layer": PICKUPS, "position": [x, 0.25, z], "scale": [0.6, 0.5, 0.4],
            "components": [{"type": "BoxCollider", "fields": {"isTrigger": True}},
                           {"type": "AmmoBox", "fields": {"AmmoCount": count,
                                                          "WeaponSwitchID": weapon}},
                           {"type": "MeshRenderer", "fields": {"mesh": "box",
                                                               "color": AMMO_COLOR}}]}


def agent(kind, name, x, z, yaw=180, wander=2.5):
    """A grunt, brute or gunman wandering `wander` metres about where it stands."""
    fields = {"randomize": True, "randomizeRadius": wander}
    if kind != "gunman":
        fields.update({"rightTurnAnimNormal": "TurnRight", "leftTurnAnimNormal": "TurnLeft",
                       "rightTurnAnimAlert": "TurnRight", "leftTurnAnimAlert": "TurnLeft",
                       "useMovementTurning": True})
    return {"template": "templates/enemy_%s_agent.json" % kind, "name": name,
            "position": [x, 0, z], "rotation": [0, yaw, 0],
            "components": [{"type": "VigilAI", "fields": {"waypoints": fields}}]}


def objective(text):
    return {"name": "Objective", "components": [{"type": "ObjectiveHandler", "fields": {
        "Instructions": [text], "Current_Instruction": 0,
        "Text": {"ref": "/GameCanvas/PromptPanel/Text"},
        "popupImage": {"ref": "/GameCanvas/Popup"}}}]}


def view_camera(pos=(0, 5.5, -16), pitch=14, sky=(0.5, 0.62, 0.78, 1), fog=(0.62, 0.68, 0.76, 1)):
    return {"name": "LevelCamera", "position": list(pos), "rotation": [pitch, 0, 0],
            "components": [{"type": "Camera", "fields": {
                "fieldOfView": 55, "farClip": 400, "depth": 1, "clearColor": list(sky),
                "fog": True, "fogColor": list(fog), "fogStart": 40, "fogEnd": 220}}]}


def start(x, z, yaw=0):
    return {"name": "Start", "position": [x, 0, z], "rotation": [0, yaw, 0],
            "components": [{"type": "PlayerStartPoint"}]}


def alarm(name, agents_ref, prompt, x=0, z=0, siren=True):
    """An alarm without a volume of its own: raised by a script or by a guard's attack."""
    o = {"name": name, "id": name.lower(), "position": [x, 0, z], "components": [
        {"type": "MissionAlarm", "fields": {"agentsRoot": {"ref": agents_ref}, "prompt": prompt}}]}
    if siren:
        o["components"].insert(0, {"type": "AudioSource", "fields": {
            "clip": "sounds/alarm.wav", "spatialBlend": 0, "volume": 0.5}})
        o["components"][1]["fields"]["siren"] = {"ref": "#" + o["id"]}
    return o


def write(filename, name, children):
    with open(os.path.join(LEVELS, filename), "w") as f:
        json.dump({"format": "gritline-template", "version": 1,
                   "object": {"name": name, "children": children}}, f, indent=1)
        f.write("\n")
