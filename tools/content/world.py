#!/usr/bin/env python3
"""Writes the level world's content: the main scene, the ten maps, the map props, the boss set-up,
their effects and animator controllers.

    python3 tools/content/world.py              rewrite the files under assets/
    python3 tools/content/world.py --out DIR    write them under DIR instead (DIR/Maps/Map0.json ...)
    python3 tools/content/world.py --list       print the resource files it writes

The output depends on nothing but this file: layouts that look scattered come from a random
generator seeded per map, so every run writes the same bytes.
"""

import argparse
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import collection  # noqa: E402
import results  # noqa: E402
import reward_ui
import shop  # noqa: E402

# Resource paths written by the unit content (monsters, enemies, pickups, spells, effects).
SPROUTLE = "Monsters/Sproutle"
COIN = "Pickups/Coin"
SPIRIT = "Pickups/SpiritPEX"
PUFF = "Effects/Puff"
LEVEL_UP = "Effects/LevelUp"
HEAL_FX = "Effects/Heal"
BOSS_SPELLS = ["Spells/BossShockWave", "Spells/BossMeteor", "Spells/BossSpikes"]
ENEMIES = ["Slime", "Mushroom", "Bat", "Wolf", "Golem"]  # weakest to strongest

NUMBER_MAPS = 10
BOSS_MAPS = (4, 9)  # levels 5 and 10: the maps of levels that are multiples of five

WHITE = [1, 1, 1, 1]

# This module, handed to the content modules that build on its object and component builders.
UI = sys.modules[__name__]


# --------------------------------------------------------------------------------------------
# Object and component builders


def clean(v):
    """Rounds floats so the files stay short and stable (no -0.0, no 0.30000000000000004)."""
    if isinstance(v, float):
        r = round(v, 3)
        if r == int(r):
            return int(r)
        return r
    if isinstance(v, (list, tuple)):
        return [clean(x) for x in v]
    if isinstance(v, dict):
        return {k: clean(x) for k, x in v.items()}
    return v


def obj(name, components=None, children=None, tag=None, active=None, pos=None, rot=None,
        scale=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = list(pos)
    if rot is not None:
        o["rotation"] = list(rot)
    if scale is not None:
        o["scale"] = list(scale)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def prefab(path, name, pos=None, rot=None, scale=None, tag=None, active=None, components=None,
           children=None):
    """A copy of the template at `path`, placed and named here."""
    return {"prefab": path, **obj(name, components, children, tag, active, pos, rot, scale)}


def comp(type_name, **fields):
    c = {"type": type_name}
    for k, v in fields.items():
        if v is not None:
            c[k] = v
    return c


def tmpl(path):
    return {"template": path}


def material(color, shading=None, emission=None, texture=None, tiling=None):
    m = {"color": list(color)}
    if shading:
        m["shading"] = shading
    if emission:
        m["emission"] = emission
    if texture:
        m["texture"] = texture
    if tiling:
        m["textureScale"] = list(tiling)
    return m


def mesh(shape, size, color, center=None, shading=None, emission=None, texture=None,
         shadows=None, tiling=None):
    c = {"type": "MeshRenderer", "mesh": shape, "size": list(size)}
    if center is not None:
        c["center"] = list(center)
    c["materials"] = [material(color, shading, emission, texture, tiling)]
    if shadows is not None:
        c["castShadows"] = shadows
    return c


def part(name, shape, size, color, pos=None, rot=None, **look):
    return obj(name, [mesh(shape, size, color, **look)], pos=pos, rot=rot)


def fx(name, shape, size, color, pos=None, rot=None, emission=0.4):
    """A see-through glowing piece of an effect."""
    return part(name, shape, size, color, pos=pos, rot=rot, shading="Unlit", emission=emission,
                shadows=False)


# Physics layers: which of them meet is listed once, on the scene's PhysicsLayers.
LAYER_PLAYER = 8
LAYER_ENEMY = 9
LAYER_ENEMY_SENSE = 10
LAYER_SPELL = 11
LAYER_PICKUP = 12
LAYER_ATTRACTION = 13


def layer_matrix():
    """Every layer pair that never meets. Ground, walls and props (0) meet the player, enemies
    and spells; the aggro spheres (10) meet only the player; pickups (12) only the attraction
    sphere (13); spells (11) the player, enemies and props."""
    meets = {
        0: {0, LAYER_PLAYER, LAYER_SPELL},
        LAYER_PLAYER: {0, LAYER_PLAYER, LAYER_ENEMY, LAYER_ENEMY_SENSE, LAYER_SPELL},
        LAYER_ENEMY: {LAYER_PLAYER, LAYER_SPELL},
        LAYER_ENEMY_SENSE: {LAYER_PLAYER},
        LAYER_SPELL: {0, LAYER_PLAYER, LAYER_ENEMY},
        LAYER_PICKUP: {LAYER_ATTRACTION},
        LAYER_ATTRACTION: {LAYER_PICKUP},
    }
    used = sorted(meets)
    return [{"a": a, "b": b} for i, a in enumerate(used) for b in used[i:]
            if b not in meets[a]]


def box_collider(size, center=None, trigger=False, layer=None):
    return comp("BoxCollider", isTrigger=trigger or None, size=list(size),
                center=list(center) if center is not None else None, layer=layer)


def sphere_collider(radius, center=None, trigger=False, layer=None):
    return comp("SphereCollider", isTrigger=trigger or None, radius=radius,
                center=list(center) if center is not None else None, layer=layer)


def capsule_collider(radius, height, center=None, trigger=False, layer=None):
    return comp("CapsuleCollider", isTrigger=trigger or None, radius=radius, height=height,
                center=list(center) if center is not None else None, layer=layer)


# --------------------------------------------------------------------------------------------
# Animator controllers


def loop_state(name, length, transitions=None):
    s = {"name": name, "clip": {"length": length, "loop": True}}
    if transitions:
        s["transitions"] = transitions
    return s


def once_state(name, length, to, events=None, duration=0.1):
    clip = {"length": length}
    if events:
        clip["events"] = [{"time": t, "name": n} for t, n in events]
    return {"name": name, "clip": clip,
            "transitions": [{"to": to, "exitTime": 1.0, "duration": duration}]}


def animator_boss():
    # One clip per pattern, in the order of the boss's pattern lists; each casts part-way
    # through and ends itself just before the clip does, so the end event is never skipped by
    # the exit transition.
    paterns = [("ShockWave", 2.2, 0.9), ("Meteor", 3.0, 1.2), ("Spikes", 2.6, 1.0)]
    clips = [{"name": n, "length": length,
              "events": [{"time": hit, "name": "SpawnSpell"},
                         {"time": round(length - 0.05, 3), "name": "EndPatern"}]}
             for n, length, hit in paterns]
    return {
        "parameters": [{"name": "PlayPatern", "type": "trigger"},
                       {"name": "PaternTree", "type": "float", "default": 0}],
        "defaultState": "Idle",
        "states": [
            loop_state("Idle", 2.0),
            {"name": "Patern", "select": {"parameter": "PaternTree", "clips": clips},
             "transitions": [{"to": "Idle", "exitTime": 1.0, "duration": 0.2}]},
        ],
        "anyState": [{"to": "Patern", "conditions": [{"trigger": "PlayPatern"}],
                      "duration": 0.1}],
    }


def animator_switch(trigger, idle, action, done, length):
    """A prop that plays one animation when `trigger` fires, then rests in its new pose."""
    return {
        "parameters": [{"name": trigger, "type": "trigger"}],
        "defaultState": idle,
        "states": [
            loop_state(idle, 1.0, [{"to": action, "conditions": [{"trigger": trigger}]}]),
            once_state(action, length, done),
            loop_state(done, 1.0, [{"to": action, "conditions": [{"trigger": trigger}]}]),
        ],
    }


# --------------------------------------------------------------------------------------------
# Effects (self-clearing: the pieces fly apart and fall away under the map)


def burst(name, pieces, rng, shape, size, colors, speed=(1.5, 4.0), gravity=-14.0):
    children = []
    for i in range(pieces):
        a = 2 * math.pi * i / pieces + rng.uniform(-0.3, 0.3)
        out = rng.uniform(*speed) * 0.5
        up = rng.uniform(*speed)
        color = colors[i % len(colors)]
        p = fx("Piece%d" % i, shape, size, color, pos=[0, 0.4, 0],
               rot=[rng.randint(0, 359), rng.randint(0, 359), 0], emission=0.2)
        p["components"] += [
            comp("Floating", PositionDirection=[math.cos(a) * out, up, math.sin(a) * out],
                 PositionMult=[0, gravity, 0]),
            comp("Rotator", speed=rng.choice([-1, 1]) * rng.randint(240, 480)),
        ]
        children.append(p)
    return obj(name, children=children)


def effect_tree_break():
    rng = random.Random(101)
    e = burst("TreeBreak", 8, rng, "box", [0.25, 0.25, 0.25],
              [[0.45, 0.3, 0.16, 0.9], [0.25, 0.6, 0.22, 0.85], [0.3, 0.7, 0.25, 0.85]])
    e["children"].append(fx("Dust", "sphere", [1.6, 0.8, 1.6], [0.8, 0.72, 0.55, 0.35],
                            pos=[0, 0.3, 0]))
    return e


def effect_grass_cut():
    rng = random.Random(102)
    return burst("GrassCut", 7, rng, "box", [0.06, 0.35, 0.06],
                 [[0.35, 0.8, 0.3, 0.9], [0.5, 0.9, 0.35, 0.85]], speed=(1.0, 3.0),
                 gravity=-10.0)


def effect_chest_open():
    rays = []
    for i in range(6):
        rays.append(fx("Ray%d" % i, "box", [0.18, 3.2, 0.05], [1, 0.85, 0.3, 0.45],
                       pos=[0, 1.6, 0], rot=[0, i * 30, 18], emission=0.8))
    sparkles = []
    rng = random.Random(103)
    for i in range(8):
        a = 2 * math.pi * i / 8
        s = fx("Sparkle%d" % i, "sphere", [0.15, 0.15, 0.15], [1, 0.95, 0.6, 0.8],
               pos=[math.cos(a) * 0.7, 0.6, math.sin(a) * 0.7], emission=1.0)
        s["components"].append(comp("Floating", PositionDirection=[0, rng.uniform(1.0, 2.0), 0],
                                    PositionMult=[0, 0.5, 0]))
        sparkles.append(s)
    return obj("ChestOpen", [comp("Rotator", speed=60)], rays + sparkles)


# --------------------------------------------------------------------------------------------
# Props


def prop_tree():
    trunk = part("Trunk", "cylinder", [0.45, 1.6, 0.45], [0.45, 0.3, 0.17, 1], pos=[0, 0.8, 0])
    crown = [
        part("CrownLow", "cone", [2.2, 1.8, 2.2], [0.2, 0.55, 0.22, 1], pos=[0, 2.1, 0]),
        part("CrownMid", "cone", [1.7, 1.5, 1.7], [0.25, 0.62, 0.25, 1], pos=[0, 2.9, 0]),
        part("CrownTop", "cone", [1.1, 1.2, 1.1], [0.3, 0.7, 0.3, 1], pos=[0, 3.6, 0]),
    ]
    return obj("Tree", [
        comp("Tree", VFX_DestroyTree=tmpl("Effects/TreeBreak"), Currency=tmpl(COIN)),
        capsule_collider(0.5, 3.0, center=[0, 1.5, 0]),
    ], [trunk] + crown, tag="Destructible")


def prop_grass():
    blades = []
    for i, (x, z, h, lean) in enumerate([(0, 0, 0.7, 0), (0.18, 0.1, 0.55, 12),
                                          (-0.17, 0.08, 0.6, -10), (0.05, -0.18, 0.5, 8),
                                          (-0.1, -0.12, 0.45, -14)]):
        blades.append(part("Blade%d" % i, "cone", [0.16, h, 0.16],
                           [0.35 + 0.04 * i, 0.75, 0.28, 1], pos=[x, h / 2, z],
                           rot=[lean, 0, lean / 2], shadows=False))
    return obj("Grass", [
        comp("Grass", VFX_DestroyGrass=tmpl("Effects/GrassCut")),
        sphere_collider(0.6, center=[0, 0.4, 0], trigger=True),
    ], blades, tag="Destructible")


def prop_heal():
    heart = obj("Visual", [comp("Rotator", speed=90)], [
        part("Orb", "sphere", [0.7, 0.7, 0.7], [0.95, 0.3, 0.35, 1], emission=0.3),
        part("CrossH", "box", [0.5, 0.14, 0.14], WHITE, pos=[0, 0, -0.36], shading="Unlit"),
        part("CrossV", "box", [0.14, 0.5, 0.14], WHITE, pos=[0, 0, -0.36], shading="Unlit"),
    ], pos=[0, 0.9, 0])
    glow = fx("Glow", "cylinder", [1.3, 0.03, 1.3], [1, 0.4, 0.45, 0.35], pos=[0, 0.02, 0])
    return obj("HealPickup", [
        comp("Heal", prefabHeal=tmpl(HEAL_FX)),
        sphere_collider(0.8, center=[0, 0.8, 0], trigger=True),
    ], [heart, glow])


def prop_pressure_plate():
    # The plate's PressurePlate component is added where the plate is placed, since it names the
    # object it switches in that map.
    model = obj("Model", [comp("Animator", controller="Animators/Plate")], [
        part("Base", "cylinder", [1.6, 0.12, 1.6], [0.45, 0.45, 0.5, 1], pos=[0, 0.06, 0]),
        part("Button", "cylinder", [1.1, 0.12, 1.1], [0.9, 0.3, 0.25, 1], pos=[0, 0.16, 0]),
    ])
    return obj("PressurePlate", [box_collider([1.6, 1.0, 1.6], center=[0, 0.5, 0],
                                              trigger=True)], [model])


def prop_bridge():
    planks = []
    for i in range(7):
        planks.append(part("Plank%d" % i, "box", [3.6, 0.12, 0.5],
                           [0.55 + 0.03 * (i % 2), 0.38, 0.2, 1],
                           pos=[0, 0.12, -1.65 + i * 0.55]))
    rails = [
        part("RailL", "box", [0.12, 0.5, 4.0], [0.45, 0.3, 0.15, 1], pos=[-1.85, 0.45, 0]),
        part("RailR", "box", [0.12, 0.5, 4.0], [0.45, 0.3, 0.15, 1], pos=[1.85, 0.45, 0]),
    ]
    posts = [part("Post%d" % i, "cylinder", [0.2, 0.9, 0.2], [0.4, 0.26, 0.12, 1],
                  pos=[x, 0.45, z]) for i, (x, z) in enumerate(
                      [(-1.85, -2), (1.85, -2), (-1.85, 2), (1.85, 2)])]
    model = obj("Model", [comp("Animator", controller="Animators/Bridge")], planks + rails + posts)
    return obj("Bridge", [comp("Bridge")], [model])


def prop_wall():
    # One metre of wall; maps scale it to length and height (the collider scales with it).
    return obj("Wall", [
        box_collider([1, 1, 1], center=[0, 0.5, 0]),
        mesh("box", [1, 1, 1], [0.78, 0.72, 0.62, 1], center=[0, 0.5, 0],
             texture="Textures/Bricks"),
    ], tag="Wall")


def prop_wall_pillar():
    return obj("WallPillar", [
        box_collider([1.4, 2.6, 1.4], center=[0, 1.3, 0]),
    ], [
        part("Column", "box", [1.4, 2.6, 1.4], [0.5, 0.47, 0.43, 1], pos=[0, 1.3, 0]),
        part("Cap", "box", [1.7, 0.3, 1.7], [0.62, 0.6, 0.55, 1], pos=[0, 2.75, 0]),
    ], tag="Wall")


def prop_rock():
    return obj("Rock", [sphere_collider(0.9, center=[0, 0.5, 0])], [
        part("Big", "sphere", [1.8, 1.2, 1.5], [0.5, 0.5, 0.52, 1], pos=[0, 0.5, 0],
             rot=[0, 20, 0]),
        part("Small", "sphere", [0.8, 0.6, 0.8], [0.58, 0.58, 0.6, 1], pos=[0.8, 0.25, 0.4]),
    ], tag="Wall")


def prop_dead_zone():
    return obj("DeadZone", [comp("DeadZone"), box_collider([1, 1, 1], trigger=True)])


def prop_stand():
    # The pedestal's outer ring turns slowly under the monster shown at home; the studs in two
    # colours make the turning visible.
    studs = []
    for i in range(8):
        a = 2 * math.pi * i / 8
        color = [1, 0.82, 0.35, 1] if i % 2 == 0 else [0.55, 0.75, 0.95, 1]
        studs.append(part("Stud%d" % i, "sphere", [0.2, 0.1, 0.2], color,
                          pos=[math.cos(a) * 1.38, 0.05, math.sin(a) * 1.38], emission=0.3,
                          shadows=False))
    turntable = obj("Turntable", [comp("CameraRotation", Speed=[0, 12, 0])], [
        part("Rim", "cylinder", [3.0, 0.06, 3.0], [0.7, 0.62, 0.5, 1], pos=[0, 0, 0],
             shadows=False),
    ] + studs, pos=[0, -0.02, 0])
    return obj("Stand", [], [
        part("Base", "cylinder", [2.6, 0.2, 2.6], [0.85, 0.8, 0.7, 1], pos=[0, -0.08, 0]),
        turntable,
        fx("Ring", "cylinder", [3.2, 0.02, 3.2], [1, 0.9, 0.5, 0.4], pos=[0, 0.03, 0]),
    ])


# Scenery. None of it has a collider: it is seen, never walked into, and it stands where
# nothing of the level goes (behind the walls, along their foot, above the heads).


def round_sprite(name, diameter, color, pos=None, emission=0.5):
    """A flat round glow facing its object's -z (the way a camera-facing parent turns it)."""
    return fx(name, "cylinder", [diameter, 0.01, diameter], color, pos=pos, rot=[90, 0, 0],
              emission=emission)


def prop_windmill():
    blades = []
    for i in range(4):
        blades.append(obj("Blade%d" % i, children=[
            part("Arm", "box", [0.12, 2.3, 0.08], [0.45, 0.3, 0.17, 1], pos=[0, 1.15, 0]),
            part("Sail", "box", [0.62, 1.7, 0.04], [0.95, 0.93, 0.85, 1], pos=[0.38, 1.35, 0],
                 shading="Flat", emission=0.25),
        ], rot=[0, 0, i * 90]))
    sails = obj("Sails", [
        comp("WheelController", rotateDirection=[0, 0, 1], rotateSpeed=40, isRotating=True),
    ], [part("Hub", "sphere", [0.45, 0.45, 0.45], [0.4, 0.26, 0.14, 1])] + blades,
        pos=[0, 4.3, 1.2])
    vane = obj("Vane", [comp("Rotator", speed=35)], [
        part("Pole", "cylinder", [0.06, 0.8, 0.06], [0.3, 0.3, 0.32, 1], pos=[0, 0.4, 0]),
        part("Arrow", "box", [0.06, 0.06, 1.0], [0.3, 0.3, 0.32, 1], pos=[0, 0.72, 0.05]),
        part("Tip", "cone", [0.2, 0.3, 0.2], [0.9, 0.3, 0.2, 1], pos=[0, 0.72, 0.62],
             rot=[90, 0, 0]),
        part("Tail", "box", [0.04, 0.36, 0.34], [0.9, 0.3, 0.2, 1], pos=[0, 0.72, -0.42]),
    ], pos=[0, 5.6, 0])
    return obj("Windmill", [], [
        part("Tower", "cylinder", [2.1, 4.4, 2.1], [0.92, 0.86, 0.74, 1], pos=[0, 2.2, 0]),
        part("Band", "cylinder", [2.2, 0.2, 2.2], [0.6, 0.42, 0.25, 1], pos=[0, 3.2, 0]),
        part("Door", "box", [0.7, 1.2, 0.1], [0.45, 0.3, 0.17, 1], pos=[0, 0.6, 1.03]),
        part("Window", "box", [0.45, 0.45, 0.1], [0.3, 0.45, 0.6, 1], pos=[0, 2.6, 1.03],
             emission=0.2),
        part("Roof", "cone", [2.7, 1.5, 2.7], [0.72, 0.28, 0.2, 1], pos=[0, 5.1, 0]),
        sails, vane,
    ])


def prop_waterfall():
    # Faces -z. The sheet's front face runs its texture's v upward, so a positive scroll makes
    # the water fall.
    water = [0.45, 0.72, 1, 0.9]
    paddles = []
    for i in range(8):
        paddles.append(obj("Paddle%d" % i, children=[
            part("Board", "box", [0.14, 0.55, 0.5], [0.5, 0.34, 0.18, 1], pos=[0, 1.0, 0]),
        ], rot=[0, 0, i * 45]))
    wheel = obj("WaterWheel", [], [
        part("Axle", "cylinder", [0.25, 0.9, 0.25], [0.3, 0.3, 0.32, 1], rot=[90, 0, 0]),
        obj("Wheel", [
            comp("WheelController", rotateDirection=[0, 0, 1], rotateSpeed=-50, isRotating=True),
        ], [part("RimFront", "cylinder", [2.3, 0.08, 2.3], [0.42, 0.28, 0.15, 1],
                 pos=[0, 0, -0.26], rot=[90, 0, 0]),
            part("RimBack", "cylinder", [2.3, 0.08, 2.3], [0.42, 0.28, 0.15, 1],
                 pos=[0, 0, 0.26], rot=[90, 0, 0]),
            part("Spoke0", "box", [2.1, 0.12, 0.1], [0.5, 0.34, 0.18, 1]),
            part("Spoke1", "box", [0.12, 2.1, 0.1], [0.5, 0.34, 0.18, 1])] + paddles),
    ], pos=[2.9, 2.8, -0.7])
    # Its far end (+z) turned to the cliff and raised, so the water runs down to the wheel.
    chute = obj("Chute", [
        mesh("box", [0.5, 0.08, 1.7], water, texture="Textures/Water", shadows=False),
        comp("MaterialMover", scrollSpeed=0.8),
    ], pos=[2.1, 4.25, -0.7], rot=[-20, -90, 0])
    mist = obj("Mist", [comp("BillboardFX")], [
        round_sprite("Puff%d" % i, d, [1, 1, 1, 0.3], pos=[x, y, 0], emission=0.6)
        for i, (x, y, d) in enumerate([(-0.6, 0.3, 1.4), (0.5, 0.1, 1.2), (0, 0.7, 1.0)])
    ], pos=[0, 2.5, -0.6])
    return obj("Waterfall", [], [
        part("Cliff", "rounded_box", [9, 7, 3], [0.62, 0.6, 0.58, 1], pos=[0, 3.5, 1.5]),
        part("CliffL", "rounded_box", [3.5, 5, 2.6], [0.56, 0.55, 0.55, 1], pos=[-4.5, 2.5, 1.0],
             rot=[0, 12, 0]),
        part("CliffR", "rounded_box", [3.2, 4.2, 2.4], [0.66, 0.63, 0.6, 1],
             pos=[4.6, 2.1, 1.1], rot=[0, -10, 0]),
        part("Moss", "rounded_box", [9.2, 0.5, 3.2], [0.32, 0.6, 0.3, 1], pos=[0, 7.1, 1.5]),
        obj("Sheet", [
            mesh("box", [2.6, 7.4, 0.16], water, center=[0, 3.7, 0], texture="Textures/Water",
                 shadows=False),
            comp("MaterialMover", scrollSpeed=0.6),
        ], pos=[0, 0, -0.12]),
        part("Lip", "box", [2.8, 0.18, 0.5], [0.92, 0.97, 1, 0.9], pos=[0, 7.3, -0.1],
             shading="Unlit", shadows=False),
        wheel, chute, mist,
    ])


CRYSTAL_COLORS = [[0.45, 0.75, 1, 1], [0.95, 0.5, 0.85, 1], [0.5, 0.95, 0.6, 1],
                  [0.75, 0.55, 1, 1]]


def crystal(name, color, pos, spin=60):
    """A spinning gem over a rock with a glint that keeps facing the camera; built in place,
    since each map gives it its own colour."""
    gem = obj("Gem", [comp("Rotator", speed=spin)], [
        part("Top", "cone", [0.6, 0.75, 0.6], color, pos=[0, 0.37, 0], shading="Flat",
             emission=0.45),
        part("Bottom", "cone", [0.6, 0.55, 0.6], color, pos=[0, -0.27, 0], rot=[180, 0, 0],
             shading="Flat", emission=0.45),
    ], pos=[0, 1.5, 0])
    glint = obj("Glint", [comp("BillboardFX")], [
        fx("RayA", "quad", [0.8, 0.06, 0.01], [1, 1, 1, 0.75], emission=1.0),
        fx("RayB", "quad", [0.06, 0.8, 0.01], [1, 1, 1, 0.75], emission=1.0),
    ], pos=[0.15, 1.8, 0], rot=[0, 0, 45])
    shards = [part("Shard%d" % i, "cone", [0.3, h, 0.3], color, pos=[x, h / 2 + 0.1, z],
                   rot=[rx, 0, rz], shading="Flat", emission=0.2)
              for i, (x, z, h, rx, rz) in enumerate([(0.35, 0.1, 0.7, 10, -20),
                                                    (-0.3, 0.2, 0.55, -8, 25),
                                                    (0.05, -0.35, 0.45, -25, 0)])]
    return obj(name, [], [
        part("Rock", "sphere", [1.1, 0.5, 1.0], [0.45, 0.44, 0.46, 1], pos=[0, 0.15, 0]),
    ] + shards + [gem, glint], pos=pos)


def lantern(name, pos, drift):
    """A sky lantern let go when the level is laid out: it drifts up and away at `drift` units
    a second, its glow turned the way the camera looks."""
    halo = obj("Halo", [comp("LookCamera")], [
        round_sprite("Glow", 1.3, [1, 0.7, 0.3, 0.25], emission=0.8),
    ])
    return obj(name, [
        comp("Floating", PositionDirection=list(drift), PositionMult=[0, 0, 0]),
    ], [
        part("Paper", "cylinder", [0.45, 0.62, 0.45], [1, 0.62, 0.3, 0.95], shading="Unlit",
             emission=0.6, shadows=False),
        part("Cap", "cylinder", [0.5, 0.05, 0.5], [0.7, 0.3, 0.15, 1], pos=[0, 0.33, 0],
             shadows=False),
        part("Flame", "sphere", [0.14, 0.2, 0.14], [1, 0.95, 0.5, 1], pos=[0, -0.26, 0],
             shading="Unlit", emission=1.0, shadows=False),
        halo,
    ], pos=pos)


# --------------------------------------------------------------------------------------------
# Boss


def boss_preview_shockwave():
    return obj("PreviewShockWave", [], [
        fx("Ring", "cylinder", [12, 0.03, 12], [1, 0.2, 0.15, 0.3], pos=[0, 0.05, 0]),
        fx("Core", "cylinder", [4, 0.04, 4], [1, 0.35, 0.2, 0.45], pos=[0, 0.06, 0]),
    ])


def boss_preview_meteor():
    spots = [(0, 5), (-3, 7), (3, 7), (-1.5, 10), (1.5, 10), (0, 13)]
    return obj("PreviewMeteor", [], [
        fx("Spot%d" % i, "cylinder", [2.4, 0.03, 2.4], [1, 0.45, 0.1, 0.4], pos=[x, 0.05, z])
        for i, (x, z) in enumerate(spots)])


def boss_preview_spikes():
    return obj("PreviewSpikes", [], [
        fx("Line%d" % i, "box", [1.6, 0.03, 1.6], [0.9, 0.25, 0.6, 0.4],
           pos=[0, 0.05, 2.5 + 1.9 * i]) for i in range(7)])


def boss_model():
    body = [
        part("Body", "rounded_box", [2.6, 2.4, 2.2], [0.5, 0.25, 0.6, 1], pos=[0, 1.6, 0]),
        part("Belly", "sphere", [1.7, 1.6, 0.8], [0.8, 0.65, 0.85, 1], pos=[0, 1.4, 0.85]),
        part("Head", "rounded_box", [1.8, 1.4, 1.6], [0.55, 0.28, 0.65, 1], pos=[0, 3.3, 0.2]),
        part("EyeL", "sphere", [0.38, 0.38, 0.2], [1, 0.9, 0.2, 1], pos=[-0.42, 3.45, 1.0],
             shading="Unlit", emission=0.8),
        part("EyeR", "sphere", [0.38, 0.38, 0.2], [1, 0.9, 0.2, 1], pos=[0.42, 3.45, 1.0],
             shading="Unlit", emission=0.8),
        part("HornL", "cone", [0.35, 1.0, 0.35], [0.95, 0.9, 0.8, 1], pos=[-0.65, 4.3, 0.1],
             rot=[0, 0, 20]),
        part("HornR", "cone", [0.35, 1.0, 0.35], [0.95, 0.9, 0.8, 1], pos=[0.65, 4.3, 0.1],
             rot=[0, 0, -20]),
        part("ArmL", "capsule", [0.6, 1.8, 0.6], [0.45, 0.22, 0.55, 1], pos=[-1.65, 1.8, 0.2],
             rot=[0, 0, 25]),
        part("ArmR", "capsule", [0.6, 1.8, 0.6], [0.45, 0.22, 0.55, 1], pos=[1.65, 1.8, 0.2],
             rot=[0, 0, -25]),
        part("LegL", "cylinder", [0.8, 0.6, 0.8], [0.4, 0.2, 0.5, 1], pos=[-0.7, 0.3, 0]),
        part("LegR", "cylinder", [0.8, 0.6, 0.8], [0.4, 0.2, 0.5, 1], pos=[0.7, 0.3, 0]),
        part("Crown", "cone", [1.0, 0.5, 1.0], [1, 0.8, 0.2, 1], pos=[0, 4.2, 0.1],
             emission=0.3),
    ]
    return obj("Model", [comp("Animator", controller="Animators/Boss"),
                         comp("MonsterBossAnimation")], body)


def boss():
    spawns = obj("Spawns", [], [
        obj("SpawnShockWave", pos=[0, 0.2, 0]),
        obj("SpawnMeteor", pos=[0, 0.5, 6]),
        obj("SpawnSpikes", pos=[0, 0, 2]),
    ])
    return obj("Boss", [
        comp("MonsterBoss",
             paternSpell=[tmpl(p) for p in BOSS_SPELLS],
             previewPatern=[tmpl("Boss/PreviewShockWave"), tmpl("Boss/PreviewMeteor"),
                            tmpl("Boss/PreviewSpikes")],
             transformPatern=["Spawns/SpawnShockWave", "Spawns/SpawnMeteor",
                              "Spawns/SpawnSpikes"],
             hpBase=30, chest=tmpl("Boss/Chest"), _timeBeforePatern=2.5, xpOnDie=100),
        capsule_collider(1.6, 4.4, center=[0, 2.2, 0], layer=LAYER_ENEMY),
    ], [boss_model(), spawns], tag="Boss")


def boss_chest():
    model = obj("Model", [comp("Animator", controller="Animators/Chest")], [
        part("Box", "rounded_box", [1.6, 0.9, 1.1], [0.6, 0.36, 0.16, 1], pos=[0, 0.45, 0]),
        part("Lid", "rounded_box", [1.7, 0.35, 1.2], [0.66, 0.4, 0.18, 1], pos=[0, 1.05, 0]),
        part("BandL", "box", [0.15, 1.3, 1.22], [0.95, 0.8, 0.3, 1], pos=[-0.5, 0.65, 0]),
        part("BandR", "box", [0.15, 1.3, 1.22], [0.95, 0.8, 0.3, 1], pos=[0.5, 0.65, 0]),
        part("Lock", "box", [0.3, 0.35, 0.12], [1, 0.85, 0.3, 1], pos=[0, 0.8, 0.6],
             emission=0.4),
    ])
    return obj("Chest", [
        comp("ChestBoss", _prefabSpiritPex=tmpl(SPIRIT), prefabPoof=tmpl(PUFF),
             prefabCurrency=tmpl(COIN), fxOpen="FxOpen"),
        box_collider([2.4, 2.0, 2.4], center=[0, 0.5, 0], trigger=True),
    ], [model, prefab("Effects/ChestOpen", "FxOpen", active=False)])


def boss_zone(width):
    return [box_collider([width, 4, 2], center=[0, 2, 0], trigger=True), comp("ZoneBoss")]


# --------------------------------------------------------------------------------------------
# Maps


class MapPlan:
    def __init__(self, index, width, length, enemies, bridge=False, rocks=0):
        self.index = index
        self.width = width
        self.length = length  # the far end's z; the near end is NEAR_Z
        self.enemies = enemies  # [(kind, count)]
        self.bridge = bridge
        self.rocks = rocks
        self.boss = index in BOSS_MAPS


PLANS = [
    MapPlan(0, 22, 26, [("Slime", 3)]),
    MapPlan(1, 24, 30, [("Slime", 3), ("Mushroom", 1)]),
    MapPlan(2, 24, 36, [("Slime", 2), ("Mushroom", 2), ("Bat", 1)], bridge=True),
    MapPlan(3, 26, 38, [("Slime", 1), ("Mushroom", 2), ("Bat", 3)], rocks=2),
    MapPlan(4, 26, 44, [("Mushroom", 1), ("Bat", 2)]),
    MapPlan(5, 26, 42, [("Mushroom", 2), ("Bat", 3), ("Wolf", 2)], rocks=3),
    MapPlan(6, 28, 46, [("Mushroom", 2), ("Bat", 3), ("Wolf", 3)], bridge=True),
    MapPlan(7, 28, 50, [("Mushroom", 2), ("Bat", 3), ("Wolf", 4), ("Golem", 1)], rocks=3),
    MapPlan(8, 30, 54, [("Bat", 4), ("Wolf", 5), ("Golem", 3)], bridge=True, rocks=4),
    MapPlan(9, 30, 56, [("Wolf", 3), ("Golem", 3)], rocks=2),
]

NEAR_Z = -12.0


def far_from(p, points, d):
    return all((p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 >= d * d for q in points)


def place_enemies(plan, rng, z_end):
    """Rows of up to three, from 9 units ahead of the start toward z_end, weakest first."""
    kinds = [k for k, n in plan.enemies for _ in range(n)]
    rows = []
    per_row = 3 if len(kinds) > 4 else 2
    for i in range(0, len(kinds), per_row):
        rows.append(kinds[i:i + per_row])
    if plan.index == 0:
        # The first level: three slimes 9 to 14 units straight ahead.
        return [("Slime", (-3.0, 9.0)), ("Slime", (3.0, 11.0)), ("Slime", (0.0, 14.0))]
    z0 = 9.0
    step = (z_end - z0) / max(1, len(rows) - 1) if len(rows) > 1 else 0
    half = plan.width / 2 - 5
    placed = []
    for r, row in enumerate(rows):
        z = z0 + step * r
        for j, kind in enumerate(row):
            for _ in range(50):
                slot = (j + 0.5) / len(row) * 2 - 1  # -1..1 across the lane
                x = slot * half + rng.uniform(-1.0, 1.0)
                zz = z + rng.uniform(-1.0, 1.0)
                if far_from((x, zz), [p for _, p in placed], 3.0):
                    break
            placed.append((kind, (round(x, 2), round(zz, 2))))
    return placed


def side_trees(plan, rng, avoid):
    half = plan.width / 2
    trees = []
    z = NEAR_Z + 3
    while z < plan.length - 3:
        for side in (-1, 1):
            if rng.random() < 0.8:
                x = side * (half - rng.uniform(1.6, 2.6))
                p = (round(x, 2), round(z + rng.uniform(-1, 1), 2))
                if far_from(p, avoid, 3.0):
                    trees.append(p)
        z += rng.uniform(4.0, 6.0)
    return trees


def scatter(rng, count, xr, zr, avoid, spacing):
    points = []
    for _ in range(count):
        for _ in range(60):
            p = (round(rng.uniform(*xr), 2), round(rng.uniform(*zr), 2))
            if far_from(p, avoid + points, spacing):
                points.append(p)
                break
    return points


def build_map(plan):
    rng = random.Random(1000 + plan.index)
    w, far = plan.width, plan.length
    length = far - NEAR_Z
    zc = (far + NEAR_Z) / 2
    half = w / 2
    children = []

    # Ground, on y = 0 everywhere the player can go.
    children.append(obj("Ground", [
        box_collider([w, 1, length], center=[0, -0.5, 0]),
        mesh("box", [w, 0.2, length], [0.42 + 0.01 * plan.index, 0.68, 0.35, 1],
             center=[0, -0.1, 0], texture="Textures/Grass", shadows=False),
    ], pos=[0, 0, zc]))

    # Border walls with pillars at the corners.
    walls = [
        prefab("Props/Wall", "WallSouth", pos=[0, 0, NEAR_Z - 0.5], scale=[w + 2, 2, 1]),
        prefab("Props/Wall", "WallNorth", pos=[0, 0, far + 0.5], scale=[w + 2, 2, 1]),
        prefab("Props/Wall", "WallWest", pos=[-half - 0.5, 0, zc], scale=[1, 2, length]),
        prefab("Props/Wall", "WallEast", pos=[half + 0.5, 0, zc], scale=[1, 2, length]),
    ]
    for i, (x, z) in enumerate([(-half - 0.5, NEAR_Z - 0.5), (half + 0.5, NEAR_Z - 0.5),
                                (-half - 0.5, far + 0.5), (half + 0.5, far + 0.5)]):
        walls.append(prefab("Props/WallPillar", "Pillar%d" % i, pos=[x, 0, z]))
    children.append(obj("Walls", children=walls))

    # Anything that falls off the ground lands in here.
    children.append(prefab("Props/DeadZone", "DeadZoneBelow", pos=[0, -8, zc],
                           scale=[w + 40, 2, length + 40]))
    children.append(prefab("Props/DeadZone", "DeadZoneFar", pos=[0, -2, far + 12],
                           scale=[w + 40, 6, 16]))

    # The home stand, at the player's start; the selection puts the shown monster under it,
    # so it has no children of its own.
    children.append(obj("TemplateMonster", pos=[0, 0, 0]))
    children.append(prefab("Props/Stand", "Stand", pos=[0, 0, 0]))

    boss_z = far - 10 if plan.boss else None
    zone_z = boss_z - 8 if plan.boss else None
    enemy_end = (zone_z - 5) if plan.boss else far - 6

    enemies = place_enemies(plan, rng, enemy_end)
    count = {}
    enemy_objects = []
    for kind, (x, z) in enemies:
        count[kind] = count.get(kind, 0) + 1
        enemy_objects.append(prefab("Enemies/" + kind, "%s%d" % (kind, count[kind]),
                                    pos=[x, 0, z], rot=[0, 180, 0]))
    children.append(obj("Enemies", children=enemy_objects))

    # The way ahead of the start stays open.
    keep_clear = [(0.0, float(z)) for z in range(0, 12, 2)] + [p for _, p in enemies]
    if plan.boss:
        keep_clear += [(0.0, boss_z), (0.0, zone_z), (3.0, zone_z - 3)]

    # The stream and its bridge, with the plate that opens it a few steps before.
    stream_z = None
    if plan.bridge:
        stream_z = round((enemy_end + 9) / 2 + 2.5, 2)
        # Laid along its local z (turned across the map) so the scroll runs with the stream;
        # one tile of water every three units.
        children.append(obj("Stream", [
            mesh("box", [3.0, 0.03, w], [0.3, 0.6, 0.95, 0.85], center=[0, 0.015, 0],
                 texture="Textures/Water", shadows=False, tiling=[1, round(w / 3.0, 3)]),
            comp("MaterialMover", scrollSpeed=0.35),
        ], pos=[0, 0, stream_z], rot=[0, 90, 0]))
        children.append(prefab("Props/Bridge", "Bridge", pos=[0, 0, stream_z]))
        plate = (4.0, round(stream_z - 5, 2))
        children.append(prefab("Props/PressurePlate", "PressurePlate", pos=[plate[0], 0, plate[1]],
                               components=[comp("PressurePlate", interactible="Bridge")]))
        keep_clear += [(x, stream_z) for x in range(-int(half), int(half) + 1, 2)] + [plate]

    trees = side_trees(plan, rng, keep_clear)
    trees += scatter(rng, 2 + plan.index // 3, (-half + 4, half - 4), (4, enemy_end),
                     keep_clear + trees, 4.0)
    children.append(obj("Trees", children=[
        prefab("Props/Tree", "Tree%d" % i, pos=[x, 0, z], rot=[0, rng.randint(0, 359), 0])
        for i, (x, z) in enumerate(trees)]))

    grass = scatter(rng, 8 + plan.index, (-half + 2, half - 2), (2.5, far - 3),
                    keep_clear + trees, 1.8)
    children.append(obj("Grass", children=[
        prefab("Props/Grass", "Grass%d" % i, pos=[x, 0, z]) for i, (x, z) in enumerate(grass)]))

    if plan.rocks:
        rocks = scatter(rng, plan.rocks, (-half + 3, half - 3), (5, enemy_end),
                        keep_clear + trees, 4.0)
        children.append(obj("Rocks", children=[
            prefab("Props/Rock", "Rock%d" % i, pos=[x, 0, z], rot=[0, rng.randint(0, 359), 0])
            for i, (x, z) in enumerate(rocks)]))

    heals = scatter(rng, 2 + plan.index // 4, (-half + 3, half - 3), (6, enemy_end),
                    keep_clear + trees + grass, 3.0)
    children.append(obj("Heals", children=[
        prefab("Props/HealPickup", "Heal%d" % i, pos=[x, 0, z]) for i, (x, z) in enumerate(heals)]))

    if plan.boss:
        # One heal stands outside the hidden group, just before the fight.
        children.append(prefab("Props/HealPickup", "HealBeforeBoss", pos=[3, 0, zone_z - 3]))
        children.append(prefab("Boss/Zone", "ZoneBoss", pos=[0, 0, zone_z],
                               components=boss_zone(w)))
        children.append(prefab("Boss/Boss", "Boss", pos=[0, 0, boss_z], rot=[0, 180, 0]))
        children.append(prefab("Props/Stand", "BossArena", pos=[0, 0, boss_z], scale=[4, 1, 4]))

    children.append(scenery(plan, trees, grass + heals, boss_z))

    return obj("Map%d" % plan.index, [comp("Map", healsRoot="Heals")], children)


def scenery(plan, trees, ground_props, boss_z):
    """What only decorates the map: behind the south wall (the backdrop of the home screen), a
    windmill and rising lanterns; behind the north wall a waterfall where no stream crosses the
    map; crystals along the foot of the side walls; lanterns let go along the way. Its own
    random generator, so the level's layout does not depend on it."""
    rng = random.Random(5000 + plan.index)
    w, far = plan.width, plan.length
    half = w / 2
    items = []

    windmill_x = None
    if plan.index % 3 != 2:
        windmill_x = -1.9 if plan.index % 2 == 0 else 1.9
        items.append(prefab("Props/Windmill", "Windmill", pos=[windmill_x, 0, NEAR_Z - 3.2],
                            rot=[0, 15 if windmill_x < 0 else -15, 0]))
    for i in range(3):
        for _ in range(30):
            x = round(rng.uniform(-3.5, 3.5), 2)
            if windmill_x is None or abs(x - windmill_x) > 1.8:
                break
        items.append(lantern("HomeLantern%d" % i,
                             [x, round(rng.uniform(2.4, 3.6), 2),
                              round(NEAR_Z - rng.uniform(2.0, 4.5), 2)],
                             [round(rng.uniform(-0.05, 0.05), 3),
                              round(rng.uniform(0.12, 0.2), 3),
                              round(-rng.uniform(0.03, 0.08), 3)]))

    if not plan.bridge:
        x = 0 if plan.boss else (w / 5 if plan.index % 2 == 0 else -w / 5)
        items.append(prefab("Props/Waterfall", "Waterfall", pos=[round(x, 2), 0, far + 1.6]))

    # A pair flanking the home stand, behind the monster shown there.
    for i, side in enumerate((-1, 1)):
        items.append(crystal("StandCrystal%d" % i,
                             CRYSTAL_COLORS[(plan.index + 1 + i) % len(CRYSTAL_COLORS)],
                             [side * 1.5, 0, -3.2], spin=side * 40))

    taken = list(trees) + list(ground_props)
    count = 2 + plan.index // 3
    placed = 0
    for _ in range(200):
        if placed == count:
            break
        side = -1 if placed % 2 == 0 else 1
        p = (round(side * (half - 0.85), 2), round(rng.uniform(NEAR_Z + 4, far - 4), 2))
        if far_from(p, taken, 2.4):
            taken.append(p)
            items.append(crystal("Crystal%d" % placed,
                                 CRYSTAL_COLORS[(plan.index + placed) % len(CRYSTAL_COLORS)],
                                 [p[0], 0, p[1]], spin=rng.choice([-1, 1]) * rng.randint(45, 75)))
            placed += 1
    if boss_z is not None:
        for i, side in enumerate((-1, 1)):
            items.append(crystal("ArenaCrystal%d" % i, CRYSTAL_COLORS[3],
                                 [side * 7.5, 0, boss_z + 2], spin=side * 50))

    for i in range(2 + plan.index % 3):
        side = -1 if i % 2 == 0 else 1
        items.append(lantern("Lantern%d" % i,
                             [round(side * (half - rng.uniform(2.0, 3.0)), 2),
                              round(rng.uniform(1.3, 2.0), 2),
                              round(rng.uniform(4, far - 6), 2)],
                             [round(side * rng.uniform(0.01, 0.04), 3),
                              round(rng.uniform(0.08, 0.14), 3), 0]))

    return obj("Scenery", children=items)


def boss_zone_template():
    # The trigger collider and ZoneBoss are added per map (the zone spans the map's width).
    return obj("Zone", [], [
        fx("Line", "box", [20, 0.02, 0.4], [1, 0.3, 0.2, 0.5], pos=[0, 0.03, 0]),
    ])


# --------------------------------------------------------------------------------------------
# User interface


def rt(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=None):
    c = {"type": "RectTransform", "anchorMin": list(anchor),
         "anchorMax": list(anchor_max if anchor_max is not None else anchor)}
    if pivot is not None:
        c["pivot"] = list(pivot)
    c["anchoredPosition"] = list(pos)
    c["sizeDelta"] = list(size)
    return c


def rt_stretch(inset=0):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "anchoredPosition": [0, 0], "sizeDelta": [-2 * inset, -2 * inset]}


def image(color, sprite=None, raycast=None, **extra):
    c = {"type": "Image", "color": list(color)}
    if sprite:
        c["sprite"] = sprite
    if raycast is not None:
        c["raycastTarget"] = raycast
    c.update(extra)
    return c


def text(value, size=56, color=WHITE, align=4, bold=False, label=False):
    c = {"type": "TextLabel" if label else "Text", "color": list(color), "raycastTarget": False,
         "text": value, "fontSize": size, "alignment": align}
    if bold:
        c["fontStyle"] = 1
    return c


def text_obj(name, value, pos, size, anchor=(0.5, 0.5), font=56, color=WHITE, align=4,
             bold=False, label=False):
    return obj(name, [rt(pos, size, anchor), text(value, font, color, align, bold, label)])


def button(name, path, pos, size, color, caption=None, anchor=(0.5, 0.5), sprite=None,
           font=64, children=None):
    kids = []
    if caption is not None:
        kids.append(obj("Label", [rt_stretch(), text(caption, font, bold=True)]))
    kids += children or []
    return obj(name, [rt(pos, size, anchor), image(color, sprite or "Sprites/RoundedRect"),
                      comp("Button", targetGraphic=path)], kids)


def slider(name, path, pos, size, fill_color, anchor=(0.5, 0.5), max_value=1, value=1,
           back_color=(0.1, 0.1, 0.12, 0.75), interactable=False):
    fill = obj("Fill", [rt((0, 0), (0, 0), (0, 0), (1, 1)),
                        image(fill_color, "Sprites/RoundedRect", raycast=False)])
    area = obj("FillArea", [rt_stretch(6)], [fill])
    return obj(name, [
        rt(pos, size, anchor), image(back_color, "Sprites/RoundedRect"),
        comp("Slider", interactable=interactable, minValue=0, maxValue=max_value, value=value,
             fillRect=path + "/FillArea/Fill"),
    ], [area])


def slider_level_map(path, pos, anchor=(0.5, 1)):
    """The five-level progress display: a track, five icons spread over it, numbers below."""
    width, icon = 960, 120
    icons = []
    for i in range(5):
        icons.append(obj("Icon%d" % i, [
            rt((0, 0), (icon, icon)),
            image(WHITE, "Sprites/Ring", raycast=False, preserveAspect=True),
        ]))
    # The numbers sit in a row of their own, so the icons' pulse does not scale them.
    numbers = [text_obj("Number%d" % i, str(i + 1), (0, 0), (icon, 70), font=48, bold=True)
               for i in range(5)]
    icon_paths = [path + "/Icons/Icon%d" % i for i in range(5)]
    return obj("SliderLevelMap", [
        rt(pos, (width, 260), anchor),
        comp("SliderLevelMap", sliderLevel=path + "/Track", iconSlider=icon_paths,
             textIconSlider=[path + "/Numbers/Number%d" % i for i in range(5)],
             iconEmpty="Sprites/Ring", iconFull="Sprites/Star"),
        comp("UpdateIconSliderLevelMap", layoutGroup=path + "/Icons", iconWidth=icon,
             lengthRectTransform=path + "/Track"),
    ], [
        # Opaque: the sky lanterns and the windmill behind the home screen's top pass behind
        # it, and a see-through track let them show as if they floated over the map.
        slider("Track", path + "/Track", (0, 30), (width, 34), (1, 0.8, 0.25, 1), max_value=5,
               value=1, back_color=(0.1, 0.1, 0.12, 1)),
        obj("Icons", [rt((0, 30), (width, icon)),
                      comp("HorizontalLayoutGroup", spacing=(width - 5 * icon) / 4,
                           childAlignment=3)], icons),
        # Low enough that the boss level's ring, drawn twice as large, leaves its number clear.
        obj("Numbers", [rt((0, -130), (width, 70)),
                        comp("HorizontalLayoutGroup", spacing=(width - 5 * icon) / 4,
                             childAlignment=3)], numbers),
    ])


def spell_button(name, path, pos, size, color, lock_text=None):
    """One spell button: background (the button's own image), icon, cooldown mask, lock."""
    kids = [
        obj("Icon", [rt_stretch(size * 0.16), image(WHITE, "Sprites/Star", raycast=False,
                                                     preserveAspect=True)]),
        obj("Mask", [rt_stretch(), image([0, 0, 0, 0.6], "Sprites/Circle", raycast=False,
                                         imageType=3, fillMethod=4, fillAmount=0,
                                         fillOrigin=2, fillClockwise=True)]),
    ]
    if lock_text is not None:
        kids.append(obj("Lock", [rt_stretch(), image([0.08, 0.08, 0.1, 0.8], "Sprites/Circle")], [
            obj("Padlock", [rt((0, 25), (size * 0.35, size * 0.35)),
                            image(WHITE, "Sprites/Lock", raycast=False)]),
            text_obj("LevelRestriction", lock_text, (0, -size * 0.28), (size, 70), font=44,
                     bold=True),
        ], active=False))
    return obj(name, [rt(pos, (size, size), (1, 0)), image(color, "Sprites/Circle"),
                      comp("Button", targetGraphic=path)], kids)


def bonus_card(name, path, title, detail, color):
    return obj(name, [rt((0, 0), (500, 700)), image([0.15, 0.16, 0.22, 0.95],
                                                    "Sprites/RoundedRect")], [
        obj("Header", [rt((0, -70), (460, 120), (0.5, 1)), image(color, "Sprites/RoundedRect")],
            [obj("Title", [rt_stretch(), text(title, 60, bold=True)])]),
        obj("Icon", [rt((0, 70), (220, 220)), image(color, "Sprites/Star", raycast=False)]),
        text_obj("Detail", detail, (0, -110), (440, 140), font=40),
        button("Button", path + "/Button", (0, 100), (400, 130), (0.3, 0.75, 0.35, 1),
               "Watch ad", anchor=(0.5, 0), font=48),
    ], active=False)


def menu_home():
    p = "Canvas/MenuHome"
    gold = obj("Gold", [rt((60, -90), (380, 110), (0, 1), pivot=(0, 0.5)),
                        image([0, 0, 0, 0.35], "Sprites/RoundedRect", raycast=False),
                        comp("CurrencyDisplay", currencyType=1, tmpDisplay=p + "/Gold/Amount",
                             currencyIcon=p + "/Gold/Icon")], [
        obj("Icon", [rt((55, 0), (90, 90), (0, 0.5)), image(WHITE, "Sprites/Coin",
                                                             raycast=False)]),
        obj("Amount", [rt((40, 0), (260, 100)), text("0", 56, align=3, bold=True, label=True)]),
    ])
    gem = obj("Gem", [rt((480, -90), (340, 110), (0, 1), pivot=(0, 0.5)),
                      image([0, 0, 0, 0.35], "Sprites/RoundedRect", raycast=False),
                      comp("CurrencyDisplay", currencyType=2, tmpDisplay=p + "/Gem/Amount",
                           currencyIcon=p + "/Gem/Icon")], [
        obj("Icon", [rt((55, 0), (90, 90), (0, 0.5)), image([0.5, 0.85, 1, 1], "Sprites/Gem",
                                                             raycast=False)]),
        obj("Amount", [rt((30, 0), (220, 100)), text("0", 56, align=3, bold=True, label=True)]),
    ])
    selection = collection.character_selection(HELPERS, p, p + "/bPlay")
    first = collection.select_first_monster(HELPERS, p)
    return obj("MenuHome", [
        rt_stretch(),
        comp("MenuHome", bPlay=p + "/bPlay", bSetting=p + "/bSetting",
             characterSelection=p + "/CharacterSelection",
             selectFirstMonster=p + "/SelectFirstMonster", sliderLevelMap=p + "/SliderLevelMap",
             shopUIHome=p + "/ShopUIHome", monsterLegendaryUI=p + "/ShopUIHome/MonsterContent"),
    ], [
        gold, gem, reward_ui.currency_bar_buttons(UI, p),
        button("bSetting", p + "/bSetting", (-110, -110), (150, 150), [0.25, 0.27, 0.33, 0.9],
               "II", anchor=(1, 1), font=56),
        slider_level_map(p + "/SliderLevelMap", (0, -420)),
        selection,
        shop.item_buttons(HELPERS, p), shop.shop_button(HELPERS, p),
        button("bPlay", p + "/bPlay", (0, 620), (640, 220), [0.28, 0.72, 0.32, 1], "PLAY",
               anchor=(0.5, 0), font=96),
        first,
        # Last, so that the open shop covers the rest of the home screen.
        shop.shop_panel(HELPERS),
    ], active=False)


def menu_game():
    p = "Canvas/MenuGame"
    ui = p + "/PlayerUI"
    hp = ui + "/HP"
    xp = ui + "/XP"
    s0, s1, s2 = ui + "/Spells/Spell0", ui + "/Spells/Spell1", ui + "/Spells/Spell2"
    hp_bar = slider("HP", hp, (0, -230), (900, 70), (0.35, 0.85, 0.35, 1), anchor=(0.5, 1))
    hp_bar["children"].append(obj("Value", [rt_stretch(), text("0 / 0", 44, bold=True)]))
    xp_bar = slider("XP", xp, (60, -330), (780, 40), (0.35, 0.65, 1, 1), anchor=(0.5, 1),
                    value=0)
    # The level sits on a dark pill: white text alone is lost over the sand of the stands.
    xp_bar["children"].append(obj("Level", [rt((-500, 0), (190, 66)),
                                            image([0.1, 0.12, 0.16, 0.65], "Sprites/RoundedRect",
                                                  raycast=False)], [
        obj("Value", [rt_stretch(), text("Lvl. 1", 46, bold=True)])]))
    player_ui = obj("PlayerUI", [
        rt_stretch(),
        comp("PlayerUI", sliderHP=hp, sliderHPImage=hp + "/FillArea/Fill",
             colorBlink=[1, 0.2, 0.2, 1], textHP=hp + "/Value", sliderXP=xp,
             textXP=xp + "/Level/Value",
             btnSpell=s0, bg=s0, iconSpell=s0 + "/Icon", maskSpell=s0 + "/Mask",
             btnSpell_Blast=s1, bg_blast=s1, iconSpell_blast=s1 + "/Icon",
             maskSpell_blast=s1 + "/Mask", BlockSpell=s1 + "/Lock",
             levelRestriction1=s1 + "/Lock/LevelRestriction",
             btnSpell_Evolve=s2, bg_Evolve=s2, iconSpell_Evolve=s2 + "/Icon",
             maskSpell_Evolve=s2 + "/Mask", BlockSpell_Evolve=s2 + "/Lock",
             levelRestriction2=s2 + "/Lock/LevelRestriction"),
    ], [
        hp_bar, xp_bar,
        obj("Spells", [rt_stretch()], [
            spell_button("Spell0", s0, (-250, 450), 300, [0.95, 0.55, 0.25, 1]),
            spell_button("Spell1", s1, (-560, 350), 220, [0.35, 0.6, 0.95, 1], "LvL. 3"),
            spell_button("Spell2", s2, (-290, 780), 220, [0.75, 0.4, 0.9, 1], "LvL. 6"),
        ]),
    ])
    pop = p + "/PopupBonusUI"
    cards = pop + "/Cards"
    popup = obj("PopupBonusUI", [
        rt_stretch(), image([0, 0, 0, 0.55]),
        comp("PopupBonusUI",
             listBonus=[cards + "/Gold", cards + "/Pex", cards + "/NoCD", cards + "/Shield"],
             btnGold=cards + "/Gold/Button", btnPex=cards + "/Pex/Button",
             btnNoCD=cards + "/NoCD/Button", btnDamageReducer=cards + "/Shield/Button",
             btnClose=pop + "/bClose"),
    ], [
        text_obj("Title", "Pick a bonus!", (0, 500), (1100, 160), font=96, bold=True,
                 color=[1, 0.9, 0.4, 1]),
        obj("Cards", [rt((0, -60), (1160, 720)),
                      comp("HorizontalLayoutGroup", spacing=60, childAlignment=4)], [
            bonus_card("Gold", cards + "/Gold", "Gold x2", "Every coin is worth double",
                       (0.95, 0.75, 0.2, 1)),
            bonus_card("Pex", cards + "/Pex", "XP x2", "Every spirit gives double XP",
                       (0.35, 0.65, 1, 1)),
            bonus_card("NoCD", cards + "/NoCD", "No cooldown", "Spells recover in one second",
                       (0.3, 0.85, 0.8, 1)),
            bonus_card("Shield", cards + "/Shield", "Shield", "Hits hurt half as much",
                       (0.75, 0.45, 0.95, 1)),
        ]),
        reward_ui.popup_close_button(UI, pop),
    ], active=False)
    # Below the XP bar, the title above its own bar.
    boss_bar = slider("SliderHPBoss", p + "/UIBoss/SliderHPBoss", (0, -150), (1000, 60),
                      (0.9, 0.25, 0.3, 1), anchor=(0.5, 1))
    boss_ui = obj("UIBoss", [rt((0, -520), (1100, 200), (0.5, 1))], [
        text_obj("Title", "BOSS", (0, 50), (600, 90), font=72, bold=True,
                 color=[1, 0.45, 0.4, 1]),
        boss_bar,
    ], active=False)
    return obj("MenuGame", [
        rt_stretch(),
        comp("MenuGame", bBack=p + "/bBack", playerUI=ui, popupBonusUI=pop,
             levelUpTemplate=tmpl(LEVEL_UP), UIBoss=p + "/UIBoss",
             sliderHPBoss=p + "/UIBoss/SliderHPBoss"),
        comp("BossPointer", arrow=p + "/BossArrow"),
    ], [
        player_ui, boss_ui,
        obj("BossArrow", [rt((0, 0), (110, 110)),
                          image(WHITE, "Sprites/ArrowUp", raycast=False)], active=False),
        button("bBack", p + "/bBack", (110, -110), (150, 150), [0.25, 0.27, 0.33, 0.9], "<",
               anchor=(0, 1), font=72),
        popup,
    ], active=False)


def menu_win():
    p = "Canvas/MenuWin"
    return obj("MenuWin", [
        rt_stretch(), image([0.05, 0.1, 0.05, 0.45], raycast=False),
        comp("MenuWin", bNext=p + "/bNext", sliderLevelMap=p + "/SliderLevelMap"),
    ], [
        text_obj("Title", "VICTORY!", (0, -700), (1100, 220), (0.5, 1), font=150, bold=True,
                 color=[1, 0.88, 0.3, 1]),
        slider_level_map(p + "/SliderLevelMap", (0, -1100)),
        results.level_gains(sys.modules[__name__], p),
        collection.egg_progress(HELPERS, p),
        button("bNext", p + "/bNext", (0, 600), (640, 220), [0.28, 0.72, 0.32, 1], "NEXT",
               anchor=(0.5, 0), font=96),
    ], active=False)


def menu_lose():
    p = "Canvas/MenuLose"
    return obj("MenuLose", [
        rt_stretch(), image([0.12, 0.03, 0.03, 0.45], raycast=False),
        comp("MenuLose", bRetry=p + "/bRetry", bReward=p + "/bReward",
             sliderLevelMap=p + "/SliderLevelMap"),
    ], [
        text_obj("Title", "DEFEAT", (0, -700), (1100, 220), (0.5, 1), font=150, bold=True,
                 color=[1, 0.45, 0.4, 1]),
        slider_level_map(p + "/SliderLevelMap", (0, -1100)),
        results.level_gains(sys.modules[__name__], p),
        # Between the gains and Continue, so its rows are slimmer than on the win screen.
        collection.egg_progress(HELPERS, p, y=1148, row=116, step=126),
        button("bReward", p + "/bReward", (0, 900), (760, 220), [0.95, 0.65, 0.2, 1],
               "CONTINUE", anchor=(0.5, 0), font=80, children=[
                   obj("AdIcon", [rt((-300, 0), (110, 110)), image(WHITE, "Sprites/Star",
                                                                 raycast=False)])]),
        button("bRetry", p + "/bRetry", (0, 560), (560, 180), [0.4, 0.42, 0.5, 1], "RETRY",
               anchor=(0.5, 0), font=72),
    ], active=False)


# --------------------------------------------------------------------------------------------
# Main scene


def bonus_object(name, component, visual, **fields):
    return obj(name, [comp(component, nbMapBeforeDie=0, **fields)], [visual], active=False)


def player():
    model = obj("ParentOfModel", children=[
        prefab(SPROUTLE, "Sproutle", pos=[0, 0, 0], tag="Player"),
    ])
    bonuses = obj("PlayerBonus", [
        comp("PlayerBonus", goldMultiplier="Player/PlayerBonus/GoldMultiplier",
             pexMultiplier="Player/PlayerBonus/PexMultiplier",
             damageReducer="Player/PlayerBonus/DamageReducer",
             noCoolDown="Player/PlayerBonus/NoCoolDown"),
    ], [
        bonus_object("GoldMultiplier", "GoldMultiplier",
                     fx("Ring", "cylinder", [1.8, 0.03, 1.8], [1, 0.8, 0.2, 0.5],
                        pos=[0, 0.04, 0]), multiplier=2),
        bonus_object("PexMultiplier", "PexMultiplier",
                     fx("Ring", "cylinder", [2.1, 0.03, 2.1], [0.35, 0.65, 1, 0.5],
                        pos=[0, 0.05, 0]), multiplier=2),
        bonus_object("NoCoolDown", "NoCoolDown",
                     obj("Orbit", [comp("Rotator", speed=220)], [
                         fx("Spark", "sphere", [0.25, 0.25, 0.25], [0.3, 1, 0.9, 0.8],
                            pos=[0.9, 1.0, 0], emission=1.0)])),
        bonus_object("DamageReducer", "DamageReducer",
                     fx("Shield", "sphere", [2.0, 2.0, 2.0], [0.7, 0.45, 1, 0.2],
                        pos=[0, 0.8, 0]), dividerDamage=2),
    ])
    return obj("Player", [
        comp("Rigidbody", mass=1, drag=1.5, angularDrag=0.05, useGravity=True,
             isKinematic=False, constraints=112),
        # Keeps the body on the ground while the model is hidden on the home screen.
        capsule_collider(0.45, 1.3, center=[0, 0.65, 0], layer=LAYER_PLAYER),
        comp("Player", currentMonster="Player/ParentOfModel/Sproutle",
             positionEggTab=["Player/EggAnchorLeft", "Player/EggAnchorRight"],
             parentOfModel="Player/ParentOfModel", hiddenObject=["Player/ParentOfModel"]),
        comp("PlayerMovement"),
    ], [
        model,
        obj("PlayerAction", [comp("PlayerAction")], pos=[0, 0.6, 1.0]),
        bonuses,
        obj("PlayerAttraction", [sphere_collider(4.5, trigger=True, layer=LAYER_ATTRACTION),
                                 comp("PlayerAttraction", baseRadius=4.5, winRadius=45)],
            pos=[0, 0.5, 0]),
        obj("EggAnchorLeft", [collection.follower(HELPERS)], pos=[-1.3, 0, -1.6]),
        obj("EggAnchorRight", [collection.follower(HELPERS)], pos=[1.3, 0, -1.6]),
        obj("CameraTarget", pos=[0, 1.0, 0]),
    ], pos=[0, 0, 0])


def vcam(name, priority, follow, look, offset, damping=(0, 0, 0), fov=50, noise=False,
         blend=None):
    c = comp("VirtualCamera", priority=priority, follow=follow, lookAt=look,
             followOffset=list(offset), damping=list(damping), fieldOfView=fov)
    if noise:
        c.update({"amplitudeGain": 0, "frequencyGain": 1,
                  "noisePositionAmplitude": [0.12, 0.12, 0.05],
                  "noiseRotationAmplitude": [0.8, 0.8, 0.4], "noiseFrequency": 9,
                  "noiseSeed": 17})
    if blend is not None:
        c["blendInTime"] = blend
    return obj(name, [c], pos=list(offset))


def cam():
    return obj("Cam", [
        comp("Cam", kpCamera="Cam/MainCamera", cameraWorldUI="Cam/MainCamera",
             vcam="Cam/VCamPlayer", vcamHome="Cam/VCamHome", vcamEvolve="Cam/VCamEvolve",
             vcamBoss="Cam/VCamBoss"),
    ], [
        obj("MainCamera", [
            comp("Camera", fieldOfView=50, nearClipPlane=0.3, farClipPlane=250,
                 backgroundColor=[0.56, 0.78, 0.95, 1]),
            comp("CameraBrain", defaultBlend=0.8),
            comp("AudioListener"),
        ], tag="MainCamera", pos=[0, 2.4, 6], rot=[15, 180, 0]),
        vcam("VCamPlayer", 1, "Player", "Player/CameraTarget", (0, 11, -8),
             damping=(0.35, 0.35, 0.35), noise=True),
        vcam("VCamHome", 10, "Player", "Player/CameraTarget", (0, 2.4, 6), fov=45),
        # Frames the evolution staging (its pivot holds the evolving monster).
        vcam("VCamEvolve", 1, "MapEvolve/Pivot", "MapEvolve/Focus", (0, 2.6, 8.5), fov=40,
             blend=0),
        vcam("VCamBoss", 1, "Player", "Player/CameraTarget", (0, 15, -12), damping=(0.5, 0.5, 0.5),
             fov=55, blend=1.2),
    ])


def joystick():
    return obj("JoystickCanvas", [
        comp("Canvas", renderMode=0, sortingOrder=-1),
        comp("CanvasScaler", uiScaleMode=1, referenceResolution=[1248, 2688],
             matchWidthOrHeight=0.5),
    ], [
        obj("Joystick", [
            rt((300, 430), (440, 440), (0, 0)),
            image([1, 1, 1, 0.22], "Sprites/Circle"),
            comp("Joystick", handle="Game/JoystickCanvas/Joystick/Handle", handleRange=1),
        ], [obj("Handle", [rt((0, 0), (190, 190)),
                           image([1, 1, 1, 0.6], "Sprites/Circle", raycast=False)])]),
    ])


def main_scene():
    game = obj("Game", [
        comp("Game", menuGame="Canvas/MenuGame", menuHome="Canvas/MenuHome",
             menuLose="Canvas/MenuLose", menuWin="Canvas/MenuWin", currencyManager="Game"),
        comp("MonsterCollection",
             collectionMonsters=collection.collection_templates(tmpl)),
        comp("CurrencyManager"),
        comp("CurrencyItem", currencyType=1, iconCurrency="Sprites/Coin"),
        comp("CurrencyItem", currencyType=2, iconCurrency="Sprites/Gem"),
        comp("PhysicsLayers", ignore=layer_matrix()),
    ], [joystick(), shop.items(HELPERS)])
    canvas = obj("Canvas", [
        comp("Canvas", renderMode=0, sortingOrder=0),
        comp("CanvasScaler", uiScaleMode=1, referenceResolution=[1248, 2688],
             matchWidthOrHeight=0.5),
    ], [menu_home(), menu_game(), menu_win(), menu_lose(), collection.black_screen(HELPERS)])
    return obj("Main", children=[
        game,
        obj("DataManager", [comp("DataManager")]),
        obj("ResourcesManager", [comp("ResourcesManager", numberMaps=NUMBER_MAPS)]),
        shop.usernames(HELPERS),
        player(),
        cam(),
        canvas,
        collection.staging(HELPERS),
    ])


# --------------------------------------------------------------------------------------------
# Output


# The builders handed to the section modules.
HELPERS = sys.modules[__name__]


def files():
    import i18n_text  # the language files and the scene's label keys
    import kit_ui  # the kit's settings window
    out = {
        "Scenes/Main.json": i18n_text.localise(main_scene()),
        "Props/Tree.json": prop_tree(),
        "Props/Grass.json": prop_grass(),
        "Props/HealPickup.json": prop_heal(),
        "Props/PressurePlate.json": prop_pressure_plate(),
        "Props/Bridge.json": prop_bridge(),
        "Props/Wall.json": prop_wall(),
        "Props/WallPillar.json": prop_wall_pillar(),
        "Props/Rock.json": prop_rock(),
        "Props/DeadZone.json": prop_dead_zone(),
        "Props/Stand.json": prop_stand(),
        "Props/Windmill.json": prop_windmill(),
        "Props/Waterfall.json": prop_waterfall(),
        "Boss/Boss.json": boss(),
        "Boss/Chest.json": boss_chest(),
        "Boss/Zone.json": boss_zone_template(),
        "Boss/PreviewShockWave.json": boss_preview_shockwave(),
        "Boss/PreviewMeteor.json": boss_preview_meteor(),
        "Boss/PreviewSpikes.json": boss_preview_spikes(),
        "Effects/TreeBreak.json": effect_tree_break(),
        "Effects/GrassCut.json": effect_grass_cut(),
        "Effects/ChestOpen.json": effect_chest_open(),
        "Animators/Boss.json": animator_boss(),
        "Animators/Chest.json": animator_switch("Open", "Closed", "Opening", "Opened", 1.0),
        "Animators/Plate.json": animator_switch("Pressure", "Up", "Press", "Down", 0.3),
        "Animators/Bridge.json": animator_switch("Actived", "Closed", "Opening", "Open", 1.5),
    }
    for plan in PLANS:
        out["Maps/Map%d.json" % plan.index] = build_map(plan)
    out.update(kit_ui.files(sys.modules[__name__]))
    out.update(i18n_text.files())
    out.update(shop.files(HELPERS))
    return out


def dump(value, indent=0):
    """JSON with short arrays and small objects kept on one line."""
    flat = json.dumps(value, separators=(", ", ": "))
    if len(flat) + indent <= 98 or not isinstance(value, (list, dict)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dump(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dump(v, indent + 2) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def render(value):
    return dump(clean(value)) + "\n"


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "assets"))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=default_out, help="assets folder to write into")
    parser.add_argument("--list", action="store_true", help="print the files and stop")
    args = parser.parse_args(argv)
    content = files()
    if args.list:
        for name in sorted(content):
            print(name)
        return 0
    for name, value in sorted(content.items()):
        path = os.path.join(args.out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(render(value))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
