# Seeds of the matching files, in both byte orders.
import struct, sys, os
def seeds(o, m):
    h = lambda fid: struct.pack(o + 'i', fid) + m
    r = lambda tag, fmt='', *v: struct.pack(o + 'i' + fmt, tag, *v)
    end = r(9999)
    p2 = lambda i: struct.pack(o + 'idd', i, i * 1.5, -i)
    p3 = lambda i: struct.pack(o + 'iddd', i, i, -i, 2.0 * i)
    pm = h(2014) + r(14001) + bytes(256) + r(14002) + b'job'.ljust(32, b'\0') + r(14006) + bytes(512)
    pm += r(14008) + p2(0) + p2(1) + p2(2) + p2(3) + r(14012, 'i', 4) + r(14014, 'i', 0) + r(14017, 'd', 20)
    pm += r(14020, 'd', 0.785) + r(14022, 'i', -1) + end
    res = h(2015) + r(15011, 'i', 1) + r(15012, 'i', 2) + r(15002)
    for k in range(2):
        res += r(15003) + p3(k) + r(15004) + p2(1) + p2(2) + r(15005, 'iiiiii', 1, 2, 3, 4, 5, 6) + r(15006, 'd', .5)
        res += r(4242, 'i', 0) + r(15007)
    im = h(2012) + r(1305, 'i', 1) + r(1310) + bytes(512) + r(1317, 'iii', 2, 80, 60) + r(1318, 'i', 5)
    im += r(1312) + bytes(512) + r(1324, 'i', 1) + p2(1) + p2(2) + r(1360) + p3(1) + p3(2) + r(1361)
    im += p2(1) + p2(2) + p2(3) + p2(4) + r(1306, 'i', 0) + r(1331, 'd', 1) + end
    ap = h(2017) + r(1540, 'i', 2) + r(1542, 'i', 1) + r(1541, 'ii', 1, 0) + r(1502) + r(1503, 'i', 7)
    ap += r(1505, 'iii', 1, 2, 3) + r(1508, 'd', .5) + r(1509) + p3(1) + r(1530) + r(1544, 'iiiii', 2, 1, -1, 2, -2)
    ap += end
    return {'pmatch': pm, 'results': res, 'intmatch': im, 'autopoly': ap}
for tag, o, m in (('I', '<', b'I'), ('M', '>', b'M')):
    for k, v in seeds(o, m).items():
        with open(os.path.join(sys.argv[1], k + '_' + tag), 'wb') as f: f.write(v)
