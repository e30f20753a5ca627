# Seeds of the control-point map file (16-bit tags), in both byte orders.
import struct, sys, os
def point(o, name, lat, lon, h):
    r = lambda tag, fmt='', *v: struct.pack(o + 'h' + fmt, tag, *v)
    b = r(31021, 'h', 1) + r(31001, 'h', 2) + r(31002, 'h', 10) + r(31003, 'h', 3) + r(31004) + name.ljust(64, b'\0')
    b += r(31005, 'i', lat[0]) + r(31006, 'i', lat[1]) + r(31007, 'd', lat[2])
    b += r(31008, 'i', lon[0]) + r(31009, 'i', lon[1]) + r(31010, 'd', lon[2]) + r(31011, 'd', h)
    return b + r(9999)
for tag, o, m in (('I', '<', b'I'), ('M', '>', b'M')):
    pts = [point(o, b'\x93\x8c\x8b\x9e', (35, 39, 29.1572), (139, 44, 28.8869), 25.09),
           point(o, b'K2', (36, 0, 0.0), (139, 50, 0.0), -99999999.0)]
    data = struct.pack(o + 'i', 2090) + m + struct.pack(o + 'hi', 31041, len(pts)) + b''.join(pts) + struct.pack(o + 'h', 9999)
    with open(os.path.join(sys.argv[1], 'cpmap_' + tag), 'wb') as f: f.write(data)
    empty = struct.pack(o + 'i', 2090) + m + struct.pack(o + 'hih', 31041, 0, 9999)
    with open(os.path.join(sys.argv[1], 'cpmap_empty_' + tag), 'wb') as f: f.write(empty)
