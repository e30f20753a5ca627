# Seeds of the point and control point lists, in both byte orders.
import struct, sys, os
def name(o, text, n): return b''.join(struct.pack(o + 'i', c + 0x2000) for c in text.encode().ljust(n, b'\0'))
def seeds(o, m):
    h = lambda fid: struct.pack(o + 'i', fid) + m
    t = lambda tag: struct.pack(o + 'i', tag)
    end = t(9999)
    return {
        'ground_points': h(2003) + t(7001) + struct.pack(o + 'i', 2) + t(7003) + b'nodes'.ljust(32, b'\0') + t(7002)
                  + struct.pack(o + 'idddiddd', 1, 1.0, 2.0, 3.0, 2, 4.0, 5.0, -99999999.0) + end,
        'image_points': h(2007) + t(5001) + name(o, 'x', 32) + t(5002) + struct.pack(o + 'i', 1) + t(5003)
                 + struct.pack(o + 'idd', 7, 0.5, -0.5) + t(5004) + struct.pack(o + 'i', 1) + end,
        'gcp': h(2024) + t(17001) + struct.pack(o + 'i', 1) + t(17002) + name(o, 'K-1', 32)
               + struct.pack(o + 'dddddd', 1, 2, 3, 1, 1, 1) + end,
        'icp': h(2025) + t(21001) + struct.pack(o + 'i', 1) + t(21002) + name(o, 'I-1', 32)
               + struct.pack(o + 'dd', 1, 2) + end,
    }
for tag, o, m in (('I', '<', b'I'), ('M', '>', b'M')):
    for k, v in seeds(o, m).items():
        with open(os.path.join(sys.argv[1], k + '_' + tag), 'wb') as f: f.write(v)
