# Seeds of the terrain files, in both byte orders.
import struct, sys, os
def seeds(o, m):
    h = lambda fid: struct.pack(o + 'i', fid) + m
    r = lambda tag, fmt='', *v: struct.pack(o + 'i' + fmt, tag, *v)
    end = r(9999)
    p3 = lambda i, x: struct.pack(o + 'iddd', i, x, -x, 2 * x)
    return {
        'triangles': h(2010) + r(11001, 'i', 2) + r(11002) + struct.pack(o + 'iiiiiiii', 1, 0, 1, 2, 2, 2, 1, 3) + end,
        'grid_head': h(2041) + r(4000, 'd', 2.5) + r(4001, 'd', 5) + r(4002, 'd', -3.5e4) + r(4003, 'd', 1.2e4)
                     + r(4004, 'i', 3) + r(4005, 'i', 4) + r(4006) + struct.pack(o + 'dd', 1, 2),
        'dtm_index': h(2051) + r(3002, 'i', 2) + r(3001, 'i', 2) + r(3003, 'd', 0.42) + r(3004, 'd', -2.5)
                     + r(3005, 'd', -2.5) + r(3006) + struct.pack(o + 'ffff', 1, 2, -1e8, 4) + end,
        'polylines': h(2046) + r(7004, 'i', 2) + r(7005) + r(7001, 'i', 1) + r(7003) + b'c10'.ljust(32, b'\0')
                     + r(7002) + p3(1, 10) + r(7001, 'i', 0) + r(7003) + bytes(32) + r(7002) + end,
        'render': h(2044) + r(26001) + b'job'.ljust(32, b'\0') + r(26002) + bytes(256) + r(26003) + bytes(32)
                  + r(26004, 'i', 210) + r(26005) + bytes(32) + r(26006) + bytes(256) + r(26007) + p3(0, 1) + p3(0, 2)
                  + r(26008, 'ddd', 1, 2, 3) + r(26009) + p3(1, 3) + struct.pack(o + 'd', 4) + r(26010, 'd', 30)
                  + r(26011, 'd', 2) + r(26012, 'd', 9) + r(26013, 'd', 1024) + r(26014) + p3(2, 1)
                  + r(26015, 'ddd', .2, .7, .1) + r(26016, 'i', 64) + r(26017, 'i', 1) + end,
    }
for tag, o, m in (('I', '<', b'I'), ('M', '>', b'M')):
    for k, v in seeds(o, m).items():
        with open(os.path.join(sys.argv[1], k + '_' + tag), 'wb') as f: f.write(v)
