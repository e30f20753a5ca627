"""Tiled pyramid images (``.pp2``, ``.ppt``) as numpy arrays, through the core library.

Pixels come as (rows, cols, bands) arrays, bands 1 or 3, uint8 or (16-bit images) uint16.
The map position of pixel (row, col) is (ulmap_x + col dim_x, ulmap_y - row dim_y).
"""

import os

import numpy as np

from . import _zel
from ._arrays import path_bytes, raise_code, real_array

__all__ = ["read_header", "read", "write", "read_index", "index_path", "FILL"]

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
