#!/usr/bin/env python3
"""Seeds for match_inputs_fuzz: small PGM pictures and ESRI ASCII grids, good and broken."""
import os
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
seeds = {
    "pgm": b"P5\n# c\n3 2\n255\n" + bytes(range(6)),
    "pgm_short": b"P5 4 4 255\n" + bytes(5),
    "pgm16": b"P5 2 2 65535\n" + bytes(8),
    "grid": b"ncols 3\nnrows 2\nxllcenter 0\nyllcenter 0\ndx 1\ndy 2\nNODATA_value -9999\n1 2 -9999\n4 5 6\n",
    "grid_corner": b"NCOLS 2\nNROWS 1\nXLLCORNER 10\nYLLCORNER 20\nCELLSIZE 0.5\n7 8\n",
    "grid_short": b"ncols 1000\nnrows 1000\nxllcenter 0\nyllcenter 0\ncellsize 1\n1 2 3\n",
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
