#!/usr/bin/env python3
"""Writes the vehicle templates (content/templates/vehicles/car.json and motorcycle.json) from
primitives: the rig the vehicle controller drives (wheels, centre of mass, seat, hand and foot
targets, entry area, overturn box) and a model of boxes and cylinders. Run it after changing a
dimension or a tuning value here, and commit its output:

    python3 tools/vehiclegen/make_vehicles.py [CONTENT_DIR]
"""
import json
import os
import sys

VEHICLE_LAYER = 10
TRIGGER_LAYER = 16
GROUND = (1 << 0) | (1 << 14) | (1 << 15)  # Default, Terrain, Walls


def ref(path):
    """A reference by id: the id is the object's path inside the template, so it holds both for
    the template loaded alone and for an instance in a scene."""
    return {"ref": "#" + path.replace("/", ".")}


def obj(name, position=None, rotation=None, scale=None, components=None, children=None,
        tag=None, layer=None, active=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = [round(v, 4) for v in position]
    if rotation is not None:
        o["rotation"] = [round(v, 4) for v in rotation]
    if scale is not None:
        o["scale"] = [round(v, 4) for v in scale]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(shape, color, lit=True, shadows=True):
    fields = {"mesh": shape, "color": list(color) + [1] if len(color) == 3 else list(color)}
    if not lit:
        fields["lit"] = False
    if not shadows:
        fields["castShadows"] = False
    return {"type": "MeshRenderer", "fields": fields}


def part(name, shape, position, size, color, rotation=None, lit=True, shadows=True):
    return obj(name, position, rotation, size, [mesh(shape, color, lit, shadows)])


def box_collider(center, size, trigger=False):
    fields = {"center": list(center), "size": list(size)}
    if trigger:
        fields["isTrigger"] = True
    return {"type": "BoxCollider", "fields": fields}


def wheel_collider(radius, travel, spring, damper, target, forward, sideways):
    return {"type": "WheelCollider", "fields": {
        "radius": radius, "suspensionDistance": travel, "spring": spring, "damper": damper,
        "targetPosition": target, "mass": 20, "forwardFriction": forward,
        "sidewaysFriction": sideways}}


def wheel_model(name, position, radius, width, tyre, rim):
    d = radius * 2
    return obj(name, position, children=[
        part("Tyre", "cylinder", [0, 0, 0], [d, width / 2, d], tyre, rotation=[0, 0, 90]),
        part("Rim", "cylinder", [0, 0, 0], [d * 0.58, width / 2 + 0.006, d * 0.58], rim,
             rotation=[0, 0, 90]),
        # A spoke so the turning shows.
        part("Spoke", "box", [0, 0, 0], [width + 0.02, d * 0.5, 0.06], tyre),
    ])


# --- The car ---------------------------------------------------------------------------------

CAR = dict(
    mass=1300, radius=0.36, travel=0.3, spring=50000, damper=4200, target=0.4,
    anchor_y=0.48, track=0.8, axle=1.35,
    forward={"peakSlip": 0.5, "peakValue": 1.1, "tailSlip": 1.5, "tailValue": 0.8, "stiffness": 1},
    sideways={"peakSlip": 0.35, "peakValue": 1.15, "tailSlip": 1.4, "tailValue": 0.85,
              "stiffness": 1},
    # A released throttle keeps its last torque: the keys' axis falls through small values on
    # the way to 0, so what is kept is a few percent, and the friction brake wins over it.
    vehicle={"TorqueForce": 800, "BreakForce": 6000, "Friction": 260, "MaxVelocity": 40,
             "WheelAngleMax": 32, "SteerFalloffSpeed": 7, "WheelRotationVelocity": 4,
             "AntiRoll": 20000,
             "KillPlayerWhenHitsTooHard": True, "VelocityToKillPLayer": 30},
    drag=0.06, angular_drag=0.4,
)

RED = (0.72, 0.1, 0.08)
DARK = (0.08, 0.08, 0.09)
GLASS = (0.22, 0.32, 0.42)
GREY = (0.55, 0.56, 0.58)
SEAT = (0.16, 0.14, 0.13)


def car_template():
    c = CAR
    wheels = [("FL", -c["track"], c["axle"]), ("FR", c["track"], c["axle"]),
              ("RL", -c["track"], -c["axle"]), ("RR", c["track"], -c["axle"])]
    wheel_colliders = [
        obj("Wheel" + n, [x, c["anchor_y"], z], components=[wheel_collider(
            c["radius"], c["travel"], c["spring"], c["damper"], c["target"], c["forward"],
            c["sideways"])])
        for n, x, z in wheels]
    wheel_models = [wheel_model("Wheel" + n + "Model", [x, c["radius"], z], c["radius"], 0.26,
                                DARK, GREY) for n, x, z in wheels]

    # Within the seated driver's reach: 0.44 m from the shoulders, the elbows a little bent.
    steering = obj("SteeringWheel", [-0.4, 1.08, 0.37], rotation=[-60, 0, 0], children=[
        part("Rim", "cylinder", [0, 0, 0], [0.38, 0.02, 0.38], DARK),
        part("Bar", "box", [0, 0.025, 0], [0.34, 0.02, 0.04], GREY),
        obj("LeftHandIK", [-0.17, 0.03, 0], rotation=[0, 0, 0]),
        obj("RightHandIK", [0.17, 0.03, 0], rotation=[0, 0, 0]),
    ])
    model = obj("Model", children=[
        part("BodyMesh", "box", [0, 0.62, 0.05], [1.8, 0.62, 4.3], RED),
        part("Bonnet", "box", [0, 0.95, 1.45], [1.72, 0.06, 1.2], (0.62, 0.08, 0.07)),
        part("Boot", "box", [0, 0.95, -1.75], [1.72, 0.06, 0.7], (0.62, 0.08, 0.07)),
        part("Windscreen", "box", [0, 1.3, 0.78], [1.5, 0.66, 0.04], GLASS, rotation=[-28, 0, 0]),
        part("PillarFL", "box", [-0.78, 1.3, 0.78], [0.07, 0.74, 0.07], RED, rotation=[-28, 0, 0]),
        part("PillarFR", "box", [0.78, 1.3, 0.78], [0.07, 0.74, 0.07], RED, rotation=[-28, 0, 0]),
        part("PillarRL", "box", [-0.78, 1.3, -1.3], [0.07, 0.74, 0.07], RED),
        part("PillarRR", "box", [0.78, 1.3, -1.3], [0.07, 0.74, 0.07], RED),
        part("Roof", "box", [0, 1.69, -0.28], [1.62, 0.07, 2.1], RED),
        part("Dashboard", "box", [0, 1.0, 0.62], [1.6, 0.2, 0.32], DARK),
        part("SeatDriver", "box", [-0.4, 0.86, -0.05], [0.52, 0.12, 0.5], SEAT),
        part("BackDriver", "box", [-0.4, 1.14, -0.22], [0.52, 0.58, 0.1], SEAT,
             rotation=[-10, 0, 0]),
        part("SeatPassenger", "box", [0.4, 0.86, -0.05], [0.52, 0.12, 0.5], SEAT),
        part("BackPassenger", "box", [0.4, 1.14, -0.22], [0.52, 0.58, 0.1], SEAT,
             rotation=[-10, 0, 0]),
        part("BumperFront", "box", [0, 0.45, 2.22], [1.84, 0.2, 0.14], DARK),
        part("BumperRear", "box", [0, 0.45, -2.12], [1.84, 0.2, 0.14], DARK),
        part("HeadlightL", "box", [-0.6, 0.8, 2.205], [0.36, 0.14, 0.04], (1.0, 0.95, 0.75),
             lit=False, shadows=False),
        part("HeadlightR", "box", [0.6, 0.8, 2.205], [0.36, 0.14, 0.04], (1.0, 0.95, 0.75),
             lit=False, shadows=False),
        part("TaillightL", "box", [-0.65, 0.8, -2.105], [0.3, 0.12, 0.04], (0.9, 0.08, 0.06),
             lit=False, shadows=False),
        part("TaillightR", "box", [0.65, 0.8, -2.105], [0.3, 0.12, 0.04], (0.9, 0.08, 0.06),
             lit=False, shadows=False),
        part("Plate", "box", [0, 0.55, -2.2], [0.5, 0.12, 0.02], (0.92, 0.92, 0.88), lit=False,
             shadows=False),
    ])
    vehicle = dict(c["vehicle"])
    vehicle.update({
        "TypeOfVehicle": 0,
        "SteeringWheel": ref("SteeringWheel"),
        "PlayerLocation": ref("Seat"),
        "LeftHandPositionIK": ref("SteeringWheel/LeftHandIK"),
        "RightHandPositionIK": ref("SteeringWheel/RightHandIK"),
        "LeftFootPositionIK": ref("Pedals/LeftFootIK"),
        "RightFootPositionIK": ref("Pedals/RightFootIK"),
        "WhatIsGround": GROUND,
        "CenterOfMassPosition": ref("CenterOfMass"),
        "WheelColliders": [ref("Wheel" + n) for n, _, _ in wheels],
        "Wheels": [ref("Wheel" + n + "Model") for n, _, _ in wheels],
        "CheckOverturned": True,
        "OverturnedCheckOfsset": [0, 1.75, -0.2],
        "OverturnedCheckScale": [0.7, 0.2, 1.1],
        "VehicleMesh": ref("Model/BodyMesh"),
    })
    root = obj("Car", tag="Vehicle", layer=VEHICLE_LAYER, components=[
        {"type": "Body", "fields": {"mass": c["mass"], "drag": c["drag"],
                                    "angularDrag": c["angular_drag"],
                                    "continuousCollision": True}},
        box_collider([0, 0.62, 0.05], [1.8, 0.62, 4.3]),
        {"type": "Vehicle", "fields": vehicle},
        {"type": "VehicleTrigger"},
    ], children=[
        obj("Cabin", tag="Car", layer=VEHICLE_LAYER,
            components=[box_collider([0, 1.3, -0.28], [1.6, 0.76, 2.1])]),
        obj("EntryArea", tag="VehicleArea", layer=TRIGGER_LAYER,
            components=[box_collider([0, 1.1, 0], [4.6, 2.4, 5.6], trigger=True)]),
        obj("CenterOfMass", [0, 0.42, 0.1]),
        # The sitting clip puts the hips 0.53 m above this point and 5 cm ahead of it: low
        # enough for the head to clear the roof.
        obj("Seat", [-0.4, 0.3, 0.0]),
        # 0.67 m from the hips, so the knees stay bent.
        obj("Pedals", [-0.4, 0.42, 0.62], children=[
            obj("LeftFootIK", [-0.12, 0, 0]),
            obj("RightFootIK", [0.12, 0, 0]),
        ]),
        steering,
    ] + wheel_colliders + wheel_models + [model])
    return {"format": "gritline-template", "version": 1, "object": root}


# --- The motorcycle --------------------------------------------------------------------------

BIKE = dict(
    mass=260, radius=0.33, travel=0.25, spring=22000, damper=1800, target=0.4, anchor_y=0.42,
    axle=0.74,
    forward={"peakSlip": 0.5, "peakValue": 1.1, "tailSlip": 1.5, "tailValue": 0.8, "stiffness": 1},
    sideways={"peakSlip": 0.35, "peakValue": 1.2, "tailSlip": 1.4, "tailValue": 0.9,
              "stiffness": 1},
    vehicle={"TorqueForce": 260, "BreakForce": 1500, "Friction": 60, "MaxVelocity": 34,
             "WheelAngleMax": 45, "WheelRotationVelocity": 5, "MotocycleAngleMax": 30,
             "KillPlayerWhenHitsTooHard": True, "VelocityToKillPLayer": 30},
    drag=0.08,
)

BLUE = (0.1, 0.3, 0.75)
CHROME = (0.7, 0.72, 0.75)


def motorcycle_template():
    b = BIKE
    wheels = [("Front", b["axle"]), ("Rear", -b["axle"])]
    wheel_colliders = [
        obj("Wheel" + n, [0, b["anchor_y"], z], components=[wheel_collider(
            b["radius"], b["travel"], b["spring"], b["damper"], b["target"], b["forward"],
            b["sideways"])])
        for n, z in wheels]
    wheel_models = [wheel_model("Wheel" + n + "Model", [0, b["radius"], z], b["radius"], 0.14,
                                DARK, CHROME) for n, z in wheels]

    def fork(name, x):
        # The strut hangs from the handlebar and is stretched along its z to the front wheel.
        return obj(name, [x, -0.02, 0.0], components=[{
            "type": "MotorcycleSuspensionScaler", "fields": {
                "WheelTarget": ref("WheelFrontModel"), "LenghtOffset": 1, "Scale": True,
                "LookAt": True, "InvertLookAt": True}}],
            children=[part("Tube", "box", [0, 0, 0.5], [0.05, 0.05, 1], CHROME)])

    # High and drawn back to the sitting rider: the grips 0.47 m from his shoulders.
    handlebar = obj("Handlebar", [0, 1.28, 0.29], children=[
        part("Bar", "box", [0, 0, 0], [0.68, 0.04, 0.04], DARK),
        part("GripL", "box", [-0.3, 0, 0], [0.1, 0.05, 0.05], SEAT),
        part("GripR", "box", [0.3, 0, 0], [0.1, 0.05, 0.05], SEAT),
        part("Headlight", "cylinder", [0, -0.08, 0.1], [0.2, 0.03, 0.2], (1.0, 0.95, 0.75),
             rotation=[90, 0, 0], lit=False, shadows=False),
        obj("LeftHandIK", [-0.3, 0.02, 0]),
        obj("RightHandIK", [0.3, 0.02, 0]),
        fork("ForkL", -0.11),
        fork("ForkR", 0.11),
    ])
    model = obj("Model", children=[
        part("BodyMesh", "box", [0, 0.7, 0], [0.34, 0.34, 1.1], BLUE),
        part("Tank", "box", [0, 0.95, 0.26], [0.38, 0.26, 0.44], BLUE),
        part("Saddle", "box", [0, 0.93, -0.27], [0.32, 0.1, 0.66], SEAT),
        part("Engine", "box", [0, 0.5, 0.02], [0.32, 0.32, 0.46], GREY),
        part("Exhaust", "cylinder", [0.2, 0.42, -0.45], [0.09, 0.35, 0.09], CHROME,
             rotation=[90, 0, 0]),
        part("Mudguard", "box", [0, 0.72, -0.78], [0.2, 0.04, 0.5], BLUE, rotation=[20, 0, 0]),
        part("Tail", "box", [0, 0.86, -0.86], [0.22, 0.12, 0.16], DARK),
    ])
    lights = [
        part("BlinkerLeft", "box", [-0.16, 0.86, -0.95], [0.08, 0.06, 0.04], (1.0, 0.55, 0.05),
             lit=False, shadows=False),
        part("BlinkerRight", "box", [0.16, 0.86, -0.95], [0.08, 0.06, 0.04], (1.0, 0.55, 0.05),
             lit=False, shadows=False),
    ]
    vehicle = dict(b["vehicle"])
    vehicle.update({
        "TypeOfVehicle": 1,
        "SteeringWheel": ref("Handlebar"),
        "PlayerLocation": ref("Seat"),
        "LeftHandPositionIK": ref("Handlebar/LeftHandIK"),
        "RightHandPositionIK": ref("Handlebar/RightHandIK"),
        "LeftFootPositionIK": ref("LeftPeg"),
        "RightFootPositionIK": ref("RightPeg"),
        "WhatIsGround": GROUND,
        "CenterOfMassPosition": ref("CenterOfMass"),
        "WheelColliders": [ref("Wheel" + n) for n, _ in wheels],
        "Wheels": [ref("Wheel" + n + "Model") for n, _ in wheels],
        "MotorcycleBodyPivot": ref("Pivot"),
        "MotorcycleRotZ": ref("Pivot/Lean"),
        "CheckOverturned": True,
        "OverturnedCheckOfsset": [0, 0.7, 0],
        "OverturnedCheckScale": [0.5, 0.25, 0.7],
        "VehicleMesh": ref("Model/BodyMesh"),
    })
    root = obj("Motorcycle", tag="Vehicle", layer=VEHICLE_LAYER, components=[
        # Upright while parked: the controller keeps the roll frozen on the ground.
        {"type": "Body", "fields": {"mass": b["mass"], "drag": b["drag"], "angularDrag": 5,
                                    "continuousCollision": True, "freezeRotationZ": True}},
        box_collider([0, 0.72, 0], [0.42, 0.5, 1.6]),
        {"type": "Vehicle", "fields": vehicle},
        {"type": "VehicleTrigger"},
        {"type": "BikeLights", "fields": {"BikeLeft_Light": ref("BlinkerLeft"),
                                          "BikeRight_Light": ref("BlinkerRight")}},
    ], children=[
        obj("EntryArea", tag="VehicleArea", layer=TRIGGER_LAYER,
            components=[box_collider([0, 1.0, 0], [2.8, 2.2, 3.2], trigger=True)]),
        obj("CenterOfMass", [0, 0.5, 0]),
        # The sitting clip puts the hips 0.53 m above this point, on the saddle; the pegs are
        # below and a little ahead of them, the knees bent.
        obj("Seat", [0, 0.5, -0.1]),
        obj("LeftPeg", [-0.2, 0.42, 0.02]),
        obj("RightPeg", [0.2, 0.42, 0.02]),
        obj("Pivot", children=[obj("Lean")]),
        handlebar,
    ] + wheel_colliders + wheel_models + lights + [model])
    return {"format": "gritline-template", "version": 1, "object": root}


def give_ids(o, prefix=""):
    """Every object that a reference names gets its path as id."""
    for c in o.get("children", []):
        path = prefix + c["name"]
        c["id"] = path.replace("/", ".")
        give_ids(c, path + "/")


# Paint jobs: the same car with its body parts in another colour.
PAINTED = ["BodyMesh", "Roof", "PillarFL", "PillarFR", "PillarRL", "PillarRR"]
TRIM = ["Bonnet", "Boot"]


def painted_car(body, trim):
    children = [obj(n, components=[{"type": "MeshRenderer", "fields": {"color": list(body) + [1]}}])
                for n in PAINTED]
    children += [obj(n, components=[{"type": "MeshRenderer", "fields": {"color": list(trim) + [1]}}])
                 for n in TRIM]
    return {"format": "gritline-template", "version": 1, "object": {
        "name": "Car", "template": "templates/vehicles/car.json",
        "children": [obj("Model", children=children)]}}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content")
    out = os.path.join(content, "templates", "vehicles")
    os.makedirs(out, exist_ok=True)
    for name, t in (("car.json", car_template()), ("motorcycle.json", motorcycle_template())):
        give_ids(t["object"])
        write(out, name, t)
    write(out, "car_blue.json", painted_car((0.12, 0.28, 0.62), (0.1, 0.24, 0.55)))
    write(out, "car_yellow.json", painted_car((0.95, 0.72, 0.08), (0.88, 0.64, 0.06)))


def write(out, name, t):
    with open(os.path.join(out, name), "w") as f:
        json.dump(t, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
