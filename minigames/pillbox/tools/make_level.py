#!/usr/bin/env python3
"""Writes the pill-box level: assets/levels/pillbox/level.json (the template),
assets/levels/pillbox.json (the level file) and assets/materials/pillbox/*.json.

The sequencer's poses are fixed numbers (table tilts, box arrivals, the closing
show); this script chooses the parents' transforms so that those numbers land
where the level needs them, and prints the derived world positions:

- the table hangs under a pivot whose rotation turns the two fixed tilts into
  rolls about the camera's axis, so tilting towards box 1 lowers the right
  compartment's end and tilting towards box 2 the left one; the table's
  geometry child undoes the rest pose, so the surface is level at rest with
  its long axis on world X, centred on the stick's X range;
- each box has its own rig: the rig puts the fixed arrival pose just below
  and inside of the box's outlet, turns the box's rise of the show up and
  away from the table, and the box's model child undoes the arrival turn so
  the box is (nearly) upright while it is steered.

Run from the repository root:  python3 minigames/pillbox/tools/make_level.py
"""
import json
import math
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))

# ---------------------------------------------------------------- maths
# Same conventions as the engine: left-handed, Y up; Euler degrees applied
# Z, then X, then Y (q = qY * qX * qZ).


def qmul(a, b):
    w1, x1, y1, z1 = a
    w2, x2, y2, z2 = b
    return (w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2, w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2,
            w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2, w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2)


def qaxis(ax, deg):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return (math.cos(h), ax[0] * s, ax[1] * s, ax[2] * s)


def euler(e):
    x, y, z = e
    return qmul(qmul(qaxis((0, 1, 0), y), qaxis((1, 0, 0), x)), qaxis((0, 0, 1), z))


def conj(q):
    return (q[0], -q[1], -q[2], -q[3])


def rot(q, v):
    return qmul(qmul(q, (0,) + tuple(v)), conj(q))[1:]


def to_euler(q):
    w, x, y, z = q
    m12 = 2 * (y * z - w * x)
    m02 = 2 * (x * z + w * y)
    m22 = 1 - 2 * (x * x + y * y)
    m10 = 2 * (x * y + w * z)
    m11 = 1 - 2 * (x * x + z * z)
    ex = math.asin(max(-1, min(1, -m12)))
    ey = math.atan2(m02, m22)
    ez = math.atan2(m10, m11)
    return tuple(round(math.degrees(a) % 360, 4) for a in (ex, ey, ez))


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def scale(a, k):
    return tuple(x * k for x in a)


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(v):
    n = math.sqrt(dot(v, v))
    return tuple(c / n for c in v)


def from_to(f, t):
    f, t = norm(f), norm(t)
    d = dot(f, t)
    ax = cross(f, t)
    s = math.sqrt((1 + d) * 2)
    return norm((s / 2, ax[0] / s, ax[1] / s, ax[2] / s))


def axis_angle(q):
    w = max(-1, min(1, q[0]))
    s = math.sqrt(max(1e-12, 1 - w * w))
    return 2 * math.degrees(math.acos(w)), (q[1] / s, q[2] / s, q[3] / s)


def r4(v):
    return [round(c, 4) for c in v]


# ---------------------------------------------------------------- fixed numbers
TILT_BOX1 = (8.5, -116.7, 25.14)    # after the right compartment reaches the target
TILT_BOX2 = (-8.35, -81.7, 25.14)   # after the left one
BOX1_ARRIVAL, BOX1_ARRIVAL_EULER = (-0.272, -4.444, -3.08), (-18, 95, 33)
BOX2_ARRIVAL, BOX2_ARRIVAL_EULER = (1.81, -4.544, -2.66), (0.91, 74, 35)
BOX1_SHOW, BOX2_SHOW, SHOW_EULER = (0.04, 4.795, -8.84), (2.5, 4.795, -8.84), (22.16, -26.8, 0)
STICK_MIN_X, STICK_MAX_X = -2.38, 0.51

# The frame's main camera (assets/scenes/main.json) and the screen.
CAM_POS = (0.0, 1.6, -4.0)
CAM_PITCH = 15.0
HALF_FOV_V = 30.0
ASPECT = 1080 / 1920

# ---------------------------------------------------------------- table layout
# Geometry frame: level at rest, origin on the surface at the table's centre
# (the pivot of the tilts), X along the table, Z away from the camera.
HALF_PLAY = (STICK_MAX_X - STICK_MIN_X) / 2      # the stick's centre travels +-1.445
STICK_HALF_W = 0.07
MOUTH_X = HALF_PLAY + STICK_HALF_W + 0.045        # pit edge: a pushed piece tips in
PIT_W = 0.62
PIT_OUT_X = MOUTH_X + PIT_W                       # outer end of the pit floor
WALL_T = 0.08
END_X = PIT_OUT_X + WALL_T                        # outer face of the end walls
HALF_D = 0.9                                      # play area depth (z) each side
RAIL_T = 0.1
RAIL_H = 0.24
PIT_HALF_Z = 0.45                                 # compartment width (z) each side
PIT_FLOOR_Y = -0.40
FLOOR_T = 0.3
BODY_BOTTOM = -0.45
OUTLET_TOP = -0.10
FUNNEL_START_X = 1.0

# Where the table stands: centred on the stick's range, level, seen by the
# frame camera a little below the middle of the screen.
DEPTH = 10.4
BELOW_AXIS = 10.0  # degrees below the camera's axis
cam_fwd = (0, -math.sin(math.radians(CAM_PITCH)), math.cos(math.radians(CAM_PITCH)))
cam_up = (0, math.cos(math.radians(CAM_PITCH)), math.sin(math.radians(CAM_PITCH)))
P = add(add(CAM_POS, scale(cam_fwd, DEPTH)), scale(cam_up, -DEPTH * math.tan(math.radians(BELOW_AXIS))))
P = ((STICK_MIN_X + STICK_MAX_X) / 2, round(P[1], 3), round(P[2], 3))

# Tilt frame: a rest pose between the two tilts, and a pivot rotation that
# turns both tilts into rolls about the camera's axis (-Z): the first lowers
# +X (the right compartment, box 1), the second lowers -X.
R0_EULER = ((TILT_BOX1[0] + TILT_BOX2[0]) / 2, (TILT_BOX1[1] + TILT_BOX2[1]) / 2, TILT_BOX1[2])
R0, R1, R2 = euler(R0_EULER), euler(TILT_BOX1), euler(TILT_BOX2)
a1 = axis_angle(qmul(R1, conj(R0)))[1]
a2 = axis_angle(qmul(R2, conj(R0)))[1]
PIVOT_Q = from_to(norm(sub(a1, a2)), (0, 0, -1))
GEOM_Q = conj(qmul(PIVOT_Q, R0))


def tilted(q_table_local, p):
    """World offset from the pivot of geometry point p with the table at q."""
    return rot(qmul(qmul(PIVOT_Q, q_table_local), GEOM_Q), p)


def world(p):
    return add(P, p)


# ---------------------------------------------------------------- docking
# Each pit's floor slopes down to the front; with the table tilted towards
# a compartment, its pieces gather in the front outer corner, where an outlet
# in the front rail (plugged by the "Avoider") lets them out over a short
# spout into the box waiting in front of the table.
FLOOR_SLOPE = 32.0         # degrees, front lower
OUTLET_W = PIT_W           # the whole front of the pit
OUTLET_H = 0.42
SPOUT_Z = -HALF_D - RAIL_T - 0.32   # front end of the spout
AVOIDER_FRONT_Z = SPOUT_Z - 0.08
BOX_W = 1.0      # box outer size x and z
BOX_H = 0.8
BOX_WALL = 0.05
BOX_TRIGGER_H = 0.3  # trigger across the opening, centred on the rim
PIT_BACK_Z = PIT_HALF_Z
PIT_FRONT_Z = -HALF_D


def floor_y(z):
    """Top of a pit floor at depth z (geometry frame)."""
    return PIT_FLOOR_Y + (z - PIT_BACK_Z) * math.tan(math.radians(FLOOR_SLOPE))


OUTLET_FLOOR_Y = floor_y(PIT_FRONT_Z)
SPOUT_Y = floor_y(SPOUT_Z)


def outlet_x(side):
    return side * (PIT_OUT_X - OUTLET_W / 2)


def dock_for(side):
    """Docking point (box centre) in the geometry frame, in front of and below
    the outlet of side +1 (right) or -1 (left) with the table tilted towards it."""
    q = R1 if side > 0 else R2
    lip = tilted(q, (outlet_x(side), SPOUT_Y, SPOUT_Z))
    low = tilted(q, (outlet_x(side) + side * OUTLET_W / 2, SPOUT_Y - FLOOR_T, SPOUT_Z))
    rim_y = min(lip[1], low[1]) - 0.12
    centre_w = (lip[0] + side * 0.08, rim_y - BOX_H / 2, lip[2] + 0.2 - (BOX_W / 2 - BOX_WALL))
    return rot(conj(qmul(qmul(PIVOT_Q, q), GEOM_Q)), centre_w), centre_w, lip


DOCK_R_G, DOCK_R_W, LIP_R = dock_for(+1)
DOCK_L_G, DOCK_L_W, LIP_L = dock_for(-1)

# ---------------------------------------------------------------- box rigs
# Arrival: below the dock and inwards, so the player steers the box out and up
# into the plug. The rig's yaw sends the rise of the show up and towards the
# camera, away from the table.
ARRIVE_DROP = 1.0
ARRIVE_IN = 0.6
TILT_SHARE = 0.3  # how much of the show's turn the box's model leans at arrival


def rig_for(box, side):
    a, ae, s = (BOX1_ARRIVAL, BOX1_ARRIVAL_EULER, BOX1_SHOW) if box == 1 else \
        (BOX2_ARRIVAL, BOX2_ARRIVAL_EULER, BOX2_SHOW)
    dock_w = DOCK_R_W if side > 0 else DOCK_L_W
    arrive_w = (dock_w[0] - side * ARRIVE_IN, dock_w[1] - ARRIVE_DROP, dock_w[2])
    d = sub(s, a)
    heading = math.degrees(math.atan2(d[0], d[2]))             # of the rise, about Y
    psi = 180.0 - heading
    rig_q = euler((0, psi, 0))
    origin = sub(arrive_w, rot(rig_q, a))
    show_w = add(origin, rot(rig_q, s))
    # The model child leans a share of the way from upright-at-arrival to
    # upright-in-the-show, facing along the rig.
    arr_q = qmul(rig_q, euler(ae))
    show_q = qmul(rig_q, euler(SHOW_EULER))
    ua = rot(conj(arr_q), (0, 1, 0))
    us = rot(conj(show_q), (0, 1, 0))
    u = norm(add(scale(ua, 1 - TILT_SHARE), scale(us, TILT_SHARE)))
    wa = rot(arr_q, u)
    want_world = qmul(from_to((0, 1, 0), wa), euler((0, 0, 0)))
    model_local = qmul(conj(arr_q), want_world)
    return dict(rig_euler=(0, round(psi, 4), 0), origin=origin, arrive_w=arrive_w, show_w=show_w,
                dock_w=dock_w, model_euler=to_euler(model_local), arrival_up=wa,
                arrival_lean=math.degrees(math.acos(wa[1])),
                show_lean=math.degrees(math.acos(rot(show_q, u)[1])))


RIG1 = rig_for(1, +1)
RIG2 = rig_for(2, -1)

# ---------------------------------------------------------------- the level's camera
# The level brings its own camera (the main camera while the level plays), so
# the views can be centred on the stick's range. Every view keeps the tray
# and the active box whole on a portrait screen between the sign at the top
# (under the level badge) and the joystick at the bottom.
VIEW_PITCH = 38.0          # looking down on the tray
SCREEN_ASPECT = 540 / 960  # width / height (1080x1920 alike)
TAN_V = math.tan(math.radians(HALF_FOV_V))
TAN_H = TAN_V * SCREEN_ASPECT
FIT_X = 0.9                # |ndc x| allowed for the play
FIT_Y = (-0.6, 0.34)       # ndc y allowed: above the joystick, below the sign
SHOW_PITCH = 24.0
# The show puts the turning cans in the free band between the sign and the
# frame's win panel (anchored to the bottom, with the coin row on top of it),
# clear of the joystick while the show plays, so they stay in sight from the
# rise to the turning after the win.
SHOW_FIT_Y = (-0.16, 0.34)
SHOW_FIT_X = 0.8
SIGN_DEPTH = 3.0           # the sign, a child of the camera
SIGN_NDC_Y = 0.55
VIEWS = {}                 # filled by level(), for the report


def cam_axes(pitch):
    a = math.radians(pitch)
    return (1, 0, 0), (0, math.cos(a), math.sin(a)), (0, -math.sin(a), math.cos(a))


def ndc(cam, pitch, pt):
    r, u, f = cam_axes(pitch)
    v = sub(pt, cam)
    z = dot(v, f)
    return dot(v, r) / (z * TAN_H), dot(v, u) / (z * TAN_V), z


def fit_camera(points, pitch, fit_x=FIT_X, fit_y=FIT_Y):
    """Camera position (P-relative) at `pitch` that fits every point into the
    screen box, as close as it can."""
    r, u, f = cam_axes(pitch)
    centre = scale(tuple(map(sum, zip(*points))), 1 / len(points))
    want_x, want_y = 0.0, (fit_y[0] + fit_y[1]) / 2
    best = None
    lo, hi = 2.0, 40.0
    for _ in range(40):
        dist = (lo + hi) / 2
        cam = sub(centre, scale(f, dist))
        for _ in range(30):  # centre the points' box on the wanted spot
            xs, ys = zip(*[ndc(cam, pitch, q)[:2] for q in points])
            mx, my = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
            cam = add(cam, add(scale(r, (mx - want_x) * dist * TAN_H), scale(u, (my - want_y) * dist * TAN_V)))
        xs, ys = zip(*[ndc(cam, pitch, q)[:2] for q in points])
        fits = max(abs(x) for x in xs) <= fit_x and min(ys) >= fit_y[0] and max(ys) <= fit_y[1]
        if fits:
            best, hi = cam, dist
        else:
            lo = dist
    return best


def table_outline(q):
    """Corners of the tray (rails, body, spouts and plugs) with the table at q."""
    pts = []
    for x in (-END_X - 0.3, END_X + 0.3):  # the lids stand out past the ends
        for y in (RAIL_H + 0.05, BODY_BOTTOM - 0.1):
            for z in (AVOIDER_FRONT_Z, HALF_D + RAIL_T):
                pts.append(tilted(q, (x, y, z)))
        pts.append(tilted(q, (x, SPOUT_Y - FLOOR_T, AVOIDER_FRONT_Z)))
    return pts


def cube(c, h):
    return [add(c, (dx, dy, dz)) for dx in (-h, h) for dy in (-h, h) for dz in (-h, h)]


# Floor of the room, below where the boxes wait and dock.
GROUND_Y = min(RIG1["arrive_w"][1], RIG2["arrive_w"][1]) - BOX_H / 2 - 0.35

# The floor, 60 x 40 around the stand, in two strips: the near one takes the
# shadows of the table, the stand and the boxes (their shows included), the far
# one lies beyond where any of them can throw one and skips the shadow lookup,
# which is most of what a floor pixel costs on a software rasteriser. The strips
# overlap a little (no seam) and their tiling continues one checker.
GROUND_SIZE = (60.0, 40.0)
GROUND_Z = (-21.5, 18.5)
GROUND_SHADOW_END_Z = 7.5
GROUND_TILES = (12, 8)
GROUND_OVERLAP = 0.05
GROUND_STRIPS = (("Ground", "ground", GROUND_Z[0], GROUND_SHADOW_END_Z + GROUND_OVERLAP),
                 ("GroundFar", "ground-far", GROUND_SHADOW_END_Z - GROUND_OVERLAP, GROUND_Z[1]))


def ground_look(z0, z1, shadows):
    """The floor's material for the strip from z0 to z1: the checker carries on across strips."""
    tiles_z = GROUND_TILES[1] * (z1 - z0) / GROUND_SIZE[1]
    offset_z = GROUND_TILES[1] * (z0 - GROUND_Z[0]) / GROUND_SIZE[1]
    m = {"shader": "standard", "colors": {"_Color": [0.62, 0.67, 0.72, 1]},
         "textures": {"_MainTex": "tex/checker/d8dde2/c6ccd3/2"},
         "vectors": {"_MainTex_ST": [GROUND_TILES[0], round(tiles_z, 5), 0, round(offset_z, 5)]}}
    if not shadows:
        m["keywords"] = ["_RECEIVE_SHADOWS_OFF"]
    return m


def ground():
    return [obj(name, (0, GROUND_Y, (z0 + z1) / 2),
                comps=[renderer("primitive/plane/%gx%g" % (GROUND_SIZE[0], round(z1 - z0, 4)), mat, False)])
            for name, mat, z0, z1 in GROUND_STRIPS]


# ---------------------------------------------------------------- scene data
MAT = "materials/pillbox/"


def box_mesh(size):
    return "primitive/box/%gx%gx%g" % tuple(round(s, 4) for s in size)


def renderer(mesh, mat, shadows=True):
    c = {"type": "MeshRenderer", "mesh": mesh, "material": MAT + mat}
    if not shadows:
        c["castShadows"] = False
    return c


# Surfaces the pieces must slide off on their own (the pits, spouts and
# outlets: slick), and the rest at the project's default.
SLICK = 0.05
# Cartridges roll a little when pushed, then stop (and never creep away on
# their own).
ROLLING = 0.01


def box_collider(size, center=None, trigger=False, enabled=True, friction=None):
    c = {"type": "BoxCollider", "size": r4(size)}
    if friction is not None:
        c["friction"] = friction
    if center:
        c["center"] = r4(center)
    if trigger:
        c["isTrigger"] = True
    if not enabled:
        c["enabled"] = False
    return c


def obj(name, pos=None, rot_e=None, comps=None, children=None, **kw):
    o = {"name": name}
    o.update({k: v for k, v in kw.items() if k in ("id", "tag", "active", "layer", "scale")})
    if pos is not None:
        o["position"] = r4(pos)
    if rot_e is not None:
        o["rotation"] = r4(rot_e)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def solid(name, lo, hi, mat, visible=True, shadows=True, pad=(0, 0, 0), friction=None):
    """A box between two corners, with a solid collider. `pad` grows the
    collider (not the model) on one side per axis (sign = which side): thick
    colliders keep squeezed pieces on the right side of a wall."""
    size = sub(hi, lo)
    centre = scale(add(lo, hi), 0.5)
    comps = []
    if visible:
        comps.append(renderer(box_mesh(size), mat, shadows))
    csize = tuple(a + abs(p) for a, p in zip(size, pad))
    ccentre = tuple(p / 2 for p in pad)
    comps.append(box_collider(csize, ccentre if any(pad) else None, friction=friction))
    return obj(name, centre, comps=comps)


def trigger(name, lo, hi, comps=(), id=None):
    size = sub(hi, lo)
    centre = scale(add(lo, hi), 0.5)
    o = obj(name, centre, comps=[box_collider(size, trigger=True)] + list(comps))
    if id:
        o["id"] = id
    return o


def slab(name, lo, hi, mat, pitch=0.0, visible=True, shadows=True):
    """A box between two corners (before its pitch about X), with a solid collider."""
    size = sub(hi, lo)
    centre = scale(add(lo, hi), 0.5)
    comps = [renderer(box_mesh(size), mat, shadows)] if visible else []
    comps.append(box_collider(size))
    return obj(name, centre, (pitch, 0, 0) if pitch else None, comps=comps)


def compartment(side):
    """One end of the table: pit with a sloping floor, outlet with its plug,
    lid, blocker, the two triggers and the docking point. side +1 = right."""
    s = "R" if side > 0 else "L"
    x0, x1 = sorted((side * MOUTH_X, side * PIT_OUT_X))
    parts = []
    # Sloping floor, from the back of the pit to the rail, and on out through
    # the outlet as a spout. The pit's floor is thick below, so a squeezed
    # piece is always pushed back up into the pit.
    cos_s = math.cos(math.radians(FLOOR_SLOPE))
    for nm, za, zb, thick in (("PitFloor", PIT_BACK_Z, PIT_FRONT_Z, 0.9), ("Spout", PIT_FRONT_Z, SPOUT_Z, FLOOR_T)):
        length = (za - zb) / cos_s
        mid_z = (za + zb) / 2
        # The slab's centre lies below the middle of its top face, along its own normal.
        cx, cy, cz = (x0 + x1) / 2, floor_y(mid_z) - thick / 2 * cos_s, mid_z + thick / 2 * math.sin(math.radians(FLOOR_SLOPE))
        parts.append(obj(nm + s, (cx, cy, cz), (-FLOOR_SLOPE, 0, 0),
                         comps=[renderer(box_mesh((x1 - x0, thick, length)), "pit"),
                                box_collider((x1 - x0, thick, length), friction=SLICK)]))
    bottom = SPOUT_Y - FLOOR_T - 0.06
    # Inner wall under the mouth's edge, down to the floor.
    ix0, ix1 = sorted((side * (MOUTH_X - 0.06), side * MOUTH_X))
    parts.append(solid("PitWall" + s, (ix0, bottom, PIT_FRONT_Z), (ix1, BODY_BOTTOM, PIT_BACK_Z), "tray",
                       pad=(0, 0, 0), friction=SLICK))
    # Side walls of the spout.
    for xe in (x0, x1):
        parts.append(solid("SpoutSide" + s, (xe - 0.03, bottom, SPOUT_Z), (xe + 0.03, OUTLET_FLOOR_Y + OUTLET_H, -HALF_D),
                           "rail", friction=SLICK))
    ox0, ox1 = x0, x1
    # Deck behind the pit.
    parts.append(solid("Deck" + s, (x0, BODY_BOTTOM, PIT_BACK_Z), (x1, 0, HALF_D), "tray"))
    # Outer end wall.
    wx0, wx1 = sorted((side * PIT_OUT_X, side * END_X))
    parts.append(solid("EndWall" + s, (wx0, bottom, -HALF_D - RAIL_T), (wx1, RAIL_H, HALF_D + RAIL_T), "rail",
                       pad=(0, 0, 0), friction=SLICK))
    # The front rail over the outlet.
    rz0, rz1 = -HALF_D - RAIL_T, -HALF_D
    parts.append(solid("OutletTop" + s, (ox0, OUTLET_FLOOR_Y + OUTLET_H, rz0), (ox1, RAIL_H, rz1), "rail"))
    # The plug of the outlet, standing out in front so a box below can touch it.
    plug_lo = (ox0, SPOUT_Y - FLOOR_T, AVOIDER_FRONT_Z)
    plug_hi = (ox1, OUTLET_FLOOR_Y + OUTLET_H, -HALF_D - 0.01)
    psize = sub(plug_hi, plug_lo)
    parts.append(obj("Avoider", scale(add(plug_lo, plug_hi), 0.5),
                     comps=[renderer(box_mesh(psize), "seal", False), box_collider(psize)]))
    # Lid on a hinge along the outer top edge; local X is the hinge axis.
    lid_len = PIT_W
    lid_z = -lid_len / 2 if side > 0 else lid_len / 2
    lid_w = PIT_BACK_Z - PIT_FRONT_Z
    lid = obj("kapak" + s, id="kapak" + s,
              comps=[{"type": "Rigidbody", "isKinematic": True, "useGravity": False}],
              children=[obj("LidPlate", (0, -0.02, lid_z),
                            comps=[renderer(box_mesh((lid_w, 0.04, lid_len)), "lid" + s),
                                   box_collider((lid_w, 0.04, lid_len))]),
                        obj("LidKnob", (0, 0.03, lid_z * 1.8),
                            comps=[renderer(box_mesh((0.3, 0.05, 0.08)), "knob")])])
    parts.append(obj("Hinge" + s, (side * PIT_OUT_X, 0, (PIT_BACK_Z + PIT_FRONT_Z) / 2), (0, -90, 0),
                     children=[lid]))
    # Blocker across the mouth, off until the compartment is full.
    parts.append(obj("KapakAvoider" + s, (side * (MOUTH_X - 0.03), 0.15, 0), id="avoider" + s,
                     comps=[box_collider((0.06, 0.3, 2 * PIT_HALF_Z), enabled=False)]))
    # Lid-opening trigger on the surface in front of the mouth.
    tx0, tx1 = sorted((side * FUNNEL_START_X, side * MOUTH_X))
    parts.append(trigger("kapakAcmaCollider_" + s, (tx0, 0.0, -0.6), (tx1, 0.3, 0.6), id="lidcheck" + s,
                         comps=[{"type": "BulletOpenCheck", "kapakL": {"ref": "kapakL"}, "kapakR": {"ref": "kapakR"},
                                 "KapakAvoiderL": {"ref": "avoiderL"}, "KapakAvoiderR": {"ref": "avoiderR"}}]))
    # Counter inside the pit.
    parts.append(trigger("insideBoxCollider_" + s, (x0 + 0.02, floor_y(PIT_FRONT_Z), PIT_FRONT_Z + 0.02),
                         (x1 - 0.02, -0.06, PIT_BACK_Z - 0.02), id="counter" + s,
                         comps=[{"type": "BulletsCounter", "screenManager": {"ref": "seq", "component": "ScreenManager"},
                                 "BulletEvents": {"ref": "seq", "component": "BulletEvents"},
                                 "OpenCheckObjectL": {"ref": "lidcheckL"}, "OpenCheckObjectR": {"ref": "lidcheckR"}}]))
    # Docking point in front of and below the outlet.
    dock = DOCK_R_G if side > 0 else DOCK_L_G
    parts.append(obj("Dock" + s, dock, id="dock" + s))
    return parts


def table():
    geo = []
    geo.append(solid("Body", (-MOUTH_X, BODY_BOTTOM, -HALF_D), (MOUTH_X, 0, HALF_D), "tray"))
    geo.append(obj("Felt", (0, 0.003, 0), comps=[renderer(box_mesh((2 * MOUTH_X - 0.04, 0.006, 2 * HALF_D - 0.04)),
                                                          "felt", False)]))
    geo.append(solid("RailBack", (-END_X, BODY_BOTTOM - 0.1, HALF_D), (END_X, RAIL_H, HALF_D + RAIL_T), "rail"))
    geo.append(solid("RailFront", (-MOUTH_X, BODY_BOTTOM - 0.1, -HALF_D - RAIL_T), (MOUTH_X, RAIL_H, -HALF_D), "rail"))
    # Funnel guides from the play area into each mouth.
    for side in (-1, 1):
        for zs in (-1, 1):
            a = (side * FUNNEL_START_X, zs * HALF_D)
            b = (side * MOUTH_X, zs * PIT_HALF_Z)
            length = math.hypot(b[0] - a[0], b[1] - a[1])
            yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
            mid = ((a[0] + b[0]) / 2, RAIL_H / 2, (a[1] + b[1]) / 2 + zs * 0.03)
            geo.append(obj("Guide%s%s" % ("R" if side > 0 else "L", "F" if zs < 0 else "B"), mid, (0, yaw, 0),
                           comps=[renderer(box_mesh((0.08, RAIL_H, length + 0.12)), "rail"),
                                  box_collider((0.08, RAIL_H, length + 0.12))]))
    geo += compartment(+1)
    geo += compartment(-1)
    return obj("TablePivot", (0, 0, 0), to_euler(PIVOT_Q), children=[
        obj("BulletTable", id="table", rot_e=R0_EULER,
            children=[obj("Pieces", id="pieces"), obj("Geometry", rot_e=to_euler(GEOM_Q), children=geo)])])


def pieces():
    # Seven on each side of the stick, lying across the table (they roll when
    # pushed): five for each compartment and one spare on each side.
    spots = [(-0.45, -0.55), (-0.75, -0.25), (-0.5, 0.05), (-0.85, 0.35), (-0.55, 0.62), (-0.3, 0.3), (-0.8, -0.65),
             (0.45, -0.6), (0.7, -0.3), (0.4, 0.0), (0.85, 0.1), (0.55, 0.45), (0.3, 0.7), (0.8, 0.68)]
    out = []
    # Small on screen: 12 segments round make them as round as 24 would.
    for i, (x, z) in enumerate(spots):
        rifle = i % 3 == 1
        radius, length = (0.06, 0.44) if rifle else (0.075, 0.30)
        yaw = ((i * 37) % 50) - 25
        tip_r = radius * 0.85
        case_len = length - tip_r * 1.6
        out.append(obj("Cartridge%02d" % (i + 1), (x, radius + 0.005, z), (0, yaw, 0), tag="bullets",
                       comps=[{"type": "Rigidbody", "mass": 0.2, "drag": 0.3, "angularDrag": 0.4},
                              {"type": "CapsuleCollider", "radius": radius, "height": length, "direction": "Z",
                               "rollingFriction": ROLLING},
                              {"type": "BulletScript", "assulRiffleBullet": rifle}],
                       children=[obj("Case", (0, 0, -length / 2 + case_len / 2), (90, 0, 0),
                                     comps=[renderer("primitive/cylinder/%gx%gx12" % (radius, case_len), "brass")]),
                                 obj("Rim", (0, 0, -length / 2 + 0.012), (90, 0, 0),
                                     comps=[renderer("primitive/cylinder/%gx%gx12" % (radius * 1.08, 0.024), "brassdark")]),
                                 obj("Tip", (0, 0, length / 2 - tip_r * 1.6), (90, 0, 0),
                                     comps=[renderer("primitive/cone/%gx%gx12" % (tip_r, tip_r * 1.6),
                                                     "steel" if rifle else "copper")])]))
    return obj("LoosePieces", children=out)


def stick():
    return obj("Cubuk", (0, 0.085, -0.05), id="stick",
               comps=[{"type": "Rigidbody", "mass": 4, "drag": 6, "angularDrag": 5, "useGravity": False,
                       "constraints": ["FreezeRotationX", "FreezeRotationZ", "FreezePositionY"]},
                      box_collider((2 * STICK_HALF_W, 0.15, 0.8)),
                      {"type": "CubukControlller", "mouseSensivity": 150, "virtualStick": {"ref": "joystick",
                                                                                          "component": "VirtualJoystick"},
                       "TutorialText": {"ref": "tutorial"}}],
               children=[obj("Shaft", comps=[renderer("primitive/roundedbox/%gx0.15x0.8x0.05" % (2 * STICK_HALF_W),
                                                      "stick")]),
                         obj("BandFront", (0, 0, -0.25), comps=[renderer(box_mesh((2 * STICK_HALF_W + 0.01, 0.155, 0.06)),
                                                                         "stickband", False)]),
                         obj("BandBack", (0, 0, 0.25), comps=[renderer(box_mesh((2 * STICK_HALF_W + 0.01, 0.155, 0.06)),
                                                                        "stickband", False)]),
                         # A tall handle with a ball on top, the part the player watches.
                         obj("Grip", (0, 0.3, 0), comps=[renderer("primitive/cylinder/0.04x0.5", "grip")]),
                         obj("Knob", (0, 0.6, 0), comps=[renderer("primitive/sphere/0.14x16", "stick")])])


def pill_box(box, side):
    rig = RIG1 if box == 1 else RIG2
    name = "BulletBox%d" % box
    mat = "box%d" % box
    inner = BOX_W - 2 * BOX_WALL
    body = [
        obj("Floor", (0, -BOX_H / 2 + BOX_WALL / 2, 0),
            comps=[renderer(box_mesh((BOX_W, BOX_WALL, BOX_W)), mat), box_collider((BOX_W, BOX_WALL, BOX_W))]),
    ]
    for nm, c, sz in (("WallLeft", (-BOX_W / 2 + BOX_WALL / 2, 0, 0), (BOX_WALL, BOX_H, BOX_W)),
                      ("WallRight", (BOX_W / 2 - BOX_WALL / 2, 0, 0), (BOX_WALL, BOX_H, BOX_W)),
                      ("WallFront", (0, 0, -BOX_W / 2 + BOX_WALL / 2), (inner, BOX_H, BOX_WALL)),
                      ("WallBack", (0, 0, BOX_W / 2 - BOX_WALL / 2), (inner, BOX_H, BOX_WALL))):
        body.append(obj(nm, c, comps=[renderer(box_mesh(sz), mat), box_collider(sz)]))
    # Stencilled band and marking on the front, a dark rim round the opening
    # and a carry handle on each side: an ammunition can.
    # The same band and marking on all four sides (the show turns the cans).
    for face, yaw in (("Front", 0), ("Left", 90), ("Back", 180), ("Right", -90)):
        out = rot(euler((0, yaw, 0)), (0, 0, -1))
        band_at = add((0, -0.05, 0), scale(out, BOX_W / 2 + 0.004))
        mark_at = add((0, -0.05, 0), scale(out, BOX_W / 2 + 0.02))
        body.append(obj("Band" + face, band_at, (0, yaw, 0),
                        comps=[renderer(box_mesh((BOX_W * 0.86, 0.26, 0.012)), "label", False)]))
        body.append(obj("Marking" + face, mark_at, (0, yaw, 0),
                        comps=[{"type": "Text3D", "text": "AMMO" if box == 1 else "7.62 MM",
                                "size": 0.17 if box == 1 else 0.14, "color": [0.12, 0.13, 0.1, 1], "bold": True}]))
    for nm, c, sz in (("RimFront", (0, BOX_H / 2 - 0.02, -BOX_W / 2 + 0.02), (BOX_W + 0.02, 0.05, 0.06)),
                      ("RimBack", (0, BOX_H / 2 - 0.02, BOX_W / 2 - 0.02), (BOX_W + 0.02, 0.05, 0.06)),
                      ("RimLeft", (-BOX_W / 2 + 0.02, BOX_H / 2 - 0.02, 0), (0.06, 0.05, BOX_W + 0.02)),
                      ("RimRight", (BOX_W / 2 - 0.02, BOX_H / 2 - 0.02, 0), (0.06, 0.05, BOX_W + 0.02)),
                      ("HandleLeft", (-BOX_W / 2 - 0.03, 0.12, 0), (0.05, 0.06, 0.4)),
                      ("HandleRight", (BOX_W / 2 + 0.03, 0.12, 0), (0.05, 0.06, 0.4))):
        body.append(obj(nm, c, comps=[renderer(box_mesh(sz), "boxdark", False)]))
    body.append(trigger("Opening", (-inner / 2, BOX_H / 2 - BOX_TRIGGER_H / 2, -inner / 2),
                        (inner / 2, BOX_H / 2 + BOX_TRIGGER_H / 2, inner / 2)))
    model_children = [obj("Body", children=body)]
    if box == 1:
        # A catcher collar that shrinks away when the box is presented.
        model_children.append(obj("Collar", (0, BOX_H / 2 + 0.06, 0), children=[
            obj("CollarL", (-BOX_W / 2 - 0.03, 0, 0), (0, 0, 25),
                comps=[renderer(box_mesh((0.04, 0.2, BOX_W + 0.1)), "collar", False)]),
            obj("CollarR", (BOX_W / 2 + 0.03, 0, 0), (0, 0, -25),
                comps=[renderer(box_mesh((0.04, 0.2, BOX_W + 0.1)), "collar", False)]),
            obj("CollarF", (0, 0, -BOX_W / 2 - 0.03), (-25, 0, 0),
                comps=[renderer(box_mesh((BOX_W + 0.1, 0.2, 0.04)), "collar", False)]),
            obj("CollarB", (0, 0, BOX_W / 2 + 0.03), (25, 0, 0),
                comps=[renderer(box_mesh((BOX_W + 0.1, 0.2, 0.04)), "collar", False)])]))
    rest = (BOX1_ARRIVAL if box == 1 else BOX2_ARRIVAL)
    rest = (rest[0], rest[1] - 5.0, rest[2])
    box_obj = obj(name, rest, id="box%d" % box,
                  comps=[{"type": "Rigidbody", "mass": 3, "useGravity": False, "drag": 2,
                          "constraints": ["FreezeRotation", "FreezePositionZ"]},
                         {"type": "DrugBoxControler", "enabled": False,
                          "BulletEvents": {"ref": "seq", "component": "BulletEvents"},
                          "BulletBoxTransform": {"ref": "dock" + ("R" if side > 0 else "L"), "component": "Transform"},
                          "mouseSensivity": 110, "VirtualStick": {"ref": "joystick", "component": "VirtualJoystick"}},
                         {"type": "TrueBulletCounter",
                          "pillCounter": {"ref": "counter" + ("R" if side > 0 else "L"), "component": "BulletsCounter"},
                          "BulletEvents": {"ref": "seq", "component": "BulletEvents"}}],
                  children=[obj("Model", rot_e=rig["model_euler"], children=model_children),
                            obj("DockSparkle", (0, BOX_H / 2, 0),
                                comps=[{"type": "ParticleEffect", "preset": "sparkle", "burst": 40}])])
    return obj("BoxRig%d" % box, rig["origin"], rig["rig_euler"], children=[box_obj])


def hint(name, hid, side, alpha_mat):
    """A fading arrow from the box's arrival up to its plug."""
    rig = RIG1 if side > 0 else RIG2
    dock = DOCK_R_W if side > 0 else DOCK_L_W
    start = rig["arrive_w"]
    d = sub(dock, start)
    length = math.sqrt(dot(d, d))
    roll = -math.degrees(math.atan2(d[0], d[1]))
    mid = scale(add(start, dock), 0.5)
    return obj(name, add(mid, (0, 0, -0.75)), (0, 0, roll), id=hid, active=False, children=[
        obj("Shaft", (0, -0.15, 0), comps=[renderer("primitive/cylinder/0.07x%g" % (length * 0.7), alpha_mat, False)]),
        obj("Head", (0, length * 0.35 - 0.05, 0), comps=[renderer("primitive/cone/0.18x0.3", alpha_mat, False)])])


def level():
    seq = obj("Sequencer", id="seq", comps=[
        {"type": "BulletEvents", "PillDrugger": {"ref": "drugger"}, "BulletTable": {"ref": "table"},
         "PillOutCollider": {"ref": "pillout"}, "BulletBox1": {"ref": "box1"}, "BulletBox2": {"ref": "box2"},
         "PillboxGesture": {"ref": "hint1"}, "PillboxGesture2": {"ref": "hint2"},
         "glow1": {"ref": "glow1", "component": "ParticleEffect"},
         "glow2": {"ref": "glow2", "component": "ParticleEffect"},
         "Cubuk": {"ref": "stick"}, "CanvasGameplay": {"ref": "canvas"},
         "CamStartPos": {"ref": "camstart"}, "CamFillinPos": {"ref": "camfill1"}, "CamEndPos": {"ref": "camend"},
         "CamFillin2Pos": {"ref": "camfill2"}, "targetBulletCount": 10, "currentBulletCount": 0, "eventCounter": 0},
        {"type": "ScreenManager", "TargetTex": {"ref": "targettext"}, "CurrentText": {"ref": "board"}}])

    # The views (P-relative camera positions; the camera keeps the start
    # pitch for the two box views).
    cam_start = fit_camera(table_outline(R0), VIEW_PITCH)
    cam_fill1 = fit_camera(table_outline(R1) + cube(RIG1["arrive_w"], 0.7) + cube(RIG1["dock_w"], 0.7), VIEW_PITCH)
    cam_fill2 = fit_camera(table_outline(R2) + cube(RIG2["arrive_w"], 0.7) + cube(RIG2["dock_w"], 0.7), VIEW_PITCH)
    cam_end = fit_camera(cube(RIG1["show_w"], 0.85) + cube(RIG2["show_w"], 0.85), SHOW_PITCH, fit_x=SHOW_FIT_X,
                         fit_y=SHOW_FIT_Y)
    VIEWS.update(start=cam_start, fill1=cam_fill1, fill2=cam_fill2, end=cam_end)
    markers = obj("CameraMarkers", children=[
        obj("CamStartPos", cam_start, (VIEW_PITCH, 0, 0), id="camstart"),
        obj("CamFillinPos", cam_fill1, id="camfill1"),
        obj("CamFillin2Pos", cam_fill2, id="camfill2"),
        obj("CamEndPos", cam_end, (SHOW_PITCH, 0, 0), id="camend")])

    # The sign rides with the camera, just under the level badge: whatever
    # the view, the count stays readable and on screen. Only its title
    # shakes (at most twice its size, still inside the screen).
    sy = SIGN_NDC_Y * SIGN_DEPTH * TAN_V
    sign = obj("Sign", (0, sy, SIGN_DEPTH), id="sign", children=[
        obj("Plate", (0, 0, 0.04), comps=[renderer("primitive/roundedbox/1.14x0.34x0.03x0.05", "board", False)]),
        obj("PlateRim", (0, 0, 0.05), comps=[renderer("primitive/roundedbox/1.19x0.39x0.02x0.06", "boardrim", False)]),
        obj("Title", (0, 0.075, 0), id="board",
            comps=[{"type": "Text3D", "text": "Pack 5 in each!", "size": 0.07, "color": [1, 1, 1, 1], "bold": True}]),
        obj("TargetLine", (0, -0.055, 0), id="targettext",
            comps=[{"type": "Text3D", "text": "Target :0/10", "size": 0.12, "color": [1, 0.86, 0.3, 1],
                    "bold": True}])])
    camera = obj("PillCam", cam_start, (VIEW_PITCH, 0, 0), id="cam", tag="MainCamera",
                 comps=[{"type": "Camera", "fieldOfView": 2 * HALF_FOV_V, "depth": 1,
                         "backgroundTop": [0.2, 0.28, 0.38, 1], "backgroundBottom": [0.66, 0.72, 0.78, 1]},
                        {"type": "ShownInPlay", "target": {"ref": "sign"}}],
                 children=[obj("WinCelebration", (0, -0.4, 4), active=False, children=[
                     obj("ConfettiLeft", (-1.2, 0, 0), (0, 0, -20),
                         comps=[{"type": "ParticleEffect", "preset": "confetti", "playOnAwake": True, "seed": 11}]),
                     obj("ConfettiRight", (1.2, 0, 0), (0, 0, 20),
                         comps=[{"type": "ParticleEffect", "preset": "confetti", "playOnAwake": True, "seed": 23}])]),
                     sign])

    glows = [obj("Glow1", add(RIG1["show_w"], (0, 0.2, 0)), id="glow1",
                 comps=[{"type": "ParticleEffect", "preset": "confetti", "burst": 80}]),
             obj("Glow2", add(RIG2["show_w"], (0, 0.2, 0)), id="glow2",
                 comps=[{"type": "ParticleEffect", "preset": "sparkle", "burst": 60}])]

    pedestal = obj("Stand", children=[
        obj("Column", (0, (BODY_BOTTOM - 0.2 + GROUND_Y) / 2, 0.3),
            comps=[renderer("primitive/cylinder/0.22x%g" % round(BODY_BOTTOM - 0.2 - GROUND_Y, 3), "stand")]),
        obj("Foot", (0, GROUND_Y + 0.05, 0.3), comps=[renderer("primitive/cylinder/0.9x0.1", "stand")]),
        *ground()])

    canvas = obj("CanvasGameplay", id="canvas",
                 comps=[{"type": "Canvas", "referenceResolution": [1080, 1920], "match": 0.5, "sortOrder": 10}],
                 children=[
                     obj("Joystick", id="joystick",
                         comps=[{"type": "UIRect", "anchoredPosition": [0, 250], "anchorMin": [0.5, 0],
                                 "anchorMax": [0.5, 0], "sizeDelta": [400, 400]},
                                {"type": "VirtualJoystick", "mode": "Fixed", "deadZone": 0.08,
                                 "handleRange": 1}]),
                     # Above the start button, on a dark pill; gone at the first push.
                     obj("TutorialText", id="tutorial",
                         comps=[{"type": "UIRect", "anchoredPosition": [0, 850], "anchorMin": [0.5, 0],
                                 "anchorMax": [0.5, 0], "sizeDelta": [900, 190]},
                                {"type": "Image", "color": [0.08, 0.1, 0.12, 0.72], "raycastTarget": False}],
                         children=[obj("Line", comps=[
                             {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                             {"type": "Text", "text": "Steer the stick with the joystick:\npush 5 cartridges into each end",
                              "fontSize": 50, "color": [1, 1, 1, 1], "bold": True}])])])

    unused = obj("Unused", children=[obj("PillDrugger", id="drugger"), obj("PillOutCollider", id="pillout")])

    root = obj("PillBoxLevel", P, children=[
        seq, table(), pieces(), stick(), pill_box(1, +1), pill_box(2, -1),
        hint("PillboxGesture", "hint1", +1, "hint"), hint("PillboxGesture2", "hint2", -1, "hint"),
        *glows, markers, camera, pedestal, unused, canvas])
    return {"comment": "Generated by minigames/pillbox/tools/make_level.py; edit the script, not this file.",
            "objects": [root]}


MATERIALS = {
    # The table: oiled wood, a green baize play area, a walnut rail.
    "tray": {"shader": "standard", "colors": {"_Color": [0.8, 0.58, 0.36, 1]},
             "textures": {"_MainTex": "tex/noise/44"}, "vectors": {"_MainTex_ST": [0.5, 0.5, 0, 0]}},
    "felt": {"shader": "standard", "colors": {"_Color": [0.2, 0.48, 0.34, 1]},
             "textures": {"_MainTex": "tex/noise/12"}, "vectors": {"_MainTex_ST": [5, 3, 0, 0]}},
    "rail": {"shader": "standard", "colors": {"_Color": [0.56, 0.34, 0.19, 1]},
             "textures": {"_MainTex": "tex/noise/31"}, "vectors": {"_MainTex_ST": [0.6, 0.3, 0, 0]}},
    # The compartments: steel trays.
    "pit": {"shader": "standard", "colors": {"_Color": [0.9, 0.92, 0.95, 1]}, "textures": {"_MainTex": "tex/metal/8a9099"}},
    "lidR": {"shader": "standard", "colors": {"_Color": [0.95, 0.45, 0.16, 1]}},
    "lidL": {"shader": "standard", "colors": {"_Color": [0.16, 0.62, 0.72, 1]}},
    "knob": {"shader": "standard", "colors": {"_Color": [0.93, 0.74, 0.3, 1]}},
    "seal": {"shader": "standard", "blend": "transparent", "colors": {"_Color": [1.0, 0.78, 0.25, 0.55]}},
    # Cartridges.
    "brass": {"shader": "standard", "colors": {"_Color": [0.96, 0.76, 0.32, 1]}},
    "brassdark": {"shader": "standard", "colors": {"_Color": [0.72, 0.52, 0.2, 1]}},
    "copper": {"shader": "standard", "colors": {"_Color": [0.84, 0.47, 0.27, 1]}},
    "steel": {"shader": "standard", "colors": {"_Color": [0.66, 0.7, 0.75, 1]}},
    # The stick: a bright pusher with a tall handle, easy to follow.
    "stick": {"shader": "standard", "colors": {"_Color": [1.0, 0.36, 0.12, 1]}},
    "stickband": {"shader": "standard", "colors": {"_Color": [1, 1, 1, 1]}},
    "grip": {"shader": "standard", "colors": {"_Color": [1.0, 0.84, 0.2, 1]}},
    # Ammunition boxes: olive and khaki steel cans with a stencilled band.
    "box1": {"shader": "standard", "colors": {"_Color": [0.62, 0.7, 0.45, 1]}, "textures": {"_MainTex": "tex/metal/6b7a45"}},
    "box2": {"shader": "standard", "colors": {"_Color": [0.78, 0.72, 0.52, 1]}, "textures": {"_MainTex": "tex/metal/8a7a4e"}},
    "boxdark": {"shader": "standard", "colors": {"_Color": [0.18, 0.2, 0.16, 1]}},
    "label": {"shader": "standard", "colors": {"_Color": [0.98, 0.8, 0.22, 1]}},
    "collar": {"shader": "standard", "blend": "transparent", "colors": {"_Color": [1, 0.86, 0.4, 0.6]}},
    "hint": {"shader": "unlit", "blend": "transparent", "colors": {"_Color": [1, 0.85, 0.2, 0.95]}},
    # The sign that rides with the camera.
    "board": {"shader": "unlit", "colors": {"_Color": [0.11, 0.13, 0.16, 1]}},
    "boardrim": {"shader": "unlit", "colors": {"_Color": [0.93, 0.72, 0.28, 1]}},
    # The room: a dark steel stand on a plank floor.
    "stand": {"shader": "standard", "colors": {"_Color": [1, 1, 1, 1]}, "textures": {"_MainTex": "tex/metal/4a4f57"}},
    "ground": ground_look(*GROUND_STRIPS[0][2:], shadows=True),
    "ground-far": ground_look(*GROUND_STRIPS[1][2:], shadows=False),
}


def report():
    print("table pivot (world)", r4(P), " pivot rotation", to_euler(PIVOT_Q), " geometry", to_euler(GEOM_Q))
    for nm, q in (("rest", R0), ("tilt box1", R1), ("tilt box2", R2)):
        print("  %-10s right end %s  left end %s" % (nm, r4(tilted(q, (END_X, 0, 0))), r4(tilted(q, (-END_X, 0, 0)))))
    print("dock R (world)", r4(world(DOCK_R_W)), " lip", r4(world(LIP_R)))
    print("dock L (world)", r4(world(DOCK_L_W)), " lip", r4(world(LIP_L)))
    for nm, rig in (("box1", RIG1), ("box2", RIG2)):
        print("%s rig %s origin %s arrival %s show %s lean arrival %.1f %s show %.1f" % (
            nm, rig["rig_euler"], r4(world(rig["origin"])), r4(world(rig["arrive_w"])), r4(world(rig["show_w"])),
            rig["arrival_lean"], r4(rig["arrival_up"]), rig["show_lean"]))
        print("   rise clearance from the table %.2f" % clearance(rig))
    left = world((-END_X, 0, 0))
    depth = dot(sub(left, CAM_POS), cam_fwd)
    print("left end at depth %.2f: half view width %.2f, needs %.2f" % (
        depth, depth * math.tan(math.radians(HALF_FOV_V)) * ASPECT, abs(left[0])))


def clearance(rig, box_half=0.62):
    """Smallest gap between the rising box (a cube around its centre) and the
    table's outline, for both table poses the show can meet."""
    worst = 99.0
    start = rig["dock_w"]
    end = rig["show_w"]
    for q in (R1, R2):
        inv = conj(qmul(qmul(PIVOT_Q, q), GEOM_Q))
        for i in range(0, 101):
            t = i / 100.0
            k = t * (2 - t)
            c = add(start, scale(sub(end, start), k))
            g = rot(inv, c)
            dx = abs(g[0]) - END_X
            dy = max(BODY_BOTTOM - g[1], g[1] - RAIL_H)
            dz = abs(g[2]) - (HALF_D + RAIL_T)
            gap = max(dx, dy, dz) - box_half
            worst = min(worst, gap)
    return worst


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    report()
    if "--check" in sys.argv:
        sys.exit(0)
    write("assets/levels/pillbox/level.json", level())
    write("assets/levels/pillbox.json", {"comment": "The pill-box level (short name: pillbox).",
                                         "LevelGO": "levels/pillbox/level"})
    for name, m in MATERIALS.items():
        write("assets/materials/pillbox/%s.json" % name, m)

