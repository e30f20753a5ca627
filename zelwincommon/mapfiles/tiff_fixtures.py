#!/usr/bin/python3
"""Writes TIFF fixtures for the reader's tests into a folder, and what GDAL reads from them.

Base images come from GDAL (grey of 1, 4, 8 and 16 bits, a palette image, RGB); tiffcp turns each
into strips and tiles, every codec, both byte orders, classic and BigTIFF. For every file F the
folder gets F.tif and F.raw, the pixels GDAL's ReadAsArray gives (rows, then columns, then
samples; 16-bit samples little-endian), and index.txt lists "F kind width height samples bits".
"""
import itertools
import os
import subprocess
import sys

import numpy as np
from osgeo import gdal

gdal.UseExceptions()
out = sys.argv[1]
W, H = 67, 45  # odd: partial strips and tiles, 4-bit rows ending in a filler nibble
driver = gdal.GetDriverByName("GTiff")
ramp = (np.arange(W * H * 3, dtype=np.uint32).reshape(3, H, W) * 7 + np.arange(W)) % 65536


def base(name, bands, dtype, values, options, palette=False):
    path = os.path.join(out, name + ".base.tif")
    ds = driver.Create(path, W, H, bands, dtype, options)
    for b in range(bands):
        ds.GetRasterBand(b + 1).WriteArray(values[b])
    if palette:
        ct = gdal.ColorTable()
        for k in range(256):
            ct.SetColorEntry(k, (k, 255 - k, (k * 3) % 256, 255))
        ds.GetRasterBand(1).SetRasterColorTable(ct)
    ds = None
    return path


kinds = {
    "grey1": (base("grey1", 1, gdal.GDT_Byte, ramp % 2, ["NBITS=1"]), 1, 1, ["none", "lzw", "zip", "packbits"]),
    "grey4": (base("grey4", 1, gdal.GDT_Byte, ramp % 16, ["NBITS=4"]), 1, 4, ["none", "lzw", "zip", "packbits"]),
    "grey8": (base("grey8", 1, gdal.GDT_Byte, ramp % 256, []), 1, 8, ["none", "lzw", "zip", "packbits", "jpeg"]),
    "palette": (base("palette", 1, gdal.GDT_Byte, ramp % 256, [], palette=True), 1, 8,
                ["none", "lzw", "zip", "packbits"]),
    "rgb": (base("rgb", 3, gdal.GDT_Byte, ramp % 256, []), 3, 8, ["none", "lzw", "zip", "packbits", "jpeg"]),
    "grey16": (base("grey16", 1, gdal.GDT_UInt16, ramp, []), 1, 16, ["none", "lzw", "zip"]),
}
layouts = {"strips": ["-s", "-r", "16"], "tiles": ["-t", "-w", "16", "-l", "16"]}
orders = {"II": "-L", "MM": "-B"}
sizes = {"classic": [], "big": ["-8"]}

with open(os.path.join(out, "index.txt"), "w") as index:
    for kind, (path, samples, bits, codecs) in kinds.items():
        for codec, layout, order, size in itertools.product(codecs, layouts, orders, sizes):
            name = "%s-%s-%s-%s-%s" % (kind, codec, layout, order, size)
            target = os.path.join(out, name + ".tif")
            subprocess.run(["tiffcp", "-c", codec, orders[order]] + layouts[layout] + sizes[size] + [path, target],
                           check=True)
            pixels = gdal.Open(target).ReadAsArray()
            if pixels.ndim == 3:
                pixels = np.transpose(pixels, (1, 2, 0))
            pixels.astype("<u2" if bits == 16 else np.uint8).tofile(os.path.join(out, name + ".raw"))
            index.write("%s %s %d %d %d %d\n" % (name, kind, W, H, samples, bits))
