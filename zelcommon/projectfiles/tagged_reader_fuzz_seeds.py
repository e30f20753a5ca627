# Seeds of the tagged reader: a little-endian and a big-endian file with one record of every kind.
import struct, sys, os
def file(order, marker):
    b = struct.pack(order + 'i', 2099) + marker
    rec = lambda tag, fmt, *v: struct.pack(order + 'i' + fmt, tag, *v)
    b += rec(101, 'h', -2) + rec(102, 'i', 7) + rec(103, 'f', 1.5) + rec(104, 'd', -2.25)
    b += rec(105, 'iii', 1, 2, 3) + rec(106, 'idd', 4, 5.0, 6.0) + rec(107, 'iddd', 7, 8.0, 9.0, 10.0)
    b += struct.pack(order + 'i', 108) + b'camera-name\0\0\0\0\0'
    b += struct.pack(order + 'i', 109) + b''.join(struct.pack(order + 'i', c + 0x2000) for c in b'n' * 32)
    b += rec(110, 'i', 2) + struct.pack(order + 'i', 111) + 2 * struct.pack(order + 'iddd', 1, 2.0, 3.0, 4.0)
    b += rec(112, 'i', 1) + rec(113, 'idd', 1, 2.0, 3.0) + struct.pack(order + 'i', 9999)
    return b
for name, order, marker in (('seed_I', '<', b'I'), ('seed_M', '>', b'M')):
    with open(os.path.join(sys.argv[1], name), 'wb') as f:
        f.write(file(order, marker))
