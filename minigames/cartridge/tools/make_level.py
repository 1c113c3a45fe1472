#!/usr/bin/env python3
"""Writes the cartridge level's data: assets/levels/cartridge.json (the level),
assets/levels/cartridge/level.json (its template) and the materials under
assets/materials/cartridge/. The files are the source of truth at run time;
this script is how we lay the bench out without typing thirty cartridges by
hand. Run it from anywhere after changing a number, and commit its output.

World layout (metres-ish, Y up, +Z away from the camera):
  the bench top is at y = -0.9; the ammo box stands on it in front with its
  rim just below y = 0, and the world origin is the middle of its closed lid,
  where the lower part of the press lands at the end with the finished
  cartridge; the rack of 30 cartridges stands over the open box, each one
  above free space so it can fall in; the press (lower part, upper part,
  lever, powder hopper) stands behind, at z = 2.
"""
import json
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
MAT = "materials/cartridge/"

# ---------------------------------------------------------------- materials

MATERIALS = {
    "brass": {"_Color": [0.93, 0.71, 0.29, 1]},
    "brass-dark": {"_Color": [0.72, 0.52, 0.18, 1]},
    "copper": {"_Color": [0.86, 0.45, 0.24, 1]},
    "steel": {"_Color": [0.74, 0.77, 0.82, 1]},
    "steel-dark": {"_Color": [0.25, 0.27, 0.31, 1]},
    "lead": {"_Color": [0.55, 0.57, 0.62, 1]},
    "shell-red": {"_Color": [0.86, 0.16, 0.14, 1]},
    "shell-red-dark": {"_Color": [0.55, 0.09, 0.08, 1]},
    "black": {"_Color": [0.09, 0.09, 0.11, 1]},
    "green-tip": {"_Color": [0.18, 0.66, 0.3, 1]},
    "bench": {"_Color": [0.78, 0.53, 0.33, 1], "tex": "tex/noise/31"},
    "bench-edge": {"_Color": [0.56, 0.35, 0.2, 1]},
    "wall-trim": {"_Color": [0.2, 0.33, 0.4, 1]},
    "box": {"_Color": [0.36, 0.46, 0.24, 1]},
    "box-inside": {"_Color": [0.24, 0.31, 0.16, 1]},
    "box-stripe": {"_Color": [1.0, 0.79, 0.16, 1]},
    "press": {"_Color": [0.93, 0.3, 0.2, 1]},
    "press-dark": {"_Color": [0.2, 0.22, 0.26, 1]},
    "knob": {"_Color": [1.0, 0.84, 0.2, 1]},
    "hopper": {"_Color": [0.28, 0.6, 0.92, 1]},
    "hopper-band": {"_Color": [0.98, 0.98, 0.98, 1]},
    "powder": {"_Color": [0.16, 0.15, 0.15, 1]},
    "label": {"_Color": [1.0, 0.82, 0.25, 1]},
    "crate": {"_Color": [0.62, 0.42, 0.24, 1], "tex": "tex/noise/44"},
}


def write_materials():
    folder = os.path.join(ASSETS, "materials", "cartridge")
    os.makedirs(folder, exist_ok=True)
    for name, m in list(MATERIALS.items()) + wall_looks():
        doc = {"shader": "standard", "colors": {"_Color": m["_Color"]}}
        if "tex" in m:
            doc["textures"] = {"_MainTex": m["tex"]}
        if "st" in m:
            doc["vectors"] = {"_MainTex_ST": [num(v) for v in m["st"]]}
        if "keywords" in m:
            doc["keywords"] = m["keywords"]
        with open(os.path.join(folder, name + ".json"), "w") as f:
            json.dump(doc, f)
            f.write("\n")


# ---------------------------------------------------------------- helpers

def num(v):
    return round(v, 4)


def vec(*v):
    return [num(x) for x in v]


def mesh(kind, *sizes):
    if not sizes:
        return "primitive/" + kind
    return "primitive/" + kind + "/" + "x".join(str(num(s)) for s in sizes)


def part(name, mesh_id, material, position=(0, 0, 0), rotation=None, scale=None, shadows=True, **extra):
    renderer = {"type": "MeshRenderer", "mesh": mesh_id, "material": MAT + material}
    if not shadows:
        # Floors and walls only receive: nothing lies under or behind them to
        # shade, and leaving them out keeps the shadow map tight on the props.
        renderer["castShadows"] = False
    o = {"name": name, "position": vec(*position), "components": [renderer]}
    if rotation:
        o["rotation"] = vec(*rotation)
    if scale is not None:
        o["scale"] = scale
    o.update(extra)
    return o


def node(name, position=(0, 0, 0), children=(), **extra):
    o = {"name": name, "position": vec(*position)}
    if children:
        o["children"] = list(children)
    o.update(extra)
    return o


PLAYER = {"ref": "player", "component": "YPlayer"}


def call(op, target=PLAYER, arg=None):
    c = {"target": target, "call": op}
    if arg is not None:
        c["arg"] = arg
    return c


# ---------------------------------------------------------------- cartridges

# The four types, index k = type k: (case material, case radius, case height,
# head builder). Sizes are for the rack's scale; the press shows them larger.
# `seg`: segments round the rounds (the 30 small ones on the rack need fewer
# than the one the press shows close up).
PRESS_SEGMENTS, RACK_SEGMENTS = 24, 12


def round_mesh(kind, seg, *sizes):
    return mesh(kind, *sizes) if seg == 24 else mesh(kind, *sizes, seg)


def head_pointed(r, tip_mat="copper", seg=PRESS_SEGMENTS):
    return [part("Ogive", round_mesh("cylinder", seg, r, 0.08), "copper", (0, 0.04, 0)),
            part("Point", round_mesh("cone", seg, r, 0.14), tip_mat, (0, 0.15, 0))]


def head_round(r, seg=PRESS_SEGMENTS):
    return [part("Nose", round_mesh("cylinder", seg, r, 0.05), "lead", (0, 0.025, 0)),
            part("Dome", mesh("sphere", r), "lead", (0, 0.05, 0), scale=[1, 0.8, 1])]


def head_slug(r, seg=PRESS_SEGMENTS):
    return [part("Slug", round_mesh("cylinder", seg, r * 0.9, 0.09), "lead", (0, 0.045, 0)),
            part("Crimp", round_mesh("cylinder", seg, r * 0.55, 0.012), "shell-red-dark", (0, 0.094, 0))]


TYPES = [
    # rifle: tall brass, copper spitzer
    {"name": "Rifle", "case": "brass", "r": 0.085, "h": 0.44, "neck": True,
     "head": lambda seg=PRESS_SEGMENTS: head_pointed(0.075, seg=seg)},
    # pistol: short brass, round lead nose
    {"name": "Pistol", "case": "brass", "r": 0.1, "h": 0.28, "neck": False,
     "head": lambda seg=PRESS_SEGMENTS: head_round(0.095, seg=seg)},
    # shotgun: red hull on a brass base, grey slug
    {"name": "Shotgun", "case": "shell-red", "r": 0.12, "h": 0.46, "neck": False, "base": "brass",
     "head": lambda seg=PRESS_SEGMENTS: head_slug(0.12, seg=seg)},
    # magnum: steel case, copper point with a green tip
    {"name": "Magnum", "case": "steel", "r": 0.11, "h": 0.5, "neck": True,
     "head": lambda seg=PRESS_SEGMENTS: head_pointed(0.095, "green-tip", seg=seg)},
]


def case_parts(t, seg=PRESS_SEGMENTS):
    r, h = t["r"], t["h"]
    parts = [part("Body", round_mesh("cylinder", seg, r, h), t["case"], (0, h / 2, 0)),
             part("Rim", round_mesh("cylinder", seg, r * 1.08, 0.03), t.get("base", "brass-dark"), (0, 0.015, 0))]
    if "base" in t:
        parts.append(part("Base", round_mesh("cylinder", seg, r * 1.02, 0.09), t["base"], (0, 0.06, 0)))
    if t["neck"]:
        parts.append(part("Shoulder", round_mesh("cone", seg, r, 0.08), t["case"], (0, h + 0.02, 0)))
    return parts


def head_height(t):
    return t["h"] + (0.04 if t["neck"] else 0.0)


def loose_head(t, name, obj_id, position, scale):
    return {"id": obj_id, "name": name, "active": False, "position": vec(*position),
            "rotation": [0, 0, 90], "scale": scale, "children": t["head"]()}


def whole(t, name, obj_id, position, scale, active):
    return {"id": obj_id, "name": name, "active": active, "position": vec(*position), "scale": scale,
            "children": case_parts(t) + [node("Head", (0, head_height(t), 0), t["head"]())]}


def loose_case(t, name, obj_id, position, scale):
    return {"id": obj_id, "name": name, "active": False, "position": vec(*position), "scale": scale,
            "children": case_parts(t)}


# ---------------------------------------------------------------- the rack

RACK_COLUMNS, RACK_ROWS = 6, 5
RACK_DX, RACK_DZ = 0.42, 0.42
RACK_POS = (0, 0.1, -1.0)    # bottom of the cartridges, world
RACK_TYPE = TYPES[0]          # the finished cartridges on the rack
CART_HEIGHT = 0.64


def rack():
    children = []
    x0 = -(RACK_COLUMNS - 1) * RACK_DX / 2
    z0 = -(RACK_ROWS - 1) * RACK_DZ / 2
    width = RACK_COLUMNS * RACK_DX + 0.35
    # Rails between the rows hold the cartridges by their rims; nothing of the
    # rack has a collider, so a dropped cartridge falls straight into the box.
    for r in range(RACK_ROWS + 1):
        z = z0 + (r - 0.5) * RACK_DZ
        children.append(part("Rail%d" % r, mesh("box", width, 0.035, 0.05), "steel-dark", (0, 0.1, z)))
    depth = RACK_ROWS * RACK_DZ
    for side in (-1, 1):
        x = side * width / 2
        children.append(part("Side" + ("L" if side < 0 else "R"), mesh("box", 0.06, 0.05, depth + 0.05),
                             "steel-dark", (x, 0.1, 0)))
        for zs in (-1, 1):
            children.append(part("Post", mesh("cylinder", 0.03, 0.22, 8), "steel-dark",
                                 (x, 0.0, zs * depth / 2)))
    t = RACK_TYPE
    for r in range(RACK_ROWS):
        for c in range(RACK_COLUMNS):
            children.append({
                "name": "Cartridge%d" % (r * RACK_COLUMNS + c + 1),
                "tag": "Bullet",
                # Every other row sits half a step aside, so a ray to a
                # cartridge at the back passes between two in front.
                "position": vec(x0 + (c + (0.25 if r % 2 else -0.25)) * RACK_DX, 0, z0 + r * RACK_DZ),
                "components": [
                    {"type": "Rigidbody", "isKinematic": True, "mass": 0.05, "angularDrag": 0.5},
                    {"type": "BoxCollider", "center": vec(0, CART_HEIGHT / 2, 0), "size": vec(0.2, CART_HEIGHT, 0.2)},
                ],
                "children": case_parts(t, RACK_SEGMENTS) +
                            [node("Head", (0, head_height(t), 0), t["head"](RACK_SEGMENTS))],
            })
    return {"id": "rack", "name": "Rack", "position": vec(*RACK_POS), "children": children}


# ---------------------------------------------------------------- the box (Kutu)

BOX_W, BOX_H, BOX_D = 2.9, 0.88, 2.4
LID_AWAY_X = 4.2
BENCH_Y = -0.9


def box():
    wall = 0.08
    children = [
        # Floor and walls are solid: the cartridges land and stay in the box.
        {"name": "Floor", "position": vec(0, 0.06, 0),
         "components": [{"type": "MeshRenderer", "mesh": mesh("box", BOX_W, 0.12, BOX_D), "material": MAT + "box-inside"},
                        {"type": "BoxCollider", "center": vec(0, -0.2, 0), "size": vec(BOX_W, 0.52, BOX_D)}]},
    ]
    for name, pos, size in [("WallFront", (0, BOX_H / 2, -BOX_D / 2 + wall / 2), (BOX_W, BOX_H, wall)),
                            ("WallBack", (0, BOX_H / 2, BOX_D / 2 - wall / 2), (BOX_W, BOX_H, wall)),
                            ("WallLeft", (-BOX_W / 2 + wall / 2, BOX_H / 2, 0), (wall, BOX_H, BOX_D)),
                            ("WallRight", (BOX_W / 2 - wall / 2, BOX_H / 2, 0), (wall, BOX_H, BOX_D))]:
        children.append({"name": name, "position": vec(*pos),
                         "components": [{"type": "MeshRenderer", "mesh": mesh("box", *size), "material": MAT + "box"},
                                        {"type": "BoxCollider", "size": vec(*size)}]})
    # Stripes and a stencilled band on the front.
    children.append(part("Stripe", mesh("box", BOX_W * 0.72, 0.16, 0.02), "box-stripe",
                         (0, BOX_H * 0.5, -BOX_D / 2 - 0.005)))
    for k, x in enumerate((-0.9, -0.3, 0.3, 0.9)):
        children.append(part("Stencil%d" % k, mesh("box", 0.3, 0.06, 0.02), "black",
                             (x, BOX_H * 0.5, -BOX_D / 2 - 0.012)))
    for side in (-1, 1):
        children.append(part("Handle", mesh("box", 0.05, 0.1, 0.5), "steel-dark",
                             (side * (BOX_W / 2 + 0.025), BOX_H * 0.7, 0)))
    # The lid waits off to the right and slides on at the end.
    lid_t = 0.07
    children.append({"id": "lid", "name": "Lid", "position": vec(LID_AWAY_X, BOX_H + 0.45, 0),
                     "children": [part("Plate", mesh("roundedbox", BOX_W + 0.08, lid_t, BOX_D + 0.06, 0.03), "box",
                                       (0, lid_t / 2, 0)),
                                  part("LidStripe", mesh("box", BOX_W * 0.6, 0.02, 0.22), "box-stripe",
                                       (0, lid_t + 0.005, 0))]})
    tweens = [
        # The rack lifts away with what is left on it...
        {"type": "TweenAnimation", "kind": "localMoveY", "target": {"ref": "rack"}, "relative": True,
         "to": 7, "duration": 0.7, "ease": "InBack"},
        # ...the lid slides on and drops shut...
        {"type": "TweenAnimation", "kind": "localMoveX", "target": {"ref": "lid"}, "to": 0,
         "duration": 0.45, "delay": 0.5, "ease": "OutQuad"},
        {"type": "TweenAnimation", "kind": "localMoveY", "target": {"ref": "lid"}, "to": -BENCH_Y - 0.07,
         "duration": 0.3, "delay": 0.95, "ease": "OutBounce"},
        # ...and the box gives a little shake.
        {"type": "TweenAnimation", "kind": "shakeScale", "to": 0.08, "strength": 0.08, "duration": 0.45,
         "delay": 1.15, "vibrato": 12},
    ]
    return {"id": "box", "name": "Kutu", "position": vec(0, BENCH_Y, -1.0), "components": tweens,
            "children": children}


# ---------------------------------------------------------------- the press

PRESS_Z = 2.0
PRESS_SCALE = 1.7   # the cartridge being made, against the rack's size
RISER_TOP = -0.4    # the press stands on a block, so it shows above the rack
BASE_H, HOLDER_H = 0.3, 0.22
SEAT = BASE_H + HOLDER_H - 0.1  # the case sits 0.1 deep in the holder (local to AltParca)


def whole_height(t):
    return head_height(t) + 0.22


CASE_TOP = RISER_TOP + SEAT + max(t["h"] for t in TYPES) * PRESS_SCALE        # world
WHOLE_TOP = RISER_TOP + SEAT + max(whole_height(t) for t in TYPES) * PRESS_SCALE


def lower_part():
    s = PRESS_SCALE
    children = [part("Base", mesh("roundedbox", 1.3, BASE_H, 0.95, 0.06), "press-dark", (0, BASE_H / 2, 0)),
                part("Holder", mesh("cylinder", 0.26, HOLDER_H), "steel", (0, BASE_H + HOLDER_H / 2, 0)),
                part("HolderRing", mesh("torus", 0.26, 0.03), "steel-dark", (0, BASE_H + HOLDER_H, 0))]
    for k, t in enumerate(TYPES):
        children.append(loose_case(t, "Kovan" + t["name"], "kovan%d" % k, (0, SEAT, 0), s))
        children.append(whole(t, "Butun" + t["name"], "butun%d" % k, (0, SEAT, 0), s, False))
        children.append(loose_head(t, "Mermi" + t["name"], "mermi%d" % k, (0.45, BASE_H + t["r"] * s, -0.22), s))
    return {"id": "lower", "name": "AltParca", "position": vec(0, RISER_TOP, PRESS_Z), "children": children}


BARUT_SPOUT = CASE_TOP + 0.12   # bottom of the hopper's spout, world
RAM_REST_Y = BARUT_SPOUT + 1.05  # bottom of the ram at rest, above the hopper
RAM_STROKE = RAM_REST_Y - WHOLE_TOP  # down onto the finished cartridge's tip
ARM_Y = RAM_REST_Y + 1.1


def upper_part():
    return {"id": "upper", "name": "UstParca", "position": vec(0, RAM_REST_Y, PRESS_Z),
            "components": [
                {"type": "TweenAnimation", "kind": "localMoveY", "relative": True, "to": -RAM_STROKE,
                 "duration": 0.35, "ease": "InQuad"},
                {"type": "TweenAnimation", "kind": "localMoveY", "relative": True, "to": RAM_STROKE,
                 "duration": 0.45, "delay": 0.55, "ease": "OutQuad"},
            ],
            "children": [part("Die", mesh("cylinder", 0.2, 0.16), "steel", (0, 0.08, 0)),
                         part("Collar", mesh("cylinder", 0.27, 0.12), "press", (0, 0.22, 0)),
                         part("Piston", mesh("cylinder", 0.11, 1.0), "steel", (0, 0.78, 0))]}


def press_frame():
    h = ARM_Y - RISER_TOP
    return node("PressFrame", (0, RISER_TOP, PRESS_Z), [
        part("Column", mesh("roundedbox", 0.36, h + 0.2, 0.36, 0.05), "press", (0, (h + 0.2) / 2, 0.62)),
        part("Arm", mesh("roundedbox", 0.46, 0.36, 1.0, 0.06), "press", (0, h + 0.02, 0.3)),
        part("Guide", mesh("cylinder", 0.16, 0.3), "steel-dark", (0, h - 0.25, 0)),
        part("Hub", mesh("cylinder", 0.17, 0.14), "steel-dark", (0.25, LEVER_PIVOT[1] - RISER_TOP, 0.62),
             rotation=(0, 0, 90)),
    ])


def riser():
    return part("Riser", mesh("roundedbox", 1.9, RISER_TOP - BENCH_Y, 1.5, 0.04), "press-dark",
                (0, (RISER_TOP + BENCH_Y) / 2, PRESS_Z + 0.15))


LEVER_PIVOT = (0.3, RAM_REST_Y + 0.35, PRESS_Z + 0.62)
LEVER_UP, LEVER_DOWN = 30, -35  # degrees about Z


def lever():
    # The arm sticks out to the right and up at rest; a pull swings it down.
    return {"id": "lever", "name": "Lever", "position": vec(*LEVER_PIVOT), "rotation": [0, 0, LEVER_UP],
            "components": [
                {"type": "BoxCollider", "center": vec(0.7, 0, 0), "size": vec(1.5, 0.6, 0.6)},
                {"type": "TweenAnimation", "kind": "localRotate", "to": [0, 0, LEVER_DOWN], "duration": 0.35,
                 "ease": "InQuad",
                 "onComplete": [call("CloseAndOpen"),
                                call("Play", {"ref": "pressSparkle", "component": "ParticleEffect"})]},
                {"type": "TweenAnimation", "kind": "localRotate", "to": [0, 0, LEVER_UP], "duration": 0.45,
                 "delay": 0.55, "ease": "OutBack",
                 "onComplete": [call("tutorialtext"), call("IncreaseI")]},
            ],
            "children": [part("Arm", mesh("cylinder", 0.06, 1.2), "steel", (0.6, 0, 0), rotation=(0, 0, 90)),
                         part("Grip", mesh("cylinder", 0.1, 0.3), "knob", (1.2, 0, 0), rotation=(0, 0, 90)),
                         part("Knob", mesh("sphere", 0.2), "knob", (1.38, 0, 0))]}


def powder():
    # Six children at least; child 5 is the stream (its pivot at the spout,
    # so it grows downwards from there).
    stream_len = BARUT_SPOUT - (CASE_TOP - 0.1)
    return {"id": "powder", "name": "Barut", "position": vec(0, BARUT_SPOUT + 0.33, PRESS_Z),
            "components": [
                {"type": "TweenAnimation", "id": "1", "kind": "localRotate", "to": [0, 0, 5], "duration": 0.12,
                 "loops": 20, "loopType": "Yoyo", "ease": "InOutSine",
                 "onStart": [call("Play", {"ref": "dust", "component": "ParticleEffect"})]},
                {"type": "TweenAnimation", "id": "1", "kind": "scale", "target": {"ref": "stream"},
                 "to": [1, 1, 1], "duration": 0.3, "ease": "OutQuad"},
            ],
            "children": [
                part("Body", mesh("cylinder", 0.32, 0.5), "hopper", (0, 0.3, 0)),
                part("Funnel", mesh("cone", 0.32, 0.3), "hopper", (0, -0.1, 0), rotation=(180, 0, 0)),
                part("Spout", mesh("cylinder", 0.055, 0.14), "steel-dark", (0, -0.28, 0)),
                part("Band", mesh("cylinder", 0.335, 0.08), "hopper-band", (0, 0.42, 0)),
                part("Tag", mesh("roundedbox", 0.34, 0.18, 0.04, 0.02), "label", (0, 0.27, -0.32)),
                {"id": "stream", "name": "Stream", "position": vec(0, -0.33, 0), "scale": [1, 0.02, 1],
                 "children": [part("Grains", mesh("cylinder", 0.04, stream_len), "powder", (0, -stream_len / 2, 0))]},
                {"id": "dust", "name": "Dust", "position": vec(0, -0.33 - stream_len, 0),
                 "components": [{"type": "ParticleEffect", "preset": "smoke", "duration": 2.6, "rate": 14,
                                 "speed": 0.35, "startSize": 0.06, "endSize": 0.16, "lifetime": 0.7,
                                 "startColor": [0.35, 0.33, 0.3, 0.7], "endColor": [0.35, 0.33, 0.3, 0],
                                 "gravity": -0.2, "seed": 3}]},
                part("Lid", mesh("cylinder", 0.3, 0.04), "steel", (0, 0.57, 0)),
            ]}


# ---------------------------------------------------------------- room and camera

# The back wall, 9 x 7 from just under the bench top, in two bands: the lower
# one takes the shadows of the press, the shelf and the rack as it lifts away,
# the upper one is above any shadow that reaches the wall and skips the shadow
# lookup (most of what a wall pixel costs on a software rasteriser). The bands
# overlap a little (no seam) and share one stretch of the texture.
WALL_SIZE = (9.0, 7.0, 0.2)
WALL_BOTTOM = BENCH_Y - 0.2
WALL_Z = 3.9
WALL_SHADOW_TOP = 4.1  # above the wall's bottom
WALL_OVERLAP = 0.02
WALL_BANDS = (("Wall", "wall", 0.0, WALL_SHADOW_TOP + WALL_OVERLAP, True),
              ("WallHigh", "wall-high", WALL_SHADOW_TOP - WALL_OVERLAP, WALL_SIZE[1], False))


WALL_LOOK = {"_Color": [0.3, 0.5, 0.58, 1], "tex": "tex/noise/7"}


def wall_looks():
    looks = []
    for _, mat, y0, y1, shadows in WALL_BANDS:
        look = dict(WALL_LOOK, st=(1, (y1 - y0) / WALL_SIZE[1], 0, y0 / WALL_SIZE[1]))
        if not shadows:
            look["keywords"] = ["_RECEIVE_SHADOWS_OFF"]
        looks.append((mat, look))
    return looks


def wall():
    return [part(name, mesh("box", WALL_SIZE[0], y1 - y0, WALL_SIZE[2]), mat,
                 (0, WALL_BOTTOM + (y0 + y1) / 2, WALL_Z), shadows=False)
            for name, mat, y0, y1, _ in WALL_BANDS]


def room():
    return node("Workshop", (0, 0, 0), [
        part("Bench", mesh("box", 6.5, 0.3, 6.0), "bench", (0, BENCH_Y - 0.15, 0.8), shadows=False),
        part("BenchEdge", mesh("box", 6.6, 0.12, 0.14), "bench-edge", (0, BENCH_Y - 0.2, -2.2), shadows=False),
        *wall(),
        part("WallTrim", mesh("box", 9.0, 0.16, 0.12), "wall-trim", (0, BENCH_Y + 0.08, 3.78), shadows=False),
        # Shelf with a few spare boxes and a powder can, out of the way.
        part("Shelf", mesh("box", 2.2, 0.08, 0.5), "bench-edge", (-2.0, 2.3, 3.55)),
        part("Crate", mesh("roundedbox", 0.7, 0.45, 0.4, 0.04), "crate", (-2.3, 2.57, 3.55)),
        part("SpareBox", mesh("roundedbox", 0.55, 0.35, 0.35, 0.03), "box", (-1.55, 2.52, 3.55)),
        part("Can", mesh("cylinder", 0.22, 0.55), "hopper", (1.9, BENCH_Y + 0.275, 2.4)),
        part("CanLabel", mesh("cylinder", 0.225, 0.2), "label", (1.9, BENCH_Y + 0.3, 2.4)),
        part("CanLid", mesh("cylinder", 0.2, 0.05), "steel", (1.9, BENCH_Y + 0.575, 2.4)),
        part("Tray", mesh("roundedbox", 0.9, 0.06, 0.6, 0.03), "steel-dark", (-1.9, BENCH_Y + 0.03, 2.2)),
    ] + [part("Loose%d" % k, mesh("cylinder", 0.06, 0.3, 12), "brass", (-2.15 + 0.2 * k, BENCH_Y + 0.12, 2.15),
              rotation=(0, 15 * k, 90)) for k in range(4)])


CAMERA_POS = (0, 4.4, -6.6)
CAMERA_PITCH = 24


def camera():
    return {"id": "cam", "name": "TPSCam", "tag": "MainCamera", "position": vec(*CAMERA_POS),
            "rotation": [CAMERA_PITCH, 0, 0],
            "components": [{"type": "Camera", "fieldOfView": 60, "depth": 1,
                            "backgroundTop": [0.36, 0.55, 0.66, 1], "backgroundBottom": [0.93, 0.86, 0.74, 1]}],
            "children": [{
                "name": "WinCelebration", "active": False, "position": [0, -1.4, 4],
                "children": [
                    {"name": "ConfettiLeft", "position": [-1.3, 0, 0], "rotation": [0, 0, -20],
                     "components": [{"type": "ParticleEffect", "preset": "confetti", "playOnAwake": True, "seed": 17}]},
                    {"name": "ConfettiRight", "position": [1.3, 0, 0], "rotation": [0, 0, 20],
                     "components": [{"type": "ParticleEffect", "preset": "confetti", "playOnAwake": True, "seed": 29}]},
                    {"name": "Sparkles", "position": [0, 1.6, 0],
                     "components": [{"type": "ParticleEffect", "preset": "sparkle", "playOnAwake": True, "seed": 7}]},
                ]}]}


# ---------------------------------------------------------------- tutorial texts

def tutorial(obj_id, text, active, y):
    return {"id": obj_id, "name": obj_id.capitalize(), "active": active, "position": [0, y, 0],
            "components": [{"type": "UIRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "sizeDelta": [880, 110]},
                           {"type": "Image", "color": [0.08, 0.1, 0.16, 0.6], "raycastTarget": False},
                           {"type": "TweenAnimation", "kind": "scale", "to": 1.05, "duration": 0.6,
                            "ease": "InOutSine", "loops": -1, "loopType": "Yoyo", "autoPlay": True}],
            "children": [{"name": "Label",
                          "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                         {"type": "Text", "text": text, "fontSize": 58, "bold": True,
                                          "color": [1, 0.95, 0.78, 1]}]}]}


def canvas():
    # Below the frame's canvas, so the win and lose panels stay on top.
    return {"name": "TutorialCanvas",
            "components": [{"type": "Canvas", "sortOrder": 10}],
            "children": [tutorial("ttxt1", "Tap to pour the powder", True, -320),
                         tutorial("ttxt2", "Pull the lever!", False, -320),
                         tutorial("ttxt3", "Swipe over the cartridges!", False, -320)]}


# ---------------------------------------------------------------- the level

def level():
    player = {"type": "YPlayer", "i": 0, "count": 0, "canControl": True, "clicked0": False, "clicked1": False,
              "Kol": {"ref": "lever"}, "UstParca": {"ref": "upper"}, "Barut": {"ref": "powder"},
              "Kutu": {"ref": "box"}, "AltParca": {"ref": "lower"},
              "ttxt1": {"ref": "ttxt1"}, "ttxt2": {"ref": "ttxt2"}, "ttxt3": {"ref": "ttxt3"},
              "TPSCam": {"ref": "cam", "component": "Camera"},
              "Mermi": [{"ref": "mermi%d" % k} for k in range(4)],
              "Kovan": [{"ref": "kovan%d" % k} for k in range(4)],
              "Butun": [{"ref": "butun%d" % k} for k in range(4)]}
    sparkle = {"id": "pressSparkle", "name": "PressSparkle",
               "position": vec(0, WHOLE_TOP - 0.1, PRESS_Z - 0.35),
               "components": [{"type": "ParticleEffect", "preset": "sparkle", "duration": 0.2, "burst": 24,
                               "rate": 0, "seed": 9}]}
    root = {"id": "player", "name": "CartridgeLevel",
            "comment": "The cartridge level: tap to pour the powder, tap the lever to press the cartridge, then "
                       "hold and swipe over the rack to drop 25 finished cartridges into the box.",
            "components": [player],
            "children": [camera(), room(), riser(), press_frame(), lower_part(), upper_part(), lever(), powder(), sparkle,
                         box(), rack(), canvas()]}
    return {"objects": [root]}


def main():
    write_materials()
    os.makedirs(os.path.join(ASSETS, "levels", "cartridge"), exist_ok=True)
    with open(os.path.join(ASSETS, "levels", "cartridge", "level.json"), "w") as f:
        json.dump(level(), f, indent=1)
        f.write("\n")
    with open(os.path.join(ASSETS, "levels", "cartridge.json"), "w") as f:
        json.dump({"comment": "The cartridge level: pour the powder, pull the lever, then sweep 25 finished "
                              "cartridges into the box.",
                   "LevelGO": "levels/cartridge/level"}, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
