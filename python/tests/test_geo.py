"""zel.geo judged by pyproj (PROJ) within a millimetre, mesh codes by their definition, and the
handling of shapes, domains and bad input."""

import os
import subprocess
import warnings

import numpy as np
import pyproj
import pytest

import zel
from conftest import program, runs_beside

MM = 0.001
M_PER_DEGREE = 111_320.0  # a degree of latitude, near enough to turn angles into ground distances


def ground_metres(dlat, dlon, lat):
    return np.hypot(dlat * M_PER_DEGREE, dlon * M_PER_DEGREE * np.cos(np.radians(lat)))


def zone_origin(epsg):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        d = pyproj.CRS.from_epsg(epsg).to_dict()
    return d["lat_0"], d["lon_0"]


@pytest.mark.parametrize("zone", range(1, 19))
def test_plane_zones_agree_with_pyproj(zone, rng):
    epsg = 30160 + zone  # Tokyo / Japan Plane Rectangular CS I .. XVIII
    lat0, lon0 = zone_origin(epsg)
    lat = lat0 + rng.uniform(-2.0, 2.0, 400)
    lon = lon0 + rng.uniform(-2.5, 2.5, 400)
    tr = pyproj.Transformer.from_crs("EPSG:4301", f"EPSG:{epsg}")  # lat, lon -> northing, easting
    north, east = tr.transform(lat, lon)
    x, y = zel.geo.to_plane(lat, lon, zone)
    assert np.hypot(x - north, y - east).max() < MM
    back_lat, back_lon = tr.transform(north, east, direction="INVERSE")
    lat2, lon2 = zel.geo.from_plane(north, east, zone)
    assert ground_metres(lat2 - back_lat, lon2 - back_lon, lat).max() < MM
    # The origin of the zone is the plane's (0, 0).
    o = zel.geo.to_plane(lat0, lon0, zone)
    assert abs(float(o.x)) < MM and abs(float(o.y)) < MM


UTM_CASES = [(1, 10.0, 60.0), (10, -60.0, -1.0), (31, -79.9, 83.9), (54, 20.0, 45.0), (60, -45.0, -10.0)]


@pytest.mark.parametrize("zone,lat_min,lat_max", UTM_CASES)
def test_utm_agrees_with_pyproj(zone, lat_min, lat_max, rng):
    meridian = 6 * zone - 183
    lat = rng.uniform(lat_min, lat_max, 400)
    lon = meridian + rng.uniform(-3.0, 3.0, 400)
    lon = np.clip(lon, -180.0, 180.0)
    r = zel.geo.to_utm(lat, lon, zone=zone)
    assert (r.zone == zone).all() and np.array_equal(r.south, lat < 0)
    for south in (False, True):
        crs = f"EPSG:{(32700 if south else 32600) + zone}"
        tr = pyproj.Transformer.from_crs("EPSG:4326", crs)
        e, n = tr.transform(lat, lon)
        ours = zel.geo.to_utm(lat, lon, zone=zone, south=south)
        assert np.hypot(ours.easting - e, ours.northing - n).max() < MM
        blat, blon = tr.transform(e, n, direction="INVERSE")
        back = zel.geo.from_utm(e, n, zone, south=south)
        assert ground_metres(back.lat - blat, back.lon - blon, lat).max() < MM


def test_utm_zone_from_each_point_and_back(rng):
    lat = rng.uniform(-79, 83, 2000)
    lon = rng.uniform(-180, 180, 2000)
    r = zel.geo.to_utm(lat, lon)
    assert np.array_equal(r.zone, np.minimum(60, np.floor((lon + 180) / 6).astype(int) + 1))
    # The zone and hemisphere arrays go back into from_utm as they are.
    back = zel.geo.from_utm(r.easting, r.northing, r.zone, r.south)
    assert ground_metres(back.lat - lat, back.lon - lon, lat).max() < 1e-6


def test_datum_shifts_agree_with_pyprojs_molodensky(rng):
    table = zel.geo.datums()
    assert table["Tokyo mean"] == ("Bessel 1841", 6377397.155, pytest.approx(1 / 299.1528128), -128, 481, 664)
    assert len(table) > 90
    wgs = table["WGS 84"]
    lat = rng.uniform(-70, 70, 20)
    lon = rng.uniform(-180, 180, 20)
    h = rng.uniform(-100, 3000, 20)
    for name, d in table.items():
        for to_wgs in (True, False):
            src, dst = (d, wgs) if to_wgs else (wgs, d)
            sign = 1 if to_wgs else -1
            proj = pyproj.Transformer.from_pipeline(
                f"+proj=molodensky +a={src.a} +rf={1 / src.f} +da={dst.a - src.a} +df={dst.f - src.f} "
                f"+dx={sign * d.dx} +dy={sign * d.dy} +dz={sign * d.dz}"
            )
            plon, plat, ph = proj.transform(lon, lat, h)
            plon = (plon + 180) % 360 - 180
            ours = zel.geo.datum_shift(lat, lon, h, *((name, "WGS 84") if to_wgs else ("WGS 84", name)))
            assert ground_metres(ours.lat - plat, ours.lon - plon, lat).max() < MM, name
            assert np.abs(ours.h - ph).max() < MM, name
    same = zel.geo.datum_shift(lat, lon, h, "tokyo MEAN", "Tokyo mean")
    assert np.array_equal(same.lat, lat) and np.array_equal(same.lon, lon) and np.array_equal(same.h, h)


def mesh_by_definition(lat, lon, level):
    """Mesh codes from their definition: 40' x 1 degree primary meshes, cut 8 x 8 (or 4 x 4 for 50)."""
    pp = np.floor(lat * 1.5).astype(np.int64)
    qq = np.floor(lon).astype(np.int64) - 100
    primary = pp * 100 + qq
    if level == 1:
        return primary
    parts = 8 if level == 2 else 4
    r = np.floor((lat * 1.5 - pp) * parts).astype(np.int64)
    s = np.floor((lon - np.floor(lon)) * parts).astype(np.int64)
    step = 1 if level == 2 else 2
    return primary * 100 + r * step * 10 + s * step


@pytest.mark.parametrize("level", [1, 2, 50])
def test_mesh_codes_by_their_definition_and_corners_around_the_points(level, rng):
    lat = rng.uniform(20.0, 46.0, 5000)
    lon = rng.uniform(122.0, 154.0, 5000)
    codes = zel.geo.mesh_code(lat, lon, level=level)
    assert codes.dtype == np.int64
    assert np.array_equal(codes, mesh_by_definition(lat, lon, level))
    c = zel.geo.mesh_corners(codes, level=level)
    assert c.lat.shape == (5000, 4) and c.ok.all()
    height, width = {1: (40 / 60, 1.0), 2: (5 / 60, 7.5 / 60), 50: (10 / 60, 15 / 60)}[level]
    south, west, north, east = c.lat[:, 0], c.lon[:, 0], c.lat[:, 2], c.lon[:, 2]
    assert np.array_equal(c.lat[:, 1], north) and np.array_equal(c.lon[:, 1], west)  # north-west
    assert np.array_equal(c.lat[:, 3], south) and np.array_equal(c.lon[:, 3], east)  # south-east
    assert np.allclose(north - south, height, atol=1e-9) and np.allclose(east - west, width, atol=1e-9)
    assert ((south <= lat + 1e-9) & (lat < north) & (west <= lon + 1e-9) & (lon < east)).all()


def test_mesh_codes_of_known_places_and_as_zel_geo_gives_them():
    assert int(zel.geo.mesh_code(35 + 41 / 60, 139 + 46 / 60)) == 533946
    assert int(zel.geo.mesh_code(35 + 41 / 60, 139 + 46 / 60, level=1)) == 5339
    c = zel.geo.mesh_corners(533946)
    assert np.allclose(c.lat, [35 + 40 / 60, 35.75, 35.75, 35 + 40 / 60])
    assert np.allclose(c.lon, [139.75, 139.75, 139.875, 139.875])
    # On the lines between meshes, the same codes as the command line.
    lat = np.array([35 + 40 / 60, 36.0, 35.5, 40 + 50 / 60, 26.0, 35 + 20 / 60])
    lon = np.array([139.75, 140 + 7.5 / 60, 139.0, 141.0, 127.5, 139 + 45 / 60])
    text = "".join(f"{a!r} {o!r}\n" for a, o in zip(lat, lon))
    for level in (1, 2, 50):
        out = subprocess.run([program("ZEL_BIN"), "geo", "mesh", "--level", str(level)], input=text,
                             capture_output=True, text=True, check=True).stdout.split()
        assert zel.geo.mesh_code(lat, lon, level=level).tolist() == [int(v) for v in out]


DOMAIN_CASES = [
    # function, good row, bad row, what the error names
    (lambda a, b, **k: zel.geo.to_plane(a, b, 9, **k), (36.0, 139.8), (36.0, 100.0), "35 degrees"),
    (lambda a, b, **k: zel.geo.to_plane(a, b, 9, **k), (36.0, 139.8), (95.0, 139.8), "beyond"),
    (lambda a, b, **k: zel.geo.from_plane(a, b, 9, **k), (1000.0, -2000.0), (0.0, 9e7), "reach"),
    (lambda a, b, **k: zel.geo.to_utm(a, b, **k), (35.0, 139.0), (84.0, 139.0), "UTM's -80 up to 84"),
    (lambda a, b, **k: zel.geo.to_utm(a, b, zone=54, **k), (35.0, 139.0), (35.0, 0.0), "35 degrees"),
    (lambda a, b, **k: zel.geo.from_utm(a, b, 54, **k), (500000.0, 4e6), (500000.0, 2e7), "reach"),
    (lambda a, b, **k: zel.geo.datum_shift(a, b, 0.0, "Tokyo mean", "WGS 84", **k), (35.0, 139.0), (90.0, 0.0),
     "pole"),
    (lambda a, b, **k: zel.geo.mesh_code(a, b, **k), (35.0, 139.0), (70.0, 139.0), "mesh grid"),
    (lambda a, b, **k: zel.geo.mesh_code(a, b, **k), (35.0, 139.0), (35.0, 99.0), "mesh grid"),
]


@pytest.mark.parametrize("func,good,bad,words", DOMAIN_CASES)
def test_points_outside_a_domain_raise_or_are_masked(func, good, bad, words):
    rows = np.array([good, bad, good, [np.nan, good[1]], good])
    a, b = rows[:, 0], rows[:, 1]
    with pytest.raises(ValueError, match=rf"row 1 .*{words}.*2 of 5 rows fail"):
        func(a, b)
    with pytest.raises(ValueError, match="row 1 .*not a number"):
        func(a[2:], b[2:])
    masked = func(a, b, errors="mask")
    arrays = [masked] if isinstance(masked, np.ndarray) else list(masked)
    ok = masked >= 0 if isinstance(masked, np.ndarray) else masked.ok
    assert ok.tolist() == [True, False, True, False, True]
    alone = func(np.array(good[:1]), np.array(good[1:]))
    alone = [alone] if isinstance(alone, np.ndarray) else list(alone)
    for got, one in zip(arrays, alone):
        assert (got[ok] == one[0]).all(), "converted rows are as converted alone"
        if got.dtype.kind == "f":
            assert np.isnan(got[~ok]).all(), "failed rows hold NaN, no made-up value"
        elif got.dtype == np.int64 and isinstance(masked, np.ndarray):
            assert (got[~ok] == -1).all()


def test_mesh_corners_of_codes_that_do_not_exist():
    c = zel.geo.mesh_corners([533946, 533948, 533990, -5, 10**7], errors="mask")
    assert c.ok.tolist() == [True, False, False, False, False]
    assert np.isnan(c.lat[1:]).all() and np.isnan(c.lon[1:]).all()
    with pytest.raises(ValueError, match="row 1 .*no such mesh code"):
        zel.geo.mesh_corners([533946, 533948])
    assert zel.geo.mesh_corners([543900, 543902, 543901, 543908], level=50, errors="mask").ok.tolist() == [
        True, True, False, False]


def test_shapes_scalars_broadcasting_and_layouts(rng):
    lat = rng.uniform(35, 37, (30, 40))
    lon = rng.uniform(139, 141, (30, 40))
    flat = zel.geo.to_plane(lat.ravel(), lon.ravel(), 9)
    grid = zel.geo.to_plane(lat, lon, 9)
    assert grid.x.shape == (30, 40) and grid.ok.shape == (30, 40)
    assert np.array_equal(grid.x.ravel(), flat.x) and np.array_equal(grid.y.ravel(), flat.y)
    # Strided, Fortran-ordered, float32 and integer inputs are taken as the same values.
    assert np.array_equal(zel.geo.to_plane(np.asfortranarray(lat), lon.T.copy().T, 9).x, grid.x)
    assert np.array_equal(zel.geo.to_plane(lat[::2, ::3], lon[::2, ::3], 9).x, grid.x[::2, ::3])
    ints = zel.geo.to_plane(np.array([36, 35], dtype=np.int16), [139, 140], 9)
    assert np.array_equal(ints.x, zel.geo.to_plane([36.0, 35.0], [139.0, 140.0], 9).x)
    # Scalars give 0-d arrays; one scalar broadcasts against an array.
    one = zel.geo.to_plane(36.0, 139.5, 9)
    assert one.x.shape == () and one.ok.shape == ()
    row = zel.geo.to_plane(36.0, lon[0], 9)
    assert np.array_equal(row.x, zel.geo.to_plane(np.full(40, 36.0), lon[0], 9).x)
    # Empty arrays give empty results.
    for r in (zel.geo.to_plane([], [], 9), zel.geo.to_utm(np.zeros((0, 3)), np.zeros((0, 3))),
              zel.geo.from_utm([], [], 54), zel.geo.datum_shift([], [], [], "WGS 84", "Tokyo mean"),
              zel.geo.mesh_corners(np.zeros(0, dtype=int))):
        assert all(a.size == 0 for a in r) and r.ok.size == 0
    assert zel.geo.mesh_code([], []).shape == (0,)
    x, y = zel.geo.to_plane(36.0, 139.5, 9)  # unpacks as a pair; ok rides along
    assert float(x) == float(one.x) and float(y) == float(one.y)


BAD_ARGUMENTS = [
    (lambda: zel.geo.to_plane(["a"], [1.0], 9), "real numbers"),
    (lambda: zel.geo.to_plane([1 + 2j], [1.0], 9), "real numbers"),
    (lambda: zel.geo.to_plane([None], [1.0], 9), "real numbers"),
    (lambda: zel.geo.to_plane([True], [1.0], 9), "real numbers"),
    (lambda: zel.geo.to_plane([1.0, 2.0], [1.0, 2.0, 3.0], 9), "broadcast"),
    (lambda: zel.geo.to_plane(35, 139, 19), "plane zone 19"),
    (lambda: zel.geo.to_plane(35, 139, 9.5), "plane zone"),
    (lambda: zel.geo.to_plane(35, 139, True), "plane zone"),
    (lambda: zel.geo.from_plane(0, 0, 0), "plane zone 0"),
    (lambda: zel.geo.to_utm(35, 139, zone=61), "UTM zone 61"),
    (lambda: zel.geo.to_utm(35, 139, south="yes"), "south"),
    (lambda: zel.geo.from_utm(5e5, 4e6, [54, 0]), "UTM zone 0"),
    (lambda: zel.geo.from_utm(5e5, 4e6, 54, south=1), "south"),
    (lambda: zel.geo.from_utm([5e5] * 3, [4e6] * 3, [54, 55]), "broadcast"),
    (lambda: zel.geo.datum_shift(35, 139, 0, "Tokyo", "WGS 84"), "unknown datum 'Tokyo'"),
    (lambda: zel.geo.datum_shift(35, 139, 0, "Indian", "WGS 84"), "no shift values"),
    (lambda: zel.geo.datum_shift(35, 139, 0, 112, "WGS 84"), "datum name"),
    (lambda: zel.geo.mesh_code(35, 139, level=3), "mesh level"),
    (lambda: zel.geo.mesh_corners(5339.5, level=1), "whole numbers"),
    (lambda: zel.geo.mesh_corners("533946"), "integers"),
    (lambda: zel.geo.to_plane(35, 139, 9, errors="ignore"), "errors"),
]


@pytest.mark.parametrize("call,message", BAD_ARGUMENTS)
def test_bad_arguments_raise_value_error(call, message):
    with pytest.raises(ValueError, match=message):
        call()


def test_long_conversions_release_the_gil_and_match_one_thread(rng):
    lat = rng.uniform(35, 37, 1_000_000)
    lon = rng.uniform(139, 141, 1_000_000)
    ran_beside, many = runs_beside(lambda: zel.geo.to_plane(lat, lon, 9))
    assert ran_beside, "no Python code ran while the points were converted"
    old = os.environ.get("ZEL_GEO_THREADS")
    os.environ["ZEL_GEO_THREADS"] = "1"
    try:
        single = zel.geo.to_plane(lat, lon, 9)
    finally:
        if old is None:
            del os.environ["ZEL_GEO_THREADS"]
        else:
            os.environ["ZEL_GEO_THREADS"] = old
    assert np.array_equal(many.x, single.x) and np.array_equal(many.y, single.y)
