#!/usr/bin/env python3
"""Writes the campaign's level templates (content/templates/levels/level9_*.json and on).

    python3 tools/levelgen/make_campaign_levels.py

Each level is one template placed as the only child of its group: its prompt, view camera and
start point beside its ground, walls, cover, ammunition and enemies. Positions are in the
group's space; the town's building at the group's north-east corner (8..16 on both axes) stays
part of the levels of "GamePlay". Write the files again after changing this script, and the
recorded wins of the levels changed after that.
"""
from levels import (PISTOL, RIFLE, agent, alarm, ammo, box, container, crate, ground, low_wall,
                    objective, start, view_camera, wall, write)

HUD_COUNTDOWN = {"ref": "/GameCanvas/HUD/Countdown"}


def level9():
    """The safehouse: three minutes against the gangs that storm it in three waves."""
    waves = {
        "WaveNorth": (172, "They are coming from the north!", [
            agent("grunt", "GruntN1", -2.5, 15), agent("grunt", "GruntN2", 2.5, 15.5),
            agent("grunt", "GruntW1", -15, 5, yaw=90)]),
        "WaveFlanks": (125, "More of them, from the east and the west!", [
            agent("grunt", "GruntE1", 15, -6, yaw=270), agent("grunt", "GruntE2", 15.5, -2,
                                                               yaw=270),
            agent("brute", "BruteW", -15.5, 6, yaw=90)]),
        "WaveGunmen": (75, "Gunmen behind the crates! Keep your head down.", [
            agent("gunman", "GunmanNW", -7, 12.5, wander=1.5),
            agent("gunman", "GunmanNE", 5.5, 13, wander=1.5),
            agent("grunt", "GruntS1", -8, -16, yaw=0), agent("brute", "BruteE", 15.5, -5,
                                                             yaw=270)]),
    }
    children = [
        objective("Hold the safehouse for three minutes. The gangs will storm it from the "
                  "north, the flanks and, last, with gunmen: stay inside the low walls, take "
                  "rounds from the boxes and survive until the timer runs out."),
        view_camera(),
        start(0, -4),
        {"name": "Timer", "id": "timer", "components": [
            {"type": "GamePlayTimer", "fields": {"finalcountdown": 180, "TimerUI": HUD_COUNTDOWN}},
            {"type": "HoldOutClock", "fields": {
                "timer": {"ref": "#timer"},
                "heldPrompt": "You held the safehouse! The gangs are falling back.",
                "waves": [{"secondsLeft": t, "group": {"ref": "#" + name.lower()}}
                          for name, (t, _, _) in waves.items()]}}]},
        ground("SafehouseGround", (36, 36)),
        # The outer walls, open to the north, the west and the east where the gangs come in.
        wall("OuterWestS", -17.8, -8, 20, False), wall("OuterWestN", -17.8, 14, 8, False),
        wall("OuterEastS", 17.8, -14, 8, False), wall("OuterEastN", 17.8, 4, 8, False),
        wall("OuterSouth", 0, -17.8, 36, True),
        wall("OuterNorthW", -11, 17.8, 14, True), wall("OuterNorthE", 5.5, 17.8, 5, True),
        # The low walls round the player's post, open at the corners.
        low_wall("PostNorth", 0, 0, 6, True), low_wall("PostSouth", 0, -8, 6, True),
        low_wall("PostWest", -4, -4, 6, False), low_wall("PostEast", 4, -4, 6, False),
        # Cover for the attackers, and for a player who leaves the post.
        crate("CrateNW", -7, 11), crate("CrateNE", 5.5, 11.5, yaw=20), crate("CrateW", -11, 3),
        crate("CrateE", 10, -7, yaw=-15), crate("CrateS", -9, -12),
        container("Container", -11, -4, False, [0.2, 0.36, 0.5, 1]),
        ammo("AmmoRifle", 1.5, -6.5, 60, RIFLE), ammo("AmmoPistol", -1.5, -6.5, 48, PISTOL),
        ammo("AmmoRifleNorth", 0, -1.2, 60, RIFLE),
    ]
    for name, (_, prompt, agents) in waves.items():
        children.append({"name": name, "id": name.lower(), "active": False, "children": agents + [
            alarm("Alarm" + name, "#" + name.lower(), prompt, siren=name == "WaveNorth")]})
    write("level9_safehouse.json", "Safehouse", children)


def gate_alarm(name, agents_ref, x, z, width):
    """An alarm line across a gateway: walking through it, or a guard's attack, raises it."""
    o = alarm(name, agents_ref, "The alarm is up: they are coming for you!", x, z)
    o["layer"] = 16
    o["components"].insert(0, {"type": "BoxCollider", "fields": {
        "size": [width, 3, 1.5], "center": [0, 1.5, 0], "isTrigger": True}})
    return o


def level13():
    """The compound: a walled gang base with a gate, eight guards and an alarm at the gate."""
    guards = [
        agent("gunman", "GunmanGate", -6, -2.5, wander=1.5),
        agent("gunman", "GunmanYard", 9, 3, wander=1.5),
        agent("gunman", "GunmanNorth", -10, 13.5, wander=1.5),
        agent("grunt", "GruntA", -4, 6, wander=4), agent("grunt", "GruntB", 4, 10, wander=4),
        agent("grunt", "GruntC", -11, 3, wander=3),
        agent("brute", "BruteA", 1, 13.5, wander=3), agent("brute", "BruteB", 11, -2, wander=3),
    ]
    children = [
        objective("Raid the gang's compound: eight guards, three of them gunmen, hold it. Go in "
                  "through the south gate, which is alarmed, or pick them off over the wall, "
                  "and kill all eight."),
        view_camera(),
        start(0, -15),
        ground("CompoundGround", (36, 36), (0.45, 0.44, 0.4, 1)),
        wall("WallWest", -17.8, 6, 23.6, False), wall("WallEast", 17.8, 6, 23.6, False),
        wall("WallNorth", -5, 17.8, 26, True),
        wall("WallSouthW", -10, -6, 16, True), wall("WallSouthE", 10, -6, 16, True),
        # The approach and the yard inside.
        low_wall("ApproachW", -5, -11, 4, True), low_wall("ApproachE", 5, -10.5, 3.5, True),
        low_wall("InnerLow", -6, -3.5, 4.5, True, height=1.2),
        container("Container", 8, 6, True, [0.5, 0.3, 0.15, 1]),
        crate("CrateNW", -10, 11.5), crate("CrateN", 3, 12, yaw=15), crate("CrateW", -13, 6),
        crate("CrateMid", -1, 3, yaw=-10),
        ammo("AmmoRifle", 1.5, -15, 60, RIFLE), ammo("AmmoPistol", -1.5, -15, 36, PISTOL),
        ammo("AmmoInside", -9, 6, 30, RIFLE),
        {"name": "Guards", "id": "guards", "children": guards},
        gate_alarm("GateAlarm", "#guards", 0, -6, 4.5),
    ]
    write("level13_compound.json", "Compound", children)


def boss_yard(name, filename, guards, ammo_boxes, text, ground_color):
    """A yard of container stacks and low walls held by gunmen, grunts and brutes."""
    children = [
        objective(text),
        view_camera(),
        start(0, -15),
        ground(name + "Ground", (36, 36), ground_color),
        wall("WallWest", -17.8, 0, 36, False), wall("WallSouthW", -10.5, -17.8, 15, True),
        wall("WallSouthE", 10.5, -17.8, 15, True), wall("WallNorth", -5, 17.8, 26, True),
        low_wall("LowA", -5, -10, 4, True), low_wall("LowB", 5.5, -9.5, 3.5, True),
        low_wall("LowC", 0, -2, 5, True, height=1.25), low_wall("LowD", -9, 5, 4, True),
        low_wall("LowE", 9, 6, 4, True, yaw=15),
        # The start is behind cover: the gunmen see it from their posts.
        low_wall("StartCover", 0, -13, 4, True, height=1.2),
        container("ContainerW", -10, -3, False, [0.2, 0.36, 0.5, 1]),
        container("ContainerE", 10, 1, False, [0.55, 0.22, 0.15, 1]),
        container("ContainerN", -1, 11, True, [0.3, 0.45, 0.25, 1]),
        crate("CrateA", -13, 10), crate("CrateB", 4, 4, yaw=20), crate("CrateC", 13, -9),
        crate("CrateD", -4, 14.5),
    ] + ammo_boxes + [{"name": "Gang", "children": guards}]
    write(filename, name, children)


def level15():
    boss_yard("Stronghold", "level15_stronghold.json", [
        agent("gunman", "GunmanA", -3, 1, wander=1.5), agent("gunman", "GunmanB", 7, 3.5),
        agent("gunman", "GunmanC", -8, 7, wander=1.5), agent("gunman", "GunmanD", 2, 14),
        agent("gunman", "GunmanE", -13, 13, wander=1.5),
        agent("grunt", "GruntA", 6, -4, wander=4), agent("grunt", "GruntB", -6, -6, wander=4),
        agent("grunt", "GruntC", 12, -13, wander=3),
        agent("brute", "BruteA", 0, 7, wander=3), agent("brute", "BruteB", -12, 2, wander=3),
    ], [ammo("AmmoRifle", 1.5, -15, 30, RIFLE), ammo("AmmoPistol", -1.5, -15, 24, PISTOL),
        ammo("AmmoMiddle", -1, -3.2, 30, RIFLE)],
        "The gang's stronghold: ten of them, five gunmen, hold the container yard. Keep low "
        "behind the walls, make every round count, and kill all ten.", (0.42, 0.41, 0.39, 1))


def level19():
    boss_yard("LastStand", "level19_last_stand.json", [
        agent("gunman", "GunmanA", -3, 1, wander=1.5), agent("gunman", "GunmanB", 7, 3.5),
        agent("gunman", "GunmanC", -8, 7, wander=1.5), agent("gunman", "GunmanD", 2, 14),
        agent("gunman", "GunmanE", -13, 13, wander=1.5), agent("gunman", "GunmanF", 12, 10),
        agent("grunt", "GruntA", 6, -4, wander=4), agent("grunt", "GruntB", -6, -6, wander=4),
        agent("grunt", "GruntC", 12, -13, wander=3), agent("grunt", "GruntD", -12, -10, wander=3),
        agent("brute", "BruteA", 0, 7, wander=3), agent("brute", "BruteB", -12, 2, wander=3),
        agent("brute", "BruteBoss", -2, 15, wander=1.5),
    ], [ammo("AmmoRifle", 1.5, -15, 30, RIFLE), ammo("AmmoPistol", -1.5, -15, 24, PISTOL),
        ammo("AmmoMiddle", -1, -3.2, 30, RIFLE), ammo("AmmoWest", -10, -6.5, 24, PISTOL)],
        "The last stand: the gang's boss and his twelve, six of them gunmen, wait among the "
        "containers. Kill all thirteen to end the gang.", (0.4, 0.37, 0.34, 1))


def walker(kind, name, x, z, notice=14):
    """A melee guard of the wave kind: it charges once the player comes within `notice` metres,
    and its death is no mission count."""
    return {"template": "templates/waves/wave_%s.json" % kind, "name": name,
            "position": [x, 0, z], "rotation": [0, 180, 0],
            "components": [{"type": "MeleeAgent", "fields": {"detectionRadius": notice}},
                           {"type": "S_PickupManager", "fields": {"AmmoBox": "", "Health": ""}}]}


def level16():
    """The fuel dump: two fuel tanks behind the container stacks, dock hands who charge."""
    children = [
        objective("Blow up the smugglers' two fuel tanks at the far end of the dump. Their dock "
                  "hands rush anyone who comes near: shoot them down on the way."),
        view_camera(pos=(0, 6, -26), pitch=12, sky=(0.55, 0.42, 0.38, 1), fog=(0.6, 0.48, 0.42, 1)),
        start(0, -15),
        ground("DumpGround", (36, 36), (0.4, 0.38, 0.36, 1)),
        container("StackW", -8, -2, False, [0.2, 0.36, 0.5, 1]),
        container("StackE", 8, 2, False, [0.55, 0.22, 0.15, 1]),
        container("StackMid", 0, 6, True, [0.3, 0.45, 0.25, 1]),
        low_wall("LowA", -4, -8, 4, True), low_wall("LowB", 5, -7, 4, True),
        crate("CrateA", -12, 6), crate("CrateB", 12, -6, yaw=20),
        {"template": "templates/props/fuel_tank.json", "name": "TankWest", "position": [-10, 0, 12]},
        {"template": "templates/props/fuel_tank.json", "name": "TankEast", "position": [10, 0, 11]},
        ammo("AmmoRifle", 1.5, -15, 60, RIFLE), ammo("AmmoPistol", -1.5, -15, 36, PISTOL),
        {"name": "DockHands", "children": [
            walker("walker", "HandA", -4, 2), walker("walker", "HandB", 4, -2),
            walker("walker", "HandC", -12, 9), walker("walker", "HandD", 12, 8),
            walker("runner", "HandE", 0, 9), walker("brute", "Foreman", 3, 10, notice=12)]},
    ]
    write("level16_fuel_dump.json", "FuelDump", children)


def fuel_tank(name, x, z):
    """A standing fuel tank of the depot: solid scenery, not a target."""
    return {"name": name, "position": [x, 0, z], "children": [
        {"name": "Drum", "layer": 15, "tag": "Metal", "position": [0, 1.1, 0],
         "scale": [1.4, 1.1, 1.4], "components": [
             {"type": "MeshRenderer", "fields": {"mesh": "cylinder",
                                                 "color": [0.85, 0.78, 0.2, 1]}},
             {"type": "CapsuleCollider", "fields": {"radius": 0.5, "height": 2.0}}]},
        {"name": "Band", "position": [0, 1.5, 0], "scale": [1.44, 0.12, 1.44], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "cylinder",
                                                "color": [0.75, 0.15, 0.1, 1]}}]}]}


def level17():
    """The fuel depot: a pocket between the dock's container row and two container stacks of
    its own. Driving the car in starts the 90 s hold-out and brings the gang on from both
    sides; the clock runs only while the player holds it on foot. The dock's container row is at 13..16
    north of the group, with a gap at -3..5."""
    gang = [walker("walker", "RaiderN1", 1, 22, notice=150),
            walker("walker", "RaiderN2", 4, 26, notice=150),
            walker("brute", "RaiderBoss", -13, 24, notice=150),
            walker("walker", "RaiderS1", -20, -14, notice=150),
            walker("walker", "RaiderW", -42, 21, notice=150),
            walker("walker", "RaiderS2", -36, -28, notice=150),
            walker("runner", "RaiderE", 60, 21, notice=150)]
    children = [
        objective("Drive the car (E) into the fuel depot between the containers. The gang comes "
                  "for it as soon as you arrive: get out (E) and hold the depot on foot until "
                  "the timer runs out."),
        view_camera(pos=(0, 6, -26), pitch=12, sky=(0.55, 0.42, 0.38, 1), fog=(0.6, 0.48, 0.42, 1)),
        start(10, -20),
        {"name": "DepotCar", "template": "templates/vehicles/car_blue.json",
         "position": [8, 0.05, -12], "rotation": [0, -27, 0]},
        {"template": "templates/props/marker.json", "name": "Goal", "position": [-1, 0, 5]},
        container("DepotWestA", -9.7, 4, False, [0.2, 0.36, 0.5, 1]),
        container("DepotWestB", -9.7, 10, False, [0.55, 0.22, 0.15, 1]),
        box("DepotWestTop", (-9.7, 3.9, 7), (2.4, 2.6, 6), [0.3, 0.45, 0.25, 1], tag="Metal"),
        container("DepotEastA", 7.7, 4.5, False, [0.3, 0.45, 0.25, 1]),
        container("DepotEastB", 7.7, 10.5, False, [0.2, 0.36, 0.5, 1]),
        fuel_tank("TankA", -7.2, 3.5), fuel_tank("TankB", -7.2, 6.5), fuel_tank("TankC", -7.2, 9.5),
        low_wall("PumpIsland", 3.5, 10.5, 3, True, height=0.9),
        ammo("AmmoPistol", 1.5, 10, 36, PISTOL), ammo("AmmoRifle", 3.5, 9.6, 30, RIFLE),
        {"name": "HoldVolume", "position": [-1, 0, 6], "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [12, 4, 10],
                                               "center": [0, 2, 0]}},
            {"type": "TriggerInstruction", "fields": {
                "triggerInstruction": "They are coming! Get out (E): the timer runs only while "
                                      "you hold the depot on foot.",
                "finalcountdown": 90, "TimerUI": HUD_COUNTDOWN, "holdOnFoot": True,
                "missionObjects": {"ref": "#defenders"}}}]},
        {"name": "Defenders", "id": "defenders", "active": False, "children": gang},
    ]
    write("level17_depot.json", "Depot", children)


RED, WHITE, YELLOW, GREEN = [0.85, 0.1, 0.08, 1], [0.95, 0.95, 0.93, 1], [1.0, 0.82, 0.1, 1], \
    [0.15, 0.9, 0.3, 1]


def glow(name, pos, scale, color, mesh="box", rotation=None):
    o = {"name": name, "position": list(pos), "scale": list(scale), "components": [
        {"type": "MeshRenderer", "fields": {"mesh": mesh, "color": color, "lit": False,
                                            "castShadows": False}}]}
    if rotation:
        o["rotation"] = rotation
    return o


def roadblock(name, x, z, yaw, width):
    """A police barrier across `width` metres of street (tagged "lose": the vehicle that touches
    it fails the mission)."""
    rails = max(2, int(round(width / 1.25)))
    step = width / rails
    children = [{"name": "Rail%d" % i, "position": [-width / 2 + step * (i + 0.5), 0.9, 0],
                 "scale": [step - 0.025, 0.28, 0.12], "components": [
                     {"type": "MeshRenderer", "fields": {"mesh": "box",
                                                         "color": RED if i % 2 == 0 else WHITE}}]}
                for i in range(rails)]
    for side, px in (("L", -width / 2 - 0.1), ("R", width / 2 + 0.1)):
        children.append({"name": "Post" + side, "position": [px, 0.5, 0], "scale": [0.12, 1.0, 0.12],
                         "components": [{"type": "MeshRenderer", "fields": {"mesh": "box",
                                                                            "color": WHITE}}]})
        children.append(glow("Lamp" + side, (px, 1.1, 0), (0.22, 0.16, 0.22),
                             [0.15, 0.35, 1.0, 1] if side == "L" else RED))
    return {"name": name, "tag": "lose", "layer": 16, "position": [x, 0, z], "rotation": [0, yaw, 0],
            "components": [{"type": "BoxCollider", "fields": {
                "isTrigger": True, "size": [width + 0.4, 2.5, 1.2], "center": [0, 1.25, 0]}}],
            "children": children}


def arrow(name, x, z, yaw):
    """A yellow chevron painted on the road, pointing the way."""
    return {"name": name, "position": [x, 0, z], "rotation": [0, yaw, 0], "children": [
        glow("Left", (-0.55, 0.03, 0), (0.45, 0.02, 2.0), YELLOW, rotation=[0, 40, 0]),
        glow("Right", (0.55, 0.03, 0), (0.45, 0.02, 2.0), YELLOW, rotation=[0, -40, 0])]}


def finish(x, z, yaw):
    return {"name": "Finish", "tag": "win", "layer": 16, "position": [x, 0, z], "rotation": [0, yaw, 0],
            "components": [{"type": "BoxCollider", "fields": {
                "isTrigger": True, "size": [6, 4, 9.5], "center": [0, 2.0, 0]}}],
            "children": [glow("Ring", (0, 0.03, 0), (7, 0.03, 7), GREEN, mesh="cylinder"),
                         glow("BeamL", (0, 3, -4.6), (0.3, 3, 0.3), GREEN, mesh="cylinder"),
                         glow("BeamR", (0, 3, 4.6), (0.3, 3, 0.3), GREEN, mesh="cylinder"),
                         glow("Banner", (0, 5.6, 0), (0.15, 0.8, 9.2), WHITE),
                         glow("BannerStripe", (0, 5.6, 0), (0.17, 0.3, 9.2), [0.05, 0.05, 0.05, 1])]}


def level14():
    """The courier run: the blue car round three sides of the block against a 25 s clock,
    weaving past the barriers the police have put half across the streets. The streets are at
    -20 and 20 on both axes of the group's space."""
    children = [
        objective("Courier run: get in the blue car (E) and take the package west, north up "
                  "the side street and east to the green finish in 25 seconds. Weave past the "
                  "police barriers: touching one fails the run."),
        view_camera(pos=(0, 8, -34), pitch=18),
        start(4, -15.5, yaw=180),
        {"name": "CourierCar", "template": "templates/vehicles/car_blue.json",
         "position": [4, 0.05, -19], "rotation": [0, 270, 0]},
        {"name": "Timer", "id": "timer", "components": [
            {"type": "GamePlayTimer", "fields": {"finalcountdown": 25, "TimerUI": HUD_COUNTDOWN}}]},
        {"name": "Clock", "components": [{"type": "VehicleMissionClock",
                                          "fields": {"timer": {"ref": "#timer"}}}]},
        {"name": "Roadblocks", "children": [
            roadblock("StraightOnWest", -27, -20, 90, 10.4),
            roadblock("StraightOnNorth", -20, 27, 0, 10.4),
            roadblock("HalfSouth", -8, -17.3, 90, 4.8),
            roadblock("HalfWest", -22.7, -3, 0, 4.8),
            roadblock("HalfWestNorth", -17.3, 9, 0, 4.8)]},
        {"name": "Arrows", "children": [
            arrow("West", -2, -20, 270), arrow("North", -20, -12, 0),
            arrow("East", -12, 20, 90)]},
        finish(2, 20, 0),
    ]
    write("level14_courier.json", "Courier", children)


if __name__ == "__main__":
    level9()
    level13()
    level14()
    level15()
    level16()
    level17()
    level19()
