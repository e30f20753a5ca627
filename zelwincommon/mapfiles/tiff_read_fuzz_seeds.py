# Seeds of the TIFF reader: small images of every layout and codec the tests use, both orders,
# classic and BigTIFF, made by GDAL and tiffcp.
import itertools, os, subprocess, sys, tempfile
import numpy as np
from osgeo import gdal

gdal.UseExceptions()
out = sys.argv[1]
with tempfile.TemporaryDirectory() as work:
    W, H = 19, 13
    a = (np.arange(W * H).reshape(H, W) * 7 % 256).astype(np.uint8)
    bases = []
    for name, bands, options in (("grey4", 1, ["NBITS=4"]), ("grey8", 1, []), ("rgb", 3, [])):
        path = os.path.join(work, name + ".tif")
        ds = gdal.GetDriverByName("GTiff").Create(path, W, H, bands, gdal.GDT_Byte, options)
        for b in range(bands):
            ds.GetRasterBand(b + 1).WriteArray(a % 16 if name == "grey4" else a)
        ds = None
        bases.append((name, path))
    for (name, path), codec, layout, order in itertools.product(
            bases, ("none", "lzw", "packbits", "zip"), (["-s", "-r", "4"], ["-t", "-w", "16", "-l", "16"]),
            (["-L"], ["-B", "-8"])):
        target = os.path.join(out, "%s-%s-%s-%s" % (name, codec, layout[0][1], order[0][1]))
        subprocess.run(["tiffcp", "-c", codec] + order + layout + [path, target], check=True)
