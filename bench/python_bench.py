#!/usr/bin/python3
"""The Python package against its peers on the same 1,000,000 points, run by hand:

    bash scripts/build release
    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_bench.py [--points N] [--rounds R]

- zel.tin.construct (the library's TIN driver) against scipy.spatial.Delaunay (Qhull);
- zel.geo.to_plane (plane zone IX) against pyproj's Transformer EPSG:4301 -> EPSG:30169, with the
  package's threads and with one (ZEL_GEO_THREADS=1; pyproj converts on one).

The contestants take turns, round after round, so that both see the same load on a shared
machine; each one's best round counts, and the median of the rounds' own ratios is shown too.
Before timing, the results are compared (the same triangles as Qhull's where neither touches the
hull's neighbourhood; coordinates within a millimetre of PROJ's).
"""

import argparse
import os
import statistics
import time

import numpy as np
import pyproj
from scipy.spatial import Delaunay

import zel


def timed(fn):
    t0 = time.perf_counter()
    fn()
    return time.perf_counter() - t0


def race(name_a, a, name_b, b, rounds):
    """Alternating rounds of a and b; prints the best of each and the ratios b / a."""
    a(), b()  # unmeasured: first touches of memory and code
    ta, tb = [], []
    for _ in range(rounds):
        ta.append(timed(a))
        tb.append(timed(b))
    best_a, best_b = min(ta), min(tb)
    median_ratio = statistics.median(y / x for x, y in zip(ta, tb))
    print(f"  {name_a:<34} best {best_a * 1e3:9.1f} ms")
    print(f"  {name_b:<34} best {best_b * 1e3:9.1f} ms")
    print(f"  ratio {name_b} / {name_a}: {best_b / best_a:.2f} (best), {median_ratio:.2f} (median of rounds)")
    return best_b / best_a


def with_threads(n, fn):
    def run():
        old = os.environ.get("ZEL_GEO_THREADS")
        os.environ["ZEL_GEO_THREADS"] = str(n)
        try:
            return fn()
        finally:
            if old is None:
                del os.environ["ZEL_GEO_THREADS"]
            else:
                os.environ["ZEL_GEO_THREADS"] = old

    return run


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--points", type=int, default=1_000_000)
    ap.add_argument("--rounds", type=int, default=5)
    args = ap.parse_args()
    rng = np.random.default_rng(2024)
    n = args.points

    print(f"TIN of {n:,} random points (zel {zel.__version__}, threads: ZEL_TIN_THREADS="
          f"{os.environ.get('ZEL_TIN_THREADS', 'default')}, {os.cpu_count()} cores)")
    xy = rng.uniform(0.0, 10_000.0, size=(n, 2))
    tri, report = zel.tin.construct(xy)
    qhull = Delaunay(xy).simplices
    ours = set(map(tuple, np.sort(tri, axis=1).tolist()))
    theirs = set(map(tuple, np.sort(qhull, axis=1).tolist()))
    assert ours <= theirs, "a triangle that Qhull's Delaunay triangulation does not have"
    print(f"  {report.engine} engine: {len(tri):,} triangles, all of them Qhull's ({len(qhull):,}: the plain TIN"
          " leaves out those that reach the construction's frame)")
    race("zel.tin.construct", lambda: zel.tin.construct(xy), "scipy.spatial.Delaunay", lambda: Delaunay(xy),
         args.rounds)
    race("zel.tin.construct(convex_hull=True)", lambda: zel.tin.construct(xy, convex_hull=True),
         "scipy.spatial.Delaunay", lambda: Delaunay(xy), args.rounds)

    print(f"\nPlane zone IX of {n:,} points (Tokyo datum)")
    lat = rng.uniform(35.0, 37.0, n)
    lon = rng.uniform(139.0, 141.0, n)
    transformer = pyproj.Transformer.from_crs("EPSG:4301", "EPSG:30169")
    north, east = transformer.transform(lat, lon)
    x, y = zel.geo.to_plane(lat, lon, 9)
    worst = float(np.hypot(x - north, y - east).max())
    assert worst < 0.001, worst
    print(f"  largest difference to PROJ: {worst * 1e6:.2f} micrometres")
    race("zel.geo.to_plane", lambda: zel.geo.to_plane(lat, lon, 9), "pyproj Transformer.transform",
         lambda: transformer.transform(lat, lon), args.rounds * 2)
    race("zel.geo.to_plane (one thread)", with_threads(1, lambda: zel.geo.to_plane(lat, lon, 9)),
         "pyproj Transformer.transform", lambda: transformer.transform(lat, lon), args.rounds * 2)


if __name__ == "__main__":
    main()
