# Seeds of the camera file and of an image header, in both byte orders.
import struct, sys, os
def name(order, text, n):
    return b''.join(struct.pack(order + 'i', c + 0x2000) for c in text.encode().ljust(n, b'\0'))
def camera(order, marker):
    r = lambda tag, fmt, *v: struct.pack(order + 'i' + fmt, tag, *v)
    b = struct.pack(order + 'i', 2004) + marker + struct.pack(order + 'i', 4001) + name(order, 'RC30', 16)
    b += r(4002, 'd', 153.1) + r(4003, 'i', -1) + r(4004, 'i', 4) + struct.pack(order + 'i', 4005)
    b += b''.join(struct.pack(order + 'idd', i + 1, 106.0 * i, -106.0) for i in range(4))
    b += r(4006, 'idd', -1, 0.0, 0.0) + r(4007, 'dddd', 0, 0, 0, 0) + struct.pack(order + 'i', 9999)
    return b
def image(order, marker):
    r = lambda tag, fmt, *v: struct.pack(order + 'i' + fmt, tag, *v)
    b = struct.pack(order + 'i', 2023) + marker + r(20001, 'i', 320) + r(20000, 'i', 640) + r(20014, 'i', 300)
    b += r(20013, 'i', 600) + r(20002, 'f', 1.5) + r(20006, 'i', 1) + r(20007, 'dddddd', *([-99999999.0] * 6))
    b += struct.pack(order + 'i', 20008) + name(order, 'RC30', 16) + r(20011, 'i', 0) + r(20020, 'i', 0)
    return b + struct.pack(order + 'i', 9999)
for tag, order, marker in (('I', '<', b'I'), ('M', '>', b'M')):
    for k, v in (('camera', camera(order, marker)), ('image', image(order, marker))):
        with open(os.path.join(sys.argv[1], k + '_' + tag), 'wb') as f: f.write(v)
