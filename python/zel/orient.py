"""Photogrammetric orientation of a stereo pair through the core library.

Photo coordinates are in the focal length's unit, a camera ray being (x, y, -f). The model
frame is the left camera's, with base length 1. Rotations are 3 x 3 arrays; angles are
degrees, as the orientation files store them.

- :func:`relative`: relative orientation from points measured in both photographs.
- :func:`absolute`: the similarity from model to ground fitted to control points (M43 or SVD),
  with the exterior orientation of both photographs and the residuals.
- :func:`affine`: the least-squares affine of interior orientation (marks to calibrated marks).
- :func:`read_relative`, :func:`read_absolute`: the orientation files; the results' ``write``.
- :class:`Model`: a stereo model of a job (its images, cameras and orientation files) and the
  coordinate chain between ground points and pixels.

The computations' own console diagnostics are collected in each result's ``log``.
"""

import os
from dataclasses import dataclass

import numpy as np

from . import _zel
from ._arrays import finite_rows, float_rows, path_bytes, raise_code

__all__ = [
    "relative",
    "absolute",
    "affine",
    "Relative",
    "Absolute",
    "Affine",
    "read_relative",
    "read_absolute",
    "Model",
]


def _focals(focal, focal_right):
    fl = float(focal)
    fr = fl if focal_right is None else float(focal_right)
    for name, f in (("focal", fl), ("focal_right", fr)):
        if not (np.isfinite(f) and f > 0):
            raise ValueError(f"{name} must be a positive number, not {f!r}")
    return fl, fr


class _Record:
    """An orientation record of the library: its fields read through, written as its file."""

    _fields = ()

    def __init__(self, record):
        self._record = record
        self.log = ""

    def __getattr__(self, name):
        if name in type(self)._fields:
            return getattr(self._record, name)
        raise AttributeError(name)

    def write(self, path):
        """Write the orientation file (replaced whole; OSError with the path on failure)."""
        p = path_bytes(path)
        rc = self._record.write(p)
        if rc != 1:
            raise_code(rc, p, "write", _zel.code_text)


class Relative(_Record):
    """A relative orientation: the record as the relative orientation file stores it.

    rectification_left, rectification_right: R1, R2, taking camera rays into the base frame
    (x along the base). model_rotation_left (the identity), model_rotation_right (R1^T R2).
    centre_left (0), centre_right: the projection centres in the model frame. kappa, phi, omega:
    (left, right) angles of R1 and R2 in degrees. nominal_depth: the mean depth of the points
    in the base frame. base_sign: +1 or -1.

    After :func:`relative` also: iterations, rms (the y-parallaxes' RMS in photo units), model
    (N, 3) model points of the pairs (NaN where the rays do not meet), y_parallax (N, in model
    units) and log.
    """

    _fields = (
        "kappa",
        "phi",
        "omega",
        "model_rotation_left",
        "model_rotation_right",
        "rectification_left",
        "rectification_right",
        "nominal_depth",
        "base_sign",
        "centre_left",
        "centre_right",
    )

    def __init__(self, record):
        super().__init__(record)
        self.iterations = self.rms = self.model = self.y_parallax = None

    def model_points(self, left, right, focal, focal_right=None):
        """Model coordinates (N, 3) and y-parallaxes (N) of photo pairs by space intersection
        (NaN where the rays do not meet)."""
        fl, fr = _focals(focal, focal_right)
        l, r = _pairs(left, right)
        return _zel.orient_model_points(l, r, fl, fr, self._record)


def _pairs(left, right):
    l = finite_rows("left", left, 2)
    r = finite_rows("right", right, 2)
    if len(l) != len(r):
        raise ValueError(f"left has {len(l)} points, right {len(r)}: they must be index-aligned")
    return l, r


_RELATIVE_FAILURES = {
    -1: "fewer than six usable points",
    -2: "stage 1 found no candidate",
    -6: "out of memory",
    51: "out of memory",
}


def relative(left, right, focal, focal_right=None):
    """Relative orientation from photo coordinates of the same points in both photographs.

    left, right : (N, 2) arrays, index-aligned (row i is one point); N >= 6.
    focal, focal_right : principal distances (focal_right defaults to focal).

    Returns a :class:`Relative` with the iterations, the y-parallaxes' RMS, the model points.
    Raises ValueError when the points do not determine an orientation (with the library's
    reason), MemoryError when memory runs out.
    """
    fl, fr = _focals(focal, focal_right)
    l, r = _pairs(left, right)
    if len(l) < 6:
        raise ValueError(f"relative orientation needs 6 pairs or more, found {len(l)}")
    rc, record, iterations, rms, accepted, log = _zel.orient_relative(l, r, fl, fr)
    if rc != 1:
        if rc == -3:
            why = "the strict adjustment did not converge" if accepted > 0 else "stage 2 found no decomposition"
        else:
            why = _RELATIVE_FAILURES.get(rc, "failed")
        if rc in (-6, 51):
            raise MemoryError(f"relative orientation: {why}")
        raise ValueError(f"relative orientation failed ({rc}): {why}")
    out = Relative(record)
    out.iterations, out.rms, out.log = iterations, rms, log
    out.model, out.y_parallax = _zel.orient_model_points(l, r, fl, fr, record)
    return out


class Absolute(_Record):
    """An absolute orientation G = s R m + T: the record as the absolute orientation file
    stores it.

    scale: s; transformation: (3, 4) [R | T]; rotation_left, rotation_right: the exterior
    rotations (camera ray into ground); station_left, station_right: the exposure stations;
    angles_left, angles_right: their angles in degrees.

    After :func:`absolute` also: residuals (N, 3) ground minus fitted model point (NaN where a
    coordinate takes no part), plan_rms, height_rms, plan_max, height_max (NaN over no point),
    method ("m43" or "svd") and log.
    """

    _fields = (
        "scale",
        "transformation",
        "rotation_left",
        "rotation_right",
        "station_left",
        "station_right",
        "angles_left",
        "angles_right",
    )

    def __init__(self, record):
        super().__init__(record)
        self.residuals = self.plan_rms = self.height_rms = self.plan_max = self.height_max = self.method = None

    def to_ground(self, model):
        """Model points (N, 3) to ground points."""
        return self._record.to_ground(float_rows("model", model, 3))

    def to_model(self, ground):
        """Ground points (N, 3) to model points."""
        return self._record.to_model(float_rows("ground", ground, 3))


_ABSOLUTE_FAILURES = {
    "svd": {
        -1: "too few control points (three full points are needed)",
        -2: "model and ground do not fit, or the control points lie on one line",
        -5: "the eigen iteration failed",
    },
    "m43": {
        -1: "too few control points (two in plan and three in height are needed)",
        -2: "no convergence in 50 rounds",
        -5: "a planimetric or height fit failed",
    },
}


def absolute(model, ground, relative, weights=None, method="svd"):
    """Absolute orientation: the similarity from model to ground fitted to control points.

    model : (N, 3) model points (a row with NaN takes no part), e.g. ``Relative.model``.
    ground : (N, 3) the same points on the ground, index-aligned; NaN for a coordinate that
        is not known.
    relative : the :class:`Relative` of the model (for the exterior orientation).
    weights : (N, 3) or None. None takes (1, 1, 1) for a point known in x, y and z,
        (1, 1, 0) in plan, (0, 0, 1) in height. Otherwise a point is planimetric with
        wx, wy > 0 and wz = 0, a height point with wx = wy = 0 and wz > 0, full with all > 0.
    method : "svd" (the closed form; three full points or more) or "m43" (alternating plan
        and height fits; two plan and three height points).

    Returns an :class:`Absolute`. Raises ValueError when the points do not determine it.
    """
    if method not in _ABSOLUTE_FAILURES:
        raise ValueError(f"method must be 'svd' or 'm43', not {method!r}")
    if not isinstance(relative, Relative):
        raise TypeError("relative must be a zel.orient.Relative")
    m = float_rows("model", model, 3)
    g = float_rows("ground", ground, 3)
    if len(m) != len(g):
        raise ValueError(f"model has {len(m)} points, ground {len(g)}: they must be index-aligned")
    for name, a in (("model", m), ("ground", g)):
        if np.isinf(a).any():
            raise ValueError(f"{name} holds an infinite value")
    if weights is None:
        w = np.zeros((0, 3))
    else:
        w = finite_rows("weights", weights, 3)
        if len(w) != len(g):
            raise ValueError(f"weights has {len(w)} rows, ground {len(g)}")
    rc, record, res, plan_rms, height_rms, plan_max, height_max, log = _zel.orient_absolute(
        m, g, w, relative._record, method == "svd"
    )
    if rc != 1:
        if rc in (-6, 51):
            raise MemoryError("absolute orientation: out of memory")
        why = _ABSOLUTE_FAILURES[method].get(rc) or {
            -3: "the left exterior rotation has no angles",
            -4: "the right exterior rotation has no angles",
        }.get(rc, "failed")
        raise ValueError(f"absolute orientation failed ({rc}): {why}")
    out = Absolute(record)
    out.residuals, out.plan_rms, out.height_rms = res, plan_rms, height_rms
    out.plan_max, out.height_max, out.method, out.log = plan_max, height_max, method, log
    return out


@dataclass(frozen=True)
class Affine:
    """X = matrix[0] . (x, y, 1), Y = matrix[1] . (x, y, 1); sigma = sqrt(sum v^2 / (2n - 6))."""

    matrix: np.ndarray
    sigma: float

    def apply(self, xy):
        """The affine applied to points (N, 2)."""
        p = float_rows("xy", xy, 2)
        return p @ self.matrix[:, :2].T + self.matrix[:, 2]


def affine(source, target):
    """The least-squares affine from source to target points, (N, 2) each, index-aligned, N >= 4
    (interior orientation: measured fiducial marks to calibrated ones).

    Raises ValueError when the points do not determine one (fewer than four, or on one line).
    """
    s = finite_rows("source", source, 2)
    t = finite_rows("target", target, 2)
    if len(s) != len(t):
        raise ValueError(f"source has {len(s)} points, target {len(t)}: they must be index-aligned")
    if len(s) < 4:
        raise ValueError(f"an affine needs four marks or more, found {len(s)}")
    rc, matrix, sigma = _zel.orient_affine(s, t)
    if rc == 51:
        raise MemoryError("affine: out of memory")
    if rc != 1:
        raise ValueError("the marks do not determine an affine (they lie on one line)")
    return Affine(matrix, sigma)


def read_relative(path):
    """Read a relative orientation file into a :class:`Relative` (OSError with the path)."""
    p = path_bytes(path)
    record = _zel.RelativeRecord()
    rc = record.read(p)
    if rc != 1:
        raise_code(rc, p, "read", _zel.code_text)
    return Relative(record)


def read_absolute(path):
    """Read an absolute orientation file into an :class:`Absolute` (OSError with the path)."""
    p = path_bytes(path)
    record = _zel.AbsoluteRecord()
    rc = record.read(p)
    if rc != 1:
        raise_code(rc, p, "read", _zel.code_text)
    return Absolute(record)


class Model:
    """A stereo model of a job: its two images' headers (with their image-to-photo affines),
    cameras and orientation files, loaded as ``zel orient to-image`` loads them.

    Model(job, model, left="", right=""): job is the job file's path (with or without ".job"),
    model the model's name; left and right, when given, must be its images.

    Raises OSError (with the library's Japanese report and the job's path) when the model
    cannot be loaded: no such model, an image, camera or orientation file missing or unreadable.
    """

    def __init__(self, job, model, left="", right=""):
        p = path_bytes(job)
        rc, loaded, text = _zel.orient_load_model(p, str(model), str(left), str(right))
        if rc != 1:
            raise OSError(2 if rc in (11, 60, 63) else 5, f"model {model!r}: {text.strip()} (code {rc})", os.fsdecode(p))
        self._loaded = loaded
        self.log = text

    def to_image(self, ground):
        """Ground points (N, 3) to fractional pixels (N, 4): column, row in the left image, column,
        row in the right (whole numbers at pixel centres); NaN for a point in the left camera's
        plane (on no photograph) or with a coordinate that is not a number."""
        return self._loaded.to_image(float_rows("ground", ground, 3))

    def to_ground(self, pixels):
        """Pixels (N, 4) colL, rowL, colR, rowR to ground points (N, 3) by space intersection;
        NaN where the rays are parallel. Returns (ground, y_parallax in model units)."""
        return self._loaded.to_ground(float_rows("pixels", pixels, 4))
