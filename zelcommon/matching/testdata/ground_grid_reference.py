#!/usr/bin/env python3
"""The ground grid of chains of matched pairs, by the triangles of consecutive members, as an
independent judge of the library's fill.

stdin: first line "x0 y0 dx dy ncols nrows", then one chain per line: "sx sy sz ex ey ez ..." per
member (ground start and end). stdout: the grid row by row, one line per row, unset as -99999999."""
import sys

UNSET = -99999999.0


def sign(v):
    return (v > 0) - (v < 0)


def in_tri(a, b, c, p):
    xs, ys = (a[0], b[0], c[0]), (a[1], b[1], c[1])
    if p[0] < min(xs) or p[0] > max(xs) or p[1] < min(ys) or p[1] > max(ys):
        return False
    f = (p[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (p[1] - a[1])
    h = (b[0] - a[0]) * (p[1] - a[1]) - (p[0] - a[0]) * (b[1] - a[1])
    g = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]) - f - h
    s = (sign(f), sign(h), sign(g))
    return not (max(s) > 0 and min(s) < 0)


def height(a, b, c, x, y):
    u = [b[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    A = u[1] * v[2] - u[2] * v[1]
    B = u[2] * v[0] - u[0] * v[2]
    C = u[0] * v[1] - u[1] * v[0]
    if abs(C) < 1e-8:
        return None
    D = -(A * a[0] + B * a[1] + C * a[2])
    return -(A * x + B * y + D) / C


lines = sys.stdin.read().split("\n")
x0, y0, dx, dy, ncols, nrows = lines[0].split()
x0, y0, dx, dy, ncols, nrows = float(x0), float(y0), float(dx), float(dy), int(ncols), int(nrows)
grid = [[UNSET] * ncols for _ in range(nrows)]
for line in lines[1:]:
    v = [float(t) for t in line.split()]
    members = [(v[i:i + 3], v[i + 3:i + 6]) for i in range(0, len(v), 6)]
    for (s0, e0), (s1, e1) in zip(members, members[1:]):
        for a, b, c in ((s0, e0, s1), (e0, s1, e1)):
            for r in range(nrows):
                for k in range(ncols):
                    p = (x0 + k * dx, y0 - r * dy)
                    if not in_tri(a, b, c, p):
                        continue
                    z = height(a, b, c, p[0], p[1])
                    if z is None or z <= -99999989.0:
                        continue
                    grid[r][k] = max(grid[r][k], z)
for row in grid:
    print(" ".join("%.17g" % z for z in row))
