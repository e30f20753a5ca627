# Seeds of the layer definition reader: a file of three layers, and one layer record alone.
import os, struct, sys
def record(number, name):
    r = struct.pack("<iiiiiii", 28101, number, 28102, 10, 28103, 1, 28104) + name.ljust(256, b"\0")
    for k, v in enumerate((0, 1, 10, 20, 30, 10, 2, 0, 0, 0)):
        r += struct.pack("<ii", 28105 + k, v)
    return r + struct.pack("<idid", 28115, 1.7, 28116, 1.5) + struct.pack("<i", 9999)
layers = [record(5, b"roads"), record(2, b"water"), record(5, b"again")]
with open(os.path.join(sys.argv[1], "three"), "wb") as f:
    f.write(struct.pack("<ic", 2078, b"I") + struct.pack("<iii", 28001, 3, 28002) + b"".join(layers) + struct.pack("<i", 9999))
with open(os.path.join(sys.argv[1], "record"), "wb") as f:
    f.write(layers[1])
