"""zel.geometry judged by scipy's hull and by GDAL's OGR geometry (GEOS): hulls, generalisation,
point in polygon, segment crossings, areas and lengths; circles and facets by their definition."""

import math

import numpy as np
import pytest
from osgeo import ogr
from scipy.interpolate import CubicSpline
from scipy.optimize import minimize_scalar
from scipy.spatial import ConvexHull

import zel

ogr.UseExceptions()


def ogr_line(xy):
    g = ogr.Geometry(ogr.wkbLineString)
    for x, y in xy:
        g.AddPoint_2D(float(x), float(y))
    return g


def ogr_polygon(xy):
    ring = ogr.Geometry(ogr.wkbLinearRing)
    for x, y in list(xy) + [xy[0]]:
        ring.AddPoint_2D(float(x), float(y))
    g = ogr.Geometry(ogr.wkbPolygon)
    g.AddGeometry(ring)
    return g


def ogr_point(x, y):
    g = ogr.Geometry(ogr.wkbPoint)
    g.AddPoint_2D(float(x), float(y))
    return g


def star(rng, n=40):
    """A simple polygon: a star-shaped outline, counter-clockwise."""
    t = np.sort(rng.uniform(0, 2 * math.pi, n))
    r = rng.uniform(40, 100, n)
    return np.column_stack([500 + r * np.cos(t), 300 + r * np.sin(t)])


def test_convex_hull_is_scipys(rng):
    pts = rng.normal(0, 100, size=(2000, 2))
    hull = zel.geometry.convex_hull(pts)
    want = ConvexHull(pts).vertices  # counter-clockwise
    assert set(hull.tolist()) == set(want.tolist())
    start = np.lexsort((pts[:, 1], pts[:, 0]))[0]
    assert hull[0] == start
    k = int(np.flatnonzero(want == start)[0])
    assert hull.tolist() == np.roll(want, -k).tolist()


def test_convex_hull_keeps_points_on_its_edges():
    # A right triangle with points along two sides and inside. Those on the right side are hull
    # vertices; those on the bottom lie on a ray from the starting point, of which only the
    # farthest is one.
    side = np.linspace(0, 10, 6)
    pts = np.array([(x, 0) for x in side] + [(10, y) for y in side[1:]] + [(3, 1), (7, 5)], dtype=float)
    hull = zel.geometry.convex_hull(pts)
    assert hull.tolist() == [0, 5, 6, 7, 8, 9, 10]
    assert zel.geometry.measure(pts[hull]).area == pytest.approx(50.0)
    with pytest.raises(ValueError, match="3 points"):
        zel.geometry.convex_hull(pts[:2])


def test_simplify_is_douglas_peucker(rng):
    walk = np.cumsum(rng.normal(0, 1, size=(500, 2)), axis=0)
    for tol in (0.5, 2.0, 8.0):
        kept = zel.geometry.simplify(walk, tol)
        want = ogr_line(walk).Simplify(tol)
        assert walk[kept].tolist() == [list(want.GetPoint_2D(i)) for i in range(want.GetPointCount())], tol
    assert zel.geometry.simplify(walk, 0).tolist()[:2] == [0, 1]
    with pytest.raises(ValueError, match="tolerance"):
        zel.geometry.simplify(walk, -1)


def test_smooth_drops_spikes():
    square = np.array([[0, 0], [10, 0], [10, 10], [5, 10], [5.05, 20], [4.95, 10], [0, 10]], dtype=float)
    kept = zel.geometry.smooth(square, 10)
    assert 4 not in kept.tolist()  # the spike's tip
    assert {0, 1, 2, 6} <= set(kept.tolist())
    assert len(zel.geometry.smooth(square[[0, 1, 2, 6]], 179)) == 4  # never below four


def test_inside_agrees_with_geos(rng):
    poly = star(rng)
    pts = rng.uniform([380, 180], [620, 420], size=(3000, 2))
    got = zel.geometry.inside(pts, poly)
    g = ogr_polygon(poly)
    want = np.array([g.Intersects(ogr_point(x, y)) for x, y in pts])
    assert (got == want).all()
    # Vertices, and points on the edges of a square, lie on the boundary: inside.
    assert zel.geometry.inside(poly, poly).all()
    square = np.array([[0, 0], [10, 0], [10, 10], [0, 10]], float)
    edge = np.array([[5, 0], [10, 2.5], [7.25, 10], [0, 0.125], [10, 10]])
    assert zel.geometry.inside(edge, square).all()
    assert not zel.geometry.inside([[10.0000001, 5], [5, -1e-9]], square).any()
    assert not zel.geometry.inside([[np.nan, 300.0]], poly)[0]


def test_measures_agree_with_geos(rng):
    poly = star(rng)
    z = rng.uniform(0, 50, len(poly))
    m = zel.geometry.measure(np.column_stack([poly, z]), closed=True)
    assert m.area == pytest.approx(ogr_polygon(poly).GetArea(), rel=1e-12)
    assert zel.geometry.measure(poly[::-1]).area == pytest.approx(m.area)
    assert m.perimeter == pytest.approx(ogr_polygon(poly).Boundary().Length(), rel=1e-12)
    open_line = zel.geometry.measure(poly, closed=False)
    assert open_line.perimeter == pytest.approx(ogr_line(poly).Length(), rel=1e-12)
    closed3 = np.vstack([np.column_stack([poly, z]), [[*poly[0], z[0]]]])
    assert m.length == pytest.approx(np.linalg.norm(np.diff(closed3, axis=0), axis=1).sum(), rel=1e-12)
    assert m.zrange == pytest.approx(z.max() - z.min())


def test_segment_relations_agree_with_geos(rng):
    a, b, c, d = (rng.uniform(0, 10, size=(400, 2)) for _ in range(4))
    rel, at = zel.geometry.segments_intersect(a, b, c, d)
    for k in range(400):
        s, t = ogr_line([a[k], b[k]]), ogr_line([c[k], d[k]])
        assert (rel[k] == 1) == s.Crosses(t), k
        assert (rel[k] == 2) == (not s.Intersects(t)), k
        if rel[k] == 1:
            x = s.Intersection(t)
            assert at[k] == pytest.approx(x.GetPoint_2D(0), abs=1e-9)
    cases = [  # p1, p2, p3, p4, relation
        ((0, 0), (10, 10), (1, 0), (11, 10), 0),
        ((0, 0), (10, 0), (5, 0), (5, 5), 3),
        ((0, 0), (10, 10), (0, 10), (10, 0), 1),
        ((0, 0), (1, 1), (5, 0), (6, -3), 2),
    ]
    rel, at = zel.geometry.segments_intersect(*[np.array([c[k] for c in cases], float) for k in range(4)])
    assert rel.tolist() == [c[4] for c in cases]
    assert at[2].tolist() == [5.0, 5.0] and np.isnan(at[[0, 1, 3]]).all()


def test_circles_and_facets_by_definition(rng):
    a, b, c = (rng.uniform(-50, 50, size=(50, 2)) for _ in range(3))
    out = zel.geometry.circumcircles(a, b, c)
    for p in (a, b, c):
        np.testing.assert_allclose(np.hypot(*(p - out[:, :2]).T), out[:, 2], rtol=1e-9)
    assert np.isnan(zel.geometry.circumcircles([0, 0], [1, 1], [2, 2])).all()
    # A plane z = s x + t y: slope atan(hypot(s, t)); it faces down-hill, towards -(s, t).
    s, t = 0.3, -0.4
    tri = np.array([[0, 0], [10, 0], [0, 10]], float)
    z = tri @ [s, t]
    slope, aspect = zel.geometry.facets(*[np.array([*tri[k], z[k]]) for k in range(3)])[0]
    assert slope == pytest.approx(math.degrees(math.atan(math.hypot(s, t))))
    assert aspect == pytest.approx(math.degrees(math.atan2(-t, -s)) % 360)
    assert np.isnan(zel.geometry.facets([0, 0, 0], [1, 1, 1], [2, 2, 2])).all()


def test_resample_and_spline_pass_through_the_line():
    line = np.array([[0, 0], [10, 0], [10, 5]], dtype=float)
    pts = zel.geometry.resample(line, 2.5)
    assert pts.tolist()[:4] == [[0, 0], [2.5, 0], [5, 0], [7.5, 0]]
    assert np.all(np.isclose(pts[:, 1], 0) | np.isclose(pts[:, 0], 10))
    with pytest.raises(ValueError, match="step"):
        zel.geometry.resample(line, 0)
    xyz = np.array([[0, 0, 0], [10, 3, 1], [20, 0, 2], [30, 4, 3]], dtype=float)
    sp = zel.geometry.spline(xyz, 1.0)
    # scipy's natural cubic spline over the 3-D chord lengths, sampled densely, passes by each point.
    t = np.concatenate([[0], np.cumsum(np.linalg.norm(np.diff(xyz, axis=0), axis=1))])
    curve = CubicSpline(t, xyz, bc_type="natural")
    grid = np.linspace(0, t[-1], 20_001)
    dense, dt = curve(grid), grid[1]
    for p in sp:
        k = grid[np.argmin(np.linalg.norm(dense - p, axis=1))]
        best = minimize_scalar(lambda u: np.sum((curve(u) - p) ** 2), bounds=(k - dt, k + dt), method="bounded",
                               options={"xatol": 1e-12})
        assert math.sqrt(best.fun) < 1e-6
    with pytest.raises(ValueError, match="3 vertices"):
        zel.geometry.spline(xyz[:2], 1.0)


def test_bad_inputs_raise():
    for call in (
        lambda: zel.geometry.convex_hull([[0, 0], [1, np.inf], [2, 0]]),
        lambda: zel.geometry.inside([[0, 0]], [[0, 0], [1, np.nan], [1, 1]]),
        lambda: zel.geometry.measure(np.zeros((3, 4))),
        lambda: zel.geometry.simplify("abc", 1),
        lambda: zel.geometry.segments_intersect([0, 0], [1, 1], [0, 1], [[1, 0, 0]]),
    ):
        with pytest.raises(ValueError):
            call()
    assert len(zel.geometry.inside(np.zeros((0, 2)), [[0, 0], [1, 0], [0, 1]])) == 0
