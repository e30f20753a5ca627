"""Helpers of the zel package's tests: independent judges of a TIN, and the programs to compare with."""

import os
import subprocess
import threading
import time

import numpy as np
import pytest
from scipy.spatial import cKDTree


def program(env_name):
    """The path of a built program the tests compare with (set by the suite); missing is a failure."""
    path = os.environ.get(env_name)
    assert path and os.access(path, os.X_OK), f"{env_name} must name the built program (run the tests by ctest)"
    return path


def source_dir():
    path = os.environ.get("ZEL_SOURCE_DIR")
    assert path and os.path.isdir(path), "ZEL_SOURCE_DIR must name the source tree (run the tests by ctest)"
    return path


def run_quarnel_construct(node_path, convex_hull, tmp_path):
    """quarnel construct on a node file with the default settings; returns the triangle file's bytes."""
    args = [program("ZEL_QUARNEL"), "construct", str(node_path)] + (["--convex-hull"] if convex_hull else [])
    env = dict(os.environ, ZEL_SETTINGS_FILE=str(tmp_path / "settings.txt"), QT_QPA_PLATFORM="offscreen")
    done = subprocess.run(args, env=env, capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, f"quarnel construct failed: {done.stderr}"
    return (node_path.with_suffix(".tri")).read_bytes()


def triple_set(triangles):
    """Triangles as a set of sorted node triples (orientation and order aside)."""
    return set(map(tuple, np.sort(np.asarray(triangles), axis=1).tolist()))


def twice_signed_areas(points, triangles):
    p = np.asarray(points, dtype=np.float64)[:, :2]
    a, b, c = (p[triangles[:, k]] for k in range(3))
    return (b[:, 0] - a[:, 0]) * (c[:, 1] - a[:, 1]) - (b[:, 1] - a[:, 1]) * (c[:, 0] - a[:, 0])


def check_triangulation(points, triangles):
    """Triangles that do not overlap: taken all clockwise, no directed edge occurs twice.
    Returns the undirected edges used once (the boundary)."""
    t = np.array(triangles, dtype=np.int64)
    ccw = twice_signed_areas(points, t) > 0
    t[ccw] = t[ccw][:, ::-1]
    directed = np.concatenate([t[:, [0, 1]], t[:, [1, 2]], t[:, [2, 0]]])
    keys = directed[:, 0] * (1 << 32) + directed[:, 1]
    assert len(np.unique(keys)) == len(keys), "a directed edge occurs twice: triangles overlap"
    und = np.sort(directed, axis=1)
    ukeys, counts = np.unique(und[:, 0] * (1 << 32) + und[:, 1], return_counts=True)
    return ukeys[counts == 1]


def check_empty_circles_exact(points, triangles):
    """Delaunay property on integer points, judged exactly: no point strictly inside any
    triangle's circumcircle (points on it are allowed: grids are cocircular)."""
    p = np.asarray(points, dtype=np.int64)[:, :2]
    pf = p.astype(np.float64)
    tree = cKDTree(pf)
    t = np.asarray(triangles)
    a, b, c = (pf[t[:, k]] for k in range(3))
    d = 2 * (a[:, 0] * (b[:, 1] - c[:, 1]) + b[:, 0] * (c[:, 1] - a[:, 1]) + c[:, 0] * (a[:, 1] - b[:, 1]))
    sa, sb, sc = (np.sum(v * v, axis=1) for v in (a, b, c))
    ux = (sa * (b[:, 1] - c[:, 1]) + sb * (c[:, 1] - a[:, 1]) + sc * (a[:, 1] - b[:, 1])) / d
    uy = (sa * (c[:, 0] - b[:, 0]) + sb * (a[:, 0] - c[:, 0]) + sc * (b[:, 0] - a[:, 0])) / d
    r = np.hypot(a[:, 0] - ux, a[:, 1] - uy)
    for i, near in enumerate(tree.query_ball_point(np.column_stack([ux, uy]), r * (1 + 1e-9) + 1e-9)):
        ta, tb, tc = (p[t[i, k]] for k in range(3))
        for j in near:
            if j in t[i]:
                continue
            # In-circle determinant, exact in integers; > 0 inside for counter-clockwise a, b, c.
            rows = [(q[0] - p[j][0], q[1] - p[j][1]) for q in (ta, tb, tc)]
            m = [(int(x), int(y), int(x) * int(x) + int(y) * int(y)) for x, y in rows]
            det = (
                m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2])
                - m[0][1] * (m[1][0] * m[2][2] - m[2][0] * m[1][2])
                + m[0][2] * (m[1][0] * m[2][1] - m[2][0] * m[1][1])
            )
            orient = (int(tb[0]) - int(ta[0])) * (int(tc[1]) - int(ta[1])) - (int(tb[1]) - int(ta[1])) * (
                int(tc[0]) - int(ta[0])
            )
            assert det * orient <= 0, f"point {j} lies inside the circumcircle of triangle {t[i].tolist()}"


def runs_beside(work, probe_seconds=0.002):
    """Runs work() on a thread and reports whether this thread ran Python code while work was
    inside its call (it could not if work held the GIL). Returns (ran_beside, result)."""
    span = {}

    def target():
        span["start"] = time.perf_counter()
        span["result"] = work()
        span["end"] = time.perf_counter()

    th = threading.Thread(target=target)
    ticks = []
    th.start()
    while th.is_alive():
        ticks.append(time.perf_counter())
        time.sleep(probe_seconds)
    th.join()
    start, end = span["start"], span["end"]
    margin = 0.2 * (end - start)
    inside = [t for t in ticks if start + margin < t < end - margin]
    return len(inside) > 0, span["result"]


@pytest.fixture
def rng():
    return np.random.default_rng(20240611)
