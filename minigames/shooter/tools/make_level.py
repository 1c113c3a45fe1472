#!/usr/bin/env python3
"""Writes the shooting run's data: assets/levels/shooter.json (the level),
assets/levels/shooter/level.json (its template), the bullet and spark
templates and the materials beside them, and the two animator controllers
under assets/anim/. The files are the source of truth at run time; this script
is how we lay the track out and pose the soldiers without typing every limb by
hand. Run it from anywhere after changing a number, and commit its output.

World layout (metres-ish, Y up, +Z down the track, away from the camera):
  the track is a dirt strip 7 wide from z = -8 to z = 64, top at y = 0; the
  soldier starts at the origin and runs along +Z at 3 u/s; the three enemies
  stand at z = 15, 31 and 47 (16 apart, so a downed one is out of the 7.0
  watch range when the soldier stops for the next), each behind a low wall of
  sandbags that bullets fly over. The soldier stops 7 before an enemy, the
  crosshair floats 6 ahead of him and the enemy's hit box is 1 further, so
  the crosshair's long trigger reaches it. The camera sits 2 behind the
  soldier, over his right shoulder, and sees x -1.65..1.65 and y 0.18..2.8
  at the crosshair's depth.

Bodies are skeletons of eleven limbs (pelvis, chest, head, upper and lower
arms and legs) with colliders, kinematic bodies and joints with human limits;
the animator poses them, and a hit turns them into a ragdoll.
"""
import json
import math
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
LVL = "levels/shooter/"

ENEMY_Z = [15.0, 31.0, 47.0]
ENEMY_X = [0.8, -0.85, 0.75]  # off the running line (the soldier runs at x 0)
STOP = 7.0            # the soldier stops this far before an enemy (in z)
CAM = (0.55, 2.75)    # camera x and y; z follows the soldier at -2
CAM_PITCH = 15.0

# ---------------------------------------------------------------- maths
# Rotations as 3x3 matrices; Euler degrees applied Z, then X, then Y
# (R = Ry * Rx * Rz), the engine's convention.


def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def mat_vec(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def transpose(m):
    return [[m[j][i] for j in range(3)] for i in range(3)]


def rot_x(d):
    c, s = math.cos(math.radians(d)), math.sin(math.radians(d))
    return [[1, 0, 0], [0, c, -s], [0, s, c]]


def rot_y(d):
    c, s = math.cos(math.radians(d)), math.sin(math.radians(d))
    return [[c, 0, s], [0, 1, 0], [-s, 0, c]]


def rot_z(d):
    c, s = math.cos(math.radians(d)), math.sin(math.radians(d))
    return [[c, -s, 0], [s, c, 0], [0, 0, 1]]


def euler_mat(e):
    return mat_mul(rot_y(e[1]), mat_mul(rot_x(e[0]), rot_z(e[2])))


def mat_euler(m):
    x = math.degrees(math.asin(max(-1.0, min(1.0, -m[1][2]))))
    y = math.degrees(math.atan2(m[0][2], m[2][2]))
    z = math.degrees(math.atan2(m[1][0], m[1][1]))
    return [x, y, z]


def norm(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def from_to(a, b):
    """The shortest rotation turning direction a onto direction b."""
    a, b = norm(a), norm(b)
    v = cross(a, b)
    c = dot(a, b)
    if c > 1 - 1e-9:
        return [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    k = [[0, -v[2], v[1]], [v[2], 0, -v[0]], [-v[1], v[0], 0]]
    k2 = mat_mul(k, k)
    f = 1 / (1 + c)
    return [[(1 if i == j else 0) + k[i][j] + k2[i][j] * f for j in range(3)] for i in range(3)]


def look_euler(d):
    """Euler angles whose forward (+Z) points along d."""
    d = norm(d)
    return [-math.degrees(math.asin(d[1])), math.degrees(math.atan2(d[0], d[2])), 0]


def num(v):
    return round(v, 4)


def vec(*v):
    return [num(x) for x in v]


# ---------------------------------------------------------------- materials

MATERIALS = {
    "dirt": {"_Color": [0.82, 0.68, 0.5, 1], "tex": "tex/noise/17", "tiling": [3, 24]},
    "dirt-edge": {"_Color": [0.62, 0.5, 0.36, 1]},
    "grass": {"_Color": [0.45, 0.66, 0.32, 1], "tex": "tex/noise/5", "tiling": [6, 20]},
    "sandbag": {"_Color": [0.78, 0.7, 0.52, 1], "tex": "tex/noise/23"},
    "crate": {"_Color": [0.7, 0.5, 0.3, 1], "tex": "tex/noise/44"},
    "crate-band": {"_Color": [0.42, 0.3, 0.18, 1]},
    "barrel": {"_Color": [0.3, 0.45, 0.3, 1]},
    "barrel-red": {"_Color": [0.78, 0.22, 0.16, 1]},
    "barrel-band": {"_Color": [0.2, 0.22, 0.2, 1]},
    "rock": {"_Color": [0.56, 0.57, 0.6, 1], "tex": "tex/noise/61"},
    "trunk": {"_Color": [0.45, 0.32, 0.22, 1]},
    "leaves": {"_Color": [0.26, 0.52, 0.28, 1]},
    "leaves-light": {"_Color": [0.38, 0.64, 0.3, 1]},
    "wood": {"_Color": [0.6, 0.43, 0.28, 1], "tex": "tex/noise/9"},
    "hill": {"_Color": [0.5, 0.66, 0.46, 1]},
    "hill-far": {"_Color": [0.62, 0.74, 0.66, 1]},
    "flag": {"_Color": [0.95, 0.8, 0.2, 1]},
    "soldier": {"_Color": [1, 1, 1, 1]},
    "enemy": {"_Color": [1, 1, 1, 1]},
    "dark": {"_Color": [0.14, 0.14, 0.16, 1]},
    "goggles": {"_Color": [0.12, 0.14, 0.18, 1], "emission": [0.05, 0.1, 0.16, 1]},
    "rifle": {"_Color": [1, 1, 1, 1], "tex": "weapon/clean"},
    "enemy-rifle": {"_Color": [0.26, 0.26, 0.28, 1]},
    "crosshair": {"_Color": [1, 0, 0, 1], "emission": [1, 0, 0, 1]},
    "crosshair-dot": {"_Color": [1, 1, 1, 1], "shader": "unlit"},
    "laser": {"_Color": [1, 0, 0, 0.75], "shader": "unlit-additive"},
    "tracer": {"_Color": [1.0, 0.86, 0.35, 1], "shader": "unlit-additive"},
    "tracer-enemy": {"_Color": [1.0, 0.42, 0.25, 1], "shader": "unlit-additive"},
}


def write_materials():
    folder = os.path.join(ASSETS, "levels", "shooter")
    os.makedirs(folder, exist_ok=True)
    for name, m in MATERIALS.items():
        doc = {"shader": m.get("shader", "standard")}
        if "blend" in m:
            doc["blend"] = m["blend"]
        doc["colors"] = {"_Color": m["_Color"]}
        if "emission" in m:
            doc["colors"]["_EmissionColor"] = m["emission"]
            doc["keywords"] = ["_EMISSION"]
        if "tex" in m:
            doc["textures"] = {"_MainTex": m["tex"]}
        if "tiling" in m:
            doc["vectors"] = {"_MainTex_ST": m["tiling"] + [0, 0]}
        write_json(os.path.join(folder, name + ".json"), doc, compact=True)


def write_json(path, doc, compact=False):
    with open(path, "w") as f:
        if compact:
            json.dump(doc, f)
        else:
            json.dump(doc, f, indent=1)
        f.write("\n")


# ---------------------------------------------------------------- helpers

def mesh(kind, *sizes):
    if not sizes:
        return "primitive/" + kind
    return "primitive/" + kind + "/" + "x".join(str(num(s)) for s in sizes)


def renderer(mesh_id, material, shadows=True):
    r = {"type": "MeshRenderer", "mesh": mesh_id, "material": LVL + material}
    if not shadows:
        r["castShadows"] = False
    return r


def part(name, mesh_id, material, position=(0, 0, 0), rotation=None, scale=None, shadows=True, **extra):
    o = {"name": name, "position": vec(*position), "components": [renderer(mesh_id, material, shadows)]}
    if rotation:
        o["rotation"] = vec(*rotation)
    if scale is not None:
        o["scale"] = scale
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


def solid(name, mesh_id, material, size, position, rotation=None, shadows=True):
    o = part(name, mesh_id, material, position, rotation, shadows=shadows)
    o["components"].append({"type": "BoxCollider", "size": vec(*size)})
    return o


# ---------------------------------------------------------------- skeleton
#
# Limb lengths and the rest pose (arms and legs hanging straight); the
# animator poses them every frame. Positions are local to the parent limb.

PELVIS_Y = 0.95
CHEST = (0.38, 0.46, 0.24)
UPPER_ARM, LOWER_ARM = 0.3, 0.28
THIGH, SHIN = 0.45, 0.45
SHOULDER_X = 0.22

MASSES = {"Pelvis": 9, "Chest": 12, "Head": 4, "UpperArm": 2.2, "LowerArm": 1.5, "Thigh": 6, "Shin": 4}


def limb_body(kind):
    return {"type": "Rigidbody", "mass": MASSES[kind], "isKinematic": True, "drag": 0.4, "angularDrag": 1.2}


def ball(connected, swing1, swing2, twist, axis=(0, -1, 0), swing_axis=(0, 0, 1)):
    return {"type": "BallJoint", "connectedBody": {"ref": connected, "component": "Rigidbody"},
            "axis": list(axis), "swingAxis": list(swing_axis),
            "swingLimit1": swing1, "swingLimit2": swing2, "twistLimit": twist}


def hinge(connected, lower, upper, axis=(1, 0, 0)):
    return {"type": "HingeJoint", "connectedBody": {"ref": connected, "component": "Rigidbody"},
            "axis": list(axis), "lowerLimit": lower, "upperLimit": upper}


def capsule_limb(name, ref, kind, length, radius, position, joint, look, layer, children=(), extra_parts=(),
                 segments=12):
    """A limb hanging from its pivot along -Y: collider, body, joint and model."""
    o = node(name, position, children=list(extra_parts) + list(children), id=ref, layer=layer)
    o["components"] = [
        {"type": "CapsuleCollider", "radius": radius, "height": length, "center": vec(0, -length / 2, 0)},
        limb_body(kind),
        joint,
    ]
    o["children"] = [part("Model", mesh("capsule", radius, length, segments), look, (0, -length / 2, 0), id=ref + "Model")] + \
        o.get("children", [])
    return o


# Segment counts of a body's round parts. The soldier stands two units in
# front of the camera and fills the lower screen: full roundness. Enemies are
# never nearer than about nine units while they stand (a head is some 11 px
# across at 540x960) and pass below the frame's edge at about four once down,
# so they take far fewer segments with the same silhouette at that size.
NEAR_DETAIL = {"head": 24, "hand": 12, "limb": 12, "brim": 24, "torso": 2}
FAR_DETAIL = {"head": 16, "hand": 8, "limb": 10, "brim": 16, "torso": 1}


def skeleton(prefix, layer, look, with_rifle, detail=NEAR_DETAIL):
    """The eleven limbs. Returns (pelvis object, ids of the look groups)."""
    p = prefix
    seg = detail
    groups = {"uniform": [], "vest": [], "skin": [], "helmet": [], "boots": []}

    def limb(name, kind, length, radius, position, joint, group, children=(), extra=()):
        ref = p + name
        groups[group].append(ref + "Model")
        return capsule_limb(name, ref, kind, length, radius, position, joint, look, layer, children, extra,
                            seg["limb"])

    # Arms: children of the aim pivot at shoulder height (the aim solver turns it).
    arms = []
    for side, sx in (("R", 1), ("L", -1)):
        hand = part("Hand", mesh("sphere", 0.055, seg["hand"]), look, (0, -LOWER_ARM - 0.02, 0), id=p + "Hand" + side)
        groups["skin"].append(p + "Hand" + side)
        lower = limb("LowerArm" + side, "LowerArm", LOWER_ARM, 0.05, (0, -UPPER_ARM, 0),
                     hinge(p + "UpperArm" + side, -140, 0), "uniform", extra=[hand])
        arms.append(limb("UpperArm" + side, "UpperArm", UPPER_ARM, 0.062, (sx * SHOULDER_X, 0, 0),
                         ball(p + "Chest", 85, 85, 50), "uniform", children=[lower]))

    aim_children = list(arms)
    if with_rifle:
        aim_children += with_rifle

    head_parts = [
        part("Helmet", mesh("sphere", 0.15, seg["head"]), look, (0, 0.16, 0.0), scale=vec(1, 0.8, 1.05), id=p + "Helmet"),
        part("Brim", mesh("cylinder", 0.165, 0.03, seg["brim"]), look, (0, 0.14, 0.01), id=p + "Brim"),
        part("Goggles", mesh("roundedbox", 0.2, 0.05, 0.06, 0.02, 1), "goggles", (0, 0.1, 0.11)),
    ]
    groups["helmet"] += [p + "Helmet", p + "Brim"]
    head = node("Head", (0, CHEST[1] + 0.04, 0), id=p + "Head", layer=layer, children=[
        part("Model", mesh("sphere", 0.12, seg["head"]), look, (0, 0.1, 0), id=p + "HeadModel")] + head_parts)
    head["components"] = [
        {"type": "SphereCollider", "radius": 0.13, "center": [0, 0.1, 0]},
        limb_body("Head"),
        ball(p + "Chest", 35, 35, 45, axis=(0, 1, 0)),
    ]
    groups["skin"].append(p + "HeadModel")

    chest = node("Chest", (0, 0.08, 0), id=p + "Chest", layer=layer, children=[
        part("Model", mesh("roundedbox", CHEST[0], CHEST[1], CHEST[2], 0.07, seg["torso"]), look, (0, CHEST[1] / 2, 0),
             id=p + "ChestModel"),
        part("Vest", mesh("roundedbox", CHEST[0] + 0.04, CHEST[1] * 0.62, CHEST[2] + 0.05, 0.06, seg["torso"]), look,
             (0, CHEST[1] * 0.45, 0), id=p + "Vest"),
        head,
        node("AimPivot", (0, CHEST[1] - 0.06, 0), id=p + "AimPivot", children=aim_children),
    ])
    chest["components"] = [
        {"type": "BoxCollider", "size": vec(*CHEST), "center": vec(0, CHEST[1] / 2, 0)},
        limb_body("Chest"),
        ball(p + "Pelvis", 25, 25, 25, axis=(0, 1, 0)),
    ]
    groups["uniform"].append(p + "ChestModel")
    groups["vest"].append(p + "Vest")

    legs = []
    for side, sx in (("R", 1), ("L", -1)):
        boot = part("Boot", mesh("roundedbox", 0.13, 0.1, 0.24, 0.04, 1), look, (0, -SHIN + 0.02, 0.04),
                    id=p + "Boot" + side)
        groups["boots"].append(p + "Boot" + side)
        shin = limb("Shin" + side, "Shin", SHIN, 0.066, (0, -THIGH, 0), hinge(p + "Thigh" + side, 0, 140),
                    "uniform", extra=[boot])
        legs.append(limb("Thigh" + side, "Thigh", THIGH, 0.085, (sx * 0.1, -0.02, 0),
                         ball(p + "Pelvis", 30, 75, 20), "uniform", children=[shin]))

    pelvis = node("Pelvis", (0, PELVIS_Y, 0), id=p + "Pelvis", layer=layer, children=[
        part("Model", mesh("roundedbox", 0.34, 0.2, 0.22, 0.06, seg["torso"]), look, (0, 0, 0), id=p + "PelvisModel"),
        chest] + legs)
    pelvis["components"] = [
        {"type": "BoxCollider", "size": [0.34, 0.2, 0.22]},
        limb_body("Pelvis"),
    ]
    groups["uniform"].append(p + "PelvisModel")
    return pelvis, groups


# Arm poses holding a rifle, in the aim pivot's space: shoulder -> elbow ->
# hand directions. The right hand holds the grip, the left the handguard.
def arm_rotations(grip_r, grip_l):
    out = {}
    for side, sx, hand in (("R", 1, grip_r), ("L", -1, grip_l)):
        shoulder = [sx * SHOULDER_X, 0, 0]
        to_hand = [h - s for h, s in zip(hand, shoulder)]
        dist = math.sqrt(dot(to_hand, to_hand))
        reach = UPPER_ARM + LOWER_ARM
        dist = min(dist, reach * 0.999)
        # The elbow bends outwards and down.
        a = (UPPER_ARM ** 2 + dist ** 2 - LOWER_ARM ** 2) / (2 * UPPER_ARM * dist)
        ang = math.acos(max(-1, min(1, a)))
        d = norm(to_hand)
        bend = norm(cross(d, [0, 0, 1] if abs(d[2]) < 0.9 else [1, 0, 0]))
        out_dir = norm([sx * 0.8, -1, 0])
        bend = norm([o - dot(out_dir, d) * c for o, c in zip(out_dir, d)])
        upper_dir = [math.cos(ang) * dc + math.sin(ang) * bc for dc, bc in zip(d, bend)]
        elbow = [s + UPPER_ARM * u for s, u in zip(shoulder, upper_dir)]
        lower_dir = norm([h - e for h, e in zip(hand, elbow)])
        ru = from_to([0, -1, 0], upper_dir)
        rl_world = from_to([0, -1, 0], lower_dir)
        rl = mat_mul(transpose(ru), rl_world)
        out["UpperArm" + side] = mat_euler(ru)
        out["LowerArm" + side] = mat_euler(rl)
    return out


def key_rot(t, e):
    return [num(t)] + vec(*e)


def pose_clip(length, frames, loop=True):
    """frames: list of (time, {bone: {"rotation": e} or {"position": p}})."""
    bones = {}
    for t, pose in frames:
        for bone, channels in pose.items():
            for ch, v in channels.items():
                bones.setdefault(bone, {}).setdefault(ch, []).append([num(t)] + vec(*v))
    return {"length": length, "loop": loop, "bones": bones}


SOLDIER_GRIP_R = [0.19, -0.11, 0.19]
SOLDIER_GRIP_L = [0.16, -0.09, 0.44]


def soldier_controller():
    arms = arm_rotations(SOLDIER_GRIP_R, SOLDIER_GRIP_L)
    hold = {k: {"rotation": v} for k, v in arms.items()}
    aim = {"AimPivot": {"rotation": [0, 0, 0]}}

    def stance(pelvis_y=PELVIS_Y, chest_x=0, thigh_r=0, thigh_l=0, shin_r=0, shin_l=0, rifle_z=0.0):
        p = {"Pelvis": {"position": [0, pelvis_y, 0]}, "Chest": {"rotation": [chest_x, 0, 0]},
             "ThighR": {"rotation": [thigh_r, 0, 2]}, "ThighL": {"rotation": [thigh_l, 0, -2]},
             "ShinR": {"rotation": [shin_r, 0, 0]}, "ShinL": {"rotation": [shin_l, 0, 0]},
             "Rifle": {"position": [0, 0, rifle_z]}}
        p.update(hold)
        p.update(aim)
        return p

    run = pose_clip(0.6, [
        (0.0, stance(0.93, 10, -38, 28, 15, 25)),
        (0.15, stance(0.98, 10, -5, 0, 60, 10)),
        (0.3, stance(0.93, 10, 28, -38, 25, 15)),
        (0.45, stance(0.98, 10, 0, -5, 10, 60)),
        (0.6, stance(0.93, 10, -38, 28, 15, 25)),
    ])
    idle = pose_clip(2.0, [
        (0.0, stance(0.94, 2, -8, 6, 10, 6)),
        (1.0, stance(0.93, 3, -8, 6, 12, 8)),
        (2.0, stance(0.94, 2, -8, 6, 10, 6)),
    ])
    fire = pose_clip(0.12, [
        (0.0, stance(0.94, 2, -8, 6, 10, 6, -0.06)),
        (0.12, stance(0.94, 2, -8, 6, 10, 6, 0.0)),
    ], loop=False)
    return {
        "parameters": {"Run": False, "Idle": True, "Fire": False},
        "crossfade": 0.15,
        "states": [
            {"name": "Fire", "clip": "fire", "when": {"Fire": True}, "fade": 0.03},
            {"name": "Run", "clip": "run", "when": {"Run": True}},
            {"name": "Idle", "clip": "idle"},
        ],
        "clips": {"run": run, "idle": idle, "fire": fire},
    }


ENEMY_GRIP_R = [0.19, -0.11, 0.19]
ENEMY_GRIP_L = [0.16, -0.09, 0.44]


def enemy_controller():
    arms = arm_rotations(ENEMY_GRIP_R, ENEMY_GRIP_L)
    hold = {k: {"rotation": v} for k, v in arms.items()}

    def stance(chest_x=0, rifle_z=0.0, pelvis_y=0.94, aim_x=0):
        p = {"Pelvis": {"position": [0, pelvis_y, 0]}, "Chest": {"rotation": [chest_x, 0, 0]},
             "ThighR": {"rotation": [-10, 0, 4]}, "ThighL": {"rotation": [8, 0, -4]},
             "ShinR": {"rotation": [12, 0, 0]}, "ShinL": {"rotation": [8, 0, 0]},
             "Rifle": {"position": [0, 0, rifle_z]}, "AimPivot": {"rotation": [aim_x, 0, 0]}}
        p.update(hold)
        return p

    idle = pose_clip(1.6, [(0.0, stance(2, 0, 0.94)), (0.8, stance(4, 0, 0.925, 1.5)), (1.6, stance(2, 0, 0.94))])
    shot = pose_clip(0.1, [(0.0, stance(2, -0.07)), (0.05, stance(3, -0.02)), (0.1, stance(2, -0.07))])
    return {
        "parameters": {"Shot": False},
        "crossfade": 0.12,
        "states": [
            {"name": "Shot", "clip": "shot", "when": {"Shot": True}, "fade": 0.05},
            {"name": "Idle", "clip": "idle"},
        ],
        "clips": {"idle": idle, "shot": shot},
    }


# ---------------------------------------------------------------- rifles
# The shared rifle model is 2.2 long along +X: turned to +Z and scaled.
RIFLE_SCALE = 0.42
RIFLE_POS = [0.19, -0.06, 0.3]  # in the aim pivot's space: against the right shoulder
MUZZLE = [RIFLE_POS[0], RIFLE_POS[1] + 0.05, RIFLE_POS[2] + 1.1 * RIFLE_SCALE + 0.02]


def rifle(prefix, material, ids=False):
    parts = []
    for name in ("body", "barrel", "stock", "magazine"):
        o = part(name.capitalize(), "weapon/rifle/" + name, material, (0, 0, 0))
        if ids:
            o["id"] = prefix + "Rifle" + name.capitalize()
        parts.append(o)
    return node("Rifle", RIFLE_POS, id=prefix + "Rifle", children=[
        node("Model", (0, 0, 0), rotation=(0, -90, 0), scale=RIFLE_SCALE, children=parts)])


def player_rifle():
    laser = part("LaserSight", mesh("box", 0.014, 0.014, 16), "laser", (0, 0, 8), shadows=False, id="laser")
    muzzle = node("Muzzle", MUZZLE, id="muzzle", children=[laser],
                  components=[{"type": "DebugDrawLine"}, {"type": "DebugDrawSphere"}])
    return [rifle("p", "rifle", ids=True), muzzle]


# ---------------------------------------------------------------- the soldier

def soldier():
    pelvis, groups = skeleton("p", "Ragdoll", "soldier", player_rifle())
    body = node("Body", (0, 0, 0), id="playerBody", children=[pelvis])
    body["components"] = [{
        "type": "RagdollControl",
        "mainCollider": {"ref": "player", "component": "CapsuleCollider"},
        "thisGameObject": {"ref": "playerBody"},
        "thisAnimator": {"ref": "player", "component": "Animator"},
        "hitImpulse": 8,
    }]
    look = {"type": "UniformColors", "wearSelected": True,
            "uniformColor": [0.36, 0.47, 0.26, 1], "vestColor": [0.22, 0.3, 0.17, 1],
            "skinColor": [0.95, 0.74, 0.57, 1], "helmetColor": [0.3, 0.39, 0.22, 1],
            "bootColor": [0.2, 0.15, 0.11, 1]}
    for g, refs in groups.items():
        look[g] = [{"ref": r} for r in refs]
    return {
        "id": "player", "name": "Soldier", "tag": "Player", "layer": "Player", "position": [0, 0, 0],
        "components": [
            {"type": "Rigidbody", "mass": 70, "constraints": ["FreezeRotation"], "angularDrag": 0.05},
            {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
            {"type": "Animator", "controller": "anim/shooter-soldier"},
            {"type": "CharacterControl", "stage": 1,
             "Enemy": [{"ref": "enemy%d" % i} for i in range(1, 4)],
             "target": {"ref": "target"},
             "bullet": LVL + "player-bullet",
             "bulletTransform": {"ref": "muzzle"},
             "weaponRPM": 0.8, "waitTime": 0.1, "fireCounter": 3,
             "laserSight": {"ref": "laser"},
             "weaponParts": [{"ref": "pRifle" + n} for n in ("Body", "Barrel", "Stock", "Magazine")],
             "ragdoll": {"ref": "playerBody", "component": "RagdollControl"}},
            {"type": "WeaponIK", "enabled": False,
             "targetTransform": {"ref": "target", "component": "Transform"},
             "aimTransform": {"ref": "muzzle", "component": "Transform"},
             "bone": {"ref": "pAimPivot", "component": "Transform"},
             "iterations": 10, "angleLimit": 120, "distanceLimit": 1.5},
            look,
        ],
        "children": [body],
    }


# ---------------------------------------------------------------- enemies

def enemy(i):
    z, x = ENEMY_Z[i], ENEMY_X[i]
    stop = [0.0, 1.3, z - STOP]     # the player's chest at his stop point
    yaw = math.degrees(math.atan2(stop[0] - x, stop[2] - z))
    p = "e%d" % (i + 1)
    rifle_obj = rifle(p, "enemy-rifle")
    # The muzzle: at the rifle's tip, aimed at the stop point (in the enemy's space).
    muzzle_local = [MUZZLE[0], MUZZLE[1], MUZZLE[2]]
    # aim pivot sits at pelvis + chest offset + pivot offset
    pivot = [0, PELVIS_Y + 0.08 + CHEST[1] - 0.06, 0]
    m_local = [pivot[k] + muzzle_local[k] for k in range(3)]
    ry = rot_y(yaw)
    m_world = [x + mat_vec(ry, m_local)[0], mat_vec(ry, m_local)[1], z + mat_vec(ry, m_local)[2]]
    d_world = [stop[k] - m_world[k] for k in range(3)]
    d_local = mat_vec(transpose(ry), d_world)
    muzzle = node("Muzzle", m_local, rotation=look_euler(d_local), id=p + "Muzzle",
                  components=[{"type": "DebugDrawLine"}, {"type": "DebugDrawSphere"}])
    pelvis, groups = skeleton(p, "Ragdoll", "enemy", [rifle_obj], FAR_DETAIL)
    look = {"type": "UniformColors",
            "uniformColor": [0.32, 0.3, 0.3, 1], "vestColor": [0.7, 0.2, 0.16, 1],
            "skinColor": [0.86, 0.64, 0.48, 1], "helmetColor": [0.15, 0.15, 0.17, 1],
            "bootColor": [0.1, 0.1, 0.1, 1]}
    for g, refs in groups.items():
        look[g] = [{"ref": r} for r in refs]
    return {
        "id": "enemy%d" % (i + 1), "name": "Enemy%d" % (i + 1), "tag": "Enemy", "layer": "Enemy",
        "position": vec(x, 0, z), "rotation": vec(0, yaw, 0),
        "components": [
            {"type": "BoxCollider", "size": [0.8, 1.8, 0.6], "center": [0, 0.9, 0]},
            {"type": "Animator", "controller": "anim/shooter-enemy"},
            {"type": "Enemy", "enemyStage": i + 1, "bullet": LVL + "enemy-bullet",
             "bulletTransform": {"ref": p + "Muzzle"}},
            {"type": "RagdollControl",
             "mainCollider": {"ref": "enemy%d" % (i + 1), "component": "BoxCollider"},
             "thisGameObject": {"ref": "enemy%d" % (i + 1)},
             "thisAnimator": {"ref": "enemy%d" % (i + 1), "component": "Animator"},
             "hitImpulse": 20},
            look,
        ],
        "children": [pelvis, muzzle],
    }


# ---------------------------------------------------------------- crosshair

def crosshair():
    ticks = []
    for k, (px, py, sx, sy) in enumerate([(0, 0.27, 0.03, 0.1), (0, -0.27, 0.03, 0.1),
                                          (0.27, 0, 0.1, 0.03), (-0.27, 0, 0.1, 0.03)]):
        ticks.append(part("Tick%d" % k, mesh("box", sx, sy, 0.02), "crosshair-dot", (px, py, 0), shadows=False))
    ring = node("Ring", (0, 0, 0), id="ring", children=[
        part("Circle", mesh("torus", 0.2, 0.025, 24, 8), "crosshair", (0, 0, 0), rotation=(90, 0, 0), shadows=False),
        part("Dot", mesh("sphere", 0.03, 8), "crosshair-dot", (0, 0, 0), shadows=False)] + ticks)
    return {
        "id": "target", "name": "Crosshair", "tag": "Target", "layer": "Crosshair",
        "position": vec(-1.0, 1.2, TARGET_AHEAD),
        "components": [
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "BoxCollider", "isTrigger": True, "size": [0.5, 0.5, 2.5]},
            {"type": "TargetControl", "crosshair": {"ref": "ring"}, "laserSight": {"ref": "laser"},
             "tutorial": {"ref": "hint"}},
            {"type": "ShowWhileActive", "hint": {"ref": "hint"}},
        ],
        "children": [ring],
    }


TARGET_AHEAD = 6.0


# ---------------------------------------------------------------- the track

def sandbag_wall(name, position, length, rows=2, rotation=0, shadows=True):
    bags = []
    bag = 0.34
    n = max(2, int(round(length / bag)))
    step = (length - bag) / max(1, n - 1)
    for r in range(rows):
        for k in range(n - r % 2):
            x = -length / 2 + bag / 2 + k * step + (step / 2 if r % 2 else 0)
            bags.append(part("Bag", mesh("roundedbox", bag, 0.19, 0.34, 0.08, 1), "sandbag",
                             (x, 0.095 + r * 0.18, 0), rotation=(0, 6 * ((k + r) % 3 - 1), 0), shadows=shadows))
    w = node(name, position, children=bags, rotation=(0, rotation, 0))
    w["components"] = [{"type": "BoxCollider", "size": vec(length, 0.18 * rows + 0.02, 0.36),
                        "center": vec(0, 0.09 * rows + 0.01, 0)}]
    return w


def crate(name, position, size=0.7, rotation=0):
    return node(name, position, rotation=(0, rotation, 0), children=[
        part("Box", mesh("roundedbox", size, size, size, 0.03, 1), "crate", (0, size / 2, 0)),
        part("BandA", mesh("box", size + 0.02, 0.06, size + 0.02), "crate-band", (0, size * 0.2, 0)),
        part("BandB", mesh("box", size + 0.02, 0.06, size + 0.02), "crate-band", (0, size * 0.8, 0)),
    ], components=[{"type": "BoxCollider", "size": vec(size, size, size), "center": vec(0, size / 2, 0)}])


def barrel(name, position, material="barrel"):
    return node(name, position, children=[
        part("Drum", mesh("cylinder", 0.28, 0.85, 16), material, (0, 0.425, 0)),
        part("BandA", mesh("cylinder", 0.29, 0.05, 16), "barrel-band", (0, 0.2, 0)),
        part("BandB", mesh("cylinder", 0.29, 0.05, 16), "barrel-band", (0, 0.65, 0)),
    ], components=[{"type": "BoxCollider", "size": [0.56, 0.85, 0.56], "center": [0, 0.425, 0]}])


def tree(name, position, h=3.2, light=False):
    leaves = "leaves-light" if light else "leaves"
    return node(name, position, children=[
        part("Trunk", mesh("cylinder", 0.14, h * 0.45, 8), "trunk", (0, h * 0.22, 0)),
        part("Low", mesh("cone", h * 0.3, h * 0.5, 12), leaves, (0, h * 0.38, 0)),
        part("High", mesh("cone", h * 0.22, h * 0.42, 12), leaves, (0, h * 0.66, 0)),
    ])


def rock(name, position, s=0.5):
    return part(name, mesh("sphere", s, 10), "rock", position, scale=vec(1.3, 0.6, 1))


# What the run's camera can ever see. It only moves down the track (x, y and
# pitch fixed, z from the start to the last stop), so a prop beside the track
# near the start, or behind the camera, is never in view. Such a prop needs no
# shadow either when its shadow on the ground is never in view: the shadow map
# draws every caster, seen or not, every frame. Checked with a wider frame than
# the portrait screen (3:4) and a margin, so another phone shape loses nothing.
SUN = norm([-0.32, -0.766, 0.557])  # the main scene's light: pitch 50, yaw -30
CAM_Z = (-2.0, ENEMY_Z[2] - STOP - 2.0 + 6.0)  # the start to past the last stop


def ever_seen(lo, hi, margin=0.3, aspect=0.75):
    tan_v = math.tan(math.radians(30))
    tan_h = tan_v * aspect
    fwd = [0, -math.sin(math.radians(CAM_PITCH)), math.cos(math.radians(CAM_PITCH))]
    up = [0, math.cos(math.radians(CAM_PITCH)), math.sin(math.radians(CAM_PITCH))]
    points = []
    for fx in (0, 0.5, 1):
        for fy in (0, 0.5, 1):
            for fz in (0, 0.5, 1):
                q = [lo[0] + fx * (hi[0] - lo[0]), lo[1] + fy * (hi[1] - lo[1]), lo[2] + fz * (hi[2] - lo[2])]
                points.append(q)
                t = q[1] / -SUN[1]  # where the sun ray through q meets the ground
                points.append([q[0] + t * SUN[0], 0, q[2] + t * SUN[2]])
    zc = CAM_Z[0]
    while zc <= CAM_Z[1]:
        for q in points:
            d = [q[0] - CAM[0], q[1] - CAM[1], q[2] - zc]
            depth = dot(d, fwd)
            if depth > 0.1 and abs(d[0]) <= depth * tan_h + margin and abs(dot(d, up)) <= depth * tan_v + margin:
                return True
        zc += 0.25
    return False


def shadows_only_if_seen(obj, lo, hi):
    """Turns off the shadows of `obj` (all its parts) when neither it nor its
    shadow is ever in the camera's view; returns obj."""
    if ever_seen(lo, hi):
        return obj
    stack = [obj]
    while stack:
        o = stack.pop()
        for c in o.get("components", []):
            if c.get("type") == "MeshRenderer":
                c["castShadows"] = False
        stack += o.get("children", [])
    return obj


def track():
    objs = [
        {"name": "Ground", "position": [0, -0.1, 28], "components": [
            renderer(mesh("box", 7, 0.2, 72), "dirt"), {"type": "BoxCollider", "size": [7, 0.2, 72]}]},
        part("GrassL", mesh("box", 30, 0.2, 90), "grass", (-18.5, -0.13, 30), shadows=False),
        part("GrassR", mesh("box", 30, 0.2, 90), "grass", (18.5, -0.13, 30), shadows=False),
        part("EdgeL", mesh("box", 0.12, 0.06, 72), "dirt-edge", (-3.5, 0.0, 28), shadows=False),
        part("EdgeR", mesh("box", 0.12, 0.06, 72), "dirt-edge", (3.5, 0.0, 28), shadows=False),
        part("HillFar", mesh("sphere", 30, 24), "hill-far", (-10, -18, 120), scale=vec(2.2, 1, 1), shadows=False),
        part("HillNear", mesh("sphere", 22, 24), "hill", (20, -14, 95), scale=vec(1.8, 1, 1), shadows=False),
    ]
    # Cover before each enemy, crates and barrels beside the track.
    for i, z in enumerate(ENEMY_Z):
        x = ENEMY_X[i]
        side = 1 if x > 0 else -1
        objs.append(sandbag_wall("Cover%d" % (i + 1), (x + 0.15 * side, 0, z - 1.1), 1.1, rows=3))
        objs.append(crate("CrateA%d" % (i + 1), (x + 0.95 * side, 0, z + 0.5), 0.75, 12 * i))
        objs.append(crate("CrateB%d" % (i + 1), (x + 1.0 * side, 0.75, z + 0.5), 0.5, -20))
        objs.append(barrel("Barrel%d" % (i + 1), (-2.3 * side, 0, z - 2.6), "barrel-red" if i % 2 else "barrel"))
        objs.append(crate("CrateC%d" % (i + 1), (-2.5 * side, 0, z + 1.2), 0.8, 30 + 10 * i))
    # Walls of sandbags along the sides, and scenery.
    for k, z in enumerate([3, 9, 21, 27, 37, 43, 55]):
        side = -1 if k % 2 else 1
        # The sun shines from behind the camera's right: a left wall's shadow
        # falls on the grass behind it, hidden by the wall from the camera.
        x = side * 3.05
        objs.append(shadows_only_if_seen(sandbag_wall("Side%d" % k, (x, 0, z), 2.6, rotation=90, shadows=side > 0),
                                         (x - 0.2, 0, z - 1.3), (x + 0.2, 0.38, z + 1.3)))
    for k, z in enumerate(range(-4, 70, 5)):
        for name, x, tz, h, light in (
                ("TreeL%d" % k, -5.2 - (k % 3) * 1.3, z + (k % 2) * 2, 3.0 + (k % 4) * 0.5, k % 2 == 0),
                ("TreeR%d" % k, 5.4 + ((k + 1) % 3) * 1.2, z + 1 + (k % 2), 2.8 + ((k + 2) % 4) * 0.5, k % 2 == 1)):
            r = h * 0.3
            objs.append(shadows_only_if_seen(tree(name, (x, 0, tz), h, light), (x - r, 0, tz - r), (x + r, h * 0.87, tz + r)))
    for k, z in enumerate(range(0, 64, 7)):
        x, s = (-4.0 if k % 2 else 4.1), 0.35 + (k % 3) * 0.12
        objs.append(shadows_only_if_seen(rock("Rock%d" % k, (x, 0.05, z + 2.5), s),
                                         (x - 1.3 * s, 0, z + 2.5 - s), (x + 1.3 * s, 0.05 + 0.6 * s, z + 2.5 + s)))
    # A finish post past the last enemy.
    objs.append(node("Finish", (0, 0, ENEMY_Z[2] + 9), children=[
        part("PostL", mesh("cylinder", 0.08, 3, 8), "wood", (-2.2, 1.5, 0)),
        part("PostR", mesh("cylinder", 0.08, 3, 8), "wood", (2.2, 1.5, 0)),
        part("Banner", mesh("box", 4.6, 0.5, 0.05), "flag", (0, 2.7, 0)),
    ]))
    return node("Track", (0, 0, 0), children=objs)


# ---------------------------------------------------------------- camera, ui

def camera():
    celebration = node("WinCelebration", (0, -1.0, 4), active=False, children=[
        {"name": "ConfettiLeft", "position": [-1.3, 0, 0],
         "components": [{"type": "ParticleEffect", "preset": "confetti", "playOnAwake": True, "seed": 11}]},
        {"name": "ConfettiRight", "position": [1.3, 0, 0],
         "components": [{"type": "ParticleEffect", "preset": "confetti", "playOnAwake": True, "seed": 23}]},
        {"name": "Sparkles", "position": [0, 1.6, 0],
         "components": [{"type": "ParticleEffect", "preset": "sparkle", "playOnAwake": True, "seed": 5}]},
    ])
    return {
        "id": "camera", "name": "ShooterCam", "tag": "MainCamera", "position": vec(CAM[0], CAM[1], -2),
        "rotation": [CAM_PITCH, 0, 0],
        "components": [
            {"type": "Camera", "fieldOfView": 60, "depth": 1, "backgroundTop": [0.42, 0.68, 0.95, 1],
             "backgroundBottom": [0.93, 0.9, 0.8, 1]},
            {"type": "GameCam", "player": {"ref": "player"}},
        ],
        "children": [celebration],
    }


def canvas():
    hint = {
        "id": "hint", "name": "DragHint", "active": False,
        "components": [
            {"type": "UIRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 930],
             "sizeDelta": [860, 130]},
            {"type": "Image", "color": [0.1, 0.14, 0.25, 0.55], "raycastTarget": False},
            {"type": "TweenAnimation", "kind": "scale", "to": 1.06, "duration": 0.6, "loops": -1,
             "loopType": "Yoyo", "ease": "InOutSine", "autoPlay": True},
        ],
        "children": [{
            "name": "Text",
            "components": [
                {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Text", "text": "Drag the crosshair onto the enemy", "fontSize": 54, "bold": True,
                 "color": [1, 0.93, 0.55, 1]},
            ]}],
    }
    return {"name": "HintCanvas", "components": [
        {"type": "Canvas", "referenceResolution": [1080, 1920], "match": 0.5, "sortOrder": 50}],
        "children": [hint]}


# ---------------------------------------------------------------- templates

def bullet_template(name, layer, tracer, speed):
    flash = {"name": "MuzzleFlash", "components": [{
        "type": "ParticleEffect", "playOnAwake": True, "loop": False, "duration": 0.02, "rate": 0,
        "burst": 10, "maxParticles": 16, "lifetime": 0.09, "lifetimeVariance": 0.03, "speed": 2.5,
        "speedVariance": 1.0, "spread": 28, "direction": [0, 0, 1], "gravity": 0, "startSize": 0.16,
        "endSize": 0.03, "startColor": [1, 0.95, 0.7, 1], "endColor": [1, 0.5, 0.1, 0], "additive": True,
        "worldSpace": True, "seed": 3}]}
    return {"objects": [{
        "name": name, "tag": "bullets", "layer": layer,
        "components": [
            {"type": "Rigidbody", "mass": 0.02, "useGravity": False, "angularDrag": 0},
            {"type": "SphereCollider", "radius": 0.07},
            {"type": "Projectile", "speed": speed, "lifetime": 2.5, "impactEffect": LVL + "spark"},
        ],
        "children": [
            part("Tracer", mesh("capsule", 0.025, 0.5, 6), tracer, (0, 0, -0.18), rotation=(90, 0, 0), shadows=False),
            part("Head", mesh("sphere", 0.04, 6), tracer, (0, 0, 0), shadows=False),
            flash,
        ]}]}


def spark_template():
    return {"objects": [{
        "name": "Spark",
        "components": [{
            "type": "ParticleEffect", "playOnAwake": True, "loop": False, "duration": 0.05, "rate": 0,
            "burst": 18, "maxParticles": 24, "lifetime": 0.35, "lifetimeVariance": 0.15, "speed": 3.2,
            "speedVariance": 1.5, "spread": 70, "direction": [0, 0, 1], "gravity": 7, "startSize": 0.07,
            "endSize": 0.01, "startColor": [1, 0.9, 0.5, 1], "endColor": [1, 0.35, 0.05, 0], "additive": True,
            "seed": 9}],
        "children": [{
            "name": "Puff", "components": [{
                "type": "ParticleEffect", "preset": "smoke", "playOnAwake": True, "loop": False, "burst": 5,
                "rate": 0, "duration": 0.05, "lifetime": 0.6, "startSize": 0.12, "endSize": 0.35, "speed": 0.5,
                "seed": 4}]}],
    }]}


def level():
    root = node("ShooterLevel", (0, 0, 0), children=[
        track(), soldier(), enemy(0), enemy(1), enemy(2), crosshair(), camera(), canvas()])
    return {
        "comment": "Shooting run: the soldier runs down the track to three enemies; at each he stops, the player "
                   "drags the crosshair onto the enemy and lifts the finger to fire a burst. Written by "
                   "minigames/shooter/tools/make_level.py.",
        "objects": [root]}


def main():
    write_materials()
    folder = os.path.join(ASSETS, "levels", "shooter")
    write_json(os.path.join(ASSETS, "levels", "shooter.json"), {
        "comment": "The shooting run: three enemies, a draggable crosshair, ragdolls. Reads the gun-cleaning "
                   "level's stored skin for the rifle.",
        "LevelGO": LVL + "level"})
    write_json(os.path.join(folder, "level.json"), level())
    write_json(os.path.join(folder, "player-bullet.json"), bullet_template("PlayerBullet", "PlayerBullet", "tracer", 26))
    write_json(os.path.join(folder, "enemy-bullet.json"), bullet_template("EnemyBullet", "EnemyBullet",
                                                                          "tracer-enemy", 22))
    write_json(os.path.join(folder, "spark.json"), spark_template())
    os.makedirs(os.path.join(ASSETS, "anim"), exist_ok=True)
    write_json(os.path.join(ASSETS, "anim", "shooter-soldier.json"), soldier_controller())
    write_json(os.path.join(ASSETS, "anim", "shooter-enemy.json"), enemy_controller())
    for i, z in enumerate(ENEMY_Z):
        print("enemy %d at (%.2f, 0, %.1f): the soldier stops at z %.2f" % (i + 1, ENEMY_X[i], z, z - STOP))


if __name__ == "__main__":
    main()
