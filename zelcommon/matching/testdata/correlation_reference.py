#!/usr/bin/env python3
"""Correlation coefficients of 8-bit windows in numpy doubles, by the textbook formulas
(means, deviations, energies), as an independent judge of the library's integer closed forms.

Input on stdin, one case per line:
  norm|norm2|nonorm W R a... b...        two windows of R rows of W values, row by row
  const0|const1 SW SR N M X0 Y0 s... t...   search image SR x SW, template N rows of M values
Output: one coefficient per case (%.17g)."""
import sys
import numpy as np

GUARD = 1e-6


def root(v):
    r = np.sqrt(v) if v > 0 else 0.0
    return r if r > 0 else GUARD


def stat(w):
    n = w.size
    mean = w.sum() / n
    return mean, (w * w).sum() - n * mean * mean


def placement(s, t, x0, y0):
    """o[j][i] = s[y0 + i][x0 + j] or 0 outside, paired with t[j][i]."""
    n, m = t.shape
    o = np.zeros((n, m))
    for j in range(n):
        for i in range(m):
            r, c = y0 + i, x0 + j
            if 0 <= r < s.shape[0] and 0 <= c < s.shape[1]:
                o[j, i] = s[r, c]
    return o


for line in sys.stdin:
    f = line.split()
    kind, v = f[0], [int(x) for x in f[1:]]
    if kind in ("norm", "norm2", "nonorm"):
        w, r = v[0], v[1]
        a = np.array(v[2:2 + w * r], dtype=np.float64).reshape(r, w)
        b = np.array(v[2 + w * r:2 + 2 * w * r], dtype=np.float64).reshape(r, w)
        if kind == "nonorm":
            res = (a * b).sum() / root((b * b).sum() * (a * a).sum())
        else:
            ma, sa = stat(a)
            mb, sb = stat(b)
            res = (((b - mb) * a).sum() - ma * (b - mb).sum()) / root(sb * sa)
    else:
        sw, sr, n, m, x0, y0 = v[:6]
        s = np.array(v[6:6 + sw * sr], dtype=np.float64).reshape(sr, sw)
        t = np.array(v[6 + sw * sr:6 + sw * sr + n * m], dtype=np.float64).reshape(n, m)
        o = placement(s, t, x0, y0)
        N = n * m
        if kind == "const1":
            res = (o * t).sum() / root((t * t).sum() * (o * o).sum())
        else:
            mt, st = stat(t)
            ob = o.sum() / N
            res = ((o * (t - mt)).sum() - ob * (t - mt).sum()) / root(st * ((o * o).sum() - N * ob * ob))
    print("%.17g" % res)
