#!/usr/bin/env python3
"""Writes the unit content of the game as JSON templates: the collection monsters, the enemies,
their spells, the pickups, the effects and the two animator controllers of the monster models.

Deterministic and standard-library only. Run from anywhere:

    python3 tools/content/units.py              # writes into the repository's assets/
    python3 tools/content/units.py --out DIR    # writes the same files under DIR instead
    python3 tools/content/units.py --list       # prints the resource paths it writes

The committed JSON is this script's output; a test regenerates it and compares.
"""

import argparse
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# --------------------------------------------------------------------------------------------
# Small builders for the template form (see platform/resources/TemplateLoader.h).


def r(x):
    """Rounds a number so the files stay short and stable."""
    v = round(float(x), 3)
    if v == int(v):
        return int(v)
    return v


def vec(v):
    return [r(c) for c in v]


def obj(name, components=None, children=None, tag=None, position=None, rotation=None,
        scale=None, active=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = vec(position)
    if rotation is not None:
        o["rotation"] = vec(rotation)
    if scale is not None:
        o["scale"] = vec(scale) if isinstance(scale, (list, tuple)) else vec([scale] * 3)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def material(color, shading="Lambert", emission=0, texture=None):
    m = {"color": vec(color)}
    if shading != "Lambert":
        m["shading"] = shading
    if emission:
        m["emission"] = r(emission)
    if texture:
        m["texture"] = texture
    return m


def renderer(mesh, size, color, shading="Lambert", emission=0, texture=None, shadows=True):
    c = {"type": "MeshRenderer", "mesh": mesh, "size": vec(size),
         "materials": [material(color, shading, emission, texture)]}
    if not shadows:
        c["castShadows"] = False
    return c


def part(name, mesh, size, color, position, rotation=None, shading="Lambert", emission=0,
         texture=None, shadows=True, children=None):
    return obj(name, [renderer(mesh, size, color, shading, emission, texture, shadows)],
               children=children, position=position, rotation=rotation)


def fx(name, mesh, size, color, position, rotation=None, emission=0.3):
    """A part of an effect: unlit, see-through, no shadow."""
    return part(name, mesh, size, color, position, rotation, shading="Unlit", emission=emission,
                shadows=False)


def tmpl(path):
    return {"template": path}


def lighter(c, k=0.45):
    return [c[0] + (1 - c[0]) * k, c[1] + (1 - c[1]) * k, c[2] + (1 - c[2]) * k, 1]


def darker(c, k=0.45):
    return [c[0] * (1 - k), c[1] * (1 - k), c[2] * (1 - k), 1]


def alpha(c, a):
    return [c[0], c[1], c[2], a]


WHITE = [1, 1, 1, 1]
BLACK = [0.08, 0.08, 0.1, 1]

# --------------------------------------------------------------------------------------------
# Animator controllers (form at the top of platform/anim/AnimatorController.h).

# Hit frames: the player's basic attack lands 0.25 s after its trigger; an enemy strikes about
# once per 1.2 s (the clip's length, since its next trigger waits for the clip to end).
MONSTER_ATTACK_HIT = 0.25
ENEMY_ATTACK_LENGTH = 1.2
ENEMY_ATTACK_HIT = 0.9


def monster_animator():
    attack_states = [
        ("Attack", "attack", 0.5, MONSTER_ATTACK_HIT),
        ("BigAttack", "BigAttack", 0.75, 0.35),
        ("AttackEvolve", "AttackEvolve", 0.9, 0.4),
    ]
    states = [
        {"name": "Idle", "clip": {"length": 1.2, "loop": True},
         "transitions": [{"to": "Walk", "conditions": [{"bool": "walk", "equals": True}],
                          "duration": 0.1}]},
        {"name": "Walk",
         "clip": {"length": 0.6, "loop": True,
                  "events": [{"time": 0.15, "name": "SoundFootstep"},
                             {"time": 0.45, "name": "SoundFootstep"}]},
         "transitions": [{"to": "Idle", "conditions": [{"bool": "walk", "equals": False}],
                          "duration": 0.1}]},
    ]
    for name, _, length, hit in attack_states:
        states.append({
            "name": name,
            "clip": {"length": length, "events": [{"time": hit, "name": "HitTarget"}]},
            "transitions": [
                {"to": "Walk", "exitTime": 1.0, "duration": 0.1,
                 "conditions": [{"bool": "walk", "equals": True}]},
                {"to": "Idle", "exitTime": 1.0, "duration": 0.1},
            ]})
    return {
        "parameters": [
            {"name": "walk", "type": "bool", "default": False},
            {"name": "attack", "type": "trigger"},
            {"name": "BigAttack", "type": "trigger"},
            {"name": "AttackEvolve", "type": "trigger"},
        ],
        "defaultState": "Idle",
        "states": states,
        # An attack starts at once from any state, a new one even during the last.
        "anyState": [{"to": name, "conditions": [{"trigger": trig}], "canTransitionToSelf": True}
                     for name, trig, _, _ in attack_states],
    }


def enemy_animator():
    return {
        "parameters": [
            {"name": "walk", "type": "bool", "default": False},
            {"name": "attack", "type": "trigger"},
        ],
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "clip": {"length": 1.5, "loop": True},
             "transitions": [{"to": "Walk", "conditions": [{"bool": "walk", "equals": True}],
                              "duration": 0.1}]},
            {"name": "Walk", "clip": {"length": 0.8, "loop": True},
             "transitions": [{"to": "Idle", "conditions": [{"bool": "walk", "equals": False}],
                              "duration": 0.1}]},
            {"name": "Attack",
             "clip": {"length": ENEMY_ATTACK_LENGTH,
                      "events": [{"time": ENEMY_ATTACK_HIT, "name": "HitTarget"}]},
             "transitions": [
                 {"to": "Walk", "exitTime": 1.0, "conditions": [{"bool": "walk", "equals": True}]},
                 {"to": "Idle", "exitTime": 1.0},
             ]},
        ],
        # Not to itself: a trigger fired right after the hit frame waits for the clip's end.
        "anyState": [{"to": "Attack", "conditions": [{"trigger": "attack"}]}],
    }

# --------------------------------------------------------------------------------------------
# Effects. Those created "rotated -90 degrees about x" (puff, collection, level-up, heal) are
# authored with local +z as up, so they stand upright once created; the others are upright.


def effect(name, parts, life, grow=1.0, fade=True, components=None):
    comps = list(components or [])
    comps.append({"type": "EffectLifetime", "lifeTime": r(life), "endScale": r(grow),
                  "fadeOut": fade})
    return obj(name, comps, parts)


def ring_flat(name, diameter, color, z=0.0, thickness=0.06):
    """A thin disc lying on the ground once the effect is turned -90 degrees about x."""
    return fx(name, "cylinder", [diameter, thickness, diameter], color, [0, 0, z], [90, 0, 0])


def burst(prefix, n, radius, size, color, z=0.0, upright=False, emission=0.4):
    """n small spheres on a circle (around local z for ground effects, around y otherwise)."""
    out = []
    for i in range(n):
        a = 2 * math.pi * i / n
        x, o = math.cos(a) * radius, math.sin(a) * radius
        pos = [x, z, o] if upright else [x, o, z]
        out.append(fx("%s%d" % (prefix, i + 1), "sphere", [size] * 3, color, pos,
                      emission=emission))
    return out


def effects():
    e = {}
    smoke = [0.92, 0.92, 0.95, 0.65]
    e["Effects/Puff"] = effect("Puff", [
        fx("Core", "sphere", [1.0, 1.0, 1.0], smoke, [0, 0, 0.5]),
    ] + burst("Cloud", 6, 0.55, 0.55, smoke, z=0.35), life=0.6, grow=1.8)
    gold = [1.0, 0.84, 0.2, 0.85]
    e["Effects/CoinCollect"] = effect("CoinCollect", [
        ring_flat("Ring", 0.9, alpha(gold, 0.6), z=0.05),
    ] + burst("Spark", 5, 0.35, 0.16, gold, z=0.6, emission=0.8), life=0.45, grow=1.6)
    cyan = [0.35, 0.95, 1.0, 0.85]
    e["Effects/XPCollect"] = effect("XPCollect", [
        ring_flat("Ring", 0.8, alpha(cyan, 0.6), z=0.05),
        fx("Glow", "sphere", [0.5, 0.5, 0.5], alpha(cyan, 0.55), [0, 0, 0.5], emission=0.9),
    ] + burst("Spark", 6, 0.4, 0.14, cyan, z=0.8, emission=0.9), life=0.5, grow=1.7)
    light = [1.0, 0.95, 0.45, 0.8]
    e["Effects/LevelUp"] = effect("LevelUp", [
        ring_flat("Ring", 2.2, alpha(light, 0.55), z=0.0),
        ring_flat("RingHigh", 1.6, alpha(light, 0.4), z=1.0),
        fx("Pillar", "cylinder", [1.2, 2.2, 1.2], alpha(light, 0.25), [0, 0, 1.1], [90, 0, 0],
           emission=0.8),
    ] + burst("Star", 8, 1.0, 0.2, light, z=1.6, emission=1.0), life=1.2, grow=1.3)
    green = [0.35, 1.0, 0.45, 0.8]
    e["Effects/Heal"] = effect("Heal", [
        ring_flat("Ring", 1.8, alpha(green, 0.5)),
        fx("CrossV", "box", [0.25, 0.25, 0.9], green, [0, 0, 1.4], emission=0.9),
        fx("CrossH", "box", [0.8, 0.25, 0.25], green, [0, 0, 1.5], emission=0.9),
    ] + burst("Bubble", 6, 0.7, 0.2, green, z=0.8, emission=0.7), life=1.0, grow=1.4)
    fire = [1.0, 0.55, 0.15, 0.8]
    e["Effects/Explosion"] = effect("Explosion", [
        fx("Core", "sphere", [1.6, 1.6, 1.6], [1.0, 0.9, 0.4, 0.85], [0, 0.8, 0], emission=1.0),
        fx("Blast", "sphere", [2.8, 2.2, 2.8], alpha(fire, 0.5), [0, 0.8, 0], emission=0.7),
        fx("Smoke", "sphere", [3.2, 1.2, 3.2], [0.35, 0.33, 0.32, 0.45], [0, 0.4, 0], emission=0),
    ] + burst("Ember", 6, 1.3, 0.3, fire, z=1.0, upright=True, emission=1.0), life=0.6, grow=1.6)
    # The damage number: a text that rises and fades (FloatingText destroys it).
    e["Effects/FloatingText"] = obj("FloatingText", [
        {"type": "FloatingText", "textMesh": "Text", "lifeTime": 0.9, "fadeEnd": True,
         "textColor": [1, 0.95, 0.3, 1]},
        {"type": "Floating", "PositionMult": [0, 0, 0], "PositionDirection": [0, 1.6, 0]},
    ], [obj("Text", [{"type": "TextMesh", "text": "0", "color": [1, 0.95, 0.3, 1],
                      "characterSize": 0.45, "alignment": 1}], position=[0, 1.8, 0])])
    e.update(spell_effects())
    return e


def spell_effects():
    """Visuals of the spells, in the spell's own frame (forward +z, up +y)."""
    e = {}

    def slash(name, color, reach=1.6):
        return effect(name, [
            fx("Arc", "cylinder", [reach * 1.6, 0.05, reach * 1.2], alpha(color, 0.55),
               [0, 0.7, reach * 0.6], emission=0.8),
            fx("Edge", "box", [reach * 1.5, 0.08, 0.12], alpha(color, 0.9), [0, 0.72, reach * 1.0],
               [0, 0, 0], emission=1.0),
        ], life=0.3, grow=1.3)

    def swirl(name, color, size=4.0):
        return effect(name, [
            fx("Funnel", "cone", [size * 0.8, size * 0.6, size * 0.8], alpha(color, 0.35),
               [0, size * 0.3, 0], [180, 0, 0], emission=0.5),
            fx("Disc", "cylinder", [size, 0.06, size], alpha(color, 0.4), [0, 0.1, 0]),
        ] + burst("Bit", 6, size * 0.4, 0.22, alpha(color, 0.9), z=0.8, upright=True,
                  emission=0.8), life=1.0, grow=1.2, components=[{"type": "Rotator",
                                                                   "speed": 540}])

    def cone_breath(name, color, length=2.8):
        return effect(name, [
            fx("Flame", "cone", [1.4, length, 1.4], alpha(color, 0.55), [0, 0.7, length * 0.55],
               [-90, 0, 0], emission=0.9),
            fx("Heart", "cone", [0.7, length * 0.7, 0.7], [1, 0.95, 0.6, 0.7],
               [0, 0.7, length * 0.4], [-90, 0, 0], emission=1.0),
        ], life=0.45, grow=1.15)

    def ring(name, color, diameter):
        return effect(name, [
            fx("Wave", "cylinder", [diameter, 0.25, diameter], alpha(color, 0.4), [0, 0.15, 0],
               emission=0.6),
            fx("Inner", "cylinder", [diameter * 0.6, 0.3, diameter * 0.6], alpha(color, 0.25),
               [0, 0.2, 0], emission=0.4),
        ], life=0.7, grow=1.6)

    def impact(name, color, size=1.2, z=1.0):
        return effect(name, [
            fx("Flash", "sphere", [size, size, size], alpha(color, 0.65), [0, 0.7, z],
               emission=1.0),
        ] + burst("Shard", 5, size * 0.6, 0.18, alpha(color, 0.9), z=0.7, upright=True,
                  emission=0.9), life=0.35, grow=1.7)

    def bolt(name, color, height=3.0):
        return effect(name, [
            fx("Bolt1", "box", [0.18, height * 0.5, 0.18], alpha(color, 0.9),
               [0.1, height * 0.75, 0], [0, 0, 15], emission=1.0),
            fx("Bolt2", "box", [0.18, height * 0.5, 0.18], alpha(color, 0.9),
               [-0.05, height * 0.3, 0], [0, 0, -20], emission=1.0),
            fx("Glow", "sphere", [1.2, 0.4, 1.2], alpha(color, 0.5), [0, 0.1, 0], emission=1.0),
        ], life=0.4, grow=1.1)

    def spikes(name, color, length=6.0, n=5):
        parts = []
        for i in range(n):
            z = length * (i + 0.5) / n
            parts.append(fx("Spike%d" % (i + 1), "cone", [0.6, 1.3, 0.6], alpha(color, 0.9),
                            [0.25 if i % 2 else -0.25, 0.6, z], emission=0.2))
        return effect(name, parts, life=0.9, grow=1.0)

    def shield(name, color, size):
        return effect(name, [
            fx("Dome", "sphere", [size, size * 0.6, size], alpha(color, 0.3), [0, 0.3, 0],
               emission=0.8),
        ] + burst("Flake", 8, size * 0.45, 0.25, alpha(color, 0.9), z=0.6, upright=True,
                  emission=1.0), life=0.8, grow=1.3)

    leaf = [0.4, 0.9, 0.3, 1]
    fire = [1.0, 0.5, 0.1, 1]
    water = [0.3, 0.65, 1.0, 1]
    volt = [1.0, 0.95, 0.3, 1]
    stone = [0.6, 0.52, 0.42, 1]
    wind = [0.8, 0.95, 0.95, 1]
    ice = [0.7, 0.92, 1.0, 1]
    sun = [1.0, 0.8, 0.25, 1]
    slime = [0.45, 0.85, 0.55, 1]
    spore = [0.85, 0.6, 0.9, 1]
    dark = [0.55, 0.35, 0.75, 1]

    e["Effects/SpellSlashLeaf"] = slash("SpellSlashLeaf", leaf)
    e["Effects/SpellSlashFang"] = slash("SpellSlashFang", WHITE, reach=1.3)
    e["Effects/SpellLeafStorm"] = swirl("SpellLeafStorm", leaf, 4.6)
    e["Effects/SpellPetals"] = impact("SpellPetals", [1.0, 0.55, 0.8, 1], 1.4, z=0)
    e["Effects/SpellEmber"] = cone_breath("SpellEmber", fire, 2.6)
    e["Effects/SpellFireBreath"] = cone_breath("SpellFireBreath", fire, 4.0)
    e["Effects/SpellFlameWave"] = ring("SpellFlameWave", fire, 6.0)
    e["Effects/SpellInferno"] = impact("SpellInferno", fire, 1.8, z=0)
    e["Effects/SpellSplash"] = impact("SpellSplash", water, 1.4)
    e["Effects/SpellTideWave"] = ring("SpellTideWave", water, 6.5)
    e["Effects/SpellMaelstrom"] = swirl("SpellMaelstrom", water, 5.2)
    e["Effects/SpellSpark"] = impact("SpellSpark", volt, 1.1)
    e["Effects/SpellLightning"] = bolt("SpellLightning", volt)
    e["Effects/SpellStoneHit"] = impact("SpellStoneHit", stone, 1.3)
    e["Effects/SpellSpikes"] = spikes("SpellSpikes", stone, 4.0, 4)
    e["Effects/SpellQuake"] = ring("SpellQuake", stone, 7.0)
    e["Effects/SpellGust"] = slash("SpellGust", wind, reach=1.8)
    e["Effects/SpellCyclone"] = swirl("SpellCyclone", wind, 4.8)
    e["Effects/SpellFrostBreath"] = cone_breath("SpellFrostBreath", ice, 4.0)
    e["Effects/SpellBlizzard"] = shield("SpellBlizzard", ice, 2.0)
    e["Effects/SpellSunRay"] = bolt("SpellSunRay", sun, 2.5)
    e["Effects/SpellSupernova"] = ring("SpellSupernova", sun, 8.0)
    e["Effects/SpellSlime"] = impact("SpellSlime", slime, 1.2, z=1.8)
    e["Effects/SpellSpores"] = impact("SpellSpores", spore, 1.6, z=1.8)
    e["Effects/SpellBite"] = impact("SpellBite", WHITE, 1.0, z=1.8)
    e["Effects/SpellSlam"] = ring("SpellSlam", stone, 4.0)
    e["Effects/SpellShockWave"] = ring("SpellShockWave", dark, 12.0)
    e["Effects/SpellBossSpikes"] = spikes("SpellBossSpikes", dark, 10.0, 7)
    return e

# --------------------------------------------------------------------------------------------
# Spells. Player copies start at the caster's spell origin, about one unit ahead of the
# monster; enemy copies at the enemy, which stops three units from its target, so their
# triggers reach ~3.4 units forward.


def sound(name, delay=None, volume=None, pitch=None, several=0):
    s = {"nameSound": name}
    if delay is not None or volume is not None or pitch is not None:
        s["overrideSound"] = True
        s["time"] = r(delay or 0)
        s["volumeSound"] = r(1 if volume is None else volume)
        lo, hi = pitch or (1, 1)
        s["minPitch"] = r(lo)
        s["maxPitch"] = r(hi)
    if several:
        s["severalSound"] = True
        s["numberSound"] = several
    return s


# Physics layers: which of them meet is listed once, on the main scene's PhysicsLayers.
LAYER_PLAYER = 8
LAYER_ENEMY = 9
LAYER_ENEMY_SENSE = 10
LAYER_SPELL = 11
LAYER_PICKUP = 12


def sphere_trigger(radius, center, layer=LAYER_SPELL):
    return {"type": "SphereCollider", "isTrigger": True, "radius": r(radius),
            "center": vec(center), "layer": layer}


def box_trigger(size, center, layer=LAYER_SPELL):
    return {"type": "BoxCollider", "isTrigger": True, "size": vec(size), "center": vec(center),
            "layer": layer}


# name: (kind, damage, coolDown, levelRestriction, timeBeforeDie, WorldSpell, collider,
#        sounds, effect, icon, extra fields, visual children)
SPELLS = {}


def spell(name, kind, damage, cooldown, restriction, life, world, collider, sounds, effect_path,
          icon, extra=None, visual=None, text=True):
    SPELLS[name] = dict(kind=kind, damage=damage, cooldown=cooldown, restriction=restriction,
                        life=life, world=world, collider=collider, sounds=sounds,
                        effect=effect_path, icon=icon, extra=extra or {}, visual=visual or [],
                        text=text)


def projectile_visual(color, size=0.7):
    return [fx("Visual", "sphere", [size] * 3, alpha(color, 0.95), [0, 0, 0], emission=0.9),
            fx("Trail", "cone", [size * 0.8, size * 1.6, size * 0.8], alpha(color, 0.4),
               [0, 0, -size * 0.9], [-90, 0, 0], emission=0.6)]


def boomerang_visual(color):
    return [part("Blade", "box", [0.9, 0.08, 0.3], color, [0, 0.6, 0], shading="Flat",
                 emission=0.3, shadows=False,
                 children=[part("Cross", "box", [0.3, 0.08, 0.9], color, [0, 0, 0],
                                shading="Flat", emission=0.3, shadows=False)])]


def projectile(speed, radius, explosion="Effects/Explosion"):
    # sphereCollider names the spell's own collider; prefabFXExplosion the burst.
    x = {"speed": r(speed), "sphereCollider": ""}
    if explosion:
        x["prefabFXExplosion"] = tmpl(explosion)
    return x


def define_spells():
    melee = lambda reach, radius=1.4: sphere_trigger(radius, [0, 0.6, reach])  # noqa: E731
    # Sproutle, grass.
    spell("LeafSlash", "KnifeLeaf", 6, 0.5, 0, 0.25, False, melee(0.8),
          [sound("SpellLeaf", pitch=(0.9, 1.15), volume=0.8, delay=0)], "Effects/SpellSlashLeaf",
          "Sprites/SpellLeaf")
    spell("LeafStorm", "Whirlwind", 10, 3, 2, 1.0, False, sphere_trigger(2.6, [0, 0.6, 0]),
          [sound("SpellWind"), sound("SpellLeaf", delay=0.25, volume=0.7, pitch=(0.9, 1.1))],
          "Effects/SpellLeafStorm", "Sprites/SpellLeafStorm")
    spell("SeedBomb", "BaseProjectileSpell", 14, 4, 4, 1.6, True, sphere_trigger(0.5, [0, 0, 0]),
          [sound("SpellWhoosh")], None, "Sprites/SpellSeed",
          projectile(12, 0.5), projectile_visual([0.55, 0.85, 0.25, 1], 0.6))
    spell("LeafBlade", "KnifeLeaf", 8, 0.45, 0, 0.25, False, melee(0.9, 1.6),
          [sound("SpellLeaf", pitch=(0.9, 1.15))], "Effects/SpellSlashLeaf", "Sprites/SpellLeaf")
    spell("RazorLeaf", "SpellBoomerang", 12, 3, 11, 1.2, True, sphere_trigger(0.8, [0, 0.6, 0]),
          [sound("SpellWhoosh"), sound("SpellLeaf", delay=0.3, volume=0.6, pitch=(1, 1.2))],
          None, "Sprites/SpellRazorLeaf", {"powerForward": 7, "durationForward": 0.6},
          boomerang_visual([0.45, 0.95, 0.35, 1]))
    spell("PetalBlast", "BaseBlastSpell", 16, 5, 14, 0.4, True, sphere_trigger(4, [0, 0.6, 2]),
          [sound("SpellLeaf"), sound("SpellExplosion", delay=0.1, volume=0.6, pitch=(1, 1.1))],
          "Effects/SpellPetals", "Sprites/SpellPetals")
    # Emberpup, fire.
    spell("Ember", "FireBreath", 6, 0.5, 0, 0.3, False, box_trigger([1.6, 1.2, 2.6], [0, 0.6, 1]),
          [sound("SpellFire", volume=0.8, pitch=(0.9, 1.1))], "Effects/SpellEmber",
          "Sprites/SpellEmber")
    spell("FireBall", "BaseProjectileSpell", 11, 2.5, 2, 1.6, True, sphere_trigger(0.5, [0, 0, 0]),
          [sound("SpellFire")], None, "Sprites/SpellFireBall",
          projectile(13, 0.5), projectile_visual([1, 0.45, 0.1, 1]))
    spell("FlameWave", "ShockWave", 14, 5, 4, 0.5, False, sphere_trigger(3.2, [0, 0.5, 0]),
          [sound("SpellShockWave"), sound("SpellFire", delay=0.1, volume=0.7)],
          "Effects/SpellFlameWave", "Sprites/SpellFlameWave")
    spell("FireFang", "HeadButt", 8, 0.45, 0, 0.25, False, melee(0.8, 1.5),
          [sound("Punch", several=3), sound("SpellFire", volume=0.5, delay=0)],
          "Effects/SpellSlashFang", "Sprites/SpellFang")
    spell("FireBreath", "FireBreath", 13, 3, 11, 0.6, False, box_trigger([2, 1.4, 4.2], [0, 0.7, 1.8]),
          [sound("SpellFire"), sound("SpellFire", delay=0.3, volume=0.7, pitch=(0.8, 1))],
          "Effects/SpellFireBreath", "Sprites/SpellFireBreath")
    spell("Inferno", "BaseBlastSpell", 17, 5, 14, 0.4, True, sphere_trigger(4.2, [0, 0.6, 2]),
          [sound("SpellExplosion"), sound("SpellFire", delay=0.15)], "Effects/SpellInferno",
          "Sprites/SpellInferno")
    # Aquafin, water.
    spell("Splash", "BaseSpell", 6, 0.5, 0, 0.25, False, melee(0.8),
          [sound("SpellWhoosh", volume=0.7, pitch=(1.1, 1.3))], "Effects/SpellSplash",
          "Sprites/SpellSplash")
    spell("WaterJet", "BaseProjectileSpell", 11, 2.5, 2, 1.4, True, sphere_trigger(0.5, [0, 0, 0]),
          [sound("SpellWhoosh")], None, "Sprites/SpellWaterJet",
          projectile(15, 0.5, "Effects/SpellSplash"), projectile_visual([0.3, 0.65, 1, 1], 0.55))
    spell("TideWave", "ShockWave", 14, 5, 4, 0.5, False, sphere_trigger(3.4, [0, 0.5, 0]),
          [sound("SpellShockWave")], "Effects/SpellTideWave", "Sprites/SpellTideWave")
    spell("TailSlap", "HeadButt", 8, 0.45, 0, 0.25, False, melee(0.8, 1.5),
          [sound("Punch", several=3)], "Effects/SpellSplash", "Sprites/SpellTailSlap")
    spell("BubbleBeam", "BaseProjectileSpell", 13, 2.5, 11, 1.4, True,
          sphere_trigger(0.6, [0, 0, 0]), [sound("SpellWhoosh", pitch=(1.2, 1.4), volume=0.9)],
          None, "Sprites/SpellBubble", projectile(14, 0.6, "Effects/SpellSplash"),
          projectile_visual([0.55, 0.85, 1, 1], 0.75))
    spell("Maelstrom", "Whirlwind", 17, 5, 14, 1.2, False, sphere_trigger(3, [0, 0.6, 0]),
          [sound("SpellWind"), sound("SpellWhoosh", delay=0.3, volume=0.7)],
          "Effects/SpellMaelstrom", "Sprites/SpellMaelstrom")
    # Voltmouse, electric.
    spell("Spark", "LightingFlip", 6, 0.5, 0, 0.25, False, melee(0.8),
          [sound("SpellLightning", volume=0.7, pitch=(1, 1.25))], "Effects/SpellSpark",
          "Sprites/SpellSpark")
    spell("ChargeBolt", "ChargeLighting", 11, 3, 3, 0.4, True, sphere_trigger(3.2, [0, 0.6, 2]),
          [sound("SpellLightning")], "Effects/SpellLightning", "Sprites/SpellChargeBolt")
    spell("ThunderRing", "ShockWave", 14, 5, 6, 0.5, False, sphere_trigger(3.4, [0, 0.5, 0]),
          [sound("SpellShockWave"), sound("SpellLightning", delay=0.1, volume=0.7)],
          "Effects/SpellLightning", "Sprites/SpellThunderRing")
    spell("VoltTackle", "HeadButt", 8, 0.45, 0, 0.25, False, melee(0.8, 1.5),
          [sound("Punch", several=3), sound("SpellLightning", volume=0.5, delay=0)],
          "Effects/SpellSpark", "Sprites/SpellVoltTackle")
    spell("LightningFlip", "LightingFlip", 13, 3, 13, 0.4, False, sphere_trigger(2.4, [0, 0.6, 1.2]),
          [sound("SpellLightning")], "Effects/SpellLightning", "Sprites/SpellLightningFlip")
    spell("ChainLightning", "ChargeLighting", 17, 5, 16, 0.5, True, sphere_trigger(4.5, [0, 0.6, 2.5]),
          [sound("SpellLightning"), sound("SpellLightning", delay=0.2, pitch=(0.8, 0.9))],
          "Effects/SpellLightning", "Sprites/SpellChainLightning")
    # Pebblit, stone.
    spell("RockPunch", "StoneHit", 6, 0.5, 0, 0.25, False, melee(0.8),
          [sound("SpellStone", volume=0.8, pitch=(0.9, 1.1))], "Effects/SpellStoneHit",
          "Sprites/SpellRockPunch")
    spell("StoneSpikes", "SpikeStone", 11, 3, 3, 0.8, True, box_trigger([1.6, 1.4, 4.4], [0, 0.7, 2.2]),
          [sound("SpellStone"), sound("SpellStone", delay=0.2, pitch=(0.8, 0.9))],
          "Effects/SpellSpikes", "Sprites/SpellStoneSpikes")
    spell("Boulder", "BaseProjectileSpell", 14, 4, 5, 1.8, True, sphere_trigger(0.7, [0, 0, 0]),
          [sound("SpellWhoosh", pitch=(0.7, 0.8))], None, "Sprites/SpellBoulder",
          projectile(9, 0.7), [part("Visual", "rounded_box", [1, 1, 1], [0.55, 0.5, 0.45, 1],
                                    [0, 0, 0], shading="Flat", shadows=False)])
    spell("StoneFist", "StoneHit", 9, 0.5, 0, 0.25, False, melee(0.9, 1.6),
          [sound("SpellStone", pitch=(0.8, 1))], "Effects/SpellStoneHit", "Sprites/SpellRockPunch")
    spell("EarthSpikes", "SpikeStone", 14, 3, 13, 0.8, True,
          box_trigger([1.8, 1.4, 5.4], [0, 0.7, 2.7]), [sound("SpellStone")],
          "Effects/SpellSpikes", "Sprites/SpellStoneSpikes")
    spell("Quake", "ShockWave", 18, 5, 16, 0.6, False, sphere_trigger(3.8, [0, 0.5, 0]),
          [sound("SpellShockWave"), sound("SpellStone", delay=0.15, volume=0.8)],
          "Effects/SpellQuake", "Sprites/SpellQuake")
    # Galeowl, wind.
    spell("Gust", "BaseSpell", 7, 0.5, 0, 0.25, False, melee(1, 1.5),
          [sound("SpellWind", volume=0.8, pitch=(1, 1.2))], "Effects/SpellGust", "Sprites/SpellGust")
    spell("Cyclone", "Whirlwind", 12, 3, 6, 1.0, False, sphere_trigger(2.8, [0, 0.6, 0]),
          [sound("SpellWind")], "Effects/SpellCyclone", "Sprites/SpellCyclone")
    spell("FeatherRang", "SpellBoomerang", 15, 4, 9, 1.2, True, sphere_trigger(0.8, [0, 0.6, 0]),
          [sound("SpellWhoosh"), sound("SpellWind", delay=0.3, volume=0.6)], None,
          "Sprites/SpellFeather", {"powerForward": 7, "durationForward": 0.6},
          boomerang_visual([0.9, 0.95, 1, 1]))
    # Frostfang, legendary ice.
    spell("IceFang", "HeadButt", 9, 0.45, 0, 0.25, False, melee(0.9, 1.6),
          [sound("Punch", several=3), sound("SpellWind", volume=0.4, delay=0)],
          "Effects/SpellSlashFang", "Sprites/SpellIceFang")
    spell("FrostBreath", "FireBreath", 15, 3, 3, 0.6, False, box_trigger([2, 1.4, 4.2], [0, 0.7, 1.8]),
          [sound("SpellWind"), sound("SpellWhoosh", delay=0.2, volume=0.6)],
          "Effects/SpellFrostBreath", "Sprites/SpellFrostBreath")
    spell("Blizzard", "BaseBlastSpell", 20, 5, 6, 0.5, True, sphere_trigger(4.5, [0, 0.6, 1.5]),
          [sound("SpellWind"), sound("SpellShockWave", delay=0.1, volume=0.6)],
          "Effects/SpellBlizzard", "Sprites/SpellBlizzard")
    # Solaris, legendary sun.
    spell("SunRay", "LightingFlip", 9, 0.45, 0, 0.25, False, melee(1, 1.6),
          [sound("SpellLightning", volume=0.6, pitch=(1.2, 1.4))], "Effects/SpellSunRay",
          "Sprites/SpellSunRay")
    spell("SolarFlare", "BaseProjectileSpell", 15, 3, 3, 1.6, True, sphere_trigger(0.6, [0, 0, 0]),
          [sound("SpellFire", pitch=(1.1, 1.3))], None, "Sprites/SpellSolarFlare",
          projectile(14, 0.6), projectile_visual([1, 0.85, 0.3, 1], 0.8))
    spell("Supernova", "ShockWave", 22, 6, 6, 0.6, False, sphere_trigger(4.2, [0, 0.5, 0]),
          [sound("SpellExplosion"), sound("SpellShockWave", delay=0.1)], "Effects/SpellSupernova",
          "Sprites/SpellSupernova")

    # Enemies: placed at the enemy, reaching from it to ~3.4 units ahead.
    reach = lambda: sphere_trigger(1.6, [0, 0.6, 1.8])  # noqa: E731
    spell("SlimeSplash", "BaseSpell", 2, 1, 0, 0.3, True, reach(),
          [sound("Punch", several=3, volume=0.6, pitch=(1.2, 1.4))], "Effects/SpellSlime",
          "Sprites/SpellSlime", text=False)
    spell("SporePuff", "BaseSpell", 3, 1, 0, 0.3, True, reach(),
          [sound("SpellWind", volume=0.5, pitch=(1.3, 1.5))], "Effects/SpellSpores",
          "Sprites/SpellSpores", text=False)
    spell("BatScreech", "BaseProjectileSpell", 4, 1, 0, 0.6, True, sphere_trigger(0.45, [0, 0, 0]),
          [sound("SpellWhoosh", volume=0.6, pitch=(1.4, 1.6))], None, "Sprites/SpellScreech",
          projectile(9, 0.45, "Effects/SpellBite"), projectile_visual([0.6, 0.4, 0.8, 1], 0.45),
          text=False)
    spell("WolfBite", "HeadButt", 6, 1, 0, 0.3, True, reach(),
          [sound("Punch", several=3, volume=0.8)], "Effects/SpellBite", "Sprites/SpellBite",
          text=False)
    spell("GolemSlam", "StoneHit", 9, 1, 0, 0.35, True, sphere_trigger(1.9, [0, 0.6, 1.7]),
          [sound("SpellStone", volume=0.9, pitch=(0.6, 0.75))], "Effects/SpellSlam",
          "Sprites/SpellSlam", text=False)

    # The boss's patterns, cast at the pattern's spawn point.
    spell("BossShockWave", "ShockWave", 6, 1, 0, 1.0, True, sphere_trigger(6, [0, 0.5, 0]),
          [sound("SpellShockWave"), sound("SpellExplosion", delay=0.2, volume=0.6)],
          "Effects/SpellShockWave", "Sprites/SpellShockWave", text=False)
    spell("BossMeteor", "BaseProjectileSpell", 8, 1, 0, 2.5, True, sphere_trigger(1.2, [0, 0, 0]),
          [sound("SpellFire", pitch=(0.6, 0.7)), sound("SpellWhoosh", delay=0.2, pitch=(0.6, 0.7))],
          None, "Sprites/SpellMeteor", projectile(8, 1.2),
          projectile_visual([0.9, 0.3, 0.1, 1], 1.8), text=False)
    spell("BossSpikes", "SpikeStone", 7, 1, 0, 1.0, True, box_trigger([2.4, 1.6, 10], [0, 0.8, 5]),
          [sound("SpellStone"), sound("SpellStone", delay=0.3, pitch=(0.7, 0.8))],
          "Effects/SpellBossSpikes", "Sprites/SpellSpikes", text=False)


def spell_template(name, s):
    comp = {"type": s["kind"], "spellDamageBase": s["damage"], "coolDown": r(s["cooldown"]),
            "levelRestriction": s["restriction"], "timeBeforeDie": r(s["life"]),
            "WorldSpell": s["world"], "iconSpell": s["icon"], "structSounds": s["sounds"]}
    comp["prefabSpellFX"] = tmpl(s["effect"]) if s["effect"] else None
    comp["_prefabTextFloat"] = tmpl("Effects/FloatingText") if s["text"] else None
    comp.update(s["extra"])
    # A body of its own: a copy placed under the player or the boss must not join their body.
    body = {"type": "Rigidbody", "isKinematic": True, "useGravity": False}
    return obj(name, [comp, s["collider"], body], s["visual"])

# --------------------------------------------------------------------------------------------
# Monster figures: a body, belly, eyes and feet, with the parts of their kind.


def eyes(k, y, z, spread=0.2, size=0.22, iris=BLACK):
    out = []
    for side, sx in (("L", -1), ("R", 1)):
        out.append(part("Eye" + side, "sphere", [size * k] * 3, WHITE,
                        [sx * spread * k, y * k, z * k], shadows=False,
                        children=[part("Pupil", "sphere", [size * 0.5 * k] * 3, iris,
                                       [0, 0, size * 0.35 * k], shadows=False)]))
    return out


def pair(name, mesh, size, color, x, y, z, rot=(0, 0, 0), mirror_z=True, **kw):
    out = []
    for side, sx in (("L", -1), ("R", 1)):
        rz = -rot[2] if (mirror_z and sx < 0) else rot[2]
        ry = -rot[1] if sx < 0 else rot[1]
        out.append(part(name + side, mesh, size, color, [sx * x, y, z], [rot[0], ry, rz], **kw))
    return out


def creature(kind, color, k, stage):
    """The figure of one skin, scale k, stage 1 or 2 (stage 2 has more parts)."""
    belly = lighter(color, 0.55)
    dark = darker(color, 0.35)
    body_mesh = "rounded_box" if kind == "stone" else "sphere"
    parts = [
        part("Body", body_mesh, [1.0 * k, 0.95 * k, 0.95 * k], color, [0, 0.55 * k, 0]),
        part("Belly", "sphere", [0.62 * k, 0.6 * k, 0.3 * k], belly, [0, 0.48 * k, 0.36 * k]),
    ]
    parts += eyes(k, 0.75, 0.4, iris=[0.7, 0.1, 0.1, 1] if kind == "fire" and stage == 2 else BLACK)
    parts += pair("Foot", "sphere", [0.32 * k, 0.18 * k, 0.4 * k], dark, 0.26 * k, 0.08 * k, 0.08 * k)
    if kind == "grass":
        parts.append(part("Sprout", "cone", [0.28 * k, 0.5 * k, 0.28 * k], [0.3, 0.75, 0.2, 1],
                          [0, 1.2 * k, 0]))
        parts += pair("Leaf", "sphere", [0.5 * k, 0.08 * k, 0.24 * k], [0.35, 0.8, 0.25, 1],
                      0.25 * k, 1.05 * k, 0, (0, 0, 30))
        if stage >= 2:
            parts.append(part("Flower", "sphere", [0.42 * k, 0.3 * k, 0.42 * k],
                              [1.0, 0.55, 0.75, 1], [0, 1.42 * k, 0], emission=0.15))
            parts.append(part("Tail", "cone", [0.3 * k, 0.7 * k, 0.3 * k], [0.3, 0.7, 0.2, 1],
                              [0, 0.5 * k, -0.55 * k], [-120, 0, 0]))
            parts += pair("Vine", "cylinder", [0.08 * k, 0.6 * k, 0.08 * k], [0.25, 0.6, 0.2, 1],
                          0.52 * k, 0.6 * k, 0, (0, 0, 60))
    elif kind == "fire":
        parts += pair("Ear", "cone", [0.26 * k, 0.45 * k, 0.26 * k], dark, 0.28 * k, 1.1 * k, 0,
                      (0, 0, 20))
        parts.append(part("Flame", "cone", [0.36 * k, 0.8 * k, 0.36 * k], [1.0, 0.6, 0.1, 0.9],
                          [0, 0.7 * k, -0.6 * k], [-130, 0, 0], shading="Unlit", emission=0.7,
                          shadows=False))
        if stage >= 2:
            parts.append(part("Mane", "sphere", [1.1 * k, 0.35 * k, 0.7 * k], [1.0, 0.45, 0.1, 0.9],
                              [0, 1.0 * k, -0.1 * k], shading="Unlit", emission=0.6, shadows=False))
            parts += pair("Fang", "cone", [0.08 * k, 0.16 * k, 0.08 * k], WHITE, 0.1 * k,
                          0.42 * k, 0.46 * k, (180, 0, 0), mirror_z=False)
    elif kind == "water":
        parts.append(part("Fin", "box", [0.08 * k, 0.45 * k, 0.55 * k], dark, [0, 1.1 * k, -0.05 * k],
                          [-20, 0, 0]))
        parts += pair("SideFin", "box", [0.4 * k, 0.06 * k, 0.3 * k], dark, 0.55 * k, 0.5 * k, 0,
                      (0, 0, -25))
        parts.append(part("TailFin", "box", [0.6 * k, 0.06 * k, 0.35 * k], dark,
                          [0, 0.35 * k, -0.6 * k], [20, 0, 0]))
        if stage >= 2:
            parts.append(part("Crest", "cone", [0.25 * k, 0.6 * k, 0.25 * k], lighter(color),
                              [0, 1.35 * k, 0.1 * k], [-15, 0, 0]))
            parts += pair("Whisker", "cylinder", [0.04 * k, 0.5 * k, 0.04 * k], belly, 0.3 * k,
                          0.55 * k, 0.45 * k, (0, 0, 70))
    elif kind == "electric":
        parts += pair("Ear", "cone", [0.22 * k, 0.7 * k, 0.22 * k], color, 0.25 * k, 1.25 * k, 0,
                      (0, 0, 15), children=[part("Tip", "cone", [0.12 * k, 0.25 * k, 0.12 * k],
                                                 BLACK, [0, 0.25 * k, 0])])
        parts += pair("Cheek", "sphere", [0.16 * k] * 3, [0.95, 0.3, 0.25, 1], 0.32 * k,
                      0.58 * k, 0.36 * k, shadows=False)
        parts.append(part("Tail1", "box", [0.12 * k, 0.5 * k, 0.08 * k], color,
                          [0, 0.55 * k, -0.6 * k], [0, 0, 35]))
        parts.append(part("Tail2", "box", [0.12 * k, 0.5 * k, 0.08 * k], color,
                          [0.15 * k, 0.95 * k, -0.65 * k], [0, 0, -35]))
        if stage >= 2:
            parts.append(part("Bolt", "box", [0.1 * k, 0.4 * k, 0.06 * k], [1, 1, 0.6, 1],
                              [0, 1.15 * k, 0.2 * k], [0, 0, 25], shading="Unlit", emission=0.9))
            parts.append(part("Tail3", "box", [0.22 * k, 0.45 * k, 0.08 * k], color,
                              [0, 1.35 * k, -0.7 * k], [0, 0, 35]))
    elif kind == "stone":
        parts.append(part("Rock", "rounded_box", [0.45 * k, 0.3 * k, 0.4 * k], dark,
                          [0.15 * k, 1.08 * k, -0.1 * k], [10, 20, 5], shading="Flat"))
        parts += pair("Arm", "rounded_box", [0.28 * k, 0.45 * k, 0.3 * k], dark, 0.6 * k,
                      0.45 * k, 0.05 * k, shading="Flat")
        if stage >= 2:
            for i, (x, z) in enumerate([(-0.3, -0.2), (0.3, -0.25), (0, -0.45)]):
                parts.append(part("Spike%d" % (i + 1), "cone", [0.25 * k, 0.5 * k, 0.25 * k],
                                  [0.45, 0.42, 0.4, 1], [x * k, 1.0 * k, z * k], [-20, 0, 0],
                                  shading="Flat"))
    elif kind == "wind":
        parts += pair("Wing", "sphere", [0.2 * k, 0.65 * k, 0.5 * k], dark, 0.52 * k, 0.6 * k,
                      -0.05 * k, (0, 0, -15))
        parts.append(part("Beak", "cone", [0.16 * k, 0.26 * k, 0.16 * k], [1.0, 0.7, 0.2, 1],
                          [0, 0.62 * k, 0.5 * k], [90, 0, 0]))
        parts += pair("Tuft", "cone", [0.14 * k, 0.32 * k, 0.14 * k], dark, 0.26 * k, 1.1 * k,
                      0, (0, 0, 25))
    elif kind == "ice":
        parts += pair("Horn", "cone", [0.18 * k, 0.55 * k, 0.18 * k], [0.9, 0.97, 1, 1],
                      0.28 * k, 1.15 * k, 0, (-15, 0, 20), emission=0.2)
        parts += pair("Fang", "cone", [0.1 * k, 0.22 * k, 0.1 * k], WHITE, 0.12 * k, 0.4 * k,
                      0.45 * k, (180, 0, 0), mirror_z=False)
        for i, z in enumerate([-0.1, -0.35, -0.55]):
            parts.append(part("Crystal%d" % (i + 1), "cone", [0.22 * k, 0.55 * k, 0.22 * k],
                              [0.6, 0.9, 1.0, 0.9], [0, (0.95 - 0.15 * i) * k, z * k], [-30, 0, 0],
                              shading="Unlit", emission=0.6))
        parts.append(part("Tail", "cone", [0.3 * k, 0.8 * k, 0.3 * k], color,
                          [0, 0.45 * k, -0.65 * k], [-115, 0, 0]))
    elif kind == "sun":
        parts.append(part("Halo", "cylinder", [1.5 * k, 0.05 * k, 1.5 * k], [1, 0.85, 0.3, 0.8],
                          [0, 0.75 * k, -0.45 * k], [90, 0, 0], shading="Unlit", emission=0.9,
                          shadows=False))
        for i in range(8):
            a = 2 * math.pi * i / 8
            parts.append(part("Ray%d" % (i + 1), "cone", [0.16 * k, 0.4 * k, 0.16 * k],
                              [1, 0.7, 0.2, 1],
                              [math.cos(a) * 0.85 * k, 0.75 * k + math.sin(a) * 0.85 * k,
                               -0.5 * k], [0, 0, r(math.degrees(a) - 90)], shading="Unlit",
                              emission=0.9, shadows=False))
        parts += pair("Wing", "sphere", [0.15 * k, 0.55 * k, 0.45 * k], [1, 0.9, 0.5, 1],
                      0.5 * k, 0.65 * k, -0.1 * k, (0, 0, -20), emission=0.3)
    return parts


def egg_figure(color, spot):
    parts = [part("Shell", "sphere", [0.8, 1.0, 0.8], [0.97, 0.95, 0.88, 1], [0, 0.5, 0])]
    for i, (x, y, z) in enumerate([(0.25, 0.65, 0.28), (-0.3, 0.45, 0.22), (0.05, 0.3, 0.36),
                                   (0.2, 0.8, -0.25), (-0.2, 0.6, -0.3)]):
        parts.append(part("Spot%d" % (i + 1), "sphere", [0.2, 0.2, 0.08], spot, [x, y, z],
                          shadows=False))
    parts.append(part("Band", "cylinder", [0.82, 0.08, 0.82], color, [0, 0.5, 0]))
    return parts

# --------------------------------------------------------------------------------------------
# Health bar: a world-space canvas above the monster whose slider stays hidden until the first
# hit.


def healthbar(height, fill=(0.3, 0.9, 0.3, 1)):
    return obj("Healthbar", [
        {"type": "Healthbar", "sliderHealth": "Healthbar/Slider", "Level": "Healthbar/Level"},
        {"type": "RectTransform", "sizeDelta": [120, 18]},
        {"type": "Canvas", "renderMode": 2},
        {"type": "LookCamera"},
        {"type": "GetWorldSpaceCamera"},
    ], [
        obj("Slider", [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
             "sizeDelta": [0, 0]},
            {"type": "Image", "color": [0.12, 0.12, 0.14, 0.85], "raycastTarget": False},
            {"type": "Slider", "interactable": False, "minValue": 0, "maxValue": 10, "value": 10,
             "wholeNumbers": False, "fillRect": "Healthbar/Slider/Fill"},
        ], [
            obj("Fill", [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                 "sizeDelta": [-6, -6]},
                {"type": "Image", "color": vec(fill), "raycastTarget": False},
            ]),
        ], active=False),
        obj("Level", [{"type": "RectTransform", "sizeDelta": [0, 0]}], active=False),
    ], position=[0, height, 0], scale=0.01)

# --------------------------------------------------------------------------------------------
# Collection monsters. Order is the collection order the scene lists them in.

COLLECTION = [
    # name, IdNumber, kind, colour, legendary, levelToEvolve, skins
    # skin: (monsterName or None for the egg, hpBase, xpBase, [spell0, spell1, spell2])
    ("Sproutle", 1, "grass", [0.45, 0.8, 0.35, 1], False, [0, 3, 10], [
        ("Sproutle Egg", 24, 80, ["LeafSlash", "LeafStorm", "SeedBomb"]),
        ("Sproutle", 30, 100, ["LeafSlash", "LeafStorm", "SeedBomb"]),
        ("Bloomtail", 36, 130, ["LeafBlade", "RazorLeaf", "PetalBlast"]),
    ]),
    ("Emberpup", 2, "fire", [0.95, 0.45, 0.2, 1], False, [0, 3, 10], [
        ("Emberpup Egg", 22, 80, ["Ember", "FireBall", "FlameWave"]),
        ("Emberpup", 27, 100, ["Ember", "FireBall", "FlameWave"]),
        ("Blazehound", 33, 130, ["FireFang", "FireBreath", "Inferno"]),
    ]),
    ("Aquafin", 3, "water", [0.3, 0.6, 0.95, 1], False, [0, 3, 10], [
        ("Aquafin Egg", 26, 80, ["Splash", "WaterJet", "TideWave"]),
        ("Aquafin", 33, 100, ["Splash", "WaterJet", "TideWave"]),
        ("Tidalfin", 40, 130, ["TailSlap", "BubbleBeam", "Maelstrom"]),
    ]),
    ("Voltmouse", 4, "electric", [0.98, 0.85, 0.25, 1], False, [0, 4, 12], [
        ("Voltmouse Egg", 20, 90, ["Spark", "ChargeBolt", "ThunderRing"]),
        ("Voltmouse", 25, 110, ["Spark", "ChargeBolt", "ThunderRing"]),
        ("Thundermouse", 31, 140, ["VoltTackle", "LightningFlip", "ChainLightning"]),
    ]),
    ("Pebblit", 5, "stone", [0.62, 0.58, 0.52, 1], False, [0, 4, 12], [
        ("Pebblit Egg", 30, 90, ["RockPunch", "StoneSpikes", "Boulder"]),
        ("Pebblit", 38, 110, ["RockPunch", "StoneSpikes", "Boulder"]),
        ("Bouldrock", 46, 140, ["StoneFist", "EarthSpikes", "Quake"]),
    ]),
    ("Galeowl", 6, "wind", [0.7, 0.6, 0.85, 1], False, [0, 4], [
        ("Galeowl Egg", 24, 90, ["Gust", "Cyclone", "FeatherRang"]),
        ("Galeowl", 30, 110, ["Gust", "Cyclone", "FeatherRang"]),
    ]),
    ("Frostfang", 7, "ice", [0.75, 0.9, 1.0, 1], True, [0], [
        ("Frostfang", 45, 120, ["IceFang", "FrostBreath", "Blizzard"]),
    ]),
    ("Solaris", 8, "sun", [1.0, 0.75, 0.3, 1], True, [0], [
        ("Solaris", 42, 120, ["SunRay", "SolarFlare", "Supernova"]),
    ]),
]


def spell_refs(names):
    return [tmpl("Spells/" + n) for n in names]


def collection_monster(entry):
    name, id_number, kind, color, legendary, level_to_evolve, skins = entry
    has_egg = len(skins) >= 2
    skin_objects = []
    for i, (stage_name, hp_base, xp_base, spells) in enumerate(skins):
        is_egg = has_egg and i == 0
        if is_egg:
            figure = egg_figure(color, darker(color, 0.2))
        else:
            stage = i if has_egg else 1
            k = {1: 1.0, 2: 1.35}[stage] if not legendary else 1.45
            figure = creature(kind, color, k, stage if not legendary else 2)
        skin_objects.append(obj("Skin%d" % i, [
            {"type": "Monster", "monsterName": stage_name, "IdNumber": id_number,
             "hpBase": hp_base, "xpBase": xp_base, "spellList": spell_refs(spells)},
            {"type": "Animator", "controller": "Animators/Monster"},
            {"type": "MonsterAnimation"},
            {"type": "SoundMonster"},
        ], [obj("Model", children=figure)], active=(i == 0)))
    first = skins[0]
    root = {"type": "Monster", "uniqueId": name, "monsterName": first[0], "IdNumber": id_number,
            "hpBase": first[1], "xpBase": first[2], "isLegendary": legendary,
            "spellList": spell_refs(first[3]),
            "prefabPoof": tmpl("Effects/Puff"), "prefabCurrency": tmpl("Pickups/Coin"),
            "healthbar": "Healthbar", "levelEvolution": 0,
            "skinEvolution": ["Skin%d" % i for i in range(len(skins))],
            "levelToEvolve": level_to_evolve, "currentMonsterAnimation": "Skin0",
            "iconEgg": "Sprites/Egg" + name, "iconMonster": "Sprites/Monster" + name}
    tallest = 1.35 if len(skins) == 3 else 1.0
    return obj(name, [
        root,
        {"type": "CapsuleCollider", "radius": 0.5, "height": 1.4, "center": [0, 0.7, 0],
         "layer": LAYER_PLAYER},
    ], skin_objects + [healthbar(1.7 * tallest, (0.35, 0.85, 1.0, 1))])

# --------------------------------------------------------------------------------------------
# Enemies, weakest to strongest.

ENEMIES = [
    # name, IdNumber, hpBase, xpIfDie, spell, aggro radius, scale, colour
    ("Slime", 9, 12, 40, "SlimeSplash", 7, 0.9, [0.4, 0.85, 0.55, 0.9]),
    ("Mushroom", 10, 20, 60, "SporePuff", 7, 1.0, [0.9, 0.25, 0.25, 1]),
    ("Bat", 11, 28, 80, "BatScreech", 8, 0.9, [0.45, 0.3, 0.6, 1]),
    ("Wolf", 12, 40, 110, "WolfBite", 8, 1.1, [0.55, 0.57, 0.62, 1]),
    ("Golem", 5, 64, 160, "GolemSlam", 9, 1.5, [0.5, 0.47, 0.42, 1]),
]


def enemy_figure(name, k, color):
    dark = darker(color, 0.35)
    if name == "Slime":
        return [part("Body", "sphere", [1.1 * k, 0.8 * k, 1.1 * k], color, [0, 0.4 * k, 0],
                     shading="Lambert", emission=0.1),
                part("Core", "sphere", [0.4 * k] * 3, lighter(color), [0, 0.35 * k, 0])] + \
            eyes(k, 0.55, 0.45, spread=0.22)
    if name == "Mushroom":
        dots = [part("Dot%d" % (i + 1), "sphere", [0.2 * k, 0.1 * k, 0.2 * k], WHITE,
                     [x * k, 1.28 * k, z * k], shadows=False)
                for i, (x, z) in enumerate([(0.3, 0.2), (-0.25, 0.25), (0.05, -0.35), (-0.3, -0.15)])]
        return [part("Stem", "cylinder", [0.6 * k, 0.8 * k, 0.6 * k], [0.95, 0.88, 0.75, 1],
                     [0, 0.4 * k, 0]),
                part("Cap", "sphere", [1.3 * k, 0.7 * k, 1.3 * k], color, [0, 1.05 * k, 0])] + \
            dots + eyes(k, 0.55, 0.3, spread=0.15, size=0.18)
    if name == "Bat":
        return [part("Body", "sphere", [0.7 * k] * 3, color, [0, 1.3 * k, 0])] + \
            pair("Wing", "box", [0.9 * k, 0.05 * k, 0.5 * k], dark, 0.75 * k, 1.35 * k, 0,
                 (0, 0, 20)) + \
            pair("Ear", "cone", [0.15 * k, 0.3 * k, 0.15 * k], dark, 0.18 * k, 1.7 * k, 0) + \
            eyes(k, 1.4, 0.3, spread=0.13, size=0.16, iris=[0.9, 0.1, 0.1, 1])
    if name == "Wolf":
        return [part("Body", "sphere", [0.8 * k, 0.75 * k, 1.4 * k], color, [0, 0.7 * k, -0.1 * k]),
                part("Head", "sphere", [0.6 * k] * 3, color, [0, 0.95 * k, 0.55 * k]),
                part("Snout", "sphere", [0.3 * k, 0.25 * k, 0.4 * k], lighter(color),
                     [0, 0.85 * k, 0.85 * k]),
                part("Tail", "cone", [0.2 * k, 0.7 * k, 0.2 * k], dark, [0, 0.9 * k, -0.85 * k],
                     [-130, 0, 0])] + \
            pair("Ear", "cone", [0.16 * k, 0.3 * k, 0.16 * k], dark, 0.18 * k, 1.3 * k, 0.5 * k) + \
            pair("LegF", "cylinder", [0.16 * k, 0.5 * k, 0.16 * k], dark, 0.25 * k, 0.25 * k,
                 0.35 * k) + \
            pair("LegB", "cylinder", [0.16 * k, 0.5 * k, 0.16 * k], dark, 0.25 * k, 0.25 * k,
                 -0.5 * k) + \
            eyes(k, 1.02, 0.78, spread=0.13, size=0.13, iris=[0.95, 0.75, 0.1, 1])
    # Golem
    return [part("Body", "rounded_box", [1.2 * k, 1.0 * k, 0.8 * k], color, [0, 0.9 * k, 0],
                 shading="Flat"),
            part("Head", "rounded_box", [0.6 * k, 0.45 * k, 0.5 * k], dark, [0, 1.6 * k, 0.05 * k],
                 shading="Flat")] + \
        pair("Arm", "rounded_box", [0.35 * k, 0.9 * k, 0.35 * k], dark, 0.8 * k, 0.8 * k, 0.1 * k,
             shading="Flat") + \
        pair("Leg", "rounded_box", [0.35 * k, 0.5 * k, 0.35 * k], dark, 0.3 * k, 0.25 * k, 0,
             shading="Flat") + \
        pair("Eye", "sphere", [0.12 * k] * 3, [0.4, 1.0, 0.9, 1], 0.13 * k, 1.65 * k, 0.3 * k,
             shading="Unlit", emission=1.0, shadows=False)


def enemy(entry):
    name, id_number, hp_base, xp, spell_name, aggro, k, color = entry
    height = {"Bat": 2.0}.get(name, 1.6) * k + 0.2
    ai = {"type": "MonsterAI", "monsterName": name, "IdNumber": id_number,
          "hpBase": hp_base, "xpBase": 100, "spellList": spell_refs([spell_name]),
          "prefabPoof": tmpl("Effects/Puff"), "prefabCurrency": tmpl("Pickups/Coin"),
          "_prefabSpiritPex": tmpl("Pickups/SpiritPEX"), "xpIfDie": xp, "healthbar": "Healthbar",
          "iconMonster": "Sprites/Monster" + name}
    return obj(name, [
        ai,
        {"type": "Animator", "controller": "Animators/Enemy"},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False, "constraints": 126},
        {"type": "CapsuleCollider", "radius": r(0.5 * k), "height": r(max(1.2 * k, 1.0 * k + 0.2)),
         "center": [0, r(0.6 * k), 0], "layer": LAYER_ENEMY},
    ], [
        obj("Model", children=enemy_figure(name, k, color)),
        obj("AggroZone", [sphere_trigger(aggro, [0, 0.5, 0], LAYER_ENEMY_SENSE)]),
        healthbar(height, (0.95, 0.25, 0.2, 1)),
    ], tag="Monster")

# --------------------------------------------------------------------------------------------
# Pickups: the object with the collider carries "PickUp"; the collider starts off and is
# switched on when the pickup lands.


def pickups():
    coin = obj("Coin", [
        {"type": "Currency", "amount": 5, "visual": "Visual", "collider": "",
         "JumpOnStart": True, "prefabFXCoin": tmpl("Effects/CoinCollect")},
        {"type": "SphereCollider", "enabled": False, "isTrigger": True, "radius": 0.5,
         "center": [0, 0.5, 0], "layer": LAYER_PICKUP},
    ], [obj("Visual", children=[
        part("Disc", "cylinder", [0.55, 0.1, 0.55], [1.0, 0.82, 0.2, 1], [0, 0, 0], [90, 0, 0],
             shading="Lambert", emission=0.25),
        part("Mark", "box", [0.12, 0.3, 0.12], [0.9, 0.65, 0.1, 1], [0, 0, 0.05], shadows=False),
    ], position=[0, 0.5, 0])], tag="PickUp")
    spirit = obj("SpiritPEX", [
        {"type": "SpiritPEX", "amount": 10, "visual": "Visual", "collider": "",
         "JumpOnStart": True, "prefabFXPEX": tmpl("Effects/XPCollect")},
        {"type": "SphereCollider", "enabled": False, "isTrigger": True, "radius": 0.5,
         "center": [0, 0.6, 0], "layer": LAYER_PICKUP},
    ], [obj("Visual", children=[
        fx("Orb", "sphere", [0.45, 0.45, 0.45], [0.35, 0.95, 1.0, 0.9], [0, 0, 0], emission=0.9),
        fx("Halo", "sphere", [0.75, 0.75, 0.75], [0.35, 0.95, 1.0, 0.35], [0, 0, 0], emission=0.6),
        fx("Wisp", "cone", [0.3, 0.5, 0.3], [0.5, 1.0, 1.0, 0.6], [0, -0.35, 0], [180, 0, 0],
           emission=0.6),
    ], position=[0, 0.6, 0])], tag="PickUp")
    return {"Pickups/Coin": coin, "Pickups/SpiritPEX": spirit}

# --------------------------------------------------------------------------------------------


def build():
    SPELLS.clear()
    define_spells()
    files = {}
    files["Animators/Monster"] = monster_animator()
    files["Animators/Enemy"] = enemy_animator()
    files.update(effects())
    for name, s in SPELLS.items():
        files["Spells/" + name] = spell_template(name, s)
    for entry in COLLECTION:
        files["Monsters/" + entry[0]] = collection_monster(entry)
    for entry in ENEMIES:
        files["Enemies/" + entry[0]] = enemy(entry)
    files.update(pickups())
    return files


def render(data, indent=0):
    """JSON with one key per line and lists of plain values kept on one line."""
    pad = " " * indent
    inner = " " * (indent + 1)
    if isinstance(data, dict):
        if not data:
            return "{}"
        items = ["%s%s: %s" % (inner, json.dumps(k), render(v, indent + 1))
                 for k, v in data.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(data, list):
        if all(not isinstance(v, (dict, list)) for v in data):
            return "[" + ", ".join(json.dumps(v) for v in data) + "]"
        items = [inner + render(v, indent + 1) for v in data]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(data)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(ROOT, "assets"),
                    help="assets folder to write into (default: the repository's)")
    ap.add_argument("--list", action="store_true", help="print the resource paths and stop")
    args = ap.parse_args(argv)
    files = build()
    if args.list:
        for path in sorted(files):
            print(path)
        return 0
    for path in sorted(files):
        target = os.path.join(args.out, *path.split("/")) + ".json"
        os.makedirs(os.path.dirname(target), exist_ok=True)
        text = render(files[path]) + "\n"
        with open(target, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
