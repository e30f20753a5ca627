# Seeds of zel jpeg's picture reader: a depth byte, then a small PPM, PGM (8 and 16-bit samples, a
# comment in the header) or BMP (24 bits bottom-up with row padding, 32 bits top-down with masks).
import os, struct, sys

def ppm(w, h, maxval=255, magic=b'P6', channels=3):
    size = w * h * channels * (2 if maxval > 255 else 1)
    return magic + b'\n# seed\n%d %d\n%d\n' % (w, h, maxval) + bytes((i * 37) % 256 for i in range(size))

def bmp(w, h, bits, masks=False):
    stride = (w * bits + 31) // 32 * 4
    pixels = bytes((i * 11) % 256 for i in range(stride * abs(h)))
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 3 if masks else 0, len(pixels), 0, 0, 0, 0)
    extra = struct.pack('<III', 0xFF0000, 0xFF00, 0xFF) if masks else b''
    offset = 14 + len(info) + len(extra)
    return b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) + info + extra + pixels

seeds = {
    'ppm': b'\x01' + ppm(5, 3),
    'ppm16': b'\x02' + ppm(3, 2, 65535),
    'pgm': b'\x00' + ppm(4, 4, 255, b'P5', 1),
    'bmp24': b'\x01' + bmp(5, 3, 24),
    'bmp32': b'\x02' + bmp(3, -2, 32, masks=True),
}
for name, data in seeds.items():
    with open(os.path.join(sys.argv[1], name), 'wb') as f:
        f.write(data)
