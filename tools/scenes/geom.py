"""Small vector and rotation helpers for the scene generator.

Rotations are unit quaternions (w, x, y, z) with the engine's conventions:
q * v rotates v, (p * q) applies q first, and a node's Euler angles
[x, y, z] mean Ry(y) * Rx(x) * Rz(z) (z first, then x, then y).
"""
import math

UP = (0.0, 1.0, 0.0)
DOWN = (0.0, -1.0, 0.0)
FORWARD = (0.0, 0.0, 1.0)
RIGHT = (1.0, 0.0, 0.0)
LEFT = (-1.0, 0.0, 0.0)
IDENTITY = (1.0, 0.0, 0.0, 0.0)


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def mul(a, s):
    return tuple(x * s for x in a)


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def norm(a):
    n = length(a)
    return mul(a, 1.0 / n) if n > 1e-9 else (0.0, 0.0, 0.0)


def lerp(a, b, t):
    return add(a, mul(sub(b, a), t))


def axis_angle(axis, degrees):
    ax = norm(axis)
    h = math.radians(degrees) * 0.5
    s = math.sin(h)
    return (math.cos(h), ax[0] * s, ax[1] * s, ax[2] * s)


def qmul(p, q):
    pw, px, py, pz = p
    qw, qx, qy, qz = q
    return (pw * qw - px * qx - py * qy - pz * qz,
            pw * qx + px * qw + py * qz - pz * qy,
            pw * qy - px * qz + py * qw + pz * qx,
            pw * qz + px * qy - py * qx + pz * qw)


def qconj(q):
    return (q[0], -q[1], -q[2], -q[3])


def qnorm(q):
    n = math.sqrt(sum(c * c for c in q))
    return tuple(c / n for c in q)


def rotate(q, v):
    r = qmul(qmul(q, (0.0, v[0], v[1], v[2])), qconj(q))
    return (r[1], r[2], r[3])


def R(degrees, axis):
    """R(a, v) of the pose model: a rotation by a degrees about v."""
    return axis_angle(axis, degrees)


def chain(*qs):
    """chain(P, Q, S) = P * Q * S (S applied first)."""
    out = IDENTITY
    for q in qs:
        out = qmul(out, q)
    return out


def from_basis(x, y, z):
    """The rotation whose columns (images of the local axes) are x, y, z."""
    m00, m01, m02 = x[0], y[0], z[0]
    m10, m11, m12 = x[1], y[1], z[1]
    m20, m21, m22 = x[2], y[2], z[2]
    tr = m00 + m11 + m22
    if tr > 0:
        s = math.sqrt(tr + 1.0) * 2
        q = (0.25 * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s)
    elif m00 > m11 and m00 > m22:
        s = math.sqrt(1.0 + m00 - m11 - m22) * 2
        q = ((m21 - m12) / s, 0.25 * s, (m01 + m10) / s, (m02 + m20) / s)
    elif m11 > m22:
        s = math.sqrt(1.0 + m11 - m00 - m22) * 2
        q = ((m02 - m20) / s, (m01 + m10) / s, 0.25 * s, (m12 + m21) / s)
    else:
        s = math.sqrt(1.0 + m22 - m00 - m11) * 2
        q = ((m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25 * s)
    return qnorm(q)


def look_rotation(forward, up=UP):
    """A rotation whose +z points along forward and +y as near up as it can."""
    z = norm(forward)
    x = norm(cross(up, z))
    y = cross(z, x)
    return from_basis(x, y, z)


def bone_rotation(direction, side=RIGHT):
    """A bone frame whose -y runs along the bone and +x stays near `side`."""
    y = norm(mul(direction, -1.0))
    x = norm(sub(side, mul(y, dot(side, y))))
    z = cross(x, y)
    return from_basis(x, y, z)


def euler(q):
    """Euler degrees [x, y, z] with q = Ry(y) * Rx(x) * Rz(z)."""
    w, x, y, z = qnorm(q)
    # Rotation matrix entries (row, column).
    m02 = 2 * (x * z + w * y)
    m12 = 2 * (y * z - w * x)
    m22 = 1 - 2 * (x * x + y * y)
    m10 = 2 * (x * y + w * z)
    m11 = 1 - 2 * (x * x + z * z)
    m00 = 1 - 2 * (y * y + z * z)
    m20 = 2 * (x * z - w * y)
    sx = max(-1.0, min(1.0, -m12))
    ex = math.asin(sx)
    if abs(sx) < 0.99999:
        ey = math.atan2(m02, m22)
        ez = math.atan2(m10, m11)
    else:
        ey = math.atan2(-m20, m00)
        ez = 0.0
    return [math.degrees(ex), math.degrees(ey), math.degrees(ez)]


def from_euler(e):
    return chain(axis_angle(UP, e[1]), axis_angle(RIGHT, e[0]), axis_angle(FORWARD, e[2]))


def angle_between(a, b):
    la, lb = length(a), length(b)
    if la < 1e-9 or lb < 1e-9:
        return 0.0
    c = max(-1.0, min(1.0, dot(a, b) / (la * lb)))
    return math.degrees(math.acos(c))
