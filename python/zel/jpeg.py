"""JPEG files as the toolkit saves its screen bitmaps: baseline, three components, no chroma
subsampling, quality 100, through the core library's JPEG export."""

import os

import numpy as np

from . import _zel
from ._arrays import path_bytes

__all__ = ["save"]


def save(path, pixels):
    """Save pixels as a JPEG file.

    pixels : (rows, cols, 3) uint8 red, green, blue, or (rows, cols) uint8 grey; at most
        65,500 a side.

    The file is written beside the path and renamed over it only when complete, so a failed
    save leaves an existing file as it was. Raises ValueError for pixels it cannot hold,
    OSError (with the path) when the file cannot be written.
    """
    p = path_bytes(path)
    a = np.asarray(pixels)
    if a.dtype != np.uint8:
        raise ValueError(f"pixels must be uint8, not {a.dtype}")
    if a.ndim == 2:
        a = np.repeat(a[:, :, np.newaxis], 3, axis=2)
    if a.ndim != 3 or a.shape[2] != 3:
        raise ValueError(f"pixels must be (rows, cols, 3) or (rows, cols), not {a.shape}")
    ok, err = _zel.jpeg_save(p, np.ascontiguousarray(a))
    if not ok:
        err = err or 5
        raise OSError(err, f"cannot write the JPEG file: {os.strerror(err)}", os.fsdecode(p))
