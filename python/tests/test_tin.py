"""zel.tin.construct judged by scipy's Delaunay, by exact checks on grids, and by quarnel construct."""

import numpy as np
import pytest
from scipy.spatial import ConvexHull, Delaunay

import zel
from conftest import (
    check_empty_circles_exact,
    check_triangulation,
    run_quarnel_construct,
    runs_beside,
    triple_set,
    twice_signed_areas,
)

def frame_points(xy):
    """The construction's frame as the file format's documentation gives it: twelve points on the
    data's bounding box doubled about its centre, four to a side."""
    (x0, y0), (x1, y1) = xy.min(axis=0), xy.max(axis=0)
    w, h = x1 - x0, y1 - y0
    X0, X1, Y0, Y1 = x0 - w / 2, x1 + w / 2, y0 - h / 2, y1 + h / 2
    W, H = X1 - X0, Y1 - Y0
    return np.array([[X0, Y0], [X0, Y0 + H / 3], [X0, Y0 + 2 * H / 3], [X0, Y1], [X0 + W / 3, Y1],
                     [X0 + 2 * W / 3, Y1], [X1, Y1], [X1, Y0 + 2 * H / 3], [X1, Y0 + H / 3], [X1, Y0],
                     [X0 + 2 * W / 3, Y0], [X0 + W / 3, Y0]])


def scipy_plain_tin(xy):
    """scipy's Delaunay of the points and the frame, without the triangles that touch the frame."""
    d = Delaunay(np.vstack([xy, frame_points(xy)])).simplices
    return d[(d < len(xy)).all(axis=1)]


# 1,500 points go to the staged construction under "auto", 20,000 to the scalable engine.
ENGINE_CASES = [("staged", 1500), ("scalable", 1500), ("scalable", 20000), ("auto", 1500), ("auto", 20000)]


@pytest.mark.parametrize("engine,n", ENGINE_CASES)
@pytest.mark.parametrize("spread", ["uniform", "normal"])
def test_random_points_give_scipys_delaunay(engine, n, spread, rng):
    xy = rng.uniform(-500.0, 1500.0, size=(n, 2)) if spread == "uniform" else rng.normal(size=(n, 2)) * 1e3
    tri, report = zel.tin.construct(xy, engine=engine)
    assert tri.dtype == np.int32 and tri.shape == (report.triangles, 3)
    assert report.engine == (engine if engine != "auto" else ("staged" if n < 5000 else "scalable"))
    assert report.pocket_start == report.triangles
    assert triple_set(tri) == triple_set(scipy_plain_tin(xy))
    assert (twice_signed_areas(xy, tri) < 0).all(), "triangles are clockwise"

    # Closed to the hull: the same Delaunay triangles first, then the pockets, covering the hull once.
    hull, hull_report = zel.tin.construct(xy, convex_hull=True, engine=engine)
    assert triple_set(hull[: hull_report.pocket_start]) == triple_set(tri)
    assert len(hull) == len(Delaunay(xy).simplices)
    check_triangulation(xy, hull)
    areas = twice_signed_areas(xy, hull)
    assert (areas[: hull_report.pocket_start] < 0).all() and (areas != 0).all()
    assert np.isclose(np.abs(areas).sum() / 2, ConvexHull(xy).volume, rtol=1e-12)
    assert len(np.unique(hull)) == n


def test_a_z_column_is_ignored(rng):
    xy = rng.random((800, 2))
    xyz = np.column_stack([xy, rng.random(800) * 1e6])
    assert np.array_equal(zel.tin.construct(xyz)[0], zel.tin.construct(xy)[0])


@pytest.mark.parametrize("side,engine", [(40, "staged"), (40, "scalable"), (120, "auto")])
@pytest.mark.parametrize("convex_hull", [False, True])
def test_grids_give_valid_delaunay_tins(side, engine, convex_hull, rng):
    # A grid is as degenerate as input gets: every square's corners lie on one circle.
    gx, gy = np.meshgrid(np.arange(side), np.arange(side))
    pts = np.column_stack([gx.ravel(), gy.ravel()])[rng.permutation(side * side)]
    tri, report = zel.tin.construct(pts, convex_hull=convex_hull, engine=engine)
    areas = twice_signed_areas(pts, tri)
    # Clockwise, but for the pockets of the hull mode (of either orientation: ear clipping).
    assert (areas[: report.pocket_start] < 0).all() and (areas != 0).all()
    boundary = check_triangulation(pts, tri)
    check_empty_circles_exact(pts, tri[: report.pocket_start])
    if convex_hull:
        # The square is covered once: area, every point used, its border as the only boundary.
        assert np.abs(areas).sum() == 2 * (side - 1) ** 2
        assert len(np.unique(tri)) == side * side
        assert len(boundary) == 4 * (side - 1)
    assert report.triangles == len(tri)


def test_duplicates_are_mapped_to_their_first_point(rng):
    xy = rng.random((600, 2)) * 100
    copies = rng.integers(0, 600, size=90)
    source = np.concatenate([np.arange(600), copies])[rng.permutation(690)]  # the point of xy in each row
    pts = xy[source]
    tri, report = zel.tin.construct(pts, convex_hull=True)
    assert report.points == 690 and report.duplicates == 90
    first = np.array([np.flatnonzero(source == i)[0] for i in range(600)])  # the first row of each point
    assert set(np.unique(tri).tolist()) <= set(first.tolist())
    assert triple_set(tri) == triple_set(first[zel.tin.construct(xy, convex_hull=True)[0]])


@pytest.mark.parametrize(
    "n,convex_hull,duplicates",
    [(1500, False, 0), (1500, True, 40), (5000, True, 0), (5000, False, 60)],
)
def test_the_same_triangle_file_as_quarnel_construct(n, convex_hull, duplicates, tmp_path, rng):
    xyz = np.column_stack([rng.uniform(0, 2000, (n, 2)), rng.uniform(0, 50, n)])
    if duplicates:
        xyz = np.concatenate([xyz, xyz[rng.integers(0, n, duplicates)]])[rng.permutation(n + duplicates)]
    nod = tmp_path / "site.nod"
    zel.tin.write_nodes(nod, xyz)
    expected = run_quarnel_construct(nod, convex_hull, tmp_path)

    nodes = zel.tin.read_nodes(nod)
    tri, report = zel.tin.construct(nodes, convex_hull=convex_hull)
    ours = tmp_path / "ours.tri"
    zel.tin.write_triangles(ours, tri)
    assert ours.read_bytes() == expected
    assert report.duplicates == len(xyz) - len(np.unique(nodes[:, :2], axis=0))


def test_any_real_dtype_and_layout_gives_the_same_tin(rng):
    base = rng.integers(0, 10_000, size=(2000, 2))
    expected = zel.tin.construct(base.astype(np.float64))[0]
    big = np.zeros((4000, 3))
    big[::2, :2] = base
    for variant in (base, base.astype(np.int32), base.astype(np.float32), np.asfortranarray(base), big[::2, :2],
                    base.tolist()):
        assert np.array_equal(zel.tin.construct(variant)[0], expected)


BAD_POINTS = [
    (np.zeros(5), "shape"),
    (np.zeros((5, 4)), "shape"),
    (np.zeros((2, 5, 2)), "shape"),
    (np.array([["a", "b"], ["c", "d"], ["e", "f"]]), "real numbers"),
    (np.ones((4, 2), dtype=complex), "real numbers"),
    (np.ones((4, 2), dtype=bool), "real numbers"),
    ([[0, 0], [1, None], [0, 1]], "real numbers"),
    ([[0, 0], [1, 1, 1], [0, 1]], "array of numbers"),
    (np.zeros((0, 2)), "fewer than three distinct points"),
    ([[0, 0], [1, 1]], "fewer than three distinct points"),
    ([[0, 0], [0, 0], [0, 0], [1, 1]], "fewer than three distinct points"),
    ([[0, 0], [1, 1], [2, 2], [3, 3]], "one line"),
    ([[0, 0], [1, 0], [0, 1], [np.nan, 2], [5, 5]], "row 3"),
    ([[0, 0], [1, 0], [np.inf, 1], [5, 5]], "row 2"),
]


@pytest.mark.parametrize("points,message", BAD_POINTS)
def test_bad_points_raise_value_error(points, message):
    with pytest.raises(ValueError, match=message):
        zel.tin.construct(points)


def test_staged_engine_over_its_memory_budget_raises_memory_error(rng):
    with pytest.raises(MemoryError, match="budget"):
        zel.tin.construct(rng.random((20000, 2)), engine="staged")


def test_bad_engine_and_thin_data_raise_value_error():
    with pytest.raises(ValueError, match="engine"):
        zel.tin.construct(np.eye(3)[:, :2], engine="fast")
    # Nearly on one line: every plain triangle reaches the frame; the hull mode covers them.
    thin = np.column_stack([np.arange(50.0), np.arange(50.0) ** 2 * 1e-12])
    with pytest.raises(ValueError, match="convex-hull"):
        zel.tin.construct(thin)
    assert len(zel.tin.construct(thin, convex_hull=True)[0]) > 0


def test_construct_releases_the_gil(rng):
    xy = rng.random((400_000, 2))
    ran_beside, (tri, _) = runs_beside(lambda: zel.tin.construct(xy))
    assert ran_beside, "no Python code ran while the TIN was built"
    assert len(tri) > 0
