"""TIN construction and the TIN tools' text files.

Node files (``.nod``) hold one node per line as ``x,y,z``; a node's index is its position among
the lines read. Triangle files (``.tri``) hold one triangle per line as three node indices. The
functions here go through the core library's own readers, writers and construction driver, so
they read, write and build exactly what ``quarnel construct`` does.
"""

from dataclasses import dataclass

import numpy as np

from . import _zel
from ._arrays import first_row, integer_array, path_bytes, points_array

__all__ = ["TinReport", "construct", "read_nodes", "write_nodes", "read_triangles", "write_triangles"]


@dataclass(frozen=True)
class TinReport:
    """What a construction did.

    engine: ``"staged"`` (the exact staged construction, used for small sets) or
        ``"scalable"`` (the O(N log N) engine with exact predicates).
    points: points given.
    duplicates: points dropped because an earlier point has the same x and y; the
        triangles use the first of them.
    triangles: triangles built.
    pocket_start: with ``convex_hull=True``, the triangles from this index on close the
        pockets between the Delaunay TIN and the convex hull; otherwise equal to ``triangles``.
    note: one line on the engine's choice (may be empty).
    """

    engine: str
    points: int
    duplicates: int
    triangles: int
    pocket_start: int
    note: str


_ENGINES = ("auto", "staged", "scalable")


def construct(xyz, convex_hull=False, engine="auto"):
    """Build the Delaunay TIN of points, as ``quarnel construct`` does.

    Parameters
    ----------
    xyz : array_like, shape (N, 2) or (N, 3)
        The points; only x and y are used (a z column is ignored). Any real dtype; the
        values are taken as float64.
    convex_hull : bool
        False: the TIN as the construction leaves it (the triangles that reach the
        construction's outer frame dropped). True: closed to the convex hull of the points.
    engine : {"auto", "staged", "scalable"}
        "auto" takes the staged construction while its tables stay small (64 MiB) and the
        scalable engine beyond; both give the same triangles on points in general position.

    Returns
    -------
    triangles : ndarray of int32, shape (M, 3)
        Node indices into ``xyz``, in the order of the triangle file that ``quarnel construct``
        writes for the same points; the Delaunay triangles clockwise, the pockets closed by
        ``convex_hull=True`` (from ``report.pocket_start`` on) as ear clipping leaves them.
        Where several points share x and y, the first of them stands for all.
    report : TinReport

    Raises
    ------
    ValueError
        A wrong shape or dtype, a coordinate that is not a finite number (the first row is
        named), fewer than three distinct points, all points on one line, or a plain TIN with
        no triangle left (nearly collinear points; ``convex_hull=True`` covers them).
    MemoryError
        The construction could not get its memory.
    RuntimeError
        The library could not build a valid TIN.

    The GIL is released while the TIN is built. ``ZEL_TIN_THREADS=n`` sets the scalable
    engine's threads.
    """
    xy = points_array("xyz", xyz)
    if engine not in _ENGINES:
        raise ValueError(f"engine must be one of {', '.join(map(repr, _ENGINES))}, not {engine!r}")
    triangles, rep = _zel.tin_construct(xy, bool(convex_hull), engine)
    status = rep["status"]
    note = rep["note"] or rep["status_text"]
    if status == "built" and len(triangles) == 0:
        status, note = "all_touch_frame", "the construction gave no triangles"
    if status == "not_finite":
        bad = ~np.isfinite(xy[:, :2]).all(axis=1)
        raise ValueError(f"no TIN: {note} (the first in row {first_row(bad, bad.shape)})")
    if status in ("too_few_points", "on_one_line", "all_touch_frame"):
        raise ValueError(f"no TIN: {note}")
    if status in ("no_memory", "over_budget"):
        raise MemoryError(f"no TIN: {note}")
    if status != "built":
        raise RuntimeError(f"no TIN: {note}")
    report = TinReport(
        engine=rep["engine"],
        points=rep["points"],
        duplicates=rep["duplicates"],
        triangles=rep["triangles"],
        pocket_start=rep["pocket_start"],
        note=rep["note"],
    )
    return triangles, report


def _raise_os_error(result, path):
    _, err, why = result[:3]
    raise OSError(err, why, path)


def read_nodes(path, strict=False):
    """Read a node file (path: str, bytes or os.PathLike) into an (N, 3) float64 array of x, y, z.

    Lines with two fields get z = 0; lines with fewer are skipped and take no index; fields
    beyond the third are ignored; a field without a leading number reads as 0 (the file
    format's rules). CR LF line ends read like LF and a UTF-8 byte order mark is skipped.

    strict : bool
        True refuses, as ``quarnel construct`` does, a file with a line that is not
        ``x,y,z`` (a skipped line, or a field holding more than a number) with a ValueError
        naming the first such line, and UTF-16 text.

    Raises OSError (with the path) when the file cannot be opened or read to its end.
    """
    result = _zel.read_nodes(path_bytes(path))
    if not result[0]:
        _raise_os_error(result, path)
    nodes, rep = result[3], result[4]
    if strict:
        if rep["utf16"]:
            raise ValueError(f"node file {str(path)!r} is UTF-16 text; node files are plain text (ASCII or UTF-8)")
        bad = rep["skipped"] + rep["unclean"]
        if bad:
            firsts = [k for k in (rep["first_skipped"], rep["first_unclean"]) if k]
            why = f"node file {str(path)!r}, line {min(firsts)}: not x,y,z"
            if rep["carriage_returns_inside"]:
                why += " (carriage returns inside its lines: line ends of another system?)"
            if bad > 1:
                why += f" ({bad} such lines)"
            raise ValueError(why)
    return nodes


def write_nodes(path, xyz):
    """Write nodes as a node file.

    path: str, bytes or os.PathLike. xyz: an (N, 2) or (N, 3) array, written ``%f,%f,%f`` per
    line (z = 0 for N x 2).

    The file is replaced whole: the new contents go to a temporary file beside it and are
    renamed over the old one only once complete, so a failure leaves the old file as it was.
    Node files store no ids: a node's index is its line.

    Raises ValueError for a wrong shape or dtype or a coordinate that is not a finite number
    (no reader of the toolkit could use the file), OSError (with the path) when the file
    cannot be written.
    """
    a = points_array("xyz", xyz)
    bad = ~np.isfinite(a).all(axis=1)
    if bad.any():
        raise ValueError(f"xyz row {first_row(bad, bad.shape)} holds a coordinate that is not a finite number")
    result = _zel.write_nodes(path_bytes(path), a)
    if not result[0]:
        _raise_os_error(result, path)


def read_triangles(path):
    """Read a triangle file (path: str, bytes or os.PathLike) into an (M, 3) int32 array.

    Only lines with exactly three fields are triangles (the file format's rule); the indices
    are not checked against any node file.

    Raises OSError (with the path) when the file cannot be opened or read to its end.
    """
    result = _zel.read_triangles(path_bytes(path))
    if not result[0]:
        _raise_os_error(result, path)
    return result[3]


def write_triangles(path, triangles):
    """Write triangles as a triangle file.

    path: str, bytes or os.PathLike. triangles: an (M, 3) array of node indices (integers, or
    floats holding whole numbers), written ``%d,%d,%d`` per line.

    The file is replaced whole, as with write_nodes.

    Raises ValueError for a wrong shape or dtype or an index that is negative or beyond
    32 bits, OSError (with the path) when the file cannot be written.
    """
    t = integer_array("triangles", triangles)
    if t.ndim != 2 or t.shape[1] != 3:
        raise ValueError(f"triangles must be an (M, 3) array, not of shape {t.shape}")
    bad = ((t < 0) | (t > np.iinfo(np.int32).max)).any(axis=1)
    if bad.any():
        i = first_row(bad, bad.shape)
        raise ValueError(f"triangles row {i} holds {t[i].tolist()}: node indices are 0 .. 2147483647")
    result = _zel.write_triangles(path_bytes(path), np.ascontiguousarray(t, dtype=np.int32))
    if not result[0]:
        _raise_os_error(result, path)
