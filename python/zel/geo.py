"""Geodetic conversions of the core library over numpy arrays.

Every function takes scalars or arrays (broadcast against each other, any shape) and returns
arrays of that shape (0-d for scalars). Angles are decimal degrees, lengths metres.

- Plane rectangular coordinates of Japan (zones 1 to 18; Tokyo datum on Bessel 1841;
  ``x`` northing, ``y`` easting): :func:`to_plane`, :func:`from_plane`.
- UTM (GRS80; latitudes -80 up to 84): :func:`to_utm`, :func:`from_utm`.
- Molodensky datum shift between two datums of the table: :func:`datum_shift`, :func:`datums`.
- Map mesh codes of Japan: :func:`mesh_code`, :func:`mesh_corners`.

The projections are the transverse Mercator by the Krueger series; they serve points within
35 degrees of the zone's central meridian and refuse the rest.

Points outside a conversion's domain: with ``errors="raise"`` (the default) the call raises
a ValueError that names the first such row and why; with ``errors="mask"`` those rows hold
NaN (mesh codes: -1) and the result's ``ok`` is False there. The conversions run in C++
with the GIL released (on several threads for long arrays; ``ZEL_GEO_THREADS=n``).
"""

import operator
from typing import NamedTuple

import numpy as np

from . import _zel
from ._arrays import first_row, integer_array, real_array

__all__ = [
    "to_plane",
    "from_plane",
    "to_utm",
    "from_utm",
    "datum_shift",
    "datums",
    "Datum",
    "mesh_code",
    "mesh_corners",
    "PlanePoints",
    "GeoPoints",
    "UtmPoints",
    "DatumPoints",
    "MeshCorners",
]


class _Result(tuple):
    """A tuple of result arrays with named fields and the mask ``ok`` of the rows converted."""

    _fields = ()

    def __new__(cls, values, ok):
        self = super().__new__(cls, values)
        self.ok = ok
        return self

    def __repr__(self):
        inner = ", ".join(f"{f}={v!r}" for f, v in zip(self._fields, self))
        return f"{type(self).__name__}({inner}, ok={self.ok!r})"


def _result_type(name, fields, doc):
    ns = {"_fields": tuple(fields), "__doc__": doc, "__module__": __name__}
    for i, f in enumerate(fields):
        ns[f] = property(operator.itemgetter(i))
    return type(name, (_Result,), ns)


PlanePoints = _result_type("PlanePoints", ["x", "y"], "Plane coordinates: x northing, y easting (m); ok: converted.")
GeoPoints = _result_type("GeoPoints", ["lat", "lon"], "Latitudes and longitudes (degrees); ok: converted.")
UtmPoints = _result_type(
    "UtmPoints",
    ["easting", "northing", "zone", "south"],
    "UTM coordinates (m), the zone (int32) and the hemisphere of the false northing (bool: "
    "True for 10,000 km); ok: converted.",
)
DatumPoints = _result_type("DatumPoints", ["lat", "lon", "h"], "Shifted latitudes, longitudes and heights; ok.")
MeshCorners = _result_type(
    "MeshCorners",
    ["lat", "lon"],
    "Corners of mesh codes, shape (..., 4) in the order south-west, north-west, north-east, "
    "south-east (degrees); ok: the code exists.",
)

_S = _zel.GEO_STATUS
_FORWARD_REASON = {
    _S["not_a_number"]: "not a number",
    _S["out_of_range"]: "latitude beyond +-90 or longitude beyond +-180",
    _S["outside_projection"]: "more than 35 degrees from the zone's central meridian",
    _S["outside_utm"]: "latitude outside UTM's -80 up to 84 (84 itself excluded)",
    _S["near_pole"]: "too near a pole for the datum shift",
    _S["outside_mesh_grid"]: "outside the mesh grid (latitude 0 up to 66:40, longitude 100 up to 180)",
    _S["no_such_code"]: "no such mesh code",
}
_INVERSE_REASON = dict(_FORWARD_REASON)
_INVERSE_REASON[_S["outside_projection"]] = (
    "no point of the earth in the zone's reach (beyond a pole, or more than 35 degrees from its central meridian)"
)

_ERRORS = ("raise", "mask")


def _check_errors(errors):
    if errors not in _ERRORS:
        raise ValueError(f"errors must be 'raise' or 'mask', not {errors!r}")


def _flat(names, values):
    """Broadcast the arguments; returns their common shape and each as a flat contiguous float64."""
    arrays = [real_array(n, v) for n, v in zip(names, values)]
    try:
        b = np.broadcast_arrays(*arrays)
    except ValueError:
        shapes = ", ".join(f"{n} {a.shape}" for n, a in zip(names, arrays))
        raise ValueError(f"the arguments do not broadcast to one shape: {shapes}") from None
    shape = b[0].shape
    return shape, [np.ascontiguousarray(a).reshape(-1) for a in b]


def _zone(value, top, what):
    if isinstance(value, (bool, np.bool_)):
        raise ValueError(f"{what} must be an integer 1 .. {top}, not {value!r}")
    try:
        z = operator.index(value)
    except TypeError:
        raise ValueError(f"{what} must be an integer 1 .. {top}, not {value!r}") from None
    if not 1 <= z <= top:
        raise ValueError(f"{what} {z} is not 1 .. {top}")
    return z


def _finish(func, shape, names, inputs, outputs, status, errors, reasons):
    """Reshape the kernel's outputs; raise for failed rows unless errors == 'mask'."""
    ok = status == 0
    if errors == "raise" and not ok.all():
        bad = ~ok
        i = int(np.flatnonzero(bad)[0])
        where = first_row(bad, shape) if shape else None
        given = ", ".join(f"{n}={a[i]!r}" for n, a in zip(names, inputs))
        row = f"row {where}" if where is not None else "the point"
        count = int(bad.sum())
        more = f"; {count} of {bad.size} rows fail" if count > 1 else ""
        raise ValueError(
            f"{func}: {row} ({given}): {reasons.get(int(status[i]), 'failed')}{more} (errors='mask' returns them masked)"
        )
    shaped = [o.reshape(shape + o.shape[1:]) for o in outputs]
    return shaped, ok.reshape(shape)


def to_plane(lat, lon, zone, errors="raise"):
    """Latitude and longitude to the plane rectangular coordinates of Japan.

    lat, lon: degrees on the Tokyo datum (Bessel 1841), scalars or arrays.
    zone: 1 .. 18 (the system's zones I to XVIII).

    Returns PlanePoints (x northing, y easting in metres; ok), as ``zel geo to-plane``.
    """
    _check_errors(errors)
    z = _zone(zone, 18, "plane zone")
    shape, (la, lo) = _flat(["lat", "lon"], [lat, lon])
    x, y, st = _zel.geo_to_plane(la, lo, z)
    (x, y), ok = _finish("to_plane", shape, ["lat", "lon"], [la, lo], [x, y], st, errors, _FORWARD_REASON)
    return PlanePoints((x, y), ok)


def from_plane(x, y, zone, errors="raise"):
    """Plane rectangular coordinates of Japan to latitude and longitude.

    x, y: northing and easting in metres, scalars or arrays. zone: 1 .. 18.

    Returns GeoPoints (lat, lon in degrees on the Tokyo datum; ok). The angles are rounded to
    1e-7 arc-seconds (about 3 micrometres) as the library rounds them.
    """
    _check_errors(errors)
    z = _zone(zone, 18, "plane zone")
    shape, (px, py) = _flat(["x", "y"], [x, y])
    lat, lon, st = _zel.geo_from_plane(px, py, z)
    (lat, lon), ok = _finish("from_plane", shape, ["x", "y"], [px, py], [lat, lon], st, errors, _INVERSE_REASON)
    return GeoPoints((lat, lon), ok)


def to_utm(lat, lon, zone=None, south=None, errors="raise"):
    """Latitude and longitude to UTM on GRS80.

    lat, lon: degrees on WGS 84, scalars or arrays; latitudes -80 up to 84 (84 excluded).
    zone: None takes each point's own zone from its longitude (180 belongs to zone 60);
        1 .. 60 projects every point in that zone (within 35 degrees of its meridian).
    south: None gives each point the false northing of its own hemisphere (10,000 km south
        of the equator); True or False keeps that hemisphere's false northing for every point.

    Returns UtmPoints (easting, northing in metres, zone, south; ok).
    """
    _check_errors(errors)
    z = 0 if zone is None else _zone(zone, 60, "UTM zone")
    if south is not None and not isinstance(south, (bool, np.bool_)):
        raise ValueError(f"south must be None, True or False, not {south!r}")
    hemisphere = -1 if south is None else int(bool(south))
    shape, (la, lo) = _flat(["lat", "lon"], [lat, lon])
    e, n, zones, s, st = _zel.geo_to_utm(la, lo, z, hemisphere)
    (e, n, zones, s), ok = _finish(
        "to_utm", shape, ["lat", "lon"], [la, lo], [e, n, zones, s.astype(bool)], st, errors, _FORWARD_REASON
    )
    return UtmPoints((e, n, zones, s), ok)


def from_utm(easting, northing, zone, south=False, errors="raise"):
    """UTM on GRS80 to latitude and longitude.

    easting, northing: metres, scalars or arrays. zone: 1 .. 60, and south (the false northing of 10,000 km): scalars, or arrays
    broadcast against the coordinates (as to_utm returns them).

    Returns GeoPoints (lat, lon; ok).
    """
    _check_errors(errors)
    zones = integer_array("zone", zone)
    if zones.size and (zones.min() < 1 or zones.max() > 60):
        raise ValueError(f"UTM zone {zones[(zones < 1) | (zones > 60)].reshape(-1)[0]} is not 1 .. 60")
    s = np.asarray(south)
    if s.dtype.kind != "b":
        raise ValueError(f"south must be True or False (or an array of them), not {south!r}")
    e = real_array("easting", easting)
    n = real_array("northing", northing)
    try:
        e, n, zb, sb = np.broadcast_arrays(e, n, zones, s)
    except ValueError:
        raise ValueError("easting, northing, zone and south do not broadcast to one shape") from None
    shape = e.shape
    flat = [np.ascontiguousarray(a).reshape(-1) for a in (e, n)]
    zf = np.ascontiguousarray(zb, dtype=np.int32).reshape(-1)
    sf = np.ascontiguousarray(sb, dtype=np.uint8).reshape(-1)
    lat, lon, st = _zel.geo_from_utm(flat[0], flat[1], zf, sf)
    (lat, lon), ok = _finish(
        "from_utm", shape, ["easting", "northing"], flat, [lat, lon], st, errors, _INVERSE_REASON
    )
    return GeoPoints((lat, lon), ok)


class Datum(NamedTuple):
    """A row of the datum table: its ellipsoid (name, semi-major axis a in metres, flattening f)
    and the shifts dx, dy, dz (metres) from the datum to WGS 84."""

    ellipsoid: str
    a: float
    f: float
    dx: float
    dy: float
    dz: float


def datums():
    """The datums datum_shift knows, by name: a dict of Datum (the rows of the table that carry
    shift values, in the table's order)."""
    return {row[0]: Datum(*row[1:]) for row in _zel.geo_datum_table()}


def _datum(name, what):
    if not isinstance(name, str):
        raise ValueError(f"{what} must be a datum name (see zel.geo.datums()), not {name!r}")
    row = _zel.geo_datum_row(name)
    if row == -1:
        raise ValueError(f"unknown datum {name!r} (see zel.geo.datums())")
    if row == -2:
        raise ValueError(f"datum {name!r} carries no shift values in the table")
    return row


def datum_shift(lat, lon, h, from_name, to_name, errors="raise"):
    """Molodensky (three-parameter) shift of points from one datum to another.

    lat, lon: degrees; h: ellipsoidal height in metres (scalars or arrays).
    from_name, to_name: names of the datum table (see datums(); case is ignored), e.g.
    "Tokyo mean" and "WGS 84". The shift runs through WGS 84; a datum to itself changes
    nothing. Longitudes stay within -180 .. 180.

    Returns DatumPoints (lat, lon, h; ok); not defined within a fraction of a degree of a pole.
    """
    _check_errors(errors)
    a, b = _datum(from_name, "from_name"), _datum(to_name, "to_name")
    shape, (la, lo, hh) = _flat(["lat", "lon", "h"], [lat, lon, h])
    olat, olon, oh, st = _zel.geo_datum_shift(la, lo, hh, a, b)
    (olat, olon, oh), ok = _finish(
        "datum_shift", shape, ["lat", "lon", "h"], [la, lo, hh], [olat, olon, oh], st, errors, _FORWARD_REASON
    )
    return DatumPoints((olat, olon, oh), ok)


def _level(level):
    if isinstance(level, (bool, np.bool_)) or level not in (1, 2, 50):
        raise ValueError(f"mesh level must be 1 (primary), 2 (secondary) or 50, not {level!r}")
    return int(level)


def mesh_code(lat, lon, level=2, errors="raise"):
    """Map mesh codes of points.

    lat, lon: degrees, scalars or arrays.
    level: 1 primary (4 digits: 40 minutes by 1 degree), 2 secondary (6 digits: 5 minutes by
    7 minutes 30 seconds), 50 (6 digits: 10 by 15 minutes). The grid covers latitudes 0 up to
    66:40 and longitudes 100 up to 180 (the ends excluded).

    Returns an int64 array of codes; with errors="mask", -1 where a point has none (the mask
    is ``codes >= 0``).
    """
    _check_errors(errors)
    lv = _level(level)
    shape, (la, lo) = _flat(["lat", "lon"], [lat, lon])
    code, st = _zel.geo_mesh_code(la, lo, lv)
    (code,), _ = _finish("mesh_code", shape, ["lat", "lon"], [la, lo], [code], st, errors, _FORWARD_REASON)
    return code


def mesh_corners(code, level=2, errors="raise"):
    """The corners of mesh codes: south-west, north-west, north-east, south-east.

    code: integers of that level (1, 2 or 50, as for mesh_code). Returns MeshCorners (lat,
    lon of shape code.shape + (4,), degrees; ok: the code exists).
    """
    _check_errors(errors)
    lv = _level(level)
    c = integer_array("code", code)
    shape = c.shape
    flat = np.ascontiguousarray(c).reshape(-1)
    lat, lon, st = _zel.geo_mesh_corners(flat, lv)
    (lat, lon), ok = _finish("mesh_corners", shape, ["code"], [flat], [lat, lon], st, errors, _FORWARD_REASON)
    return MeshCorners((lat, lon), ok)
