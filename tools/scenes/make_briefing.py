"""Writes the safety briefing scene (content/scenes/Briefing.json) and the
cabin-crew face mesh (content/Models/CrewFace.gltf). make_scenes.py calls
write_all() after the game scenes; the cabin, the seats and the light are the
game scenes' own.

The figure stands in the aisle facing the rear (the passengers). Its node
tree is joints (no meshes) with shape children, like the passenger; the
poses it takes are copies of that tree under "CrewPoses" (names, positions
and rotations only), one per pose, which SafetyBriefing turns into the
HierarchyPoses of the figure.
"""
import base64
import copy
import json
import math
import os
import struct

import make_scenes as ms
from geom import DOWN, FORWARD, IDENTITY, LEFT, RIGHT, UP, R, add, chain, qmul, sub  # noqa: F401

ROOT = ms.ROOT
MODELS = os.path.join(ROOT, "content", "Models")

# ---------------------------------------------------------------------------
# Colours: the passenger's grey body and dark hinges, a navy uniform
# ---------------------------------------------------------------------------
UNIFORM = [0.14, 0.20, 0.38, 1]
UNIFORM_DARK = [0.10, 0.14, 0.27, 1]
SCARF = [0.78, 0.16, 0.16, 1]
FACE_DARK = [0.09, 0.09, 0.11, 1]
EYE_WHITE = [0.96, 0.96, 0.95, 1]
MASK = [0.95, 0.78, 0.12, 1]
TUBE = [0.88, 0.90, 0.92, 1]

# ---------------------------------------------------------------------------
# Placement
# ---------------------------------------------------------------------------
AISLE_X = ms.PASSENGER_X - 0.95
CREW_Z = ms.ROW_Z + 3.0            # two rows ahead of the passenger's
CREW_TURN = R(180, UP)             # facing the rear
FRONT_Z = ms.ROW_Z + ms.ROW_PITCH  # the row in front (scenario A spacing)

# Figure lengths (metres)
HIP_Y = 0.93
HIP_HALF = 0.09
THIGH, CALF = 0.44, 0.42
SPINE = 0.50                        # pelvis joint to the neck
SHOULDER_HALF, SHOULDER_UP = 0.19, 0.46
UPPER_ARM, FOREARM = 0.29, 0.26
NECK = 0.09
HEAD_R = 0.11
ARM_R, LEG_R = 0.042, 0.062

# Face (in the face node's frame: at the front of the head, +z out of the face)
EYE_X, EYE_Y, EYE_R = 0.040, 0.022, 0.021
MOUTH_Y = -0.045


def n(name, position=None, rotation=None, components=None, children=None, **extra):
    return ms.node(name, position, rotation, components, children, **extra)


def shape(name, position, kind, color, rotation=None, **fields):
    return ms.shape_node(name, position, kind, color, rotation, **fields)


def limb_shapes(prefix, length, radius, color):
    """A capsule running down -y from the joint, and a dark ball at the joint."""
    return [shape(prefix + "_Shape", (0, -length * 0.5, 0), "capsule", color, radius=radius,
                  height=length + radius * 1.2, segments=16),
            shape(prefix + "_Hinge", (0, 0, 0), "sphere", ms.DUMMY_JOINT, radius=radius * 1.12, segments=12)]


def arm(side, sx):
    hand = n("Hand_" + side, (0, -FOREARM, 0), children=[
        shape("Hand_%s_Shape" % side, (0, -0.045, 0), "sphere", ms.DUMMY, radius=0.045, segments=14)])
    elbow = n("Elbow_" + side, (0, -UPPER_ARM, 0), children=limb_shapes("Forearm_" + side, FOREARM, ARM_R * 0.9, ms.DUMMY) + [hand])
    return n("Shoulder_" + side, (sx * SHOULDER_HALF, SHOULDER_UP, 0),
             children=limb_shapes("UpperArm_" + side, UPPER_ARM, ARM_R * 1.15, UNIFORM) + [elbow])


def leg(side, sx):
    foot = n("Foot_" + side, (0, -CALF, 0), children=[
        shape("Shoe_%s" % side, (0, -0.035, 0.06), "roundedBox", UNIFORM_DARK, size=(0.09, 0.07, 0.24), radius=0.03, segments=12)])
    knee = n("Knee_" + side, (0, -THIGH, 0), children=limb_shapes("Calf_" + side, CALF, LEG_R * 0.8, ms.DUMMY) + [foot])
    return n("Hip_" + side, (sx * HIP_HALF, 0, 0), children=limb_shapes("Thigh_" + side, THIGH, LEG_R, UNIFORM) + [knee])


def head():
    eyes = []
    for side, sx in (("R", 1), ("L", -1)):
        eyes.append(n("Eye_" + side, (sx * EYE_X, EYE_Y, -0.008), children=[
            shape("Eye_%s_Ball" % side, (0, 0, 0), "sphere", EYE_WHITE, radius=EYE_R, segments=16),
            shape("Eye_%s_Pupil" % side, (0, 0, EYE_R * 0.8), "sphere", FACE_DARK, radius=EYE_R * 0.45, segments=12)]))
    face = n("Face", (0, 0, 0), components=[{"type": "MeshRenderer", "gltf": "Models/CrewFace", "color": FACE_DARK}])
    face_root = n("FaceRoot", (0, 0.12, HEAD_R * 0.97), children=[face] + eyes + [n("LookRef", (0, 0, 0.2))])
    # "Nod" carries the talking nod (AutoMouth turns it on top of its last
    # turn; SafetyBriefing puts it back to rest every frame, as an animated
    # skeleton would be).
    return n("Head", (0, NECK, 0), children=[n("Nod", children=[
        shape("Head_Shape", (0, 0.12, 0), "sphere", ms.DUMMY_FACE, radius=HEAD_R, segments=24),
        # The calibration marks of the passenger's head, one on each side.
        shape("Head_Mark_R", (HEAD_R * 0.98, 0.13, 0), "cylinder", ms.DUMMY_MARK_Y, R(90, FORWARD),
              radius=0.032, height=0.006, segments=16),
        shape("Head_Mark_L", (-HEAD_R * 0.98, 0.13, 0), "cylinder", ms.DUMMY_MARK_Y, R(90, FORWARD),
              radius=0.032, height=0.006, segments=16),
        # The crew cap.
        shape("Cap", (0, 0.215, -0.005), "cylinder", UNIFORM, R(-8, RIGHT), radius=0.085, height=0.05, segments=24),
        shape("Cap_Band", (0, 0.195, -0.005), "cylinder", SCARF, R(-8, RIGHT), radius=0.087, height=0.012, segments=24),
        face_root])])


def figure():
    neck = n("Neck", (0, SPINE, 0), children=[
        shape("Neck_Shape", (0, 0.05, 0), "cylinder", ms.DUMMY, radius=0.045, height=0.11, segments=14),
        shape("Scarf", (0, 0.0, 0.03), "roundedBox", SCARF, R(-15, RIGHT), size=(0.16, 0.06, 0.1), radius=0.02, segments=12),
        head()])
    spine = n("Spine", (0, 0.0, 0), children=[
        shape("Torso_Shape", (0, 0.27, 0), "roundedBox", UNIFORM, size=(0.36, 0.46, 0.21), radius=0.07, segments=18),
        shape("Badge", (0.09, 0.38, 0.106), "box", ms.DUMMY_MARK_Y, size=(0.06, 0.015, 0.004)),
        neck, arm("R", 1), arm("L", -1)])
    pelvis = n("Pelvis", (0, HIP_Y, 0), children=[
        shape("Skirt_Shape", (0, -0.08, 0), "roundedBox", UNIFORM_DARK, size=(0.34, 0.24, 0.22), radius=0.06, segments=18),
        spine, leg("R", 1), leg("L", -1)])
    return n("CabinCrew", (AISLE_X, 0, CREW_Z), CREW_TURN, children=[pelvis])


# ---------------------------------------------------------------------------
# Poses: local rotations of joints by name (degrees about an axis of the
# joint's parent frame); every other node keeps its authored pose.
# The figure faces +z in its own frame; a positive turn about RIGHT bends
# a bone hanging down (-y) backwards, a negative one swings it forward.
# ---------------------------------------------------------------------------
POSES = [
    ("Standing", {
        "Shoulder_R": R(6, FORWARD), "Shoulder_L": R(-6, FORWARD),
        "Elbow_R": R(-12, RIGHT), "Elbow_L": R(-12, RIGHT)}),
    # Pointing up at the panel above the seats (on her left as she faces the rear).
    ("Pointing", {
        "Shoulder_L": chain(R(-150, RIGHT), R(-25, FORWARD)), "Elbow_L": R(-10, RIGHT),
        "Shoulder_R": R(6, FORWARD), "Elbow_R": R(-20, RIGHT), "Head": chain(R(-12, RIGHT), R(18, UP))}),
    # Both arms out towards the exits on either side.
    ("Exits", {
        "Shoulder_R": chain(R(-70, RIGHT), R(55, FORWARD)), "Shoulder_L": chain(R(-70, RIGHT), R(-55, FORWARD)),
        "Elbow_R": R(-10, RIGHT), "Elbow_L": R(-10, RIGHT)}),
    # Scenario A: hands on the seat back in front, one over the other, head
    # against them, knees bent a little.
    ("BraceA", {
        "Spine": R(50, RIGHT), "Neck": R(15, RIGHT), "Head": R(10, RIGHT),
        "Shoulder_R": chain(R(-120, RIGHT), R(8, FORWARD)), "Shoulder_L": chain(R(-120, RIGHT), R(-8, FORWARD)),
        "Elbow_R": R(-60, RIGHT), "Elbow_L": R(-60, RIGHT),
        "Hip_R": R(-15, RIGHT), "Hip_L": R(-15, RIGHT), "Knee_R": R(20, RIGHT), "Knee_L": R(20, RIGHT)}),
    # Scenario B: no seat within reach: folded forward, head down to the
    # knees, hands holding the legs.
    ("BraceB", {
        "Spine": R(80, RIGHT), "Neck": R(20, RIGHT), "Head": R(10, RIGHT),
        "Shoulder_R": chain(R(-65, RIGHT), R(6, FORWARD)), "Shoulder_L": chain(R(-65, RIGHT), R(-6, FORWARD)),
        "Elbow_R": R(-10, RIGHT), "Elbow_L": R(-10, RIGHT),
        "Hip_R": R(-30, RIGHT), "Hip_L": R(-30, RIGHT), "Knee_R": R(40, RIGHT), "Knee_L": R(40, RIGHT)}),
]


def pose_tree(tree, turns):
    """A copy of the figure's descendants with names and local poses only."""
    out = []
    for c in tree.get("children", []):
        q = turns.get(c["name"])
        d = {"name": c["name"], "position": c.get("position", [0, 0, 0])}
        if q is not None:
            d["rotation"] = ms.rot(q)
        elif "rotation" in c:
            d["rotation"] = c["rotation"]
        kids = pose_tree(c, turns)
        if kids:
            d["children"] = kids
        out.append(d)
    return out


def apply_pose(tree, turns):
    """The figure itself in a pose (its authored pose is the first one)."""
    for c in tree.get("children", []):
        if c["name"] in turns:
            c["rotation"] = ms.rot(turns[c["name"]])
        apply_pose(c, turns)


# ---------------------------------------------------------------------------
# Oxygen masks: under the service panel over the passenger's row and the row
# in front, hidden until they drop; each hangs on a tube from its anchor.
# ---------------------------------------------------------------------------
PANEL_Y = ms.BIN_Y - 0.04          # underside of the passenger service unit
MASK_XS = (1.02, 1.32, 1.62)
MASK_ROWS = (ms.ROW_Z + 0.52, FRONT_Z + 0.52)
MASK_DROP = 0.48                   # metres below the panel, hanging


def masks():
    anchors, hanging, tubes = [], [], []
    k = 0
    for z in MASK_ROWS:
        for x in MASK_XS:
            # The anchor's right axis points down, out of the panel; the
            # mask's tube end points up: the cable leaves and enters vertically.
            anchors.append(n("Anchor_%d" % k, (x, PANEL_Y, z), R(-90, FORWARD)))
            sway = 0.06 if k % 2 == 0 else -0.05
            hanging.append(n("Mask_%d" % k, (x + sway, PANEL_Y - 0.02, z - 0.04), active=False, children=[
                shape("Mask_%d_Cup" % k, (0, -0.045, 0), "sphere", MASK, radius=0.05, segments=16,
                      ) | {"scale": [1.0, 0.8, 0.75]},
                shape("Mask_%d_Rim" % k, (0, -0.075, 0.0), "cylinder", [0.98, 0.98, 0.96, 1], radius=0.048, height=0.012,
                      segments=16),
                shape("Mask_%d_Strap" % k, (0, -0.05, -0.03), "box", [0.95, 0.95, 0.93, 1], size=(0.11, 0.008, 0.004)),
                n("TubeEnd", (0, 0.0, 0), R(90, FORWARD))]))
            tubes.append(n("Tube_%d" % k, active=False, components=[
                {"type": "MeshRenderer", "color": TUBE},
                {"type": "BezierPath", "start": "Masks/Anchors/Anchor_%d" % k, "end": "Masks/Hanging/Mask_%d/TubeEnd" % k,
                 "distanceMultiplier": 0.25, "resolution": 14, "gravityMultiplier": 0.07,
                 "minGravityDistance": 0.05, "maxGravityDistance": 0.5},
                {"type": "WireGenerator", "sides": 8, "radius": 0.006, "updateInRealtime": True}]))
            k += 1
    return n("Masks", children=[n("Anchors", children=anchors), n("Hanging", children=hanging), n("Tubes", children=tubes)])


# ---------------------------------------------------------------------------
# Camera shots and the aisle path
# ---------------------------------------------------------------------------
HEAD_AT = (AISLE_X, 1.62, CREW_Z)
SHOTS = {
    "Shot_Aisle": ((AISLE_X, 1.5, ms.ROW_Z - 3.2), (AISLE_X, 1.45, CREW_Z), 60),
    "Shot_Close": ((AISLE_X - 0.25, 1.6, CREW_Z - 1.35), HEAD_AT, 40),
    "Shot_Masks": ((AISLE_X + 0.25, 1.5, ms.ROW_Z - 0.75), (1.3, 1.3, (MASK_ROWS[0] + MASK_ROWS[1]) * 0.5), 55),
    # From over the far side's seats, ahead of her on her right: the brace in three-quarter view.
    "Shot_Side": ((AISLE_X - 1.45, 1.6, CREW_Z - 1.35), (AISLE_X, 0.95, CREW_Z + 0.1), 55),
    "Shot_Wide": ((AISLE_X - 0.15, 1.7, ms.ROW_Z - 1.6), (AISLE_X + 0.2, 1.2, CREW_Z), 52),
}
AISLE_PATH = [(AISLE_X + 0.05, 1.45, ms.ROW_Z - 3.6), (AISLE_X - 0.05, 1.5, ms.ROW_Z - 2.2),
              (AISLE_X + 0.05, 1.55, ms.ROW_Z - 0.8), (AISLE_X - 0.1, 1.58, CREW_Z - 1.9)]


def shots():
    out = []
    for name, (eye, target, fov) in SHOTS.items():
        out.append(n(name, eye, ms.look(eye, target), [
            {"type": "CameraShot", "fieldOfView": fov, "nearClipPlane": 0.05, "farClipPlane": 120}]))
    path_nodes = []
    for i, p in enumerate(AISLE_PATH):
        nxt = AISLE_PATH[min(i + 1, len(AISLE_PATH) - 1)]
        look_at = HEAD_AT if i >= len(AISLE_PATH) - 2 else add(nxt, (0, 0, 1.0))
        path_nodes.append(n("Aisle_%d" % i, p, ms.look(p, look_at), [{"type": "CameraPathNode"}]))
    path = n("AislePath", components=[
        {"type": "CameraPath", "target": "Shots/Shot_Aisle", "stepsNum": 40, "transition": 3}], children=path_nodes)
    return n("Shots", children=out + [path])


# ---------------------------------------------------------------------------
# The retained interface: the pop-up with skip and replay, the pause panel,
# the fade. Labels carry localisation keys; SafetyBriefing fills them in.
# ---------------------------------------------------------------------------
def rect(anchor_min, anchor_max, pivot=(0.5, 0.5), pos=(0, 0), size=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def label(name, key, font, color="#FFFFFFFF", r=None):
    return n(name, components=[r or rect((0, 0), (1, 1)), {"type": "Text", "text": key, "fontSize": font, "alignment": 4,
                                                         "color": color}])


def button(name, key, anchor, size, color, on_click):
    return n(name, components=[rect(anchor, anchor, (0.5, 0.5), (0, 0), size), {"type": "Image", "color": color},
                               {"type": "Button", "onClick": on_click}],
             children=[label(name + "Label", key, 26)])


def briefing_call(method):
    return [{"target": "Briefing", "component": "SafetyBriefing", "method": method}]


def pause_call(on):
    return [{"target": "Canvas", "component": "PauseManager", "method": "SetPause", "argument": on}]


LABELS = []


def ui():
    controls = n("Controls", components=[
        rect((1, 1), (1, 1), (1, 1), (-24, -24), (420, 150)),
        {"type": "Image", "color": "#14233AE0"}, {"type": "CanvasGroup"},
        {"type": "Animator", "controller": "Animators/Panel"},
        {"type": "Menu", "autoAlign": False, "backButton": "./Pause"}],
        children=[
            label("ControlsTitle", "BriefingUI/Title", 26, "#FFD23AFF", rect((0, 1), (1, 1), (0.5, 1), (0, -8), (0, 40))),
            button("Skip", "BriefingUI/Skip", (0.19, 0.36), (120, 64), "#B5485DFF", briefing_call("Finish")),
            button("Replay", "BriefingUI/Replay", (0.5, 0.36), (120, 64), "#3D7BD9FF", briefing_call("Replay")),
            button("Pause", "BriefingUI/Pause", (0.81, 0.36), (120, 64), "#2E6E5BFF", pause_call(True)),
        ])
    pause = n("PausePanel", components=[
        rect((0, 0), (1, 1)), {"type": "Image", "color": "#000000B0"}, {"type": "CanvasGroup"},
        {"type": "Animator", "controller": "Animators/Panel", "unscaledTime": True},
        {"type": "Menu", "autoAlign": True, "backButton": "./Resume"}],
        children=[
            label("PauseTitle", "BriefingUI/Paused", 52, "#FFD23AFF", rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 110), (0, 80))),
            button("Resume", "BriefingUI/Resume", (0.5, 0.5), (300, 80), "#2E9E5BFF", pause_call(False)),
            button("SkipPaused", "BriefingUI/Skip", (0.5, 0.5), (300, 80), "#B5485DFF", briefing_call("Finish")),
        ])
    # The second button of the pause panel sits under the first.
    pause["children"][2]["components"][0]["anchoredPosition"] = [0, -100]
    for b in (pause["children"][1], pause["children"][2]):
        b["children"][0]["components"][1]["fontSize"] = 34
    fade = n("Fade", components=[rect((0, 0), (1, 1)), {"type": "Image", "color": "#030303FF"},
                                 {"type": "CanvasGroup", "alpha": 1}, {"type": "UIScreenFade", "fadeTime": 0.8,
                                                                       "fadeColor": "#030303FF"}])
    canvas = n("Canvas", components=[
        {"type": "Canvas", "scaleMode": 1, "referenceResolution": [1280, 720], "matchWidthOrHeight": 1},
        {"type": "MenuManager", "startMenu": "Canvas/Controls"},
        {"type": "PauseManager", "pausePlayingAudiosources": True, "pauseOnLostFocus": True, "resumeOnGainFocus": False,
         "allowFocusControlInEditor": True,
         "onPause": [{"target": "Canvas", "component": "MenuManager", "method": "ShowPopupMenu", "node": "Canvas/PausePanel"}],
         "onResume": [{"target": "Canvas", "component": "MenuManager", "method": "HidePopupMenu"}]}],
        children=[controls, pause, fade])
    labels = []

    def collect(t, path):
        for c in t.get("children", []):
            p = path + "/" + c["name"]
            if any(comp["type"] == "Text" for comp in c.get("components", [])):
                labels.append(p)
            collect(c, p)
    collect(canvas, "Canvas")
    return canvas, labels


# ---------------------------------------------------------------------------
# The far side of the aisle: the game's cameras never look there, so the
# cabin prefab stops at the aisle; the briefing looks down the aisle and
# mirrors the wall, the bins and the seats across it.
# ---------------------------------------------------------------------------
def mirrored(tree, top=True):
    out = copy.deepcopy(tree)
    if "position" in out:
        x = out["position"][0]
        out["position"][0] = ms.r4(2 * AISLE_X - x if top else -x)
    out["name"] = out["name"] + ("_Far" if top else "")
    out["children"] = [mirrored(c, False) for c in out.get("children", [])]
    if not out["children"]:
        del out["children"]
    return out


def far_side():
    cabin = ms.cabin_prefab()
    parts = [c for c in cabin["children"] if c["name"] in ("SideWall", "OverheadBins", "PassengerServiceUnit")]
    far = []
    for part in parts:
        if "children" in part and "position" not in part:
            far.append(ms.node(part["name"] + "_Far", children=[mirrored(c) for c in part["children"]]))
        else:
            far.append(mirrored(part))
    rows = [ms.ROW_Z - ms.ROW_PITCH * k for k in range(0, 6)]
    rows += [FRONT_Z + ms.ROW_PITCH * k for k in range(0, int((ms.CABIN_Z[1] - 0.8 - FRONT_Z) / ms.ROW_PITCH) + 1)]
    seats = []
    for r, z in enumerate(rows):
        for i in range(3):
            x = 2 * AISLE_X - (ms.PASSENGER_X + ms.SEAT_SPACING * i)
            seats.append({"name": "FarRow%d_Seat%d" % (r, i + 1), "prefab": "Seat", "position": ms.vec((x, 0, z))})
    far.append(ms.node("FarSeats", children=seats))
    return ms.node("CabinFarSide", static=True, children=far)


# ---------------------------------------------------------------------------
# The scene
# ---------------------------------------------------------------------------
STEPS = [
    # (text key, pose, shot, cut)   "{S}" stands for the scenario's letter
    ("Briefing/Welcome", "Standing", "Shot_Aisle", True),
    ("Briefing/Belt", "Standing", "Shot_Close", False),
    ("Briefing/Oxygen", "Pointing", "Shot_Masks", True),
    ("Briefing/Brace{S}", "Brace{S}", "Shot_Side", False),
    ("Briefing/Exits", "Exits", "Shot_Wide", False),
]


def briefing_scene():
    fig = figure()
    first = dict(POSES)["Standing"]
    pose_sources = n("CrewPoses", active=False, children=[n(name, children=pose_tree(fig, turns)) for name, turns in POSES])
    apply_pose(fig, first)
    head_path = "CabinCrew/Pelvis/Spine/Neck/Head"
    face_path = head_path + "/Nod/FaceRoot"
    # The voice, the mouth and the eyes live on the head.
    head_node = fig
    for part in head_path.split("/")[1:]:
        head_node = next(c for c in head_node["children"] if c["name"] == part)
    head_node["components"] = [
        {"type": "AudioSource", "playOnAwake": False},
        {"type": "MessageSequencer", "preferLocal": True, "useLocalizetionManagerLanguage": False},
        {"type": "SoundAnalyzer"},
        {"type": "AutoMouth", "skinnedMesh": face_path + "/Face", "aBlendShapeIndex": 1, "oBlendShapeIndex": 2,
         "maxVolume": 1.0, "smoothFactor": 18.0, "talkNod": True, "headBone": head_path + "/Nod", "nodIntensity": 6.0},
        {"type": "Eyes", "leftEye": face_path + "/Eye_L", "rightEye": face_path + "/Eye_R", "lookRef": face_path + "/LookRef",
         "skinnedMeshRenderer": face_path + "/Face", "blinkBlendId": 0, "blinkRange": [0, 100],
         "blinkDurationRange": [2.5, 4.5], "blinkDuration": 0.16, "maxOffset": 6.0,
         "offsetSightChangeDuration": [0.8, 1.8]},
    ]
    canvas, labels = ui()
    manager_cam = n("Main Camera", SHOTS["Shot_Aisle"][0], ms.look(SHOTS["Shot_Aisle"][0], SHOTS["Shot_Aisle"][1]), [
        {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.05, "farClipPlane": 120,
         "backgroundColor": [0.55, 0.72, 0.9, 1]}], tag="MainCamera")
    director = n("Director", components=[{
        "type": "CameraDirector", "controlledCamera": "Main Camera", "defaultPlace": "Shots/Shot_Aisle",
        "swapTime": 1.4, "midPush": True, "midPushIntensity": 0.25, "updateInLateStep": True}])
    briefing = n("Briefing", components=[
        {"type": "SafetyBriefing",
         "lineKeys": [s[0] for s in STEPS], "linePoses": [s[1] for s in STEPS],
         "lineShots": ["Shots/" + s[2] for s in STEPS], "lineCuts": [1 if s[3] else 0 for s in STEPS],
         "masksLine": 2, "pathLine": 0, "speakerKey": "BriefingUI/Speaker",
         "director": "Director", "aislePath": "Shots/AislePath", "speaker": head_path,
         "poseSources": "CrewPoses", "figure": "CabinCrew",
         "masks": ["Masks/Hanging/Mask_%d" % k for k in range(len(MASK_XS) * len(MASK_ROWS))],
         "tubes": ["Masks/Tubes/Tube_%d" % k for k in range(len(MASK_XS) * len(MASK_ROWS))],
         "maskDrop": MASK_DROP, "fade": "Canvas/Fade", "labels": labels, "menuScene": "Empty"},
        {"type": "SubtitleManager"},
        {"type": "HierarchyPoses", "rootTransform": "CabinCrew", "animationDuration": 0.9}])
    front = ms.seat_row("Row_Front", FRONT_Z, False)
    further = [ms.seat_row("Row_Front%d" % (k + 2), FRONT_Z + ms.ROW_PITCH * (k + 1), False)
               for k in range(int((ms.CABIN_Z[1] - 0.8 - FRONT_Z) / ms.ROW_PITCH))]
    light = n("Key Light", (0, 3, -6), chain(R(125, UP), R(42, RIGHT)), [
        {"type": "Light", "color": [1.0, 0.97, 0.92, 1], "intensity": 0.95, "ambientColor": [0.42, 0.43, 0.47, 1]}])
    nodes = [manager_cam, light, {"name": "Cabin", "prefab": "Cabin"}, front] + further + [
        {"name": "Outside", "prefab": "Outside"}, far_side(), fig, pose_sources, masks(), shots(), director, canvas, briefing]
    return {"name": "Briefing", "nodes": nodes}


# ---------------------------------------------------------------------------
# The face mesh: eyelids and mouth, one dark mesh with three blend shapes
# ("blink" drops the lids over the eyes, "a" opens the mouth, "o" rounds it)
# ---------------------------------------------------------------------------
def face_mesh():
    verts, tris = [], []
    shapes = {"blink": [], "a": [], "o": []}

    def vertex(p, blink=(0, 0, 0), a=(0, 0, 0), o=(0, 0, 0)):
        verts.append(p)
        shapes["blink"].append(blink)
        shapes["a"].append(a)
        shapes["o"].append(o)
        return len(verts) - 1

    def both(i, j, k):
        tris.extend([i, j, k, i, k, j])   # seen from either side

    # Lids: a strip above each eye (a brow while open) whose lower edge
    # comes down over the eye on a blink.
    steps = 8
    lid_z = 0.017
    for sx in (1, -1):
        top, bottom = [], []
        for s in range(steps + 1):
            u = s / steps * 2 - 1                     # -1..1 across the eye
            x = sx * EYE_X + u * EYE_R * 1.25
            arch = (1 - u * u) * 0.006
            y_top = EYE_Y + EYE_R * 1.35 + arch
            y_bottom = y_top - 0.007
            closed = EYE_Y - EYE_R * 0.55 - (1 - u * u) * 0.008
            top.append(vertex((x, y_top, lid_z)))
            bottom.append(vertex((x, y_bottom, lid_z + 0.002), blink=(0, closed - y_bottom, 0)))
        for s in range(steps):
            both(top[s], bottom[s], top[s + 1])
            both(top[s + 1], bottom[s], bottom[s + 1])
    # Mouth: a closed thin ellipse round a centre.
    ring = 20
    half_w, half_h = 0.030, 0.004
    centre = vertex((0, MOUTH_Y, 0.0))
    rim = []
    for s in range(ring):
        t = 2 * math.pi * s / ring
        cx, cy = math.cos(t), math.sin(t)
        p = (half_w * cx, MOUTH_Y + half_h * cy, 0.0)
        # "a": wide open, the lower lip further down; "o": narrower and round.
        a = (-0.1 * half_w * cx, (0.018 - half_h) * cy + (0.006 * cy if cy < 0 else 0.0), 0)
        o = ((0.017 - half_w) * cx, (0.019 - half_h) * cy, 0)
        rim.append(vertex(p, a=a, o=o))
    for s in range(ring):
        both(centre, rim[s], rim[(s + 1) % ring])
    return verts, tris, shapes


def gltf_document(verts, tris, shapes):
    names = list(shapes)
    blobs, views, accessors = [], [], []
    offset = 0

    def add_view(data, target):
        nonlocal offset
        while len(data) % 4:
            data += b"\0"
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(data), "target": target})
        blobs.append(data)
        offset += len(data)
        return len(views) - 1

    def vec3_accessor(values):
        data = b"".join(struct.pack("<3f", *v) for v in values)
        view = add_view(data, 34962)
        acc = {"bufferView": view, "componentType": 5126, "count": len(values), "type": "VEC3",
               "min": [min(v[i] for v in values) for i in range(3)], "max": [max(v[i] for v in values) for i in range(3)]}
        accessors.append(acc)
        return len(accessors) - 1

    pos = vec3_accessor(verts)
    nrm = vec3_accessor([(0.0, 0.0, 1.0)] * len(verts))
    idx_view = add_view(b"".join(struct.pack("<H", i) for i in tris), 34963)
    accessors.append({"bufferView": idx_view, "componentType": 5123, "count": len(tris), "type": "SCALAR"})
    idx = len(accessors) - 1
    targets = [{"POSITION": vec3_accessor(shapes[name])} for name in names]
    buffer = b"".join(blobs)
    return {
        "asset": {"version": "2.0", "generator": "tools/scenes/make_briefing.py"},
        "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0, "name": "CrewFace"}],
        "meshes": [{"name": "CrewFace", "extras": {"targetNames": names},
                    "primitives": [{"attributes": {"POSITION": pos, "NORMAL": nrm}, "indices": idx, "mode": 4,
                                    "targets": targets}]}],
        "buffers": [{"byteLength": len(buffer),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(buffer).decode("ascii")}],
        "bufferViews": views, "accessors": accessors,
    }


def write_all():
    verts, tris, shapes = face_mesh()
    ms.write(os.path.join(MODELS, "CrewFace.gltf"), gltf_document(verts, tris, shapes))
    ms.write(os.path.join(ms.SCENES, "Briefing.json"), briefing_scene())
