"""Planar geometry of the core library over numpy arrays: the operations of ``zel geom``.

Polylines and polygons are (N, 2) arrays of vertices (``measure`` and ``spline`` take (N, 3));
a polygon closes from its last vertex back to the first. Functions that keep some of the
vertices return their indices into the caller's array. Coordinates must be finite numbers.
"""

import math
from typing import NamedTuple

import numpy as np

from . import _zel
from ._arrays import finite_rows, float_rows, real_array

__all__ = [
    "convex_hull",
    "simplify",
    "smooth",
    "measure",
    "Measures",
    "resample",
    "spline",
    "inside",
    "segments_intersect",
    "circumcircles",
    "facets",
]


def convex_hull(xy):
    """Indices of the convex hull's vertices, counter-clockwise from the lowest of the leftmost
    points.

    xy : (N, 2) array. Points on a hull edge between two of its vertices are kept as vertices
    (they lie on the boundary); of points on a ray from the starting point only the farthest.

    Raises ValueError for fewer than three points or a coordinate that is not finite.
    """
    a = finite_rows("xy", xy, 2)
    if len(a) < 3:
        raise ValueError(f"a hull needs 3 points or more, not {len(a)}")
    return _zel.geom_hull(a)


def simplify(xy, tolerance):
    """Indices of the vertices that generalisation keeps (Douglas-Peucker in x and y).

    The first and last vertex stay; every dropped vertex lies within ``tolerance`` of the
    segment between the kept vertices around it.
    """
    a = finite_rows("xy", xy, 2)
    t = float(tolerance)
    if not t >= 0:
        raise ValueError(f"tolerance must be 0 or more, not {tolerance!r}")
    return _zel.geom_simplify(a, t)


def smooth(xy, angle):
    """Indices of the outline's vertices (taken as closed) without its spikes.

    Each pass drops the vertices whose angle between their edges is below ``angle`` degrees
    (or above 360 - angle), unless fewer than four would remain.
    """
    a = finite_rows("xy", xy, 2)
    d = float(angle)
    if not 0 <= d <= 180:
        raise ValueError(f"angle must be 0 .. 180 degrees, not {angle!r}")
    return _zel.geom_smooth(a, math.radians(d))


class Measures(NamedTuple):
    """area: area of the closed figure in x and y (whichever way round);
    perimeter: length in x and y; length: length in x, y and z; zrange: largest - smallest z."""

    area: float
    perimeter: float
    length: float
    zrange: float


def measure(xyz, closed=True):
    """Area, perimeter, 3-D length and z range of a polyline (N, 2) or (N, 3) (z 0 when absent).

    closed: whether the lengths count the closing edge (the area always closes the figure).
    """
    a = real_array("xyz", xyz)
    if a.ndim == 2 and a.shape[1] == 2:
        a = np.column_stack([a, np.zeros(len(a))])
    a = finite_rows("xyz", a, 3)
    m = _zel.geom_measure(a, bool(closed))
    return Measures(m["area"], m["perimeter"], m["length"], m["zrange"])


def resample(xy, step, keep_vertices=False, closed=False):
    """Points every ``step`` along the polyline, as an (M, 2) array (the vertices too with
    keep_vertices; the closing edge with closed).

    Raises ValueError for fewer than two vertices, a step that is not positive, or more points
    than a list can hold.
    """
    a = finite_rows("xy", xy, 2)
    s = float(step)
    if len(a) < 2:
        raise ValueError("resampling needs 2 vertices or more")
    if not s > 0:
        raise ValueError(f"step must be above 0, not {step!r}")
    out = _zel.geom_resample(a, s, bool(keep_vertices), bool(closed))
    if out is None:
        raise ValueError(f"too many points at step {s}")
    return out


def spline(xyz, step, closed=False):
    """Points every ``step`` along the natural cubic spline through the vertices (chord-length
    parameters), as an (M, 3) array.

    Raises ValueError for fewer than three distinct vertices or a step that is not positive.
    """
    a = finite_rows("xyz", xyz, 3)
    s = float(step)
    if not s > 0:
        raise ValueError(f"step must be above 0, not {step!r}")
    rc, out = _zel.geom_spline(a, s, bool(closed))
    if rc == 51:
        raise MemoryError("spline: out of memory")
    if rc != 1:
        raise ValueError("a spline needs 3 vertices or more, apart from each other")
    return out


def inside(points, polygon):
    """A bool array: True for each point (N, 2) inside the polygon (M, 2) or on its boundary.

    Runs with the GIL released (on several threads for many points). A point with a coordinate
    that is not a number is outside.
    """
    p = float_rows("points", points, 2)
    poly = finite_rows("polygon", polygon, 2)
    return _zel.geom_inside(p, poly).astype(bool)


# Relation codes of segments_intersect.
PARALLEL, CROSSING, APART, TOUCHING = 0, 1, 2, 3


def segments_intersect(p1, p2, p3, p4):
    """The relation of segment p1-p2 to p3-p4, for each row of (N, 2) arrays (or single points).

    Returns (relation, crossing): relation int8 per row, 0 parallel, 1 crossing, 2 apart,
    3 touching (an end point of one on the other); crossing (N, 2), NaN unless they cross.
    """
    parts = [real_array(n, v) for n, v in zip(("p1", "p2", "p3", "p4"), (p1, p2, p3, p4))]
    try:
        b = np.broadcast_arrays(*[np.atleast_2d(x) for x in parts])
    except ValueError:
        raise ValueError("p1, p2, p3 and p4 do not broadcast to one shape") from None
    rows = finite_rows("the segments", np.concatenate(b, axis=-1).reshape(-1, 8), 8)
    return _zel.geom_segments(rows)


def circumcircles(a, b, c):
    """Centre and radius of the circle through three points, per row of (N, 2) arrays.

    Returns an (N, 3) array of x, y, radius; NaN where the three points lie on one line.
    """
    parts = [np.atleast_2d(real_array(n, v)) for n, v in zip("abc", (a, b, c))]
    rows = finite_rows("the points", np.concatenate(np.broadcast_arrays(*parts), axis=-1).reshape(-1, 6), 6)
    return _zel.geom_circles(rows)


def facets(a, b, c):
    """Slope and aspect in degrees of the facets through three points, per row of (N, 3) arrays.

    Aspect is the direction the facet faces, counter-clockwise from east (360 for east itself;
    0 for a level facet). Returns (N, 2): slope, aspect; NaN where the points span no facet.
    """
    parts = [np.atleast_2d(real_array(n, v)) for n, v in zip("abc", (a, b, c))]
    rows = finite_rows("the vertices", np.concatenate(np.broadcast_arrays(*parts), axis=-1).reshape(-1, 9), 9)
    return _zel.geom_facets(rows)
