#!/usr/bin/env python3
"""Writes the game scenes and their prefabs (content/scenes, content/prefabs).

Every number that places the cabin, the passengers, the belt and the cameras
lives in this file (or the avatar tables below); the JSON it writes is the
output, committed next to it. Run it after changing a number:

    python3 tools/scenes/make_scenes.py

World axes: up +y, forward +z (the passenger faces +z), right +x. The cabin
floor is y = 0; the aisle and the cameras are on the passenger's left (-x),
the side wall with the windows on the right (+x).
"""
import copy
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from geom import (DOWN, FORWARD, IDENTITY, LEFT, RIGHT, UP, R, add, angle_between, axis_angle,  # noqa: E402
                  bone_rotation, chain, cross, dot, euler, from_basis, length, lerp, look_rotation, mul, norm,
                  qconj, qmul, rotate, sub)

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCENES = os.path.join(ROOT, "content", "scenes")
PREFABS = os.path.join(ROOT, "content", "prefabs")

# ---------------------------------------------------------------------------
# Colours (RGBA 0-1)
# ---------------------------------------------------------------------------
DUMMY = [0.62, 0.63, 0.64, 1]          # crash-test dummy body, mid grey
DUMMY_JOINT = [0.22, 0.23, 0.25, 1]    # hinge points, darker
DUMMY_FACE = [0.66, 0.67, 0.68, 1]
DUMMY_MARK_Y = [0.93, 0.78, 0.08, 1]   # calibration marks
DUMMY_MARK_K = [0.08, 0.08, 0.09, 1]
SEAT = [0.30, 0.37, 0.48, 1]           # blue-grey upholstery
SEAT_DARK = [0.22, 0.27, 0.36, 1]
HEADREST = [0.86, 0.87, 0.88, 1]
PLASTIC = [0.80, 0.80, 0.78, 1]
METAL = [0.55, 0.56, 0.58, 1]
FLOOR = [0.33, 0.34, 0.37, 1]
WALL = [0.90, 0.90, 0.88, 1]
BIN = [0.93, 0.93, 0.91, 1]
WINDOW_FRAME = [0.80, 0.80, 0.79, 1]
BELT = [0.13, 0.18, 0.32, 1]           # navy webbing
BUCKLE = [0.84, 0.85, 0.87, 1]
GRASS = [0.36, 0.52, 0.27, 1]
HILL = [0.30, 0.46, 0.24, 1]
HILL_FAR = [0.42, 0.56, 0.44, 1]
MARK = [0.8, 0.8, 0.8, 0]              # the damage mark starts invisible

# ---------------------------------------------------------------------------
# Cabin layout
# ---------------------------------------------------------------------------
PASSENGER_X = 0.80        # centre of the passenger's seat
SEAT_SPACING = 0.50       # seat centres across a row
WALL_X = PASSENGER_X + 1.27   # inner face of the side wall, beyond the two other seats
ROW_Z = -6.26             # our row: rear edge of the cushion (foot of the backrest)
ROW_PITCH = 0.83          # rows behind ours, and the row in front in scenario A
ROW_PITCH_B = 1.16        # the row in front in scenario B: out of the head's reach
CUSHION_TOP = 0.45
CUSHION_DEPTH = 0.48
SEAT_WIDTH = 0.44
BACKREST_TILT = 12.0      # degrees, top towards the rear
BACKREST_HEIGHT = 0.76
BACKREST_THICK = 0.09
BACKREST_PIVOT_Y = 0.42
WINDOW_Y = (0.86, 1.30)   # window opening, bottom and top
WINDOW_W = 0.30           # along z
BIN_Y = 1.72
CABIN_Z = (-11.0, 4.5)    # rear and front bulkheads

# Ragdoll frame: every bone is a direct child of "Ragdoll", which stands here
# without rotation. The hands flag reads "leftHandTarget" in this frame, so
# its z window (0.21, 0.3) brackets the scenario A right hands point
# (world z -5.686) and the feet range 0.2-0.5976 runs from behind the knees
# to under the seat in front.
RAGDOLL_ORIGIN = (PASSENGER_X, 0.0, -5.94)
# Where the scenes put the passenger; joints and handles name bones by path
# from the scene root, so the stored pose copy (same names) is never taken.
RAGDOLL_PATH = "CrashManager/Ragdoll/"

# The hands tables of the pose model (defaults; every scene keeps them).
HANDS_X_VALUES = (1.22, 0.39)   # world y at handsAlpha.x 0 and 1
HANDS_Y_VALUES = (-5.4, -6.1)   # world z at handsAlpha.y 0 and 1
HANDS_RIGHT = {("A", "Male"): (0.86, 0.408), ("B", "Male"): (0.792, 0.618),
               ("A", "Female"): (0.86, 0.408), ("B", "Female"): (0.853, 0.479)}
FEET_VALUES = (0.2, 0.5976)
X_HANDS_WIDTH = 0.09            # the width of the default window (0.21, 0.3)

# Trunk bend range per scenario: scenario A keeps the default; in scenario B
# the trunk folds further so the head comes down to the knees.
BACK_ROTATION = {"A": (-29.0, 8.0), "B": (-52.0, 8.0)}

# ---------------------------------------------------------------------------
# Avatars: lengths in metres
# ---------------------------------------------------------------------------
AVATARS = {
    "Male": dict(
        skeleton=1,               # SkeletonType.BP
        hip=(0.0, 0.55, -6.13),   # hip joint line, world y and z (x is the seat centre)
        hip_half=0.10, spine_base=(0.10, -0.03), spine=0.19, spine1=0.27,
        shoulder_up=0.21, shoulder_half=0.19, neck=0.15, head_r=0.105,
        upper_arm=0.33, forearm=0.30, thigh=0.45, calf=0.45, ankle=0.085,
        foot=0.25, pelvis_w=0.34, chest_w=0.36, chest_d=0.21, arm_r=0.045, leg_r=0.072,
        mass=1.0, head_d=30.0),
    "Female": dict(
        skeleton=0,               # SkeletonType.MX
        hip=(0.0, 0.54, -6.10),
        hip_half=0.10, spine_base=(0.095, -0.03), spine=0.175, spine1=0.25,
        shoulder_up=0.195, shoulder_half=0.165, neck=0.14, head_r=0.098,
        upper_arm=0.31, forearm=0.28, thigh=0.42, calf=0.42, ankle=0.08,
        foot=0.225, pelvis_w=0.35, chest_w=0.31, chest_d=0.19, arm_r=0.038, leg_r=0.07,
        mass=0.8, head_d=15.0),
}

# Body masses in kg for the male avatar (the female scales them).
MASSES = {"Bip001 Pelvis": 11.0, "Bip001 Spine": 7.0, "Bip001 Spine1": 9.0, "Bip001 Head": 4.5,
          "UpperArm": 2.2, "Forearm": 1.4, "Hand": 0.6, "Thigh": 7.0, "Calf": 3.4, "Foot": 1.1}

# Hand orientation tables of the pose model: the constant part of each hand's
# world rotation (the elbow angle turns it further about the left axis).
HAND_TABLE = {
    0: (chain(R(-181.1, FORWARD), R(-124.5, UP)), chain(R(206.7, FORWARD), R(129.7, UP))),    # MX
    1: (chain(R(84, FORWARD), R(206, RIGHT)), chain(R(84, FORWARD), R(-32.6, RIGHT))),        # BP
}

ARM_DROP = 24.0   # degrees forward of straight down for the authored (straight) arms


def r4(v):
    return round(v + 0.0, 4)


def vec(v):
    return [r4(c) for c in v]


def rot(q):
    return [round(c + 0.0, 3) for c in euler(q)]


def node(name, position=None, rotation=None, components=None, children=None, **extra):
    n = {"name": name}
    if position is not None:
        n["position"] = vec(position)
    if rotation is not None and rotation != IDENTITY:
        n["rotation"] = rot(rotation)
    n.update(extra)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def mesh(shape, color, **fields):
    c = {"type": "MeshRenderer", "shape": shape, "color": [r4(x) for x in color]}
    for k, v in fields.items():
        c[k] = vec(v) if isinstance(v, tuple) else v
    return c


def shape_node(name, position, shape, color, rotation=None, **fields):
    return node(name, position, rotation, [mesh(shape, color, **fields)])


# ---------------------------------------------------------------------------
# Seats and cabin
# ---------------------------------------------------------------------------
def backrest_frame():
    """Pivot and tilt of a backrest in seat space (origin on the floor under the
    rear edge of the cushion, at the seat's centre line)."""
    return (0.0, BACKREST_PIVOT_Y, 0.0), R(BACKREST_TILT, LEFT)


def seat_prefab():
    """One seat. Its colliders are added by the front row only. The cabin
    repeats it dozens of times: few segments on its small rounded corners
    keep the frame's triangle count down (the corners look the same)."""
    pivot, tilt = backrest_frame()
    h, t = BACKREST_HEIGHT, BACKREST_THICK
    back = node("Backrest", pivot, tilt, children=[
        shape_node("Backrest_Shape", (0, h * 0.5, -t * 0.5), "roundedBox", SEAT,
                   size=(SEAT_WIDTH, h, t), radius=0.035, segments=12),
        shape_node("Headrest", (0, h - 0.1, t * 0.08), "roundedBox", HEADREST,
                   size=(SEAT_WIDTH * 0.86, 0.2, 0.012), radius=0.006, segments=6),
        shape_node("Tray", (0, h * 0.62, -t - 0.006), "roundedBox", PLASTIC,
                   size=(SEAT_WIDTH * 0.8, 0.28, 0.018), radius=0.008, segments=6),
        shape_node("Pocket", (0, h * 0.25, -t - 0.004), "roundedBox", SEAT_DARK,
                   size=(SEAT_WIDTH * 0.8, 0.16, 0.014), radius=0.005, segments=6),
    ])
    cushion = shape_node("Cushion", (0, CUSHION_TOP - 0.055, CUSHION_DEPTH * 0.5), "roundedBox", SEAT,
                         size=(SEAT_WIDTH, 0.11, CUSHION_DEPTH), radius=0.04, segments=12)
    frame = shape_node("Frame", (0, CUSHION_TOP - 0.14, CUSHION_DEPTH * 0.45), "box", METAL,
                       size=(SEAT_WIDTH * 0.9, 0.05, CUSHION_DEPTH * 0.8))
    legs = [shape_node("Leg_%s" % s, (x, (CUSHION_TOP - 0.16) * 0.5, CUSHION_DEPTH * z), "box", METAL,
                       size=(0.035, CUSHION_TOP - 0.16, 0.04))
            for s, x, z in (("LF", -0.18, 0.8), ("RF", 0.18, 0.8), ("LB", -0.18, 0.1), ("RB", 0.18, 0.1))]
    arm = lambda side, x: node("Armrest_%s" % side, (x, 0.64, 0.2), children=[  # noqa: E731
        shape_node("Armrest_%s_Pad" % side, (0, 0, 0), "roundedBox", PLASTIC, size=(0.05, 0.05, 0.40), radius=0.02, segments=12),
        shape_node("Armrest_%s_Post" % side, (0, -0.1, -0.12), "box", SEAT_DARK, size=(0.03, 0.2, 0.05)),
    ])
    # Seats never move: static, so the renderer batches them.
    return node("Seat", static=True, children=[cushion, back, frame] + legs +
                [arm("L", -SEAT_WIDTH * 0.5 - 0.025), arm("R", SEAT_WIDTH * 0.5 + 0.025)])


def seat_row(name, z, front):
    seats = []
    for i in range(3):
        x = PASSENGER_X + SEAT_SPACING * i
        s = {"name": "%s_Seat%d" % (name, i + 1), "prefab": "Seat", "position": vec((x, 0, z))}
        if front:
            # The backrest in front stops the hands' reach ray ("Limits") and
            # marks the regions that strike it ("FrontSeat"). It is a trigger
            # while the player poses and turns solid for the crash.
            pivot, tilt = backrest_frame()
            s["overrides"] = {
                "Backrest": {"tag": "FrontSeat", "layer": "Limits", "components": [
                    {"type": "BoxCollider", "isTrigger": True,
                     "center": vec((0, BACKREST_HEIGHT * 0.5, -BACKREST_THICK * 0.5)),
                     "size": vec((SEAT_WIDTH, BACKREST_HEIGHT, BACKREST_THICK))}]},
                "Cushion": {"tag": "FrontSeat", "layer": "Limits", "components": [
                    {"type": "BoxCollider", "isTrigger": True, "size": vec((SEAT_WIDTH, 0.11, CUSHION_DEPTH))}]},
            }
        seats.append(s)
    return node(name, children=seats)


def front_seat_nodes(row_name):
    out = []
    for i in range(3):
        out += ["%s/%s_Seat%d/Backrest" % (row_name, row_name, i + 1), "%s/%s_Seat%d/Cushion" % (row_name, row_name, i + 1)]
    return out


def cabin_prefab():
    length_z = CABIN_Z[1] - CABIN_Z[0]
    zc = (CABIN_Z[0] + CABIN_Z[1]) * 0.5
    children = [
        node("Floor", ((WALL_X - 2.4) * 0.5, -0.05, zc), components=[
            mesh("box", FLOOR, size=(WALL_X + 2.4, 0.1, length_z)),
            {"type": "BoxCollider", "size": vec((WALL_X + 2.4, 0.1, length_z))}]),
        shape_node("Carpet_Aisle", (PASSENGER_X - 1.0, 0.002, zc), "box", [0.26, 0.30, 0.42, 1], size=(1.2, 0.004, length_z)),
        # The ceiling panels are lit from the cabin lights, not the key light.
        shape_node("Ceiling", ((WALL_X - 2.4) * 0.5, 2.2, zc), "box", [0.80, 0.80, 0.79, 1], size=(WALL_X + 2.4, 0.06, length_z),
                   shader="Unlit"),
    ]
    # Side wall with a window per row: panels below and above the openings,
    # pillars between them, a frame round each opening.
    wall = []
    wx = WALL_X + 0.05
    wall.append(shape_node("Wall_Low", (wx, WINDOW_Y[0] * 0.5, zc), "box", WALL, size=(0.1, WINDOW_Y[0], length_z)))
    top_h = BIN_Y - WINDOW_Y[1]
    wall.append(shape_node("Wall_High", (wx, WINDOW_Y[1] + top_h * 0.5, zc), "box", WALL, size=(0.1, top_h, length_z)))
    wall.append(shape_node("Dado", (WALL_X - 0.01, 0.25, zc), "box", [0.62, 0.64, 0.67, 1], size=(0.04, 0.5, length_z)))
    window_zs = [ROW_Z + 0.30 + ROW_PITCH * k for k in range(-6, 12)]
    edges = [zc - length_z * 0.5]
    for wz in window_zs:
        edges += [wz - WINDOW_W * 0.5, wz + WINDOW_W * 0.5]
    edges.append(zc + length_z * 0.5)
    wh = WINDOW_Y[1] - WINDOW_Y[0]
    for k in range(0, len(edges), 2):
        z0, z1 = edges[k], edges[k + 1]
        if z1 - z0 > 0.001:
            wall.append(shape_node("Wall_Pillar_%d" % (k // 2), (wx, WINDOW_Y[0] + wh * 0.5, (z0 + z1) * 0.5), "box", WALL,
                                   size=(0.1, wh, z1 - z0)))
    for i, wz in enumerate(window_zs):
        wall.append(node("Window_%d" % i, (WALL_X - 0.012, (WINDOW_Y[0] + WINDOW_Y[1]) * 0.5, wz), children=[
            shape_node("Window_%d_Top" % i, (0, wh * 0.5, 0), "roundedBox", WINDOW_FRAME, size=(0.03, 0.05, WINDOW_W + 0.05), radius=0.012),
            shape_node("Window_%d_Bottom" % i, (0, -wh * 0.5, 0), "roundedBox", WINDOW_FRAME, size=(0.03, 0.05, WINDOW_W + 0.05), radius=0.012),
            shape_node("Window_%d_Front" % i, (0, 0, WINDOW_W * 0.5), "roundedBox", WINDOW_FRAME, size=(0.03, wh + 0.05, 0.05), radius=0.012),
            shape_node("Window_%d_Back" % i, (0, 0, -WINDOW_W * 0.5), "roundedBox", WINDOW_FRAME, size=(0.03, wh + 0.05, 0.05), radius=0.012),
            shape_node("Window_%d_Shade" % i, (0.0, wh * 0.5 - 0.04, 0), "box", [0.84, 0.84, 0.82, 1], size=(0.01, 0.06, WINDOW_W)),
        ]))
    children.append(node("SideWall", children=wall))
    # Overhead bins above the seats, on the wall side and over the aisle seats.
    bins = []
    for k, z in enumerate([ROW_Z + 0.9 * i for i in range(-6, 11)]):
        bins.append(node("Bin_%d" % k, (WALL_X - 0.57, BIN_Y + 0.17, z), children=[
            shape_node("Bin_%d_Body" % k, (0, 0, 0), "roundedBox", BIN, size=(1.15, 0.36, 0.88), radius=0.05),
            shape_node("Bin_%d_Door" % k, (-0.58, -0.02, 0), "roundedBox", [0.97, 0.97, 0.95, 1], size=(0.02, 0.30, 0.84), radius=0.01),
            shape_node("Bin_%d_Latch" % k, (-0.595, 0.08, 0), "box", SEAT_DARK, size=(0.01, 0.04, 0.12)),
        ]))
    children.append(node("OverheadBins", children=bins))
    children.append(shape_node("PassengerServiceUnit", (WALL_X - 0.75, BIN_Y - 0.02, zc), "box", [0.84, 0.85, 0.86, 1],
                               size=(0.7, 0.04, length_z)))
    # Our row (the passenger sits in its aisle seat) and the rows behind.
    children.append(seat_row("Row_Passenger", ROW_Z, False))
    for k in range(1, 6):
        children.append(seat_row("Row_Back%d" % k, ROW_Z - ROW_PITCH * k, False))
    # Bulkheads close the cabin at both ends.
    for name, z in (("Bulkhead_Front", CABIN_Z[1]), ("Bulkhead_Rear", CABIN_Z[0])):
        children.append(shape_node(name, ((WALL_X - 2.4) * 0.5, 1.1, z), "box", WALL, size=(WALL_X + 2.4, 2.2, 0.08)))
    return node("Cabin", static=True, children=children)


def scenery_nodes():
    """The landscape and the sky outside the windows. The game controller
    places both nodes every frame; their shapes are offsets from there."""
    hills = []
    hills.append(shape_node("Ground", (-1.2, -0.02, 3.0), "box", GRASS, size=(2.4, 0.04, 44.0)))
    # Rolling hills along the strip, near ones green, far ones paler.
    import random
    rnd = random.Random(7)
    z = -19.0
    k = 0
    while z < 25.0:
        far = k % 2 == 1
        sx = rnd.uniform(0.5, 0.9) if far else rnd.uniform(0.3, 0.6)
        sy = rnd.uniform(0.35, 0.75) if far else rnd.uniform(0.18, 0.45)
        sz = rnd.uniform(1.2, 2.6)
        x = rnd.uniform(-0.35, 0.0) if far else rnd.uniform(-1.4, -0.6)
        hills.append(node("Hill_%d" % k, (x, 0.0, z), components=[
            mesh("sphere", HILL_FAR if far else HILL, radius=0.5, segments=20)], scale=vec((sx, sy, sz))))
        z += rnd.uniform(0.6, 1.4)
        k += 1
    hills_node = node("Hills", (4.13, -0.1, 7.22), components=[
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False}], children=hills)
    sky = node("Sky", (4.31, 0.78, -6.06), axis_angle(UP, 90), components=[
        mesh("quad", [1, 1, 1, 1], size=(16.0, 8.0, 1.0), shader="Sky", texture="scenes/Textures/Sky",
             textureScale=(2.0, 1.0)),
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False}])
    return hills_node, sky


# ---------------------------------------------------------------------------
# The passenger
# ---------------------------------------------------------------------------
class Body:
    """World poses of the passenger's bones in the authored (seated) pose."""

    def __init__(self, a):
        self.a = a
        x0 = PASSENGER_X
        hy, hz = a["hip"][1], a["hip"][2]
        self.hip = (x0, hy, hz)
        sb = a["spine_base"]
        self.spine = (x0, hy + sb[0], hz + sb[1])
        self.spine_anchor = add(self.spine, (0, a["spine"], 0))
        self.spine1 = self.spine_anchor
        self.spine1_anchor = add(self.spine1, (0, a["spine1"], 0))
        self.head = self.spine1_anchor
        self.head_centre = add(self.head, (0, a["neck"], 0.02))
        self.shoulder = {s: add(self.spine1, (sx * a["shoulder_half"], a["shoulder_up"], 0)) for s, sx in (("L", -1), ("R", 1))}
        # Arms hang straight, forward of vertical by ARM_DROP, the hands spread
        # to the pose model's 0.7 apart.
        self.elbow, self.wrist = {}, {}
        arm = a["upper_arm"] + a["forearm"]
        for s, sx in (("L", -1), ("R", 1)):
            sh = self.shoulder[s]
            hand_x = x0 + sx * 0.35
            dx = hand_x - sh[0]
            yz = math.sqrt(arm * arm - dx * dx)
            d = (dx, -yz * math.cos(math.radians(ARM_DROP)), yz * math.sin(math.radians(ARM_DROP)))
            self.wrist[s] = add(sh, d)
            self.elbow[s] = add(sh, mul(d, a["upper_arm"] / arm))
        # Legs: ankles on the floor at the feet start parameter, knees solved.
        feet_lerp = 0.45
        foot_local_z = FEET_VALUES[0] + (FEET_VALUES[1] - FEET_VALUES[0]) * feet_lerp
        self.hipj, self.knee, self.ankle = {}, {}, {}
        for s, sx in (("L", -1), ("R", 1)):
            hj = (x0 + sx * a["hip_half"], hy, hz)
            an = (hj[0], a["ankle"], RAGDOLL_ORIGIN[2] + foot_local_z)
            self.hipj[s], self.ankle[s] = hj, an
            self.knee[s] = solve_knee(hj, an, a["thigh"], a["calf"])


def solve_knee(hip, ankle, thigh, calf):
    d = sub(ankle, hip)
    dist = length(d)
    along = (thigh * thigh - calf * calf + dist * dist) / (2 * dist)
    h = math.sqrt(max(thigh * thigh - along * along, 0.0))
    u = norm(d)
    perp = norm((0.0, u[2], -u[1]))   # in the y-z plane, turned towards up and forward
    if perp[1] < 0:
        perp = mul(perp, -1)
    return add(add(hip, mul(u, along)), mul(perp, h))


def local(p):
    return sub(p, RAGDOLL_ORIGIN)


def collider_capsule(radius, height, center, direction=1):
    return {"type": "CapsuleCollider", "radius": r4(radius), "height": r4(height), "center": vec(center),
            "direction": direction}


def rigidbody(mass, kinematic):
    return {"type": "Rigidbody", "mass": r4(mass), "isKinematic": kinematic, "drag": 0.0, "angularDrag": 0.05}


def cjoint(connected, twist=(-20, 20), swing1=30, swing2=30, axis=(0, 1, 0), swing_axis=(1, 0, 0), anchor=(0, 0, 0)):
    return {"type": "CharacterJoint", "connectedBody": RAGDOLL_PATH + connected,
            "anchor": vec(anchor), "axis": vec(axis), "swingAxis": vec(swing_axis),
            "lowTwistLimit": twist[0], "highTwistLimit": twist[1], "swing1Limit": swing1, "swing2Limit": swing2}


def hinge(connected, limits, axis=(1, 0, 0)):
    return {"type": "HingeJoint", "connectedBody": RAGDOLL_PATH + connected, "anchor": [0, 0, 0], "axis": vec(axis),
            "useLimits": True, "limits": vec(limits)}


def limb(name, start, end, radius, mass, joint, color=DUMMY, kinematic=False, extra_children=None, side=RIGHT):
    """A bone whose node sits at `start` with -y running to `end`: a capsule
    mesh and collider between them and a dark ball at the joint."""
    d = sub(end, start)
    L = length(d)
    q = bone_rotation(d, side)
    children = [
        shape_node(name + " Shape", (0, -L * 0.5, 0), "capsule", color, radius=radius, height=L + radius * 1.2, segments=20),
        shape_node(name + " Hinge", (0, 0, 0), "sphere", DUMMY_JOINT, radius=radius * 1.12, segments=16),
    ] + (extra_children or [])
    comps = [rigidbody(mass, kinematic), collider_capsule(radius, L + radius * 0.6, (0, -L * 0.5, 0))]
    if joint:
        comps.append(joint)
    return node(name, local(start), q, comps, children), q, L


def passenger_tree(avatar):
    a = AVATARS[avatar]
    b = Body(a)
    m = a["mass"]
    mass = lambda key: MASSES[key] * m  # noqa: E731
    bones = []

    # Pelvis: held by the pose model; the pelvis pushes of the crash move it.
    pw = a["pelvis_w"]
    pelvis_children = [
        shape_node("Bip001 Pelvis Shape", (0, 0.03, -0.02), "roundedBox", DUMMY, size=(pw, 0.2, 0.24), radius=0.07),
        shape_node("Bip001 Pelvis Belt Line", (0, 0.12, 0.0), "roundedBox", DUMMY_JOINT, size=(pw * 0.9, 0.03, 0.2), radius=0.012),
        damage_region("Damage_Abdomen", "box", (0, 0.11, 0.05), size=(pw * 0.88, 0.16, 0.2)),
    ]
    bones.append(node("Bip001 Pelvis", local(b.hip), None, [
        rigidbody(mass("Bip001 Pelvis"), True),
        {"type": "BoxCollider", "center": [0, 0.03, -0.02], "size": vec((pw * 0.9, 0.2, 0.22))}], pelvis_children))

    # Spine and upper spine: upright in the authored pose; the pose model turns
    # them about the left axis and joins them at the anchors.
    cw, cd = a["chest_w"], a["chest_d"]
    bones.append(node("Bip001 Spine", local(b.spine), None, [
        rigidbody(mass("Bip001 Spine"), True),
        {"type": "BoxCollider", "center": vec((0, a["spine"] * 0.5, 0)), "size": vec((cw * 0.8, a["spine"], cd * 0.85))},
        cjoint("Bip001 Pelvis", twist=(-15, 15), swing1=35, swing2=15)], [
        shape_node("Bip001 Spine Shape", (0, a["spine"] * 0.5, 0), "roundedBox", DUMMY,
                   size=(cw * 0.82, a["spine"] + 0.03, cd * 0.9), radius=0.06),
        shape_node("Bip001 Spine Hinge", (0, 0, 0), "sphere", DUMMY_JOINT, radius=0.05),
        node("A_Child_Pos_Spine", (0, a["spine"], 0)),
    ]))
    bones.append(node("Bip001 Spine1", local(b.spine1), None, [
        rigidbody(mass("Bip001 Spine1"), True),
        {"type": "BoxCollider", "center": vec((0, a["spine1"] * 0.5, 0)), "size": vec((cw * 0.9, a["spine1"], cd))},
        cjoint("Bip001 Spine", twist=(-15, 15), swing1=35, swing2=15)], [
        shape_node("Bip001 Spine1 Shape", (0, a["spine1"] * 0.52, 0.0), "roundedBox", DUMMY,
                   size=(cw, a["spine1"] + 0.02, cd), radius=0.075),
        shape_node("Bip001 Spine1 Chest Plate", (0, a["spine1"] * 0.55, cd * 0.5), "roundedBox", DUMMY_JOINT,
                   size=(cw * 0.55, a["spine1"] * 0.45, 0.02), radius=0.008),
        shape_node("Bip001 Spine1 Hinge", (0, 0, 0), "sphere", DUMMY_JOINT, radius=0.05),
        shape_node("Bip001 Spine1 Shoulders", (0, a["shoulder_up"], 0), "capsule", DUMMY_JOINT,
                   radius=0.04, height=a["shoulder_half"] * 2 + 0.08, axis=0),
        node("A_Child_Pos_Spine1", (0, a["spine1"], 0)),
        node("BackPoint", (0, a["spine1"] * 0.45, -cd * 0.5)),
    ]))
    hr = a["head_r"]
    hc = (0, a["neck"], 0.02)
    bones.append(node("Bip001 Head", local(b.head), None, [
        rigidbody(mass("Bip001 Head"), True),
        {"type": "SphereCollider", "center": vec(hc), "radius": r4(hr)},
        cjoint("Bip001 Spine1", twist=(-30, 30), swing1=40, swing2=30)], [
        shape_node("Bip001 Head Neck", (0, a["neck"] * 0.35, 0), "capsule", DUMMY_JOINT, radius=0.04, height=a["neck"] * 0.9),
        shape_node("Bip001 Head Shape", hc, "sphere", DUMMY, radius=hr, segments=28),
        shape_node("Bip001 Head Face", add(hc, (0, -0.01, hr * 0.55)), "roundedBox", DUMMY_FACE,
                   size=(hr * 1.3, hr * 1.5, hr * 0.9), radius=hr * 0.4),
        shape_node("Bip001 Head Mark Y", add(hc, (-hr * 0.99, 0, 0)), "cylinder", DUMMY_MARK_Y,
                   radius=hr * 0.38, height=0.006, axis=0),
        shape_node("Bip001 Head Mark K", add(hc, (-hr * 1.0, 0, 0)), "cylinder", DUMMY_MARK_K,
                   radius=hr * 0.2, height=0.008, axis=0),
        damage_region("Damage_Skull", "sphere", hc, radius=hr + 0.008),
    ]))

    # Arms: the upper arms and forearms hang in their joints between the held
    # hands and the held trunk.
    table = HAND_TABLE[a["skeleton"]]
    for s, sx in (("L", -1), ("R", 1)):
        sh, el, wr = b.shoulder[s], b.elbow[s], b.wrist[s]
        up_name, fo_name, ha_name = "Bip001 %s UpperArm" % s, "Bip001 %s Forearm" % s, "Bip001 %s Hand" % s
        up, _, _ = limb(up_name, sh, el, a["arm_r"], mass("UpperArm"),
                        cjoint("Bip001 Spine1", twist=(-45, 45), swing1=80, swing2=80))
        bones.append(up)
        fo_extra = [damage_region("Damage_Arms", "capsule", (0, -a["forearm"] * 0.5, 0), radius=a["arm_r"] * 0.9 + 0.008,
                                  height=a["forearm"] + 0.05)] if s == "L" else []
        fo, _, _ = limb(fo_name, el, wr, a["arm_r"] * 0.9, mass("Forearm"), hinge(up_name, (-150, 5)),
                        extra_children=fo_extra)
        bones.append(fo)
        # The hand's world rotation is the pose model's table turned by the
        # elbow angle; the mitt below it is modelled hanging (fingers down,
        # palm inwards) and turned into the bone's frame.
        theta = elbow_angle(el, wr)
        t0 = table[0] if s == "L" else table[1]
        hq = chain(R(theta, LEFT), t0)
        # Mitt space -> bone space. Both mitts take the left table's inverse:
        # the left one then hangs as modelled, and at the attraction points,
        # whose rotations both hands take, the right one shows the same
        # resting look as the left (mirrored at the second point).
        to_bone = qconj(table[0])
        palm = rotate(to_bone, (0, -0.07, 0))
        bones.append(node(ha_name, local(wr), hq, [
            rigidbody(mass("Hand"), True),
            {"type": "SphereCollider", "center": vec(palm), "radius": 0.045},
            cjoint(fo_name, twist=(-80, 80), swing1=80, swing2=80)], [
            node(ha_name + " Mitt", (0, 0, 0), to_bone, children=[
                shape_node(ha_name + " Palm", (0, -0.07, 0.0), "roundedBox", DUMMY, size=(0.035, 0.12, 0.085), radius=0.016),
                shape_node(ha_name + " Thumb", (0.0, -0.045, 0.05), "capsule", DUMMY, radius=0.013, height=0.06,
                           rotation=R(-30, RIGHT)),
                shape_node(ha_name + " Hinge", (0, 0, 0), "sphere", DUMMY_JOINT, radius=0.03),
            ] + ([node("HandPoint", (0, -0.07, 0))] if s == "L" else [])),
        ]))

    # Legs: thighs and calves hang in their joints between the held pelvis and
    # the held feet.
    for s in ("L", "R"):
        hj, kn, an = b.hipj[s], b.knee[s], b.ankle[s]
        th_name, ca_name, fo_name = "Bip001 %s Thigh" % s, "Bip001 %s Calf" % s, "Bip001 %s Foot" % s
        th, _, _ = limb(th_name, hj, kn, a["leg_r"], mass("Thigh"),
                        cjoint("Bip001 Pelvis", twist=(-20, 20), swing1=70, swing2=30))
        bones.append(th)
        ca_extra = [damage_region("Damage_Legs", "capsule", (0, -a["calf"] * 0.42, 0), radius=a["leg_r"] * 0.85 + 0.008,
                                  height=a["calf"] * 0.95)] if s == "L" else []
        ca, _, _ = limb(ca_name, kn, an, a["leg_r"] * 0.85, mass("Calf"), hinge(th_name, (-5, 150)),
                        extra_children=ca_extra)
        bones.append(ca)
        fl = a["foot"]
        bones.append(node(fo_name, local(an), None, [
            rigidbody(mass("Foot"), True),
            {"type": "BoxCollider", "center": vec((0, -a["ankle"] * 0.5, fl * 0.3)), "size": vec((0.1, a["ankle"], fl))},
            cjoint(ca_name, twist=(-20, 20), swing1=30, swing2=20)], [
            shape_node(fo_name + " Shape", (0, -a["ankle"] * 0.5 + 0.005, fl * 0.3), "roundedBox", DUMMY,
                       size=(0.095, a["ankle"] * 0.95, fl), radius=0.03),
            shape_node(fo_name + " Hinge", (0, 0, 0), "sphere", DUMMY_JOINT, radius=0.04),
        ] + ([node("FeetPoint", (0, -a["ankle"] * 0.3, fl * 0.75))] if s == "L" else [])))

    # Targets and attraction points of the hands.
    bones += hand_points(avatar, b)
    return node("Ragdoll", RAGDOLL_ORIGIN, None, children=bones), b


def elbow_angle(elbow, wrist):
    d = (0.0, wrist[1] - elbow[1], max(wrist[2] - elbow[2], 0.0))
    return angle_between(d, DOWN)


def hand_points(avatar, b):
    a = AVATARS[avatar]
    t0 = HAND_TABLE[a["skeleton"]][0]
    # Hand rotations the mitt should show at each point (mitt space, see
    # passenger_tree), turned into the pose model's world rotations.
    # Beside the knees: hanging, fingers a little forward, palm to the leg.
    behind_knees = chain(R(-20, RIGHT))
    # Under the thighs: palm up, fingers towards the middle (the right hand
    # takes this turned half round, so its fingers point inwards too).
    under_thighs = from_basis((0, 1, 0), (-1, 0, 0), (0, 0, 1))
    on_buckle = chain(R(-80, RIGHT), R(-60, UP))
    ra = hands_point("A", avatar)
    rb = hands_point("B", avatar)
    belt_free = (PASSENGER_X - 0.12, b.hip[1] + 0.12, b.hip[2] + 0.17)
    return [
        node("leftHandTarget", local(b.wrist["L"])),
        node("AttractivePoint", local((PASSENGER_X - 0.35, ra[0], ra[1])), qmul(behind_knees, t0)),
        node("AttractivePoint2", local((PASSENGER_X - 0.35, rb[0], rb[1])), qmul(under_thighs, t0)),
        node("leftHandTarget_BeltFree", local(belt_free), qmul(on_buckle, t0)),
    ]


def hands_point(scenario, avatar):
    """World (y, z) of the right hands parameter."""
    hx, hy = HANDS_RIGHT[(scenario, avatar)]
    y = HANDS_X_VALUES[0] + (HANDS_X_VALUES[1] - HANDS_X_VALUES[0]) * hx
    z = HANDS_Y_VALUES[0] + (HANDS_Y_VALUES[1] - HANDS_Y_VALUES[0]) * hy
    return y, z


MARK_REACH = 0.03   # how far a region's trigger reaches beyond its mark: contacts need no exact aim


def damage_region(name, shape, center, **sizes):
    """A region mark: a transparent mark mesh over the part (sizes are the
    mark's) and a somewhat larger trigger round it."""
    tex = "scenes/Textures/DamageMark"
    if shape == "sphere":
        col = {"type": "SphereCollider", "isTrigger": True, "radius": r4(sizes["radius"] + MARK_REACH)}
        m = mesh("sphere", MARK, radius=r4(sizes["radius"]), shader="Transparent", texture=tex)
    elif shape == "capsule":
        col = collider_capsule(sizes["radius"] + MARK_REACH, sizes["height"] + MARK_REACH * 2, (0, 0, 0))
        col["isTrigger"] = True
        m = mesh("capsule", MARK, radius=r4(sizes["radius"]), height=r4(sizes["height"]), shader="Transparent",
                 texture=tex)
    else:
        col = {"type": "BoxCollider", "isTrigger": True, "size": vec(sizes["size"])}
        m = mesh("roundedBox", MARK, size=vec(sizes["size"]), radius=0.05, shader="Transparent",
                 texture="scenes/Textures/DamageMark")
    return node(name, center, None, [col, m, {"type": "DamageVisualizer"}])


def pose_copy(n):
    """The stored pose: the bones, anchors and target nodes with their local
    poses (no meshes, no bodies) under "basePosition"."""
    keep = []
    for c in n.get("children", []):
        if c["name"].endswith((" Shape", " Hinge", " Neck", " Face", " Mitt", " Line", " Plate", " Shoulders")) or \
                c["name"].startswith(("Damage_", "Bip001 Head Mark")) or c["name"] in ("HandPoint", "FeetPoint", "BackPoint"):
            continue
        k = {"name": c["name"]}
        for key in ("position", "rotation"):
            if key in c:
                k[key] = c[key]
        sub_children = pose_copy(c)
        if sub_children:
            k["children"] = sub_children
        keep.append(k)
    return keep


# ---------------------------------------------------------------------------
# Seat belt
# ---------------------------------------------------------------------------
BELT_BONES = 13


def belt_path(b, front_y, front_z, wrap=0.55, lift=0.0):
    """Points across the lap from the left anchor to the right one: the middle
    part lies on the body at (front_y, front_z), the ends run back to the
    anchors at the seat's sides."""
    x0 = PASSENGER_X
    half = SEAT_WIDTH * 0.5 - 0.005
    anchor_y, anchor_z = CUSHION_TOP + 0.04, b.hip[2] - 0.06
    pts = []
    for i in range(BELT_BONES):
        t = -1.0 + 2.0 * i / (BELT_BONES - 1)
        at = abs(t)
        f = 1.0 if at <= wrap else 0.5 + 0.5 * math.cos(math.pi * (at - wrap) / (1.0 - wrap))
        y = anchor_y + (front_y - anchor_y) * f + lift * (1 - at * at)
        z = anchor_z + (front_z - anchor_z) * f + 0.02 * (1 - at * at) * f
        pts.append((x0 + half * t, y, z))
    return pts


def belt_shapes(avatar):
    a = AVATARS[avatar]
    b = Body(a)
    hy, hz = b.hip[1], b.hip[2]
    return {
        "Low": belt_path(b, hy + 0.11, hz + 0.30),        # on the thighs
        "Mid": belt_path(b, hy + 0.09, hz + 0.14),        # across the pelvis
        "Up": belt_path(b, hy + 0.16, hz + 0.17),         # over the belly, trunk bent
        "Up_2": belt_path(b, hy + 0.22, hz + 0.12),       # over the belly, trunk upright
    }


def chain_nodes(prefix, pts, visible):
    out = []
    n = len(pts)
    for i, p in enumerate(pts):
        prev = pts[max(i - 1, 0)]
        nxt = pts[min(i + 1, n - 1)]
        tx = norm(sub(nxt, prev))
        out_dir = norm((0.0, 0.0, 1.0))
        y = norm(cross(out_dir, tx)) if length(cross(out_dir, tx)) > 1e-6 else UP
        if y[1] < 0:
            y = mul(y, -1)
        z = cross(tx, y)
        q = from_basis(tx, y, z)
        comps = None
        children = None
        if visible:
            seg = length(sub(nxt, prev)) * 0.5 + 0.012
            comps = [mesh("box", BELT, size=(seg, 0.048, 0.006))]
            if i == n // 2:
                children = [shape_node("Buckle", (0, 0, 0.006), "roundedBox", BUCKLE, size=(0.075, 0.055, 0.012), radius=0.006)]
            if i == 3:
                children = [node("BeltPoint", (0, 0, 0.01))]
        out.append(node("%s_%02d" % (prefix, i), p, q, comps, children))
    return out


def belt_tree(avatar):
    shapes = belt_shapes(avatar)
    return node("SeatBelt", components=None, children=[
        node("A320_SeatBelt", children=chain_nodes("Belt", shapes["Mid"], True)),
        node("A320_SeatBelt_Up", children=chain_nodes("BeltUp", shapes["Up"], False)),
        node("A320_SeatBelt_Up_2", children=chain_nodes("BeltUp2", shapes["Up_2"], False)),
        node("A320_SeatBelt_Mid", children=chain_nodes("BeltMid", shapes["Mid"], False)),
        node("A320_SeatBelt_Low", children=chain_nodes("BeltLow", shapes["Low"], False)),
        shape_node("Belt_Anchor_L", (PASSENGER_X - SEAT_WIDTH * 0.5, CUSHION_TOP + 0.04, AVATARS[avatar]["hip"][2] - 0.06),
                   "roundedBox", METAL, size=(0.02, 0.05, 0.05), radius=0.008),
        shape_node("Belt_Anchor_R", (PASSENGER_X + SEAT_WIDTH * 0.5, CUSHION_TOP + 0.04, AVATARS[avatar]["hip"][2] - 0.06),
                   "roundedBox", METAL, size=(0.02, 0.05, 0.05), radius=0.008),
    ])


# ---------------------------------------------------------------------------
# Cameras
# ---------------------------------------------------------------------------
def look(eye, target):
    return look_rotation(sub(target, eye))


# (eye, target, turn): the view looks at the target, then turns by `turn`
# degrees about the vertical (positive to the screen's left, so the target
# moves right on screen). The main view's eye is the aspect adaptation's wide
# end; on narrower screens AdaptCamera moves it back and up.
PX = PASSENGER_X
CAM_MAIN = ((-0.849, 1.038, -6.053), (PX, 0.68, -5.86), 0.0)
CAM_BELT = ((PX - 0.98, 1.08, -5.80), (PX - 0.05, 0.60, -6.0), 0.0)
CAM_REPLAY_START = ((PX - 0.95, 0.72, -5.15), (PX, 0.80, -5.90), 0.0)
CAM_REPLAY_END = ((PX - 1.45, 1.12, -5.55), (PX, 0.78, -5.92), 0.0)
CAM_DAMAGE = ((PX - 1.60, 1.30, -5.35), (PX, 0.72, -5.92), 20.0)
CAM_DAMAGE_S = ((PX - 1.55, 1.22, -5.40), (PX, 0.75, -5.92), 22.0)


def view(eye, target, turn):
    return eye, qmul(R(turn, DOWN), look(eye, target))


def camera_nodes():
    anchor = lambda name, v, comps=None: node(name, view(*v)[0], view(*v)[1], comps)  # noqa: E731
    anchors = [
        anchor("Camera_Main_View", CAM_MAIN, [
            {"type": "AdaptCamera", "orig": [-0.849, 1.038, -6.053], "final": [-1.281, 1.162, -6.157]}]),
        anchor("Camera_Belt_View", CAM_BELT),
        anchor("Camera_Replay_View", CAM_REPLAY_END),
        anchor("Camera_Replay_View_Start", CAM_REPLAY_START),
        anchor("Camera_Replay_View_End", CAM_REPLAY_END),
        anchor("Camera_Damage_View", CAM_DAMAGE),
        anchor("Camera_Damage_ViewS", CAM_DAMAGE_S),
    ]
    manager = node("CameraManager", components=[{
        "type": "CameraManager",
        # The replay travel eases out; the shake is a damped wobble.
        "replayCamCurve": [[0, 0, 0, 0], [0.6, 0.85, 1.2, 1.2], [1, 1, 0, 0]],
        "quakeCamCurve": [[0, 0], [0.6, 0], [0.65, 0.012], [0.7, -0.01], [0.75, 0.008], [0.8, -0.006],
                          [0.87, 0.004], [0.93, -0.002], [1, 0]],
    }], children=anchors)
    cam = node("Main Camera", CAM_MAIN[0], view(*CAM_MAIN)[1], [
        {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.05, "farClipPlane": 120,
         "backgroundColor": [0.55, 0.72, 0.9, 1]}], tag="MainCamera")
    return manager, cam


# ---------------------------------------------------------------------------
# Scenes
# ---------------------------------------------------------------------------
def scenario_hands_limit(scenario, avatar):
    """The hands flag window around the right hands point, in the ragdoll frame."""
    y, z = hands_point(scenario, avatar)
    lz = z - RAGDOLL_ORIGIN[2]
    return [r4(lz - X_HANDS_WIDTH * 0.5), r4(lz + X_HANDS_WIDTH * 0.5)]


def ragdoll_manager(scenario, avatar):
    a = AVATARS[avatar]
    rm = {"type": "RagdollManager", "basePosition": "basePosition",
          "feetValues": list(FEET_VALUES), "backRotationValues": list(BACK_ROTATION[scenario]),
          "handsXValues": list(HANDS_X_VALUES), "handsYValues": list(HANDS_Y_VALUES),
          "displaceHandDown": 0.2, "displaceHandUp": 0.1,
          "xHandsLimit": scenario_hands_limit(scenario, avatar), "yHandsLimit": 0.96,
          "skeletonType": a["skeleton"]}
    return rm


def scene(avatar, scenario):
    name = "Altuvo_%s%s" % (avatar, "" if scenario == "A" else "_Alt")
    front_z = ROW_Z + (ROW_PITCH if scenario == "A" else ROW_PITCH_B)
    front_row = seat_row("Row_Front", front_z, True)
    # Rows further ahead fill the cabin up to the front bulkhead.
    further = [seat_row("Row_Front%d" % (k + 2), front_z + ROW_PITCH * (k + 1), False)
               for k in range(int((CABIN_Z[1] - 0.8 - front_z) / ROW_PITCH))]
    manager, cam = camera_nodes()
    passenger = {"name": "Ragdoll", "prefab": "Passenger" if avatar == "Male" else "Passenger_Female",
                 "components": [ragdoll_manager(scenario, avatar)]}
    base = {"name": "basePosition", "prefab": "Passenger_BasePosition" if avatar == "Male" else "Passenger_Female_BasePosition"}
    crash = node("CrashManager", components=[
        {"type": "CrashManager"},
        {"type": "ReplayManager", "otherTransforms": ["Outside/Hills"]},
    ], children=[passenger])
    regions = ["Ragdoll/Bip001 Head/Damage_Skull", "Ragdoll/Bip001 L Forearm/Damage_Arms",
               "Ragdoll/Bip001 Pelvis/Damage_Abdomen", "Ragdoll/Bip001 L Calf/Damage_Legs"]
    game = node("GameManager", components=[{
        "type": "GameManager",
        "hills": "Outside/Hills", "sky": "Outside/Sky",
        # Shaking amplitude of the landscape after the impact: a hard jolt
        # that dies away as the aircraft skids to a halt.
        "crashCurve": [[0, 1, 0, 0], [0.15, 0.8], [0.4, 0.35], [0.7, 0.12], [1, 0, 0, 0]],
        "crash": "Sounds/Plane_Crash", "planeCruise": "Sounds/Plane_Cruise",
        "SloMo_In": "Sounds/SloMo_In", "SloMo_Out": "Sounds/SloMo_Out", "slomoSound": "Sounds/SloMo_Loop",
        "frontSeatColliders": front_seat_nodes("Row_Front"),
        "bloodLimbs": ["CrashManager/" + r for r in regions],
        "shader": "Unlit",
        "crashTime": 2.0,
    }])
    handles = node("RagDollGUI", components=[{
        "type": "RagDollGUI", "feetPoint": RAGDOLL_PATH + "Bip001 L Foot/FeetPoint",
        "backPoint": RAGDOLL_PATH + "Bip001 Spine1/BackPoint",
        "handPoint": RAGDOLL_PATH + "Bip001 L Hand/Bip001 L Hand Mitt/HandPoint",
        "beltPoint": "SeatBelt/A320_SeatBelt/Belt_03/BeltPoint", "goDownBelt": True}])
    belt = {"name": "SeatBelt", "prefab": "SeatBelt" if avatar == "Male" else "SeatBelt_Female",
            "components": [{"type": "BeltManager"}]}
    light = node("Key Light", (0, 3, -6), chain(R(125, UP), R(42, RIGHT)), [
        {"type": "Light", "color": [1.0, 0.97, 0.92, 1], "intensity": 0.95,
         "ambientColor": [0.42, 0.43, 0.47, 1]}])
    nodes = [cam, manager, light, {"name": "Cabin", "prefab": "Cabin"}, front_row] + further + [
             {"name": "Outside", "prefab": "Outside"}, game, handles, crash, base, belt]
    return name, {"name": name, "nodes": nodes}


# ---------------------------------------------------------------------------
# Prefab variants as overrides
# ---------------------------------------------------------------------------
def diff_overrides(base, variant, path="", out=None):
    """Overrides that turn `base` into `variant` (same structure, other numbers)."""
    if out is None:
        out = {}
    keys = {}
    for k in ("position", "rotation", "scale"):
        if base.get(k) != variant.get(k):
            keys[k] = variant.get(k, [0, 0, 0])
    comps = []
    bc = {c["type"]: c for c in base.get("components", [])}
    for c in variant.get("components", []):
        old = bc.get(c["type"], {})
        changed = {f: v for f, v in c.items() if f != "type" and old.get(f) != v}
        if changed:
            changed["type"] = c["type"]
            comps.append(changed)
    if comps:
        keys["components"] = comps
    if keys and path:
        out[path] = keys
    assert [c["name"] for c in base.get("children", [])] == [c["name"] for c in variant.get("children", [])], path
    for bc_, vc in zip(base.get("children", []), variant.get("children", [])):
        diff_overrides(bc_, vc, (path + "/" if path else "") + bc_["name"], out)
    return out


def variant_prefab(name, base_prefab, base, variant):
    ov = diff_overrides(base, variant)
    out = {"name": base["name"], "prefab": base_prefab}
    root_keys = {}
    for k in ("position", "rotation"):
        if base.get(k) != variant.get(k):
            root_keys[k] = variant.get(k)
    out.update(root_keys)
    if ov:
        out["overrides"] = ov
    return out


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    write(os.path.join(PREFABS, "Seat.json"), seat_prefab())
    write(os.path.join(PREFABS, "Cabin.json"), cabin_prefab())
    write(os.path.join(PREFABS, "Outside.json"), node("Outside", children=list(scenery_nodes())))
    male, _ = passenger_tree("Male")
    female, _ = passenger_tree("Female")
    write(os.path.join(PREFABS, "Passenger.json"), male)
    write(os.path.join(PREFABS, "Passenger_Female.json"), variant_prefab("Passenger_Female", "Passenger", male, female))
    base_m = {"name": "basePosition", "position": male["position"], "children": pose_copy(male)}
    base_f = {"name": "basePosition", "position": female["position"], "children": pose_copy(female)}
    write(os.path.join(PREFABS, "Passenger_BasePosition.json"), base_m)
    write(os.path.join(PREFABS, "Passenger_Female_BasePosition.json"),
          variant_prefab("Passenger_Female_BasePosition", "Passenger_BasePosition", base_m, base_f))
    belt_m, belt_f = belt_tree("Male"), belt_tree("Female")
    write(os.path.join(PREFABS, "SeatBelt.json"), belt_m)
    write(os.path.join(PREFABS, "SeatBelt_Female.json"), variant_prefab("SeatBelt_Female", "SeatBelt", belt_m, belt_f))
    for avatar in ("Male", "Female"):
        for scenario in ("A", "B"):
            name, doc = scene(avatar, scenario)
            write(os.path.join(SCENES, name + ".json"), doc)
    # The safety briefing: the same cabin with the cabin crew (make_briefing.py).
    import make_briefing
    make_briefing.write_all()
    report()


def report():
    """Prints the numbers that must agree with the pose model."""
    for avatar in ("Male", "Female"):
        a = AVATARS[avatar]
        b = Body(a)
        arm = length(sub(b.shoulder["L"], b.wrist["L"])) * 0.88
        print("%s: armLength %.3f knee %s" % (avatar, arm, vec(b.knee["L"])))
        for scenario in ("A", "B"):
            lo, hi = BACK_ROTATION[scenario]
            sp = R(lo, LEFT)
            sp1 = R(1.5 * lo, LEFT)
            d = a["head_d"] if scenario == "B" else 0.0
            hq = R(1.2 * (lo - d), LEFT)
            anchor = add(b.spine, rotate(sp, (0, a["spine"], 0)))
            shoulder = add(anchor, rotate(sp1, (0, a["shoulder_up"], 0)))
            neck = add(anchor, rotate(sp1, (0, a["spine1"], 0)))
            head = add(neck, rotate(hq, (0, a["neck"], 0.02)))
            y, z = hands_point(scenario, avatar)
            u = (0, y - shoulder[1], z - shoulder[2])
            print("  %s: bent shoulder %s head %s front %.3f; hands (%.3f, %.3f) reach %.3f window %s" % (
                scenario, vec(shoulder[1:]), vec(head[1:]), head[2] + a["head_r"], y, z, length(u),
                scenario_hands_limit(scenario, avatar)))


if __name__ == "__main__":
    main()
