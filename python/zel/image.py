"""Tiled pyramid images (``.pp2``, ``.ppt``) as numpy arrays, through the core library.

Pixels come as (rows, cols, bands) arrays, bands 1 or 3, uint8 or (16-bit images) uint16.
The map position of pixel (row, col) is (ulmap_x + col dim_x, ulmap_y - row dim_y).
"""

import os

import numpy as np

from . import _zel
from ._arrays import path_bytes, raise_code, real_array

__all__ = [
    "read_header",
    "read",
    "write",
    "read_index",
    "index_path",
    "resample",
    "pixels_at",
    "histogram",
    "create_pyramid",
    "FILL",
]

# What a pixel outside the image, or of a block that cannot be read, shows.
FILL = 128


def _raise(rc, p):
    if rc == 0:
        raise ValueError(f"{os.fsdecode(p)!r} is not a tiled image of a kind read here")
    if rc == 44:
        raise ValueError(f"{os.fsdecode(p)!r} is an index file, not an image")
    raise_code(rc, p, "read", _zel.code_text)


def read_header(path):
    """The header of a tiled image or index file as a dict: version (2021/2023 images,
    2020/2022 indexes), rows, cols (the picture), stored_rows, stored_cols (whole blocks),
    bands, bits, ulmap_x, ulmap_y, dim_x, dim_y, camera, exposure, digitized (bytes),
    rectified, color_table, byte_order, affine ((2, 3) image to photo coordinates, or None),
    index_offset (the first block's byte offset) and source (the file it was converted from).

    Raises OSError (with the path) when the file cannot be read, ValueError when it is no
    tiled image.
    """
    p = path_bytes(path)
    rc, head = _zel.image_read_header(p)
    if rc != 1:
        _raise(rc, p)
    return head


def read(path, window=None):
    """The pixels of a tiled image: (rows, cols, bands), uint8 or uint16.

    window : None for the whole picture, or (first_row, first_col, rows, cols); pixels of the
        window outside the image are FILL.

    Raises OSError (with the path) when the image cannot be opened or a block cannot be read
    (the file is cut short), ValueError for an index file or another kind of file.
    """
    p = path_bytes(path)
    if window is None:
        r0 = c0 = 0
        rows = cols = -1
    else:
        try:
            r0, c0, rows, cols = (int(v) for v in window)
        except (TypeError, ValueError):
            raise ValueError(f"window must be (first_row, first_col, rows, cols), not {window!r}") from None
        if rows < 0 or cols < 0:
            raise ValueError(f"a window has no negative size: {window!r}")
        for v in (r0, c0, rows, cols):
            if abs(v) >= 2**31:
                raise ValueError(f"window {window!r} is beyond 32-bit pixel positions")
        if rows * cols > 2**31:
            raise ValueError(f"window {window!r} holds more than 2**31 pixels")
    rc, pixels, unreadable = _zel.image_read(p, r0, c0, rows, cols)
    if rc == 2:
        # Wholly outside the image: every pixel is the fill value.
        head = read_header(p)
        dtype = np.uint16 if head["bits"] == 16 else np.uint8
        return np.full((rows, cols, head["bands"]), FILL << (8 if head["bits"] == 16 else 0), dtype=dtype)
    if rc != 1:
        _raise(rc, p)
    if unreadable:
        raise OSError(5, f"cannot read: {unreadable} block(s) cut short or unreadable", os.fsdecode(p))
    return pixels


def write(path, pixels, ulmap=(0.0, 0.0), dim=(1.0, 1.0), camera=b"", affine=None):
    """Write pixels as a 1995 tiled image (``.pp2``, blocks of 320 x 320) and its index (``.in2``).

    pixels : (rows, cols) or (rows, cols, 1 or 3), uint8 or uint16 (16-bit samples).
    ulmap : map position of the centre of the upper-left pixel; dim : pixel size on the map.
        The header keeps both in single precision.
    camera : the camera's name (16 bytes at most); affine : (2, 3) image to photo coordinates.

    The image is replaced whole (written beside itself and renamed over it when complete).
    Raises ValueError for pixels or a header it cannot hold, OSError (with the path) when the
    file cannot be written.
    """
    p = path_bytes(path)
    if not p.endswith(b".pp2"):
        raise ValueError(f"a tiled image's path ends in .pp2, not {os.fsdecode(p)!r}")
    a = np.asarray(pixels)
    if a.dtype not in (np.uint8, np.uint16):
        raise ValueError(f"pixels must be uint8 or uint16, not {a.dtype}")
    if a.ndim == 2:
        a = a[:, :, np.newaxis]
    if a.ndim != 3 or a.shape[2] not in (1, 3):
        raise ValueError(f"pixels must be (rows, cols), (rows, cols, 1) or (rows, cols, 3), not {a.shape}")
    cam = camera.encode() if isinstance(camera, str) else bytes(camera)
    if len(cam) > 16:
        raise ValueError(f"a camera name holds 16 bytes at most, not {len(cam)}")
    ux, uy = (float(v) for v in ulmap)
    dx, dy = (float(v) for v in dim)
    if not all(np.isfinite([ux, uy, dx, dy])) or dx <= 0 or dy <= 0:
        raise ValueError("ulmap must be finite and dim positive")
    if affine is None:
        aff = np.zeros(0)
    else:
        aff = np.ascontiguousarray(real_array("affine", affine), dtype=np.float64)
        if aff.shape != (2, 3) or not np.isfinite(aff).all():
            raise ValueError("affine must be a finite (2, 3) array")
    rc, err = _zel.image_write(p, np.ascontiguousarray(a), ux, uy, dx, dy, cam.decode("latin-1"), aff)
    if rc != 1:
        if err:
            raise OSError(err, f"cannot write: {os.strerror(err)} (code {rc})", os.fsdecode(p))
        raise_code(rc, p, "write", _zel.code_text)


def index_path(path):
    """The index file's path of an image (``.pp2`` -> ``.in2``, ``.ppt`` -> ``.inf``), as bytes
    for a bytes path, else str; ValueError for another extension."""
    p = path_bytes(path)
    out = _zel.image_index_path(p)
    if out is None:
        raise ValueError(f"{os.fsdecode(p)!r} ends in neither .pp2 nor .ppt")
    return out if isinstance(path, bytes) else os.fsdecode(out)


def read_index(path):
    """The raster of an index file (an overview of its image): (size, size, bands) uint8."""
    p = path_bytes(path)
    rc, raster = _zel.image_read_index(p)
    if rc != 1:
        if rc == 44:
            raise ValueError(f"{os.fsdecode(p)!r} is an image, not an index file")
        _raise(rc, p)
    return raster


def resample(path, window, shape):
    """A window of a 1995 image resampled to shape (out_rows, out_cols): (out_rows, out_cols,
    bands) uint8 (16-bit images by their upper byte).

    window : (first_row, first_col, rows, cols). Output pixel (i, j) shows image pixel
        (first_row + floor(rows (2i + 1) / (2 out_rows)), first_col + floor(cols (2j + 1) /
        (2 out_cols))), the nearest one; pixels outside the picture are FILL. The two shapes must
        be similar (the same aspect within a pixel). A window that starts outside the picture
        gives zeros.

    Raises ValueError for shapes that are not similar or not positive, OSError (with the path)
    when the image cannot be read.
    """
    p = path_bytes(path)
    try:
        r0, c0, rows, cols = (int(v) for v in window)
        out_rows, out_cols = (int(v) for v in shape)
    except (TypeError, ValueError):
        raise ValueError("window is (first_row, first_col, rows, cols) and shape (out_rows, out_cols)") from None
    for v in (r0, c0, rows, cols, out_rows, out_cols):
        if abs(v) >= 2**31:
            raise ValueError("window and shape are 32-bit pixel counts")
    if min(rows, cols, out_rows, out_cols) < 1:
        raise ValueError(f"sizes must be positive: window {window!r}, shape {shape!r}")
    if abs(out_rows * cols - rows * out_cols) >= cols:
        raise ValueError(f"the window {rows} x {cols} and the shape {out_rows} x {out_cols} are not similar")
    rc, pixels = _zel.image_resample(p, r0, c0, rows, cols, out_rows, out_cols)
    if rc not in (1, 2):
        if rc == 0:
            raise ValueError(f"{os.fsdecode(p)!r} is not a 1995 tiled image")
        _raise(rc, p)
    return pixels


_METHODS = {"nearest": 11, "quadratic": 22}


def pixels_at(path, points, method="nearest"):
    """The pixels at map points (N, 2) of x, y: (samples (N, bands) uint8, ok (N) bool).

    method : "nearest" (the pixel the point falls in) or "quadratic" (the 3 x 3 pixels around
        it weighed by quadratic Lagrange polynomials; not on the border pixels). A point outside
        the image (or on its border, for "quadratic") has ok False and samples FILL.
    """
    if method not in _METHODS:
        raise ValueError(f"method must be 'nearest' or 'quadratic', not {method!r}")
    p = path_bytes(path)
    pts = np.ascontiguousarray(real_array("points", points), dtype=np.float64).reshape(-1, 2)
    if not np.isfinite(pts).all():
        raise ValueError("points must be finite numbers")
    rc, samples, status = _zel.image_pixels_at(p, pts, _METHODS[method])
    if rc != 1:
        _raise(rc, p)
    hard = (status != 1) & (status != 0) & (status != 2)
    if hard.any():
        raise OSError(5, f"cannot read: a block could not be read (code {int(status[hard][0])})", os.fsdecode(p))
    ok = status == 1
    samples[~ok] = FILL
    return samples, ok


def histogram(path, step=1):
    """Normalised histograms of a tiled image, one a band: (bands, 256) float64 over every
    step-th pixel of every step-th row (16-bit images by their upper byte), spikes above 0.1
    removed as the toolkit's contrast tools do."""
    p = path_bytes(path)
    s = int(step)
    if s < 1:
        raise ValueError(f"step must be 1 or more, not {step!r}")
    rc, h = _zel.image_histogram(p, s)
    if rc != 1:
        _raise(rc, p)
    return h


def create_pyramid(path):
    """Write the compressed pyramid of a 1995 image beside it: its reductions to 1/2 (".pps"),
    1/4 (".ppt") and 1/8 (".ppu"), each display pixel the mean of its cell. Read them with
    :func:`read`. Raises OSError (with the path) when a level cannot be made (a foreign file at
    a level's path among the reasons), ValueError for an image of another generation."""
    p = path_bytes(path)
    rc = _zel.image_create_pyramid(p)
    if rc == 3:
        raise ValueError(f"{os.fsdecode(p)!r} is not a 1995 tiled image")
    if rc != 1:
        if rc == 0:
            raise OSError(5, "cannot make the pyramid (a level cannot be written, or a block read)", os.fsdecode(p))
        raise_code(rc, p, "read", _zel.code_text)
