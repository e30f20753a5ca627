#!/usr/bin/env python3
"""Median filter of a height grid with gaps: scipy.ndimage's median where the whole window is
defined (its interior), and a plain reference of the defined values elsewhere.

argv: window width, window height. stdin: rows of values. stdout: two grids, "scipy" then "plain",
each row by row, nan where a grid gives no judgement."""
import sys
import numpy as np
from scipy import ndimage

UNSET = -99999999.0
ww, wh = int(sys.argv[1]), int(sys.argv[2])
grid = np.array([[float(t) for t in l.split()] for l in sys.stdin if l.strip()])
rows, cols = grid.shape
h, w = max(wh, 1) // 2, max(ww, 1) // 2
full = ndimage.median_filter(grid, size=(2 * h + 1, 2 * w + 1), mode="nearest")
plain = np.full(grid.shape, np.nan)
judged = np.full(grid.shape, np.nan)
for r in range(rows):
    for k in range(cols):
        if r < h or r >= rows - h or k < w or k >= cols - w:
            plain[r, k] = grid[r, k]
            continue
        win = grid[r - h:r + h + 1, k - w:k + w + 1]
        vals = [v for v in win.flatten() if v > -99999989.0]
        if not vals:
            plain[r, k] = UNSET
        elif len(vals) < 3:
            plain[r, k] = vals[0]
        else:
            plain[r, k] = sorted(vals)[len(vals) // 2]
        if len(vals) == win.size:
            judged[r, k] = full[r, k]
print("scipy")
for row in judged:
    print(" ".join("%.17g" % v for v in row))
print("plain")
for row in plain:
    print(" ".join("%.17g" % v for v in row))
