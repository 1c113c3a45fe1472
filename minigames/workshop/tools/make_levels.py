#!/usr/bin/env python3
"""Writes the workshop's two levels: the firing range (assets/levels/firingrange.json,
assets/levels/firingrange/*) and the mod fitting (assets/levels/modfit.json,
assets/levels/modfit/*): templates, materials, shot and effect templates and the
mod-fitting weapon asset. The files are the source of truth at run time; this
script is how the scenes are laid out. Run it after changing a number and commit
its output.

Both levels use the frame's camera at (0, 1.6, -4), pitched 15 degrees down,
60 degrees vertical field of view (portrait: about 18 degrees either side).

Firing range: a shooting bench in the foreground with one weapon on a rest
(machine gun, shotgun or rifle, drawn by WeaponPicker), muzzle 28 degrees to the
right of straight ahead; three steel plates 5.5 units downrange on that line fall
after a few hits and rise again; a paper target behind them collects the holes;
a sand berm stops the rest. Shots fly at world-space velocities along the barrel
(they are spawned with the identity rotation).

Mod fitting: a hologram display board tilted 15 degrees so that its face is
square to the camera: everything on it (the weapon body, its four slots, the
parts tray with the four loose mods) is at one camera depth, as the drag keeps
that depth. All slots and part rests lie at world height 0.2..1.0.
"""
import json
import math
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
ASSETS = os.path.join(ROOT, "assets")


def num(v):
    return round(v, 4)


def vec(*v):
    return [num(x) for x in v]


def mesh(kind, *sizes):
    if not sizes:
        return "primitive/" + kind
    return "primitive/" + kind + "/" + "x".join(str(num(s)) for s in sizes)


def node(name, position=(0, 0, 0), children=(), rotation=None, scale=None, components=(), **extra):
    n = {"name": name, "position": vec(*position)}
    if rotation is not None:
        n["rotation"] = vec(*rotation)
    if scale is not None:
        n["scale"] = scale if isinstance(scale, (int, float)) else vec(*scale)
    n.update(extra)
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def part(name, mesh_id, material, position=(0, 0, 0), rotation=None, scale=None, shadows=True, **extra):
    mr = {"type": "MeshRenderer", "mesh": mesh_id, "material": material}
    if not shadows:
        mr["castShadows"] = False
    comps = [mr] + extra.pop("components", [])
    return node(name, position, rotation=rotation, scale=scale, components=comps, **extra)


def write(rel, doc, indent=1):
    path = os.path.join(ASSETS, rel + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if indent is None:
            json.dump(doc, f)
        else:
            json.dump(doc, f, indent=indent)
        f.write("\n")


def material(rel, color, shader="standard", tex=None, blend=None, floats=None, colors=None, keywords=None):
    doc = {"shader": shader}
    if blend:
        doc["blend"] = blend
    c = {"_Color": color}
    c.update(colors or {})
    doc["colors"] = c
    if floats:
        doc["floats"] = floats
    if tex:
        doc["textures"] = {"_MainTex": tex}
    if keywords:
        doc["keywords"] = keywords
    write(rel, doc, indent=None)
    return rel


def ui(name, pos, size, anchor=(0.5, 0.5), pivot=None, components=(), children=(), **extra):
    rect = {"type": "UIRect", "anchoredPosition": vec(*pos), "anchorMin": vec(*anchor), "anchorMax": vec(*anchor),
            "sizeDelta": vec(*size)}
    if pivot:
        rect["pivot"] = vec(*pivot)
    n = {"name": name, "components": [rect] + list(components)}
    n.update(extra)
    if children:
        n["children"] = list(children)
    return n


def fill(name, components=(), children=(), **extra):
    n = {"name": name, "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                       "sizeDelta": [0, 0]}] + list(components)}
    n.update(extra)
    if children:
        n["children"] = list(children)
    return n


def text(s, size, color, bold=True, align=None):
    t = {"type": "Text", "text": s, "fontSize": size, "bold": bold, "color": color}
    if align:
        t["alignment"] = align
    return t


def image(color, raycast=False, **extra):
    d = {"type": "Image", "color": color, "raycastTarget": raycast}
    d.update(extra)
    return d


# The weapon models' muzzle points (centred model space, muzzle to +X) and
# barrel centres, from weapons/weapon_models.cpp.
WEAPONS = {
    # name: (weaponId, muzzle, weaponRPM, parameter)
    "machinegun": (1, (1.215, 0.10), 0.08, "Machinegun"),
    "shotgun": (2, (1.15, 0.125), 0.45, "Shotgun"),
    "rifle": (3, (1.10, 0.1675), 0.22, "Rifle"),
}

# Where each weapon rests (centred model space): fore-end x and its underside
# y, stock x and its underside y.
REST_POINTS = {
    "machinegun": (0.55, 0.03, -0.85, -0.1),
    "shotgun": (0.75, 0.0, -0.85, -0.08),
    "rifle": (0.5, 0.1, -0.8, 0.0),
}

# ============================================================ firing range

FR = "levels/firingrange/"
YAW = 22.0                     # muzzle direction: degrees right of +Z
DIR = (math.sin(math.radians(YAW)), 0.0, math.cos(math.radians(YAW)))
BENCH_TOP = 0.55               # height of the bench top
WEAPON_POS = (-0.12, 0.93, -0.55)  # weapon root (model centre)
WEAPON_SCALE = 1.0
SHOT_SPEED = {"machinegun": 55.0, "shotgun": 45.0, "rifle": 80.0}


def rot_y(deg, p):
    a = math.radians(deg)
    x, y, z = p
    return (x * math.cos(a) + z * math.sin(a), y, -x * math.sin(a) + z * math.cos(a))


def weapon_yaw():
    return -(90.0 - YAW)


def muzzle_world(name):
    mx, my = WEAPONS[name][1]
    local = (mx * WEAPON_SCALE, my * WEAPON_SCALE, 0)
    r = rot_y(weapon_yaw(), local)
    return tuple(WEAPON_POS[i] + r[i] for i in range(3))


def downrange(dist, side=0.0, up=0.0, name="machinegun"):
    m = muzzle_world(name)
    right = (DIR[2], 0, -DIR[0])
    return tuple(m[i] + DIR[i] * dist + right[i] * side + (up if i == 1 else 0) for i in range(3))


def fr_materials():
    M = {}
    M["floor"] = material(FR + "floor", [0.62, 0.6, 0.58, 1], tex="tex/noise/21")
    M["lane"] = material(FR + "lane", [0.93, 0.9, 0.8, 1])
    M["berm"] = material(FR + "berm", [0.78, 0.6, 0.38, 1], tex="tex/noise/33")
    M["wall"] = material(FR + "wall", [0.86, 0.8, 0.7, 1], tex="tex/noise/8")
    M["wall-trim"] = material(FR + "wall-trim", [0.98, 0.62, 0.14, 1])
    M["baffle"] = material(FR + "baffle", [0.3, 0.36, 0.46, 1])
    M["ceiling"] = material(FR + "ceiling", [0.42, 0.46, 0.54, 1])
    M["lamp"] = material(FR + "lamp", [1, 0.96, 0.85, 1], shader="unlit")
    M["bench"] = material(FR + "bench", [0.74, 0.5, 0.3, 1], tex="tex/noise/31")
    M["bench-dark"] = material(FR + "bench-dark", [0.45, 0.29, 0.17, 1])
    M["rest"] = material(FR + "rest", [0.2, 0.22, 0.25, 1])
    M["rest-pad"] = material(FR + "rest-pad", [0.75, 0.2, 0.16, 1])
    M["steel"] = material(FR + "steel", [0.9, 0.9, 0.88, 1])
    M["steel-dark"] = material(FR + "steel-dark", [0.3, 0.32, 0.35, 1])
    M["plate"] = material(FR + "plate", [0.98, 0.42, 0.16, 1])
    M["paper"] = material(FR + "paper", [0.97, 0.95, 0.9, 1])
    M["ring"] = material(FR + "ring", [0.12, 0.13, 0.16, 1])
    M["bull"] = material(FR + "bull", [0.9, 0.16, 0.14, 1])
    M["post"] = material(FR + "post", [0.5, 0.36, 0.22, 1])
    M["hole"] = material(FR + "hole", [0.05, 0.04, 0.04, 1], shader="unlit")
    M["tracer"] = material(FR + "tracer", [1.0, 0.75, 0.3, 1], shader="unlit-additive", blend="additive")
    M["marker"] = material(FR + "marker", [1, 1, 1, 1])
    M["sign"] = material(FR + "sign", [0.2, 0.55, 0.95, 1])
    # The weapon: its own look (bare gunmetal) until a stored skin dresses it;
    # the barrel glows through its emission.
    M["gun"] = material(FR + "gun", [1, 1, 1, 1], tex="weapon/clean")
    M["gun-barrel"] = material(FR + "gun-barrel", [1, 1, 1, 1], tex="weapon/clean",
                               colors={"_EmissionColor": [0, 0, 0, 1]})
    return M


def fr_effects(M):
    # A hole: a dark disc facing the shooter (the template is placed with -Z along the surface normal).
    write(FR + "fx-hole", {"objects": [node("Hole", children=[
        part("Disc", mesh("cylinder", 0.016, 0.003), M["hole"], rotation=(90, 0, 0), shadows=False)])]})
    write(FR + "fx-spark", {"objects": [node("Spark", components=[
        {"type": "ParticleEffect", "preset": "sparkle", "loop": False, "rate": 0, "burst": 14, "lifetime": 0.35,
         "speed": 2.2, "spread": 70, "direction": [0, 0, 1], "shapeRadius": 0.02, "gravity": 6,
         "startSize": 0.05, "playOnAwake": True},
        {"type": "TimedDestroy", "seconds": 0.6}])]})
    write(FR + "fx-dust", {"objects": [node("Dust", components=[
        {"type": "ParticleEffect", "preset": "smoke", "burst": 5, "rate": 0, "lifetime": 0.6, "speed": 0.8,
         "spread": 50, "direction": [0, 0, 1], "startSize": 0.08, "endSize": 0.3, "gravity": 0.4,
         "startColor": [0.82, 0.7, 0.5, 0.8], "endColor": [0.85, 0.75, 0.55, 0], "playOnAwake": True},
        {"type": "TimedDestroy", "seconds": 0.8}])]})
    # Shots: a bright streak trailing its head, with a muzzle flash where it was fired.
    flash = {"type": "ParticleEffect", "preset": "glow", "loop": False, "rate": 0, "burst": 9, "lifetime": 0.07,
             "lifetimeVariance": 0.3, "speed": 1.4, "spread": 28, "direction": [0, 0, 1], "shapeRadius": 0.02,
             "gravity": 0, "startSize": 0.2, "endSize": 0.05, "startColor": [1, 0.9, 0.55, 1],
             "endColor": [1, 0.45, 0.1, 0], "playOnAwake": True}
    for name, (wid, _, rpm, _) in WEAPONS.items():
        speed = SHOT_SPEED[name]
        v = vec(*(d * speed for d in DIR))
        streak_len = 0.55 if name != "shotgun" else 0.3
        if name == "shotgun":
            pellets = [node("Pellet%d" % i, components=[
                {"type": "ShotTracer", "velocity": v, "spread": 3.2, "lifetime": 0.45},
                {"type": "MeshRenderer", "mesh": mesh("box", 0.012, 0.012, streak_len), "material": M["tracer"],
                 "castShadows": False}]) for i in range(6)]
            root = node("ShotgunShot", components=[{"type": "TimedDestroy", "seconds": 0.5}],
                        children=[node("Flash", components=[dict(flash, burst=16, startSize=0.3)])] + pellets)
        else:
            root = node("Shot", components=[
                {"type": "ShotTracer", "velocity": v, "spread": 2.2 if name == "machinegun" else 0.7,
                 "lifetime": 0.45}],
                children=[part("Streak", mesh("box", 0.016, 0.016, streak_len), M["tracer"],
                               position=(0, 0, -streak_len / 2), shadows=False),
                          node("Flash", components=[flash])])
        write(FR + "shot-" + name, {"objects": [root]})


def fr_scenery(M):
    kids = []
    # Floor and lane.
    kids.append(part("Floor", mesh("box", 12, 0.1, 22), M["floor"], position=(1.5, -0.05, 8), shadows=False))
    for i, side in enumerate((-0.9, 0.9)):
        a = downrange(4.5, side)
        kids.append(part("LaneLine%d" % i, mesh("box", 0.05, 0.01, 9), M["lane"], position=(a[0], 0.006, a[2]),
                         rotation=(0, YAW, 0), shadows=False))
    # Distance markers on the floor along the lane.
    for d in (2.5, 4.5):
        a = downrange(d, -1.15)
        kids.append(part("Marker%g" % d, mesh("box", 0.3, 0.02, 0.12), M["marker"], position=(a[0], 0.01, a[2]),
                         rotation=(0, YAW, 0), shadows=False))
    # The berm behind the targets and the side walls.
    b = downrange(6.6, 0.0)
    kids.append(part("Berm", mesh("box", 6, 2.4, 1.2), M["berm"], position=(b[0], 1.0, b[2]),
                     rotation=(-8, YAW, 0), components=[
                         {"type": "BoxCollider", "size": [6, 2.4, 1.2]},
                         {"type": "RangeTarget", "impact": FR + "fx-dust", "maxHoles": 0}]))
    w = downrange(7.4, 0)
    kids.append(part("BackWall", mesh("box", 9, 4.5, 0.2), M["wall"], position=(w[0], 2.0, w[2]),
                     rotation=(0, YAW, 0), shadows=False))
    kids.append(part("BackTrim", mesh("box", 9, 0.12, 0.24), M["wall-trim"], position=(w[0], 0.5, w[2] - 0.02),
                     rotation=(0, YAW, 0), shadows=False))
    for i, side in enumerate((-2.3, 2.6)):
        p = downrange(4.5, side)
        kids.append(part("SideWall%d" % i, mesh("box", 0.2, 3.2, 11), M["wall"], position=(p[0], 1.5, p[2]),
                         rotation=(0, YAW, 0), shadows=False))
        kids.append(part("SideTrim%d" % i, mesh("box", 0.24, 0.12, 11), M["wall-trim"],
                         position=(p[0], 1.0, p[2]), rotation=(0, YAW, 0), shadows=False))
    # Ceiling with overhead baffles and lamps.
    c = downrange(2.0, 0.2)
    kids.append(part("Ceiling", mesh("box", 9, 0.2, 16), M["ceiling"], position=(c[0], 3.4, c[2]),
                     rotation=(0, YAW, 0), shadows=False))
    for i, d in enumerate((0.5, 2.5, 4.5)):
        p = downrange(d, 0.1)
        kids.append(part("Baffle%d" % i, mesh("box", 5.2, 0.55, 0.12), M["baffle"], position=(p[0], 3.0, p[2]),
                         rotation=(12, YAW, 0), shadows=False))
        q = downrange(d + 1.0, 0.1)
        kids.append(part("Lamp%d" % i, mesh("box", 1.6, 0.05, 0.18), M["lamp"], position=(q[0], 3.28, q[2]),
                         rotation=(0, YAW, 0), shadows=False))
    return node("Range", children=kids)


def fr_targets(M):
    kids = []
    # Three steel plates on a stand, square to the line of fire.
    stand = downrange(4.2, 0.0, -0.0)
    plates = []
    for i, side in enumerate((-0.3, 0.0, 0.3)):
        hinge_y = -0.14
        plate = node("Plate%d" % i, position=(side, 0.0, 0), components=[
            {"type": "RangeTarget", "hitsToFall": 4, "pivot": {"ref": "platePivot%d" % i}, "fallEuler": [-80, 0, 0],
             "riseDelay": 1.6, "hole": FR + "fx-hole", "impact": FR + "fx-spark", "maxHoles": 8}],
            children=[node("Pivot", position=(0, hinge_y, 0), id="platePivot%d" % i, children=[
                part("Face", mesh("cylinder", 0.125, 0.03), M["plate"], position=(0, -hinge_y + 0.0, 0),
                     rotation=(90, 0, 0), components=[{"type": "BoxCollider", "size": [0.25, 0.03, 0.25]}]),
                part("Neck", mesh("box", 0.03, 0.1, 0.02), M["steel-dark"], position=(0, 0.04, 0.02))])])
        plates.append(plate)
    base_y = stand[1]
    kids.append(node("PlateRack", position=stand, rotation=(0, YAW, 0), children=plates + [
        part("Bar", mesh("box", 1.05, 0.05, 0.06), M["steel-dark"], position=(0, -0.17, 0.03)),
        part("LegL", mesh("box", 0.05, base_y - 0.17, 0.05), M["steel-dark"],
             position=(-0.5, -0.17 - (base_y - 0.17) / 2, 0.03)),
        part("LegR", mesh("box", 0.05, base_y - 0.17, 0.05), M["steel-dark"],
             position=(0.5, -0.17 - (base_y - 0.17) / 2, 0.03))]))
    # The paper target on its frame, collecting holes.
    p = downrange(5.6, 0.0, 0.05)
    paper = node("PaperTarget", position=p, rotation=(0, YAW, 0), components=[
        {"type": "RangeTarget", "hole": FR + "fx-hole", "impact": FR + "fx-dust", "maxHoles": 60}], children=[
        part("Sheet", mesh("box", 1.0, 1.0, 0.02), M["paper"], components=[
            {"type": "BoxCollider", "size": [1.0, 1.0, 0.02]}]),
        part("Ring3", mesh("cylinder", 0.4, 0.004), M["ring"], position=(0, 0, -0.012), rotation=(90, 0, 0),
             shadows=False),
        part("Ring2", mesh("cylinder", 0.3, 0.004), M["paper"], position=(0, 0, -0.014), rotation=(90, 0, 0),
             shadows=False),
        part("Ring1", mesh("cylinder", 0.2, 0.004), M["ring"], position=(0, 0, -0.016), rotation=(90, 0, 0),
             shadows=False),
        part("Bull", mesh("cylinder", 0.09, 0.004), M["bull"], position=(0, 0, -0.018), rotation=(90, 0, 0),
             shadows=False),
        part("PostL", mesh("box", 0.06, p[1] + 0.5, 0.06), M["post"], position=(-0.52, -(p[1] + 0.5) / 2 + 0.5, 0.02)),
        part("PostR", mesh("box", 0.06, p[1] + 0.5, 0.06), M["post"], position=(0.52, -(p[1] + 0.5) / 2 + 0.5, 0.02))])
    kids.append(paper)
    return node("Targets", children=kids)


def fr_bench(M):
    top_y = BENCH_TOP - 0.04
    c = (WEAPON_POS[0] + 0.05, 0, WEAPON_POS[2] + 0.05)
    return node("Bench", position=(c[0], 0, c[2]), rotation=(0, YAW, 0), children=[
        part("Top", mesh("roundedbox", 1.1, 0.08, 2.6, 0.03), M["bench"], position=(0, top_y, 0)),
        part("Apron", mesh("box", 1.0, 0.12, 2.4), M["bench-dark"], position=(0, top_y - 0.1, 0)),
        part("LegFL", mesh("box", 0.08, top_y - 0.1, 0.08), M["bench-dark"], position=(-0.45, (top_y - 0.1) / 2, -1.1)),
        part("LegFR", mesh("box", 0.08, top_y - 0.1, 0.08), M["bench-dark"], position=(0.45, (top_y - 0.1) / 2, -1.1)),
        part("LegBL", mesh("box", 0.08, top_y - 0.1, 0.08), M["bench-dark"], position=(-0.45, (top_y - 0.1) / 2, 1.1)),
        part("LegBR", mesh("box", 0.08, top_y - 0.1, 0.08), M["bench-dark"], position=(0.45, (top_y - 0.1) / 2, 1.1)),
        part("AmmoBox", mesh("roundedbox", 0.3, 0.14, 0.2, 0.02), M["sign"], position=(0.33, top_y + 0.11, -0.75),
             rotation=(0, 20, 0)),
        part("AmmoLid", mesh("roundedbox", 0.31, 0.03, 0.21, 0.01), M["wall-trim"], position=(0.33, top_y + 0.19, -0.75),
             rotation=(0, 20, 0)),
    ])


def fr_weapon(M, name):
    wid, muzzle, rpm, param = WEAPONS[name]
    parts = []
    prefix = "weapon/" + name + "/"
    ids = {}
    for p in ("body", "barrel", "stock", "magazine"):
        oid = "%s-%s" % (name, p)
        ids[p] = oid
        extra = {"id": oid}
        if p == "barrel":
            extra["tag"] = "Barrel"
        parts.append(part(p.capitalize(), prefix + p, M["gun-barrel" if p == "barrel" else "gun"], **extra))
    mx, my = muzzle
    parts.append(node("Muzzle", position=(mx + 0.02, my, 0), id=name + "-muzzle"))
    parts.append(node("Smoke", position=(mx - 0.25, my + 0.05, 0), id=name + "-smoke", active=False, components=[
        {"type": "ParticleEffect", "preset": "smoke", "loop": True, "playOnAwake": True, "rate": 9, "lifetime": 1.6,
         "speed": 0.35, "direction": [0, 1, 0], "spread": 18, "shapeRadius": 0.12, "startSize": 0.08,
         "endSize": 0.45, "gravity": -0.25, "startColor": [0.7, 0.7, 0.72, 0.45], "endColor": [0.8, 0.8, 0.82, 0]}]))
    kick = {"machinegun": (0.03, 1.5, rpm), "shotgun": (0.08, 6.0, 0.45), "rifle": (0.05, 3.0, 0.22)}[name]
    back, climb, length = kick
    clip = {"length": length, "loop": True, "bones": {"Model": {
        "position": [[0, 0, 0, 0], [length * 0.2, -back, 0, 0], [length, 0, 0, 0]],
        "rotation": [[0, 0, 0, 0], [length * 0.2, 0, 0, climb], [length, 0, 0, 0]]}}}
    animator = {"type": "Animator", "parameters": {"Machinegun": False, "Shotgun": False, "Rifle": False},
                "crossfade": 0.05,
                "states": [{"name": "Fire", "clip": "fire", "when": {param: True}}, {"name": "Idle", "clip": ""}],
                "clips": {"fire": clip}}
    control = {"type": "WeaponControl", "_bulletTransform": {"ref": name + "-muzzle"},
               "bullet": FR + "shot-" + name, "powerBar": {"ref": "powerBar", "component": "Image"},
               "powerBarGameobj": {"ref": "powerBarGO"}, "smokeEffect": {"ref": name + "-smoke"},
               "weaponRPM": rpm, "timeCounterText": {"ref": "timerText", "component": "Text"},
               "timerGameobj": {"ref": "timerGO"}, "weaponId": wid,
               "weaponParts": [{"ref": ids[p]} for p in ("body", "barrel", "stock", "magazine")],
               "tutorial": {"ref": "hint"}}
    # The rests under the fore-end and the stock, cut to this weapon's shape.
    front_x, front_y, back_x, back_y = REST_POINTS[name]
    rests = []
    for label, x, y in (("FrontRest", front_x, front_y), ("BackRest", back_x, back_y)):
        top = y * WEAPON_SCALE  # local height of the rest's top (the weapon's underside there)
        bottom = BENCH_TOP - WEAPON_POS[1]
        h = top - bottom - 0.035
        rests.append(node(label, position=(x * WEAPON_SCALE, 0, 0), children=[
            part("Post", mesh("box", 0.09, h, 0.09), M["rest"], position=(0, bottom + h / 2, 0)),
            part("Foot", mesh("roundedbox", 0.2, 0.03, 0.16, 0.01), M["rest"], position=(0, bottom + 0.015, 0)),
            part("Pad", mesh("roundedbox", 0.14, 0.035, 0.16, 0.012), M["rest-pad"], position=(0, top - 0.0175, 0))]))
    return node(name.capitalize(), position=WEAPON_POS, rotation=(0, weapon_yaw(), 0), id="weapon-" + name,
                components=[control, animator],
                children=[node("Model", scale=WEAPON_SCALE, children=parts)] + rests)


def fr_canvas():
    # Bar and countdown sit low, below the start panel's button; the hint just above that button.
    bar = ui("PowerBar", (0, 245), (760, 150), anchor=(0.5, 0), id="powerBarGO", children=[
        ui("Label", (0, 48), (760, 60), components=[text("FIREPOWER", 46, [1, 1, 1, 1])]),
        ui("Back", (0, -22), (740, 70), components=[image([0.08, 0.1, 0.18, 0.7])], children=[
            ui("Fill", (0, 0), (712, 46), id="powerBar", components=[
                image([1, 0.55, 0.12, 1], fillAmount=0, fillMethod="Horizontal")]),
            ui("Shine", (0, 12), (712, 14), components=[image([1, 1, 1, 0.18])])])])
    timer = ui("Timer", (0, 400), (620, 120), anchor=(0.5, 0), id="timerGO", active=False, children=[
        fill("Back", components=[image([0.78, 0.12, 0.1, 0.88])]),
        ui("Label", (-70, 0), (440, 110), components=[text("Keep firing!", 62, [1, 0.93, 0.8, 1])]),
        ui("Count", (215, 0), (140, 110), id="timerText", components=[text("5", 96, [1, 1, 1, 1])])])
    hint = ui("Hint", (0, 790), (860, 120), anchor=(0.5, 0), id="hint", children=[
        fill("Back", components=[image([0.1, 0.14, 0.25, 0.6])]),
        fill("Text", components=[text("Hold anywhere to fire!", 64, [1, 0.93, 0.55, 1])])])
    return node("HudCanvas", components=[{"type": "Canvas", "referenceResolution": [1080, 1920], "match": 0.5,
                                          "sortOrder": 50}], children=[bar, timer, hint])


def firing_range():
    M = fr_materials()
    fr_effects(M)
    names = ["machinegun", "shotgun", "rifle"]
    root = node("FiringRangeLevel",
                comment="The firing range: hold anywhere to fire; a full power bar wins, 15 idle seconds lose.",
                components=[{"type": "WeaponPicker", "weapons": [{"ref": "weapon-" + n} for n in names], "pick": -1}],
                children=[fr_scenery(M), fr_targets(M), fr_bench(M)] + [fr_weapon(M, n) for n in names] +
                [fr_canvas()])
    write("levels/firingrange/level", {"objects": [root]})
    write("levels/firingrange", {"comment": "The firing range: hold to fire the weapon until the power bar is full.",
                                 "LevelGO": "levels/firingrange/level"}, indent=2)


def main():
    firing_range()


if __name__ == "__main__":
    main()
