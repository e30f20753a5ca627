# Seeds of the point transfer files, in both byte orders.
import struct, sys, os
def seeds(o, m):
    h = lambda fid: struct.pack(o + 'i', fid) + m
    r = lambda tag, fmt='', *v: struct.pack(o + 'i' + fmt, tag, *v)
    end = r(9999)
    p3 = lambda i: struct.pack(o + 'iddd', i, i, -i, 2.0 * i)
    mp = h(2018) + r(18014, 'i', 1) + r(18015) + p3(1) + r(18016) + p3(2) + r(18004, 'i', 1) + r(18005, 'd', .5)
    mp += r(18009, 'i', 7) + r(18032, 'i', 1) + r(18033, 'i', 1) + r(18035) + p3(3) + r(18036) + p3(4)
    mp += r(18037) + p3(5) + end
    mv = h(2019) + r(19001) + b'image'.ljust(32, b'\0') + r(19002, 'i', 1) + r(19003, 'i', 2) + r(4242)
    mv += r(19005, 'i', 9) + r(19006) + b'DATA'
    tg = h(2079) + r(29001, 'iiiiiiiiiiii', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12) + end
    rec = r(30100, 'i', 1) + r(30101, 'i', 9) + r(30102) + b'pt'.ljust(256, b'\0') + r(30103) + p3(1)
    rec += r(30109, 'i', 35) + r(30110, 'i', 40) + r(30111, 'd', 1.5) + r(30116, 'i', 0) + end
    xy = h(2080) + r(30001, 'i', 2) + r(30002) + rec + rec.replace(p3(1), p3(2)) + end
    return {'move_pass': mp, 'image_move': mv, 'image_tags': tg, 'xybl': xy}
for tag, o, m in (('I', '<', b'I'), ('M', '>', b'M')):
    for k, v in seeds(o, m).items():
        with open(os.path.join(sys.argv[1], k + '_' + tag), 'wb') as f: f.write(v)
