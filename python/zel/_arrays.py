"""Argument checks shared by zel.tin and zel.geo: numpy arrays in the kernels' own types."""

import os

import numpy as np

# Kinds of dtype that convert to float64 without losing what they mean (unsigned, signed
# integers and floats); booleans, complex numbers, strings, objects and dates do not.
_REAL_KINDS = "iuf"


def real_array(name, value):
    """value as a float64 array (any shape), or ValueError naming the argument."""
    try:
        a = np.asarray(value)
    except (ValueError, TypeError) as e:
        raise ValueError(f"{name} must be an array of numbers: {e}") from None
    if a.dtype.kind not in _REAL_KINDS:
        raise ValueError(f"{name} must hold real numbers, not {a.dtype}")
    return a.astype(np.float64, copy=False)


def integer_array(name, value):
    """value as an int64 array; floats are taken only when they hold whole numbers."""
    try:
        a = np.asarray(value)
    except (ValueError, TypeError) as e:
        raise ValueError(f"{name} must be an array of integers: {e}") from None
    if a.dtype.kind == "f":
        whole = np.isfinite(a) & (a == np.trunc(a)) & (np.abs(a) < 2.0**62)
        if not whole.all():
            bad = np.flatnonzero(~whole.reshape(-1))[0]
            raise ValueError(f"{name} must hold whole numbers, not {a.reshape(-1)[bad]!r}")
    elif a.dtype.kind == "u":
        if a.size and a.max() > np.iinfo(np.int64).max:
            raise ValueError(f"{name} holds a value beyond the 64-bit integers")
    elif a.dtype.kind != "i":
        raise ValueError(f"{name} must hold integers, not {a.dtype}")
    return a.astype(np.int64, copy=False)


def points_array(name, value):
    """An (N, 2) or (N, 3) C-contiguous float64 array."""
    a = real_array(name, value)
    if a.ndim != 2 or a.shape[1] not in (2, 3):
        raise ValueError(f"{name} must be an (N, 2) or (N, 3) array, not of shape {a.shape}")
    return np.ascontiguousarray(a)


def first_row(mask_flat, shape):
    """The index (an int, or a tuple for several dimensions) of the first True in mask_flat."""
    i = int(np.flatnonzero(mask_flat)[0])
    if len(shape) <= 1:
        return i
    return tuple(int(k) for k in np.unravel_index(i, shape))


def path_bytes(path):
    """A path (str, bytes or os.PathLike) as the bytes the C library gets."""
    try:
        p = os.fsencode(path)
    except TypeError:
        raise TypeError(f"a path must be str, bytes or os.PathLike, not {type(path).__name__}") from None
    if b"\0" in p:
        raise ValueError("embedded null byte in the path")
    if not p:
        raise ValueError("empty path")
    return p


def float_rows(name, value, cols):
    """An (N, cols) C-contiguous float64 array (a single row of cols values is taken as (1, cols))."""
    a = real_array(name, value)
    if a.ndim == 1 and a.shape[0] == cols:
        a = a.reshape(1, cols)
    if a.ndim != 2 or a.shape[1] != cols:
        raise ValueError(f"{name} must be an (N, {cols}) array, not of shape {a.shape}")
    return np.ascontiguousarray(a)


def finite_rows(name, value, cols):
    """float_rows, refusing a value that is not a finite number (the first row is named)."""
    a = float_rows(name, value, cols)
    bad = ~np.isfinite(a).all(axis=1)
    if bad.any():
        raise ValueError(f"{name} row {first_row(bad, bad.shape)} holds a value that is not a finite number")
    return a


# Library codes that say the file system refused; the others say what the file holds.
_OPEN_CODES = (42, 43, 63)
_NO_MEMORY = 51


def raise_code(code, path, action, code_text):
    """Raise for a library result code of a file operation: MemoryError for 51, else OSError
    with the library's text and the path (errno ENOENT when the file is not there)."""
    import errno as _errno

    if code == _NO_MEMORY:
        raise MemoryError(f"cannot {action} {os.fsdecode(path)!r}: out of memory")
    number = _errno.EIO
    if code in _OPEN_CODES and action == "read" and not os.path.exists(path):
        number = _errno.ENOENT
    raise OSError(number, f"cannot {action}: {code_text(code)} (code {code})", os.fsdecode(path))
