# Seeds of the annotation reader: a vector file of a line, a text with a leader and a point set,
# and its data file, joined as the target takes them (two bytes of the vector file's length).
import os, struct, sys
units = [(5, 1, [(1.5, 2.0), (3.0, 4.0)], b""), (2, 4, [(2, 3), (0, 0), (5, 5), (9, 5), (5, 4), (4, 3)], b"\x93\x8c\x8b\x9e"),
         (9, 7, [(5, 5)], b"")]
head = struct.pack("<i10siffiih", 1, b"VASHEADER0", 2, 100.0, 80.0, len(units), 3, 4) + b"\0" * (316 - 36) + b"\0" * 4
vec, dat, position = head, b"\0" * 8, 1
for layer, kind, points, text in units:
    vec += struct.pack("<hhiHhhhhHii3ihh", layer, kind, position, len(points), 0, 0, 10, 10, len(text), 0, 77, 1, 2, 3, 4, 5)
    body = b"".join(struct.pack("<ff", x, y) for x, y in points) + text
    body += b"\0" * (-len(body) % 8)
    dat += body
    position += len(body) // 8
with open(os.path.join(sys.argv[1], "vas"), "wb") as f:
    f.write(struct.pack("<H", len(vec)) + vec + dat)
