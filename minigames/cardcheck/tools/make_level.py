#!/usr/bin/env python3
"""Writes the card-check level's data: assets/levels/cardcheck.json (the level),
assets/levels/cardcheck/level.json (its template), the shared animator
assets/anim/cardcheck/person.json and the materials under
assets/materials/cardcheck/. The files are the source of truth at run time;
this script is how we lay the checkpoint out and build six people from
primitives without typing them by hand. Run it from anywhere after changing a
number, and commit its output.

World layout (metres, Y up, +Z away from the player):
  the player stands at the origin (YCPlayer's object; characters turn to face
  it, so it is on the floor, not at eye height); fpsCAM is at eye height
  looking over the counter. The counter's far edge is at z = 1.05; the person
  being served stands behind it at the counter way point. The queue comes in
  from the left at the back, the place in line is behind and left of the
  counter spot, the exit is off to the right.
  Everything the player must see is placed by its place on a portrait screen
  (screen fractions through the level's camera): the card at the counter in
  the middle, the two buttons at the bottom, below the frame's start button.
"""
import json
import math
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
MAT = "materials/cardcheck/"

# ---------------------------------------------------------------- camera and screen

EYE = (0.0, 1.6, 0.0)
PITCH = 13.0      # degrees down
FOV = 62.0        # vertical
ASPECT = 9 / 16   # the portrait phone the level is framed for (wider screens see more)


def num(v):
    return round(v, 4)


def vec(*v):
    return [num(x) for x in v]


def cam_axes():
    p = math.radians(PITCH)
    forward = (0.0, -math.sin(p), math.cos(p))
    up = (0.0, math.cos(p), math.sin(p))
    right = (1.0, 0.0, 0.0)
    return forward, up, right


def at_screen(fx, fy, depth):
    """World point shown at screen fraction (fx, fy) (0,0 bottom-left) at this
    depth along the camera's forward axis."""
    f, u, r = cam_axes()
    tv = math.tan(math.radians(FOV / 2))
    th = tv * ASPECT
    x = (2 * fx - 1) * th * depth
    y = (2 * fy - 1) * tv * depth
    return tuple(EYE[k] + f[k] * depth + r[k] * x + u[k] * y for k in range(3))


def screen_width_at(depth):
    return 2 * math.tan(math.radians(FOV / 2)) * ASPECT * depth


# Euler angles (degrees, applied Z, then X, then Y) of a rotation whose local
# axes land on the given world axes (columns of the matrix).
def euler_from_axes(xw, yw, zw):
    m = [[xw[0], yw[0], zw[0]], [xw[1], yw[1], zw[1]], [xw[2], yw[2], zw[2]]]
    a = math.asin(max(-1.0, min(1.0, -m[1][2])))
    b = math.atan2(m[0][2], m[2][2])
    g = math.atan2(m[1][0], m[1][1])
    return (math.degrees(a), math.degrees(b), math.degrees(g))


def normalize(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


# ---------------------------------------------------------------- materials

MATERIALS = {}


def material(name, color, tex=None, shader="standard", blend=None, queue=None):
    MATERIALS[name] = {"shader": shader, "colors": {"_Color": list(color)}}
    if queue is not None:
        MATERIALS[name]["renderQueue"] = queue
    if tex:
        MATERIALS[name]["textures"] = {"_MainTex": tex}
    if blend:
        MATERIALS[name]["blend"] = blend
    return MAT + name


def hexcol(h, a=1.0):
    return [num(int(h[i:i + 2], 16) / 255) for i in (0, 2, 4)] + [a]


def colour(h):
    """A plain lit material of this RRGGBB colour (shared by every part that wears it)."""
    return material("c-" + h, hexcol(h))


def write_materials():
    folder = os.path.join(ASSETS, "materials", "cardcheck")
    os.makedirs(folder, exist_ok=True)
    for f in os.listdir(folder):
        if f.endswith(".json"):
            os.remove(os.path.join(folder, f))
    for name, doc in sorted(MATERIALS.items()):
        with open(os.path.join(folder, name + ".json"), "w") as f:
            json.dump(doc, f)
            f.write("\n")


# ---------------------------------------------------------------- helpers

def mesh(kind, *sizes):
    if not sizes:
        return "primitive/" + kind
    return "primitive/" + kind + "/" + "x".join(str(num(s)) for s in sizes)


def prop(kind, *sizes, seg=None):
    """A round primitive tessellated for its size in world units: people and desk props are
    small on screen, so a sphere or capsule of 24 segments spends triangles nobody sees.
    Heads and caps keep HEAD_SEG: the person at the counter fills the screen and their
    outline must stay round. `seg` overrides the count (steps for a rounded box) where a
    part is seen closer or further than its size says."""
    r = sizes[0] if sizes else 0.5
    if kind == "sphere":
        if seg is None:
            seg = HEAD_SEG if r >= 0.09 else 10 if r >= 0.04 else 8
        return mesh(kind, r, seg)
    if kind == "capsule":
        return mesh(kind, sizes[0], sizes[1], seg or (12 if r >= 0.03 else 8))
    if kind in ("cylinder", "cone"):
        if seg is None:
            seg = HEAD_SEG if r >= 0.08 else 12 if r >= 0.025 else 8
        return mesh(kind, sizes[0], sizes[1], seg)
    if kind == "roundedbox":
        return mesh(kind, *sizes[:4], seg or (2 if sizes[3] >= 0.05 else 1))
    return mesh(kind, *sizes)


def part(name, mesh_id, mat, position=(0, 0, 0), rotation=None, scale=None, shadows=True, **extra):
    r = {"type": "MeshRenderer", "mesh": mesh_id, "material": mat}
    if not shadows:
        r["castShadows"] = False
    o = {"name": name, "position": vec(*position), "components": [r]}
    if rotation:
        o["rotation"] = vec(*rotation)
    if scale is not None:
        o["scale"] = scale if isinstance(scale, (int, float)) else vec(*scale)
    o.update(extra)
    return o


def node(name, position=(0, 0, 0), children=(), rotation=None, **extra):
    o = {"name": name, "position": vec(*position)}
    if rotation:
        o["rotation"] = vec(*rotation)
    if children:
        o["children"] = list(children)
    o.update(extra)
    return o


def text3d(name, text, size, color, position=(0, 0, 0), rotation=None, bold=True, align="MiddleCenter"):
    o = {"name": name, "position": vec(*position),
         "components": [{"type": "Text3D", "text": text, "size": num(size), "color": color, "bold": bold,
                         "alignment": align}]}
    if rotation:
        o["rotation"] = vec(*rotation)
    return o


PLAYER = {"ref": "player", "component": "YCPlayer"}


def call(op, target=PLAYER, arg=None):
    c = {"target": target, "call": op}
    if arg is not None:
        c["arg"] = arg
    return c


# ---------------------------------------------------------------- way points

WAY_POINTS = {
    "Start": (-2.7, 0, 4.2),     # off screen, left and back
    "Line": (-0.5, 0, 2.75),     # behind and left of the counter spot, in view
    "Counter": (0.0, 0, 1.42),   # just behind the counter, facing the player
    "Exit": (2.7, 0, 2.2),       # off screen, right
}


def way_points():
    return node("WayPoints", children=[
        {"id": "wp%d" % k, "name": name, "position": vec(*WAY_POINTS[name])}
        for k, name in enumerate(["Start", "Line", "Counter", "Exit"])])


# ---------------------------------------------------------------- people

SKINS = {"light": "f1c7a5", "fair": "e8b892", "tan": "c68a62", "brown": "9a6644", "dark": "6e472e"}

# Each person: how they look, whether they are police, and the card they show.
# Uniforms are a hint, not the answer: a plain-clothes detective is police,
# and a party-goer in a costume cap is not. Only the card tells.
PEOPLE = [
    {"name": "JAMIE REYES", "police": True, "skin": "tan", "hair": "2a1d14", "style": "short",
     "shirt": "1d2f57", "trousers": "17213a", "shoes": "111111", "hat": "police", "hat_col": "1a2744",
     "badge": True, "card": "blue"},
    {"name": "DANA BROOKS", "police": False, "skin": "light", "hair": "d8b36a", "style": "long",
     "shirt": "d64545", "trousers": "3a5a8c", "shoes": "f2f2f2", "hat": None, "card": "gold"},
    {"name": "SAM OKAFOR", "police": True, "skin": "dark", "hair": "1a1a1a", "style": "short",
     "shirt": "8a6a42", "trousers": "3b3328", "shoes": "3a2a1a", "hat": "flat", "hat_col": "6b6f75",
     "badge": False, "card": "blue", "coat": True},
    {"name": "VIC HALE", "police": False, "skin": "fair", "hair": "5a3b22", "style": "short",
     "shirt": "f29b30", "trousers": "2b2b30", "shoes": "202020", "hat": "police", "hat_col": "1a2744",
     "badge": False, "card": "green"},
    {"name": "LEO MARTIN", "police": False, "skin": "brown", "hair": "2a1d14", "style": "short",
     "shirt": "2e9e5b", "trousers": "4a4f57", "shoes": "5a3b22", "hat": "beanie", "hat_col": "e8c23a",
     "badge": False, "card": "grey"},
    {"name": "ANNA KOWAL", "police": True, "skin": "light", "hair": "a0703c", "style": "bun",
     "shirt": "1d2f57", "trousers": "17213a", "shoes": "111111", "hat": "police", "hat_col": "1a2744",
     "badge": True, "card": "blue"},
]

HIP_Y = 0.9
THIGH, SHIN = 0.43, 0.41
TORSO_H = 0.56
HEAD_R = 0.115
HEAD_SEG = 24   # segments of heads, hair and caps


def hair_parts(p, hair):
    style = p["style"]
    # The hair cap hugs the skull: its shadow is the skull's, two centimetres taller.
    parts = [part("HairCap", prop("sphere", HEAD_R * 1.06), hair, (0, 0.035, -0.012), scale=(1, 0.9, 1),
                  shadows=False)]
    if style == "long":
        parts.append(part("HairBack", prop("roundedbox", 0.25, 0.3, 0.09, 0.04), hair, (0, -0.06, -0.08)))
    elif style == "bun":
        parts.append(part("Bun", prop("sphere", 0.055), hair, (0, 0.07, -0.13)))
    return parts


def hat_parts(p):
    kind = p.get("hat")
    if not kind:
        return []
    c = colour(p["hat_col"])
    if kind == "police":
        parts = [part("CapBand", prop("cylinder", HEAD_R * 1.05, 0.05), c, (0, 0.075, 0)),
                 part("CapTop", prop("cylinder", HEAD_R * 1.25, 0.035), c, (0, 0.115, -0.01)),
                 part("Visor", prop("roundedbox", 0.2, 0.014, 0.09, 0.006), colour("0b0b0e"),
                      (0, 0.055, 0.105), rotation=(12, 0, 0)),
                 part("CapTrim", prop("cylinder", HEAD_R * 1.055, 0.012), colour("111111"), (0, 0.057, 0),
                      shadows=False)]
        if p.get("badge"):
            parts.append(part("CapBadge", prop("roundedbox", 0.04, 0.04, 0.01, 0.008), colour("f5c542"),
                              (0, 0.09, HEAD_R * 1.05), shadows=False))
        return parts
    if kind == "flat":
        return [part("Cap", prop("sphere", HEAD_R * 1.1), c, (0, 0.07, -0.005), scale=(1, 0.42, 1.05)),
                part("Peak", prop("roundedbox", 0.16, 0.015, 0.07, 0.007), c, (0, 0.06, 0.1), rotation=(8, 0, 0))]
    if kind == "beanie":
        return [part("Beanie", prop("sphere", HEAD_R * 1.1), c, (0, 0.055, -0.005), scale=(1, 0.85, 1)),
                part("Cuff", prop("cylinder", HEAD_R * 1.12, 0.04), c, (0, 0.03, -0.005)),
                part("Pompom", prop("sphere", 0.03), colour("ffffff"), (0, 0.155, -0.005))]
    raise ValueError(kind)


def person(k, p):
    skin = colour(SKINS[p["skin"]])
    skin_dark = colour("%02x%02x%02x" % tuple(int(int(SKINS[p["skin"]][i:i + 2], 16) * 0.82) for i in (0, 2, 4)))
    shirt, trousers, shoes = colour(p["shirt"]), colour(p["trousers"]), colour(p["shoes"])
    hair = colour(p["hair"])
    sleeve = colour(p["shirt"])
    eye = colour("1b1b22")
    white = colour("f4f4f4")

    head = node("Head", (0, TORSO_H, 0), [
        part("Neck", prop("cylinder", 0.045, 0.08), skin_dark, (0, 0.02, 0)),
        node("Face", (0, 0.15, 0), [
            part("Skull", prop("sphere", HEAD_R), skin, scale=(0.92, 1.05, 0.95)),
            part("EyeWhiteL", prop("sphere", 0.016), white, (-0.037, 0.016, HEAD_R * 0.84), shadows=False,
                 scale=(1, 0.8, 0.6)),
            part("EyeWhiteR", prop("sphere", 0.016), white, (0.037, 0.016, HEAD_R * 0.84), shadows=False,
                 scale=(1, 0.8, 0.6)),
            part("EyeL", prop("sphere", 0.0095), eye, (-0.037, 0.016, HEAD_R * 0.84 + 0.007), shadows=False),
            part("EyeR", prop("sphere", 0.0095), eye, (0.037, 0.016, HEAD_R * 0.84 + 0.007), shadows=False),
            part("BrowL", prop("box", 0.035, 0.008, 0.01), hair, (-0.038, 0.045, HEAD_R * 0.9), shadows=False),
            part("BrowR", prop("box", 0.035, 0.008, 0.01), hair, (0.038, 0.045, HEAD_R * 0.9), shadows=False),
            part("Nose", prop("sphere", 0.018), skin_dark, (0, -0.01, HEAD_R * 0.95), shadows=False),
            part("Mouth", prop("roundedbox", 0.04, 0.008, 0.01, 0.003), colour("8a3a3a"),
                 (0, -0.05, HEAD_R * 0.86), shadows=False),
            part("EarL", prop("sphere", 0.025), skin, (-HEAD_R * 0.92, 0, 0), scale=(0.5, 1, 0.8), shadows=False),
            part("EarR", prop("sphere", 0.025), skin, (HEAD_R * 0.92, 0, 0), scale=(0.5, 1, 0.8), shadows=False),
        ] + hair_parts(p, hair) + hat_parts(p)),
    ])

    def arm(side):
        s = -1 if side == "L" else 1
        return node("Arm" + side, (s * 0.235, TORSO_H - 0.06, 0), [
            part("Sleeve", prop("capsule", 0.055, 0.32), sleeve, (0, -0.13, 0)),
            node("Forearm" + side, (0, -0.27, 0), [
                part("Lower", prop("capsule", 0.047, 0.28, seg=10), coat_or(p, sleeve, skin), (0, -0.12, 0)),
                part("Hand", prop("sphere", 0.05), skin, (0, -0.27, 0.01), scale=(0.8, 1, 0.9)),
            ]),
        ], rotation=(0, 0, -s * 4))

    def leg(side):
        s = -1 if side == "L" else 1
        return node("Leg" + side, (s * 0.1, 0, 0), [
            part("Thigh", prop("capsule", 0.075, THIGH + 0.08, seg=8), trousers, (0, -THIGH / 2, 0)),
            node("Shin" + side, (0, -THIGH, 0), [
                part("Calf", prop("capsule", 0.065, SHIN + 0.04, seg=8), trousers, (0, -SHIN / 2, 0)),
                part("Shoe", prop("roundedbox", 0.11, 0.07, 0.24, 0.03), shoes, (0, -SHIN - 0.035, 0.04)),
            ]),
        ])

    torso_parts = [
        part("Chest", prop("roundedbox", 0.42, 0.4, 0.24, 0.08), shirt, (0, TORSO_H - 0.22, 0)),
        part("Belly", prop("roundedbox", 0.38, 0.2, 0.22, 0.07), shirt, (0, 0.12, 0)),
        part("Belt", prop("roundedbox", 0.39, 0.05, 0.23, 0.02), colour("1a1a1a"), (0, 0.03, 0), shadows=False),
        part("Pelvis", prop("roundedbox", 0.36, 0.1, 0.21, 0.05, seg=1), trousers, (0, -0.03, 0)),
    ]
    if p.get("badge"):
        torso_parts += [part("ChestBadge", prop("roundedbox", 0.06, 0.07, 0.015, 0.01), colour("f5c542"),
                             (-0.1, TORSO_H - 0.16, 0.125), shadows=False),
                        part("Patch", prop("roundedbox", 0.07, 0.04, 0.015, 0.01), colour("d0d7e6"),
                             (0.1, TORSO_H - 0.14, 0.125), shadows=False)]
    if p.get("coat"):
        coat = colour("8a6a42")
        torso_parts += [part("CoatL", prop("roundedbox", 0.2, 0.62, 0.26, 0.06), coat, (-0.11, TORSO_H - 0.36, 0.005)),
                        part("CoatR", prop("roundedbox", 0.2, 0.62, 0.26, 0.06), coat, (0.11, TORSO_H - 0.36, 0.005)),
                        part("Shirt", prop("box", 0.08, 0.3, 0.02), colour("e8e2d0"), (0, TORSO_H - 0.2, 0.125)),
                        part("Tie", prop("box", 0.03, 0.22, 0.02), colour("7a1f2a"), (0, TORSO_H - 0.22, 0.135))]
    torso = node("Torso", (0, 0, 0), torso_parts + [head, arm("L"), arm("R")])
    hips = node("Hips", (0, HIP_Y, 0), [torso, leg("L"), leg("R")])
    return {
        "id": "npc%d" % k, "name": "Person%d" % (k + 1),
        "layer": "Ignore Raycast",
        "components": [
            {"type": "Animator", "controller": "anim/cardcheck/person"},
            {"type": "YCNPC", "yCPlayer": PLAYER, "cardNumber": k, "Police": p["police"]},
        ],
        "children": [hips],
        # Placed at the start point by its first frame; authored there too.
        "position": vec(*WAY_POINTS["Start"]),
    }


def coat_or(p, sleeve, skin):
    return sleeve


# ---------------------------------------------------------------- animation

def keys(*pairs):
    return [[num(t)] + [num(x) for x in v] for t, v in pairs]


def swing(length, amp, phase=0.0, base=0.0, axis=0, n=8):
    """Rotation keys of a sine swing about one axis over one loop."""
    out = []
    for i in range(n + 1):
        t = length * i / n
        a = base + amp * math.sin(2 * math.pi * (i / n) + phase)
        v = [0.0, 0.0, 0.0]
        v[axis] = a
        out.append((t, v))
    return keys(*out)


def bob(length, low, high, n=8, cycles=2):
    out = []
    for i in range(n + 1):
        t = length * i / n
        y = low + (high - low) * (0.5 - 0.5 * math.cos(2 * math.pi * cycles * i / n))
        out.append((t, (0, y, 0)))
    return keys(*out)


def knee(length, bend, rest, phase, n=8):
    """Knees bend as the leg swings forward (half a cycle), straight behind."""
    out = []
    for i in range(n + 1):
        t = length * i / n
        s = math.sin(2 * math.pi * i / n + phase)
        out.append((t, (rest + bend * max(0.0, s), 0, 0)))
    return keys(*out)


def gait(length, leg, arm, knee_bend, elbow, lean, low, high):
    pi = math.pi
    return {"length": length, "loop": True, "bones": {
        "Hips": {"position": bob(length, low, high, n=16, cycles=2)},
        "Torso": {"rotation": swing(length, 3, 0, lean, axis=1, n=8)},
        "Head": {"rotation": swing(length, 2, pi / 2, -lean * 0.6, axis=0, n=8)},
        "LegL": {"rotation": swing(length, leg, 0)},
        "LegR": {"rotation": swing(length, leg, pi)},
        "ShinL": {"rotation": knee(length, knee_bend, 4, pi, n=16)},
        "ShinR": {"rotation": knee(length, knee_bend, 4, 0, n=16)},
        "ArmL": {"rotation": swing(length, arm, pi)},
        "ArmR": {"rotation": swing(length, arm, 0)},
        "ForearmL": {"rotation": keys((0, (-elbow, 0, 0)), (length, (-elbow, 0, 0)))},
        "ForearmR": {"rotation": keys((0, (-elbow, 0, 0)), (length, (-elbow, 0, 0)))},
    }}


# A person of the card-check queue: runs into line (isRunning), walks to the
# counter and away (isWalking), idles otherwise. Bones are found by name below
# the animator.
def animator():
    idle_len = 3.2
    idle = {"length": idle_len, "loop": True, "bones": {
        "Hips": {"position": keys((0, (0, HIP_Y, 0)), (idle_len / 2, (0, HIP_Y - 0.006, 0)), (idle_len, (0, HIP_Y, 0)))},
        "Torso": {"rotation": keys((0, (0, 0, 0)), (idle_len / 2, (2, 0, 0)), (idle_len, (0, 0, 0)))},
        "Head": {"rotation": keys((0, (0, 0, 0)), (0.8, (2, 8, 0)), (1.6, (0, 0, 0)), (2.4, (-1, -7, 0)),
                                  (idle_len, (0, 0, 0)))},
        "ArmL": {"rotation": keys((0, (0, 0, 4)), (idle_len / 2, (3, 0, 6)), (idle_len, (0, 0, 4)))},
        "ArmR": {"rotation": keys((0, (0, 0, -4)), (idle_len / 2, (3, 0, -6)), (idle_len, (0, 0, -4)))},
        "ForearmL": {"rotation": keys((0, (-8, 0, 0)), (idle_len, (-8, 0, 0)))},
        "ForearmR": {"rotation": keys((0, (-8, 0, 0)), (idle_len, (-8, 0, 0)))},
        "LegL": {"rotation": keys((0, (0, 0, 0)), (idle_len, (0, 0, 0)))},
        "LegR": {"rotation": keys((0, (0, 0, 0)), (idle_len, (0, 0, 0)))},
        "ShinL": {"rotation": keys((0, (0, 0, 0)), (idle_len, (0, 0, 0)))},
        "ShinR": {"rotation": keys((0, (0, 0, 0)), (idle_len, (0, 0, 0)))},
    }}
    return {
        "parameters": {"isRunning": False, "isWalking": False},
        "crossfade": 0.2,
        "states": [
            {"name": "Run", "clip": "run", "when": {"isRunning": True}},
            {"name": "Walk", "clip": "walk", "when": {"isWalking": True}},
            {"name": "Idle", "clip": "idle"},
        ],
        "clips": {
            "run": gait(0.56, 42, 50, 75, 80, 10, HIP_Y - 0.03, HIP_Y + 0.03),
            "walk": gait(1.1, 22, 20, 35, 15, 2, HIP_Y - 0.012, HIP_Y + 0.01),
            "idle": idle,
        },
    }


# ---------------------------------------------------------------- the cards

CARD_DEPTH = 0.8
CARD_SCREEN = (0.5, 0.425)
CARD_W = screen_width_at(CARD_DEPTH) * 0.8
CARD_H = CARD_W * 160 / 256
CARD_TILT = PITCH + 10   # faces the camera, leaning back a little like a card held up on the counter
CARD_AT = at_screen(CARD_SCREEN[0], CARD_SCREEN[1], CARD_DEPTH)
CARD_AWAY = (CARD_AT[0] + 0.95, CARD_AT[1] - 0.05, CARD_AT[2] + 0.1)


def card_local(px, py):
    """Card-texture pixel (from the top-left of 256 x 160) to the face's local point."""
    return ((px / 256 - 0.5) * CARD_W, (0.5 - py / 160) * CARD_H)


def card_faces():
    faces = []
    for k, p in enumerate(PEOPLE):
        skin = SKINS[p["skin"]]
        hat = p["hat_col"] if p.get("hat") else None
        tex = "tex/card/%s/%s/%d/%s/%s/%s" % (p["card"], "shield" if p["police"] else "none", k + 3, skin,
                                               p["hair"], p["shirt"])
        if hat:
            tex += "/" + hat
        # Drawn before the 3D texts written on it (a lower queue than theirs).
        mat = material("card-%d" % (k + 1), [1, 1, 1, 1], tex=tex, shader="unlit", blend="transparent", queue=-1)
        title = "POLICE" if p["police"] else "ID CARD"
        tx, ty = card_local(64, 17)
        nx, ny = card_local(116, 58)
        sx, sy = card_local(112, 136)
        faces.append({
            "id": "card%d" % k, "name": "Card%d" % (k + 1), "active": False,
            "components": [{"type": "MeshRenderer", "mesh": mesh("quad", CARD_W, CARD_H), "material": mat,
                            "castShadows": False}],
            "children": [
                text3d("Title", title, CARD_H * 0.15, [1, 1, 1, 1], (tx, ty, -0.002), align="MiddleCenter"),
                text3d("Name", p["name"], CARD_H * 0.1, [0.13, 0.15, 0.2, 1], (nx, ny, -0.002),
                       align="MiddleLeft"),
            ],
        })
    return faces


def card_object():
    # Behind the faces, the card's own back: what leaves the counter once
    # the faces are hidden.
    back = [part("Back", mesh("roundedbox", CARD_W, CARD_H, 0.006, 0.012, 1), colour("dde5ef"), (0, 0, 0.0045)),
            part("Stripe", mesh("box", CARD_W * 0.995, CARD_H * 0.16, 0.001), colour("2b3340"),
                 (0, CARD_H * 0.25, 0.0012), shadows=False),
            part("Chip", mesh("roundedbox", CARD_W * 0.12, CARD_H * 0.17, 0.001, 0.004, 1), colour("d6b04a"),
                 (-CARD_W * 0.3, -CARD_H * 0.12, 0.0012), shadows=False)]
    return {"id": "cardObject", "name": "CardObject", "position": vec(*CARD_AWAY), "rotation": [num(CARD_TILT), 0, 0],
            "children": back + card_faces()}


# ---------------------------------------------------------------- the counter and the buttons

COUNTER_TOP = 1.02
COUNTER_NEAR, COUNTER_FAR = 0.3, 1.05
BUTTON_DEPTH = 0.64
BUTTON_SCREEN_Y = 0.14
PANEL_SCALE = 10.0        # the press travel 0.0044 shows as 4.4 cm
REST_X, PRESSED_X = 0.0365, 0.0321
SURFACE_X = 0.0345        # the console face, in panel units
BUTTON_R = 0.0056         # cap radius, panel units (5.6 cm)
BUTTON_GAP = 0.0074       # centre to the middle, panel units


def button_panel():
    centre = at_screen(0.5, BUTTON_SCREEN_Y, BUTTON_DEPTH)
    n = normalize(tuple(EYE[k] - centre[k] for k in range(3)))   # towards the eye: the press axis out
    z = (1.0, 0.0, 0.0)                                          # screen right
    y = cross(z, n)
    rot = euler_from_axes(n, y, z)
    origin = tuple(centre[k] - n[k] * SURFACE_X * PANEL_SCALE for k in range(3))

    def button(name, side, cap, rim, glyph, label):
        zc = side * BUTTON_GAP
        return {
            # The cap stands 5 cm proud at rest and still shows when pressed in.
            "id": name.lower() + "Button", "name": name, "position": vec(REST_X, 0.0012, zc),
            "components": [{"type": "BoxCollider", "center": vec(0.0004, 0, 0),
                            "size": vec(0.0075, BUTTON_R * 2.2, BUTTON_R * 2.2)}],
            "children": [
                part("Cap", mesh("cylinder", BUTTON_R, 0.0058), colour(cap), (0.0001, 0, 0), rotation=(0, 0, 90)),
                part("Dome", mesh("sphere", BUTTON_R * 0.97), colour(cap), (0.003, 0, 0), rotation=(0, 0, 90),
                     scale=(1, 0.17, 1), shadows=False),
                text3d("Glyph", glyph, 0.0088, [1, 1, 1, 1], (0.0041, 0.0002, 0), rotation=(0, -90, 0)),
            ],
        }, [part(name + "Rim", mesh("cylinder", BUTTON_R * 1.18, 0.0012), colour(rim),
                 (SURFACE_X + 0.0004, 0.0012, zc), rotation=(0, 0, 90)),
            text3d(name + "Label", label, 0.0022, [1, 1, 1, 1], (SURFACE_X + 0.0006, -0.0078, zc), rotation=(0, -90, 0))]

    t, t_extra = button("True", -1, "2fb559", "15562a", "\u2714", "POLICE")
    f, f_extra = button("False", 1, "e0473c", "6b1a14", "\u2718", "NOT POLICE")
    console = part("Console", mesh("roundedbox", 0.004, 0.0215, 0.031, 0.0012, 2), colour("2b3340"),
                   (SURFACE_X - 0.002, -0.0012, 0))
    return {"id": "buttonPanel", "name": "ButtonPanel", "position": vec(*origin), "rotation": vec(*rot),
            "scale": PANEL_SCALE, "children": [console] + t_extra + f_extra + [t, f]}


def counter():
    wood, wood_dark = colour("b07a4a"), colour("7a5030")
    metal, glass_frame = colour("9aa3ad"), colour("3a4657")
    depth = COUNTER_FAR - COUNTER_NEAR
    return node("Booth", children=[
        # The desk top has a collider: a press on it (not on a button) is a
        # press on something else and changes nothing.
        {"name": "Desk", "position": vec(0, COUNTER_TOP - 0.03, (COUNTER_NEAR + COUNTER_FAR) / 2),
         "components": [{"type": "MeshRenderer", "mesh": mesh("roundedbox", 1.9, 0.06, depth, 0.02, 1),
                         "material": material("desk", hexcol("c08a58"), tex="tex/noise/12")},
                        {"type": "BoxCollider", "size": vec(1.9, 0.06, depth)}]},
        part("DeskEdge", mesh("roundedbox", 1.92, 0.05, 0.05, 0.02, 1), wood_dark, (0, COUNTER_TOP - 0.045, COUNTER_NEAR)),
        part("Front", mesh("box", 1.9, COUNTER_TOP - 0.06, 0.06), wood, (0, (COUNTER_TOP - 0.06) / 2, COUNTER_FAR)),
        part("FrontStripe", mesh("box", 1.92, 0.06, 0.065), colour("2f6fd6"), (0, COUNTER_TOP - 0.2, COUNTER_FAR)),
        part("Ledge", mesh("roundedbox", 1.9, 0.04, 0.2, 0.015, 1), wood_dark, (0, COUNTER_TOP + 0.02, COUNTER_FAR + 0.02)),
        # The window frame: two posts and a beam, with a sign over the window.
        part("PostL", mesh("roundedbox", 0.09, 1.2, 0.09, 0.02, 1), glass_frame, (-0.62, COUNTER_TOP + 0.6, COUNTER_FAR),
             shadows=False),
        part("PostR", mesh("roundedbox", 0.09, 1.2, 0.09, 0.02, 1), glass_frame, (0.62, COUNTER_TOP + 0.6, COUNTER_FAR),
             shadows=False),
        part("Beam", mesh("roundedbox", 1.34, 0.12, 0.1, 0.02, 1), glass_frame, (0, 1.98, COUNTER_FAR), shadows=False),
        # A stamp, a pen and a tray on the desk, out of the way of the card and the buttons.
        part("Tray", prop("roundedbox", 0.22, 0.025, 0.16, 0.01), metal, (-0.5, COUNTER_TOP + 0.012, 0.7)),
        part("Stamp", prop("cylinder", 0.03, 0.07), colour("c0392b"), (0.48, COUNTER_TOP + 0.035, 0.72)),
        part("StampHandle", prop("sphere", 0.035), colour("1a1a1a"), (0.48, COUNTER_TOP + 0.09, 0.72)),
        part("Pen", prop("capsule", 0.008, 0.15), colour("2f6fd6"), (0.38, COUNTER_TOP + 0.01, 0.5),
             rotation=(0, 30, 90)),
    ])


def hall():
    floor_mat = material("floor", hexcol("d9d4c8"), tex="tex/checker/cfc8b8/e6e1d6/24")
    wall = material("wall", hexcol("8fb3c9"), tex="tex/noise/5")
    post, belt = colour("c9a227"), colour("c0392b")
    stanchions = []
    for k, x in enumerate([-1.6, -1.05, -0.5]):
        stanchions.append(part("Stanchion%d" % k, prop("cylinder", 0.03, 0.95), post, (x, 0.475, 3.35)))
        stanchions.append(part("StanchionBase%d" % k, prop("cylinder", 0.12, 0.03, seg=16), post, (x, 0.015, 3.35)))
    for k, x in enumerate([-1.325, -0.775]):
        stanchions.append(part("Belt%d" % k, mesh("box", 0.55, 0.05, 0.01), belt, (x, 0.86, 3.35)))
    return node("Hall", children=[
        part("Floor", mesh("plane", 14, 14), floor_mat, (0, 0, 4), shadows=False),
        # The light comes from behind the player's right: the back wall and the left
        # wall throw their shadows out of the room, the right wall's falls inside.
        part("BackWall", mesh("box", 12, 6, 0.2), wall, (0, 3, 6.6), shadows=False),
        part("WallBand", mesh("box", 12, 0.5, 0.05), colour("2f6fd6"), (0, 1.15, 6.48)),
        part("SideWallL", mesh("box", 0.2, 6, 8), wall, (-3.2, 3, 3), shadows=False),
        part("SideWallR", mesh("box", 0.2, 6, 8), wall, (3.2, 3, 3)),
        # No lettering on the back wall: it would show through the start panel's title.
        part("Clock", mesh("cylinder", 0.28, 0.05), colour("f4f4f4"), (-1.2, 2.4, 6.47), rotation=(90, 0, 0)),
        part("ClockRim", mesh("torus", 0.28, 0.03, 32, 6), colour("1d2f57"), (-1.2, 2.4, 6.44), rotation=(90, 0, 0)),
        part("ClockHand", mesh("box", 0.03, 0.2, 0.01), colour("1a1a1a"), (-1.2, 2.47, 6.42)),
        part("ClockHand2", mesh("box", 0.14, 0.025, 0.01), colour("1a1a1a"), (-1.14, 2.4, 6.42)),
        part("DoorExit", mesh("roundedbox", 1.1, 2.2, 0.08, 0.03, 1), colour("5a6b7d"), (2.2, 1.1, 6.45)),
        part("ExitSign", mesh("roundedbox", 0.6, 0.22, 0.04, 0.02, 1), colour("2e9e5b"), (2.2, 2.45, 6.42)),
        text3d("ExitText", "EXIT", 0.14, [1, 1, 1, 1], (2.2, 2.45, 6.39)),
        part("Plant", mesh("sphere", 0.35, 16), colour("3f8f4a"), (-2.6, 0.85, 5.8)),
        part("PlantPot", mesh("cylinder", 0.22, 0.5), colour("b5651d"), (-2.6, 0.25, 5.8)),
    ] + stanchions)


# ---------------------------------------------------------------- camera

def camera():
    return {"id": "cam", "name": "fpsCAM", "tag": "MainCamera", "position": vec(*EYE), "rotation": [PITCH, 0, 0],
            "components": [{"type": "Camera", "fieldOfView": FOV, "depth": 1, "nearClipPlane": 0.05,
                            "backgroundTop": [0.62, 0.75, 0.85, 1], "backgroundBottom": [0.9, 0.88, 0.82, 1]}],
            "children": [{
                "name": "WinCelebration", "active": False, "position": [0, 0.05, 1.8],
                "children": [
                    {"name": "ConfettiLeft", "position": [-0.6, 0, 0], "rotation": [0, 0, -20], "scale": 0.6,
                     "components": [{"type": "ParticleEffect", "preset": "confetti", "playOnAwake": True, "seed": 31}]},
                    {"name": "ConfettiRight", "position": [0.6, 0, 0], "rotation": [0, 0, 20], "scale": 0.6,
                     "components": [{"type": "ParticleEffect", "preset": "confetti", "playOnAwake": True, "seed": 37}]},
                    {"name": "Sparkles", "position": [0, 0.7, 0], "scale": 0.6,
                     "components": [{"type": "ParticleEffect", "preset": "sparkle", "playOnAwake": True, "seed": 41}]},
                ]}]}


# ---------------------------------------------------------------- canvas: hint and feedback

def feedback(obj_id, name, text, col, label_id):
    """A badge that pops up and fades: its image's fade is the designer tween
    the player restarts; that tween's start restarts the label's fade and the
    pop (id "follow") on the same object."""
    follow = [call("RestartById", {"ref": obj_id, "component": "TweenAnimation"}, "follow")]
    return {"id": obj_id, "name": name, "position": [0, -40, 0], "scale": 0.8,
            "components": [
                {"type": "UIRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [620, 190]},
                {"type": "Image", "color": col[:3] + [0], "raycastTarget": False},
                {"type": "TweenAnimation", "id": "show", "kind": "fade", "to": 0.95, "duration": 0.45,
                 "loops": 2, "loopType": "Yoyo", "ease": "OutCubic", "onStart": follow},
                {"type": "TweenAnimation", "id": "follow", "kind": "fade", "target": {"ref": label_id}, "to": 1,
                 "duration": 0.45, "loops": 2, "loopType": "Yoyo", "ease": "OutCubic"},
                {"type": "TweenAnimation", "id": "follow", "kind": "scale", "to": 1, "duration": 0.3,
                 "ease": "OutBack"},
            ],
            "children": [{"id": label_id, "name": "Label",
                          "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                         {"type": "Text", "text": text, "fontSize": 104, "bold": True,
                                          "color": [1, 1, 1, 0]}]}]}


def hint():
    return {"id": "hint", "name": "Hint", "position": [0, -345, 0],
            "components": [
                {"type": "UIRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "sizeDelta": [960, 190]},
                {"type": "Image", "color": [0.08, 0.1, 0.16, 0], "raycastTarget": False},
                {"type": "TweenAnimation", "id": "in", "kind": "fade", "to": 0.82, "duration": 0.5},
                {"type": "TweenAnimation", "id": "in", "kind": "fade", "target": {"ref": "hintLabel"}, "to": 1,
                 "duration": 0.5},
                {"type": "TweenAnimation", "id": "out", "kind": "fade", "to": 0, "duration": 0.6, "delay": 0.4},
                {"type": "TweenAnimation", "id": "out", "kind": "fade", "target": {"ref": "hintLabel"}, "to": 0,
                 "duration": 0.6, "delay": 0.4},
            ],
            "children": [{"id": "hintLabel", "name": "Label",
                          "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                         {"type": "Text", "text": "Is this person police?\nRead the card, then tap a button",
                                          "fontSize": 56, "bold": True, "color": [1, 0.95, 0.78, 0]}]}]}


def mistake_meter():
    """Top left, under nothing of the frame: one cross per wrong answer allowed."""
    marks = []
    for k in range(3):
        marks.append({"id": "mark%d" % k, "name": "Mark%d" % k, "position": [num(40 + k * 78), 0, 0],
                      "components": [{"type": "UIRect", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
                                      "pivot": [0, 0.5], "sizeDelta": [72, 90]},
                                     {"type": "Text", "text": "\u2718", "fontSize": 68, "bold": True,
                                      "color": [1, 1, 1, 0.35]}]})
    return {"id": "meter", "name": "Mistakes", "position": [0, -150, 0],
            "components": [{"type": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 0.5],
                            "sizeDelta": [330, 110]},
                           {"type": "YCMistakeMeter", "player": PLAYER,
                            "marks": [{"ref": "mark%d" % k} for k in range(3)]}],
            "children": marks}


def canvas():
    # Below the frame's canvas, so the win and lose panels stay on top.
    return {"name": "CardCheckCanvas",
            "components": [{"type": "Canvas", "sortOrder": 10}],
            "children": [hint(), mistake_meter(),
                         feedback("rightFeedback", "RightFeedback", "\u2714 Right!", [0.18, 0.7, 0.33], "rightLabel"),
                         feedback("wrongFeedback", "WrongFeedback", "\u2718 Wrong!", [0.86, 0.24, 0.2], "wrongLabel")]}


# ---------------------------------------------------------------- the level

def level():
    hide_hint = call("PlayById", {"ref": "hint", "component": "TweenAnimation"}, "out")
    player = {"type": "YCPlayer",
              "falseButton": {"ref": "falseButton"}, "trueButton": {"ref": "trueButton"},
              "cardObject": {"ref": "cardObject"}, "monitorCards": [],
              "NPC": [{"ref": "npc%d" % k} for k in range(len(PEOPLE))],
              "movementPositions": [{"ref": "wp%d" % k, "component": "Transform"} for k in range(4)],
              "cardPositions": [{"ref": "cardAt", "component": "Transform"},
                                {"ref": "cardAway", "component": "Transform"}],
              "i": 0,
              "cards": [{"ref": "card%d" % k} for k in range(len(PEOPLE))],
              "fpsCAM": {"ref": "cam", "component": "Camera"},
              "canControl": False,
              "trueimg": {"ref": "rightFeedback", "component": "TweenAnimation"},
              "falseimg": {"ref": "wrongFeedback", "component": "TweenAnimation"},
              "threeNPC": len(PEOPLE) == 3}
    start = {"type": "YCStartControl",
             "onPlay": [call("StartGame"), call("PlayById", {"ref": "hint", "component": "TweenAnimation"}, "in")]}
    root = {"id": "player", "name": "CardCheckLevel",
            "comment": "The card check: people come from the queue to the counter and show their ID card; tap the "
                       "green button if the card says police, the red one if not. Three wrong answers lose.",
            "components": [player, {"type": "YCHandler"}, start,
                           {"type": "YCQueueShuffle", "player": PLAYER, "shuffle": True}],
            "children": [
                camera(), way_points(),
                node("CardPlaces", children=[{"id": "cardAt", "name": "AtCounter", "position": vec(*CARD_AT)},
                                             {"id": "cardAway", "name": "Away", "position": vec(*CARD_AWAY)}]),
                hall(), counter(), button_panel(), card_object(),
                node("Queue", children=[person(k, p) for k, p in enumerate(PEOPLE)]),
                canvas()]}
    # The hint leaves with the first answer, right or wrong.
    for comp in root["children"][-1]["children"][2:]:
        comp["components"][2]["onStart"].append(hide_hint)
    return {"objects": [root]}


def main():
    doc = level()
    write_materials()
    os.makedirs(os.path.join(ASSETS, "levels", "cardcheck"), exist_ok=True)
    with open(os.path.join(ASSETS, "levels", "cardcheck", "level.json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    with open(os.path.join(ASSETS, "levels", "cardcheck.json"), "w") as f:
        json.dump({"comment": "The card check: judge each person at the counter by their ID card; police or not.",
                   "LevelGO": "levels/cardcheck/level"}, f, indent=2)
        f.write("\n")
    os.makedirs(os.path.join(ASSETS, "anim", "cardcheck"), exist_ok=True)
    with open(os.path.join(ASSETS, "anim", "cardcheck", "person.json"), "w") as f:
        json.dump(animator(), f, indent=1)
        f.write("\n")
    print("card at", vec(*CARD_AT), "size", num(CARD_W), "x", num(CARD_H))
    print("buttons at", vec(*at_screen(0.5, BUTTON_SCREEN_Y, BUTTON_DEPTH)))


if __name__ == "__main__":
    main()
