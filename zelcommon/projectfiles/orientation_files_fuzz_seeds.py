# Seeds of the orientation files, one of each kind (little-endian) and a big-endian relative file.
import struct, sys, os
def rec(order, tag, fmt, *v): return struct.pack(order + 'i' + fmt, tag, *v)
def head(order, marker, fid): return struct.pack(order + 'i', fid) + marker
def end(order): return struct.pack(order + 'i', 9999)
def relative(o, m):
    b = head(o, m, 2005) + rec(o, 6003, 'd' * 6, *range(6)) + rec(o, 6004, 'd' * 18, *range(18))
    b += rec(o, 6005, 'd', -1.5) + rec(o, 6006, 'd', 1) + rec(o, 6007, 'd' * 9, *range(9)) + rec(o, 6008, 'ddd', 0, 0, 0)
    b += rec(o, 6014, 'i', 1) + rec(o, 6016, 'id', 3, 0.5) + rec(o, 6017, 'i', 1) + rec(o, 6018, 'iddd', 1, 2, 3, 4)
    return b + end(o)
def name(o, text): return b''.join(struct.pack(o + 'i', c + 0x2000) for c in text.encode().ljust(32, b'\0'))
seeds = {
    'relative_I': relative('<', b'I'), 'relative_M': relative('>', b'M'),
    'absolute': head('<', b'I', 2006) + struct.pack('<i', 8001) + name('<', 'm1') + rec('<', 8002, 'd' * 12, *range(12))
                + rec('<', 8003, 'd', 2.0) + rec('<', 8008, 'd' * 6, *range(6)) + rec('<', 8009, 'i', 0) + end('<'),
    'reference': head('<', b'I', 2008) + struct.pack('<i', 9001) + name('<', 'r') + rec('<', 9002, 'i', 1)
                 + rec('<', 9003, 'idddddd', 1, 1, 2, 3, 1, 1, 1) + rec('<', 9004, 'ddd', 1, 1, 0)
                 + rec('<', 9005, 'ddd', 0, 0, 0) + rec('<', 9006, 'i', 1) + rec('<', 9013, 'i', 4441) + end('<'),
    'rectification': head('<', b'I', 2013) + struct.pack('<i', 1400) + b'a'.ljust(32, b'\0')
                     + rec('<', 1405, 'iddidd', 1, 0, 0, 2, 1, 1) + rec('<', 1407, 'dd', 1, 2) + end('<'),
    'affine': head('<', b'I', 2077) + rec('<', 27001, 'i', 1) + rec('<', 27002, 'd' * 6, 1, 0, 0, 0, 1, 0) + end('<'),
    'points': head('<', b'I', 2081) + rec('<', 16001, 'i', 1) + rec('<', 16002, 'idddd', 1, 1, 2, 3, 4) + end('<'),
}
for k, v in seeds.items():
    with open(os.path.join(sys.argv[1], k), 'wb') as f: f.write(v)
