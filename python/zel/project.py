"""Project files of a photogrammetric job through the core library: the job file with its
images and stereo models, camera files, and the control point lists (named ground and image
control points, numbered 3-D points and image coordinates), and the terrain files a TIN and its
break lines are kept in (triangle lists over a point list, named 3-D polylines). Writers replace their file whole (a temporary
file beside it, renamed over it when complete)."""

import os
from dataclasses import dataclass, field

import numpy as np

from . import _zel
from ._arrays import finite_rows, integer_array, path_bytes, raise_code

__all__ = [
    "Job",
    "Image",
    "StereoModel",
    "read_job",
    "write_job",
    "Camera",
    "read_camera",
    "write_camera",
    "ControlPoints",
    "read_ground_points",
    "write_ground_points",
    "read_image_points",
    "write_image_points",
    "read_point_list",
    "write_point_list",
    "read_image_coordinates",
    "write_image_coordinates",
    "read_triangle_list",
    "write_triangle_list",
    "read_polylines",
    "write_polylines",
]


@dataclass(frozen=True)
class Image:
    """An image of a job: its file is directory + name + ".pp2" (directory with its separator)."""

    directory: str
    name: str

    @property
    def path(self):
        return self.directory + self.name + ".pp2"


@dataclass(frozen=True)
class StereoModel:
    name: str
    left: str
    right: str


@dataclass(frozen=True)
class Job:
    images: tuple
    models: tuple


def _split_job(path):
    p = os.fsdecode(path_bytes(path))
    if p.endswith(".job"):
        p = p[:-4]
    directory, name = os.path.split(p)
    if not name:
        raise ValueError(f"{p!r} names no job file")
    directory = (directory or ".") + "/"
    return os.fsencode(directory), os.fsencode(name), p + ".job"


def _text(b):
    return os.fsdecode(b)


def read_job(path):
    """Read a job file (path with or without ".job") into a :class:`Job`.

    Raises OSError (with the path) when it cannot be read or is no job file.
    """
    d, n, full = _split_job(path)
    rc, images, models = _zel.project_read_job(d, n)
    if rc != 1:
        if rc == -1:
            import errno

            raise OSError(errno.ENOENT if not os.path.exists(full) else errno.EIO,
                          "cannot read: missing, or no job file", full)
        raise_code(rc, os.fsencode(full), "read", _zel.code_text)
    return Job(
        tuple(Image(_text(a), _text(b)) for a, b in images),
        tuple(StereoModel(_text(a), _text(b), _text(c)) for a, b, c in models),
    )


def write_job(path, images, models=()):
    """Write a job file (path with or without ".job").

    images : Image records or (directory, name) pairs; models : StereoModel records or
    (name, left, right) triples. An entry of a name that comes twice replaces the earlier one.
    Raises ValueError for a name or path longer than its field (never truncated), OSError
    (with the path) when the file cannot be written.
    """
    d, n, full = _split_job(path)
    im = []
    for i in images:
        directory, name = (i.directory, i.name) if isinstance(i, Image) else i
        directory = os.fsdecode(directory)
        if directory and not directory.endswith("/"):
            directory += "/"
        im.append((os.fsencode(directory), os.fsencode(name)))
    mo = []
    for m in models:
        t = (m.name, m.left, m.right) if isinstance(m, StereoModel) else tuple(m)
        mo.append(tuple(os.fsencode(x) for x in t))
    rc = _zel.project_write_job(d, n, im, mo)
    if rc == 49:
        raise ValueError("a name or path is longer than its field in the job file")
    if rc != 1:
        raise_code(rc, os.fsencode(full), "write", _zel.code_text)


@dataclass
class Camera:
    """A camera file's record.

    name: bytes (16 at most); focal_length; flag; marks: (N, 2) fiducial marks (N <= 24) with
    mark_ids; principal_point (x, y) with principal_point_id; coefficients: four distortion
    coefficients.
    """

    name: bytes = b""
    focal_length: float = 0.0
    flag: int = -1
    marks: np.ndarray = field(default_factory=lambda: np.zeros((0, 2)))
    mark_ids: np.ndarray = field(default_factory=lambda: np.zeros(0, dtype=np.int32))
    principal_point: tuple = (0.0, 0.0)
    principal_point_id: int = -1
    coefficients: tuple = (0.0, 0.0, 0.0, 0.0)


def read_camera(path):
    """Read a camera file into a :class:`Camera` (OSError with the path)."""
    p = path_bytes(path)
    rc, d = _zel.project_read_camera(p)
    if rc != 1:
        raise_code(rc, p, "read", _zel.code_text)
    return Camera(**d)


def write_camera(path, camera):
    """Write a :class:`Camera` as a camera file (replaced whole).

    Raises ValueError for a record the file cannot hold (a name over 16 bytes, more than 24
    marks), OSError (with the path) when the file cannot be written.
    """
    p = path_bytes(path)
    name = camera.name.encode() if isinstance(camera.name, str) else bytes(camera.name)
    if len(name) > 16:
        raise ValueError(f"a camera name holds 16 bytes at most, not {len(name)}")
    marks = finite_rows("marks", np.asarray(camera.marks, dtype=np.float64).reshape(-1, 2), 2)
    ids = integer_array("mark_ids", camera.mark_ids).astype(np.int32)
    if len(ids) != len(marks):
        raise ValueError(f"{len(marks)} marks but {len(ids)} mark ids")
    if len(marks) > 24:
        raise ValueError(f"a camera holds 24 marks at most, not {len(marks)}")
    ppx, ppy = (float(v) for v in camera.principal_point)
    coef = np.ascontiguousarray(camera.coefficients, dtype=np.float64).reshape(-1)
    if coef.size != 4:
        raise ValueError("a camera has four distortion coefficients")
    rc = _zel.project_write_camera(
        p, name, float(camera.focal_length), int(camera.flag), marks, np.ascontiguousarray(ids), ppx, ppy,
        int(camera.principal_point_id), coef,
    )
    if rc != 1:
        raise_code(rc, p, "write", _zel.code_text)


def _names(name, values):
    out = [v.encode() if isinstance(v, str) else bytes(v) for v in values]
    for v in out:
        if len(v) > 32:
            raise ValueError(f"{name}: {v!r} is longer than a name's 32 bytes")
    return out


def _check(rc, p, action):
    if rc != 1:
        raise_code(rc, p, action, _zel.code_text)


@dataclass
class ControlPoints:
    """Named control points: names (bytes, 32 at most, matched without regard to ASCII case),
    xyz (N, 3) with NaN for a coordinate that is not known (ground points) or xy (N, 2)
    (image points), weights (N, 3) for ground points."""

    names: list
    xyz: np.ndarray
    weights: np.ndarray = None


def read_ground_points(path):
    """Read a ground control point list (names, x, y, z, weights) into ControlPoints.

    A numbered 3-D point list at the path is first upgraded in place to a control point list
    (names of the ids, weights by the coordinates known), as every reader of the toolkit does.
    Raises OSError (with the path).
    """
    p = path_bytes(path)
    rc, names, xyz, w = _zel.project_read_gcp_list(p)
    _check(rc, p, "read")
    return ControlPoints(names, xyz, w)


def write_ground_points(path, names, xyz, weights=None):
    """Write a ground control point list. xyz (N, 3): NaN for a coordinate that is not known;
    weights (N, 3) or None for those of the known coordinates (1 1 1 full, 1 1 0 plan,
    0 0 1 height)."""
    p = path_bytes(path)
    n = _names("names", names)
    xyz = np.ascontiguousarray(np.asarray(xyz, dtype=np.float64).reshape(-1, 3))
    if len(xyz) != len(n):
        raise ValueError(f"{len(n)} names but {len(xyz)} points")
    if np.isinf(xyz).any():
        raise ValueError("xyz holds an infinite value")
    if weights is None:
        known = np.isfinite(xyz)
        full = known.all(axis=1)
        plan = known[:, 0] & known[:, 1] & ~known[:, 2]
        height = ~known[:, 0] & ~known[:, 1] & known[:, 2]
        w = np.zeros_like(xyz)
        w[full] = 1
        w[plan, :2] = 1
        w[height, 2] = 1
    else:
        w = finite_rows("weights", weights, 3)
        if len(w) != len(n):
            raise ValueError(f"{len(n)} names but {len(w)} weights")
    _check(_zel.project_write_gcp_list(p, n, xyz, np.ascontiguousarray(w)), p, "write")


def read_image_points(path):
    """Read an image control point list (names, x, y) into ControlPoints (xyz is (N, 2))."""
    p = path_bytes(path)
    rc, names, xy = _zel.project_read_icp_list(p)
    _check(rc, p, "read")
    return ControlPoints(names, xy)


def write_image_points(path, names, xy):
    """Write an image control point list: names and xy (N, 2)."""
    p = path_bytes(path)
    n = _names("names", names)
    a = finite_rows("xy", np.asarray(xy, dtype=np.float64).reshape(-1, 2), 2)
    if len(a) != len(n):
        raise ValueError(f"{len(n)} names but {len(a)} points")
    _check(_zel.project_write_icp_list(p, n, a), p, "write")


def read_point_list(path):
    """Read a numbered 3-D point list: (ids int32 (N), xyz (N, 3) NaN where unset, name bytes)."""
    p = path_bytes(path)
    rc, ids, xyz, name = _zel.project_read_points(p)
    _check(rc, p, "read")
    return ids, xyz, name


def write_point_list(path, ids, xyz, name=b""):
    """Write a numbered 3-D point list (ids (N), xyz (N, 3); NaN for an unset coordinate)."""
    p = path_bytes(path)
    i = integer_array("ids", ids).reshape(-1)
    if ((i < -(2**31)) | (i >= 2**31)).any():
        raise ValueError("ids must fit 32 bits")
    a = np.ascontiguousarray(np.asarray(xyz, dtype=np.float64).reshape(-1, 3))
    if len(a) != len(i):
        raise ValueError(f"{len(i)} ids but {len(a)} points")
    if np.isinf(a).any():
        raise ValueError("xyz holds an infinite value")
    nm = name.encode() if isinstance(name, str) else bytes(name)
    _check(_zel.project_write_points(p, np.ascontiguousarray(i, dtype=np.int32), a, nm), p, "write")


def read_image_coordinates(path):
    """Read a numbered image coordinate list: (ids int32 (N), xy (N, 2))."""
    p = path_bytes(path)
    rc, ids, xy = _zel.project_read_image_points(p)
    _check(rc, p, "read")
    return ids, xy


def write_image_coordinates(path, ids, xy):
    """Write a numbered image coordinate list (ids (N), xy (N, 2))."""
    p = path_bytes(path)
    i = integer_array("ids", ids).reshape(-1)
    if ((i < -(2**31)) | (i >= 2**31)).any():
        raise ValueError("ids must fit 32 bits")
    a = finite_rows("xy", np.asarray(xy, dtype=np.float64).reshape(-1, 2), 2)
    if len(a) != len(i):
        raise ValueError(f"{len(i)} ids but {len(a)} points")
    _check(_zel.project_write_image_points(p, np.ascontiguousarray(i, dtype=np.int32), a), p, "write")


def read_triangle_list(path):
    """Read a TIN's triangle list: (M, 3) int32 node numbers into its 3-D point list."""
    p = path_bytes(path)
    rc, tris = _zel.project_read_triangle_list(p)
    _check(rc, p, "read")
    return tris


def write_triangle_list(path, triangles):
    """Write a TIN's triangle list: (M, 3) node numbers (32-bit, 0 or more)."""
    p = path_bytes(path)
    t = integer_array("triangles", triangles)
    if t.ndim != 2 or t.shape[1] != 3:
        raise ValueError(f"triangles must be an (M, 3) array, not of shape {t.shape}")
    if ((t < 0) | (t >= 2**31)).any():
        raise ValueError("node numbers are 0 .. 2147483647")
    _check(_zel.project_write_triangle_list(p, np.ascontiguousarray(t, dtype=np.int32)), p, "write")


def read_polylines(path):
    """Read named 3-D polylines: a list of (name bytes, (N, 3) array; NaN where unset)."""
    p = path_bytes(path)
    rc, lines = _zel.project_read_polylines(p)
    _check(rc, p, "read")
    return lines


def write_polylines(path, lines):
    """Write named 3-D polylines: (name, (N, 3) array) pairs; names of 32 bytes at most."""
    p = path_bytes(path)
    out = []
    for name, xyz in lines:
        nm = name.encode() if isinstance(name, str) else bytes(name)
        if len(nm) > 32:
            raise ValueError(f"a polyline's name holds 32 bytes at most, not {len(nm)}")
        a = np.ascontiguousarray(np.asarray(xyz, dtype=np.float64).reshape(-1, 3))
        if np.isinf(a).any():
            raise ValueError("a polyline holds an infinite value")
        out.append((nm, a))
    _check(_zel.project_write_polylines(p, out), p, "write")
