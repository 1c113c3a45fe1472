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


def material(rel, color, shader="standard", tex=None, blend=None, floats=None, colors=None, keywords=None,
             tiling=None):
    doc = {"shader": shader}
    if tiling:
        doc["vectors"] = {"_MainTex_ST": [tiling[0], tiling[1], 0, 0]}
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

# Middle (x, y) and length of each barrel (centred model space).
BARRELS = {"machinegun": (0.77, 0.10, 0.89), "shotgun": (0.595, 0.125, 1.11), "rifle": (0.78, 0.15, 0.7)}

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
    M["wall"] = material(FR + "wall", [0.9, 0.86, 0.78, 1], tex="tex/noise/8", tiling=(4, 1.5))
    M["backwall"] = material(FR + "backwall", [0.9, 0.86, 0.78, 1], tex="tex/noise/8", tiling=(3, 1.5))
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
    M["heat"] = material(FR + "heat", [1, 0.4, 0.1, 1], shader="unlit-additive", blend="additive")
    M["tracer"] = material(FR + "tracer", [1.0, 0.85, 0.45, 1], shader="unlit-additive", blend="additive")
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
        part("Disc", mesh("cylinder", 0.016, 0.003, 8), M["hole"], rotation=(90, 0, 0), shadows=False)])]})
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
    flash = {"type": "ParticleEffect", "preset": "glow", "loop": False, "rate": 0, "burst": 10, "lifetime": 0.09,
             "lifetimeVariance": 0.3, "speed": 1.4, "spread": 28, "direction": [0, 0, 1], "shapeRadius": 0.02,
             "gravity": 0, "startSize": 0.32, "endSize": 0.08, "startColor": [1, 0.9, 0.55, 1],
             "endColor": [1, 0.45, 0.1, 0], "playOnAwake": True}
    for name, (wid, _, rpm, _) in WEAPONS.items():
        speed = SHOT_SPEED[name]
        v = vec(*(d * speed for d in DIR))
        streak_len = 0.55 if name != "shotgun" else 0.3
        if name == "shotgun":
            pellets = [node("Pellet%d" % i, components=[
                {"type": "ShotTracer", "velocity": v, "spread": 3.2, "lifetime": 0.45},
                {"type": "MeshRenderer", "mesh": mesh("box", 0.022, 0.022, streak_len), "material": M["tracer"],
                 "castShadows": False}]) for i in range(6)]
            root = node("ShotgunShot", components=[{"type": "TimedDestroy", "seconds": 0.5}],
                        children=[node("Flash", components=[dict(flash, burst=16, startSize=0.3)])] + pellets)
        else:
            root = node("Shot", components=[
                {"type": "ShotTracer", "velocity": v, "spread": 2.2 if name == "machinegun" else 0.7,
                 "lifetime": 0.45}],
                children=[part("Streak", mesh("box", 0.03, 0.03, streak_len), M["tracer"],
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
    kids.append(part("BackWall", mesh("box", 9, 4.5, 0.2), M["backwall"], position=(w[0], 2.0, w[2]),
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
                part("Face", mesh("cylinder", 0.125, 0.03, 20), M["plate"], position=(0, -hinge_y + 0.0, 0),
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
    # The heat halo along the barrel.
    bx, by, blen = BARRELS[name]
    parts.append(part("HeatGlow", mesh("capsule", 0.085, blen + 0.16, 12), M["heat"], position=(bx, by, 0),
                      rotation=(0, 0, 90), shadows=False, components=[
                          {"type": "HeatGlow", "source": {"ref": ids["barrel"], "component": "MeshRenderer"},
                           "embers": {"ref": name + "-embers"}, "embersAt": 0.45}]))
    parts.append(node("Embers", position=(bx, by + 0.04, 0), id=name + "-embers", active=False, components=[
        {"type": "ParticleEffect", "preset": "sparkle", "loop": True, "playOnAwake": True, "rate": 22, "burst": 0,
         "lifetime": 0.7, "speed": 0.5, "spread": 25, "direction": [0, 1, 0], "shapeRadius": blen / 2,
         "gravity": -0.4, "startSize": 0.045, "endSize": 0.0, "startColor": [1, 0.6, 0.2, 1],
         "endColor": [1, 0.25, 0.05, 0]}]))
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


# ============================================================ mod fitting

MF = "levels/modfit/"
PITCH = 15.0                   # the frame camera's pitch: the board is square to it
CAM = (0.0, 1.6, -4.0)
DEPTH = 3.0                    # camera depth of the board's face
SCALE = 0.62                   # the rifle, rifle units to world
MOD_SCALE = SCALE * 1.25       # the mods are drawn a little large, to be easy to see and grab
GRAB = 0.3                     # smallest side of a part's collider (mod units): a finger-sized target
WEAPON_LOCAL = (0.0, -0.12)    # weapon centre on the board (x, y in the board's plane)
TRAY_Y = -0.64                 # the parts' rest line on the board

# Mods: size of the mesh box (rifle units), where it sits on the centred rifle,
# where its loose part rests on the tray (board x), tag, real colour.
MODS = {
    "scope": ((0.34, 0.121, 0.08), (-0.1, 0.37), -0.7, "Scope", [0.3, 0.36, 0.3, 1]),
    "magazine": ((0.27, 0.345, 0.08), (0.105, -0.11), -0.3, "Magazine", [0.42, 0.4, 0.38, 1]),
    "grip": ((0.13, 0.2, 0.07), (0.5, 0.01), 0.3, "Grip", [0.78, 0.62, 0.38, 1]),
    "muzzle": ((0.212, 0.072, 0.075), (1.27, 0.1675), 0.64, "Muzzle", [0.36, 0.38, 0.44, 1]),
}


def board_to_world(x, y):
    a = math.radians(PITCH)
    f = (0, -math.sin(a), math.cos(a))
    u = (0, math.cos(a), math.sin(a))
    p0 = tuple(CAM[i] + f[i] * DEPTH for i in range(3))
    return (p0[0] + x, p0[1] + u[1] * y, p0[2] + u[2] * y)


def mf_materials():
    M = {}
    M["wall"] = material(MF + "wall", [0.34, 0.42, 0.52, 1], tex="tex/noise/5")
    M["pegboard"] = material(MF + "pegboard", [1, 1, 1, 1], tex="tex/checker/E2CFA9/D8C49C/28")
    M["drawer"] = material(MF + "drawer", [0.62, 0.42, 0.26, 1], tex="tex/noise/41")
    M["handle"] = material(MF + "handle", [0.85, 0.87, 0.9, 1])
    M["trim"] = material(MF + "trim", [0.98, 0.7, 0.16, 1])
    M["bench"] = material(MF + "bench", [0.72, 0.5, 0.32, 1], tex="tex/noise/31")
    M["bench-dark"] = material(MF + "bench-dark", [0.42, 0.28, 0.17, 1])
    M["panel"] = material(MF + "panel", [0.1, 0.14, 0.22, 1])
    M["panel-frame"] = material(MF + "panel-frame", [0.24, 0.28, 0.34, 1])
    M["panel-glow"] = material(MF + "panel-glow", [0.2, 0.75, 1.0, 1], shader="unlit")
    M["mat"] = material(MF + "mat", [0.32, 0.5, 0.44, 1], tex="tex/noise/9")
    M["gun"] = material(MF + "gun", [0.85, 0.9, 1.0, 1], tex="weapon/clean")
    M["tool"] = material(MF + "tool", [0.85, 0.2, 0.16, 1])
    M["tool-steel"] = material(MF + "tool-steel", [0.75, 0.78, 0.82, 1])
    M["hologram"] = material(MF + "hologram", [0.3, 0.85, 1.0, 0.85], shader="hologram", blend="additive",
                             floats={"_GlowIntensity": 0.6, "_GlitchIntensity": 0})
    M["ghost"] = material(MF + "ghost", [1.0, 1.0, 1.0, 1.0], shader="hologram", blend="additive",
                          floats={"_GlowIntensity": 0.35, "_GlitchIntensity": 0})
    for name, (_, _, _, _, color) in MODS.items():
        M["mod-" + name] = material(MF + "mod-" + name, color, tex="tex/noise/3")
    return M


def mf_room(M):
    a = PITCH
    kids = [
        part("Wall", mesh("box", 6, 4, 0.1), M["wall"], position=(0, 1.2, 1.3), shadows=False),
        part("Pegboard", mesh("box", 2.6, 1.4, 0.04), M["pegboard"], position=(0, 1.7, 1.22), shadows=False),
        part("PegTrim", mesh("box", 2.7, 0.06, 0.06), M["trim"], position=(0, 2.42, 1.2), shadows=False),
        part("Bench", mesh("roundedbox", 3.2, 0.1, 1.6, 0.03), M["bench"], position=(0, -0.05, -0.3)),
        part("BenchFront", mesh("box", 3.2, 1.2, 0.1), M["bench-dark"], position=(0, -0.7, -1.1), shadows=False),
        part("DrawerL", mesh("roundedbox", 0.8, 0.36, 0.04, 0.02), M["drawer"], position=(-0.5, -0.42, -1.17), shadows=False),
        part("DrawerR", mesh("roundedbox", 0.8, 0.36, 0.04, 0.02), M["drawer"], position=(0.5, -0.42, -1.17), shadows=False),
        part("DrawerL2", mesh("roundedbox", 0.8, 0.36, 0.04, 0.02), M["drawer"], position=(-0.5, -0.86, -1.17), shadows=False),
        part("DrawerR2", mesh("roundedbox", 0.8, 0.36, 0.04, 0.02), M["drawer"], position=(0.5, -0.86, -1.17), shadows=False),
        part("HandleL", mesh("roundedbox", 0.24, 0.04, 0.04, 0.015), M["handle"], position=(-0.5, -0.42, -1.2)),
        part("HandleR", mesh("roundedbox", 0.24, 0.04, 0.04, 0.015), M["handle"], position=(0.5, -0.42, -1.2)),
        part("HandleL2", mesh("roundedbox", 0.24, 0.04, 0.04, 0.015), M["handle"], position=(-0.5, -0.86, -1.2)),
        part("HandleR2", mesh("roundedbox", 0.24, 0.04, 0.04, 0.015), M["handle"], position=(0.5, -0.86, -1.2)),
        # Tools on the pegboard.
        part("Wrench", mesh("box", 0.05, 0.5, 0.03), M["tool-steel"], position=(-0.9, 1.75, 1.18), rotation=(0, 0, 12)),
        part("Hammer", mesh("box", 0.05, 0.45, 0.03), M["tool"], position=(-0.7, 1.7, 1.18), rotation=(0, 0, -8)),
        part("HammerHead", mesh("box", 0.22, 0.08, 0.05), M["tool-steel"], position=(-0.73, 1.92, 1.17),
             rotation=(0, 0, -8)),
        part("Pliers", mesh("box", 0.04, 0.4, 0.03), M["tool"], position=(0.85, 1.72, 1.18), rotation=(0, 0, 6)),
        part("Screwdriver", mesh("cylinder", 0.025, 0.4, 8), M["tool-steel"], position=(0.65, 1.72, 1.18)),
    ]
    # The display board, square to the camera.
    c = board_to_world(0, -0.3)
    board = node("Display", position=c, rotation=(a, 0, 0), children=[
        part("Panel", mesh("roundedbox", 1.9, 1.12, 0.04, 0.03), M["panel"], position=(0, 0, 0.16), shadows=False),
        part("Frame", mesh("roundedbox", 1.98, 1.2, 0.03, 0.03), M["panel-frame"], position=(0, 0, 0.185),
             shadows=False),
        part("GlowTop", mesh("box", 1.8, 0.012, 0.01), M["panel-glow"], position=(0, 0.52, 0.135), shadows=False),
        part("GlowBottom", mesh("box", 1.8, 0.012, 0.01), M["panel-glow"], position=(0, -0.52, 0.135), shadows=False),
        part("Tray", mesh("roundedbox", 1.76, 0.26, 0.08, 0.03), M["mat"],
             position=(0, TRAY_Y + 0.3, 0.11), shadows=False),
    ])
    kids.append(board)
    return node("Workshop", children=kids)


def mf_weapon_and_slots(M):
    kids = []
    wx, wy = WEAPON_LOCAL
    weapon = node("Weapon", position=board_to_world(wx, wy), rotation=(PITCH, 0, 0), scale=SCALE, children=[
        part(p.capitalize(), "weapon/rifle/" + p, M["gun"]) for p in ("body", "barrel", "stock")])
    kids.append(weapon)
    slots, parts = [], []
    for name, (size, at, rest_x, tag, _) in MODS.items():
        sx, sy = wx + at[0] * SCALE, wy + at[1] * SCALE
        slot_pos = board_to_world(sx, sy)
        margin = 0.16
        slots.append(node(tag + "Slot", position=slot_pos, rotation=(PITCH, 0, 0), scale=MOD_SCALE, tag=tag,
                          id="slot-" + name, components=[
            {"type": "MeshRenderer", "mesh": "workshop/mod/" + name, "material": M["hologram"],
             "castShadows": False},
            {"type": "BoxCollider", "isTrigger": True,
             "size": vec(size[0] + margin, size[1] + margin, size[2] + margin)},
            {"type": "MatchControl", "_weaponSO": MF + "weapon", "_newMaterial": M["mod-" + name],
             "_gamePlay": {"ref": "gameplay", "component": "GamePlay"}},
            {"type": "GlitchControl", "glitchChance": 0.1}],
            children=[node("Smoke", active=False, components=[
                {"type": "ParticleEffect", "preset": "smoke", "burst": 14, "rate": 0, "duration": 0.2,
                 "lifetime": 0.9, "speed": 0.5, "spread": 180, "shapeRadius": 0.05, "startSize": 0.08,
                 "endSize": 0.35, "gravity": -0.3, "startColor": [0.92, 0.94, 1.0, 0.7],
                 "endColor": [0.9, 0.92, 1.0, 0], "playOnAwake": True}],
                children=[node("Sparkle", components=[
                    {"type": "ParticleEffect", "preset": "sparkle", "loop": False, "burst": 16, "rate": 0,
                     "lifetime": 0.5, "speed": 1.0, "shapeRadius": 0.08, "startSize": 0.05,
                     "playOnAwake": True}])])]))
        # The loose part rests on the tray, its bottom on the mat.
        rest_y = TRAY_Y + 0.03 + size[1] * MOD_SCALE / 2 * (0.7 if name == "magazine" else 1.0)
        grab = (max(size[0], GRAB), max(size[1], GRAB), size[2])
        parts.append(part(tag + "Part", "workshop/mod/" + name, M["mod-" + name],
                          position=board_to_world(rest_x, rest_y), rotation=(PITCH, 0, 0), scale=MOD_SCALE, tag=tag,
                          id="part-" + name, components=[
                              {"type": "BoxCollider", "size": vec(*grab)},
                              {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                              {"type": "WeaponModControl"}]))
    kids.append(node("Slots", children=slots))
    kids.append(node("Parts", children=parts))
    # The first drag, shown by a ghost of the magazine gliding into its slot.
    kids.append(part("DragHint", "workshop/mod/magazine", M["ghost"], position=board_to_world(0, TRAY_Y),
                     rotation=(PITCH, 0, 0), scale=MOD_SCALE, shadows=False, components=[
                         {"type": "DragHint", "part": {"ref": "part-magazine"}, "slot": {"ref": "slot-magazine"},
                          "gamePlay": {"ref": "gameplay", "component": "GamePlay"}, "label": {"ref": "mfHint"}}]))
    return kids


def mf_canvas():
    hint = ui("Hint", (0, 1170), (900, 120), anchor=(0.5, 0), id="mfHint", children=[
        fill("Back", components=[image([0.1, 0.14, 0.25, 0.6])]),
        fill("Text", components=[text("Drag each mod onto its slot!", 62, [0.6, 0.95, 1, 1])])])
    return node("HintCanvas", components=[{"type": "Canvas", "referenceResolution": [1080, 1920], "match": 0.5,
                                           "sortOrder": 50}], children=[hint])


def mod_fitting():
    M = mf_materials()
    write(MF + "weapon", {"comment": "The weapon of the mod-fitting level: four mods to fit.", "id": 1,
                          "stage": len(MODS), "weaponName": "Scout carbine",
                          "weaponMaterial": [M["gun"]] + [M["mod-" + n] for n in MODS]}, indent=2)
    root = node("ModFitLevel", id="gameplay",
                comment="The mod fitting: drag each loose mod onto its glowing hologram slot on the carbine.",
                components=[{"type": "GamePlay", "_weaponSO": MF + "weapon"}],
                children=[mf_room(M)] + mf_weapon_and_slots(M) + [mf_canvas()])
    write(MF + "level", {"objects": [root]})
    write("levels/modfit", {"comment": "The mod fitting: drag the mods into the weapon's hologram slots.",
                            "LevelGO": "levels/modfit/level"}, indent=2)


def main():
    firing_range()
    mod_fitting()


if __name__ == "__main__":
    main()
