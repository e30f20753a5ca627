# Seeds of the terrain mesh reader: a small 50 m mesh with an absent record and no-data values.
import os, sys
rows, cols = 4, 5
flags = "1011"
h = "%06d%5d%4d%4d%4d%3d%3d" % (533945, 1, 1995, 1996, 1997, cols, rows)
h += "0353730" + "1393730" + "0354000" + "1394500" + "2"
h += "".join(("SHEET%d" % k).ljust(20) + "1" for k in range(4)) + "  7" + "TITLE".ljust(80) + flags
lines = [h.ljust(1009)]
for i in range(rows):
    if flags[i] == "0":
        continue
    lines.append("%06d%03d" % (533945, i + 1) + "".join("%5d" % (-9999 if (i + j) % 7 == 0 else 100 * i + j) for j in range(cols)))
with open(os.path.join(sys.argv[1], "mesh_crlf"), "w", newline="") as f:
    f.write("\r\n".join(lines) + "\r\n")
with open(os.path.join(sys.argv[1], "mesh_lf"), "w", newline="") as f:
    f.write("\n".join(lines) + "\n")
