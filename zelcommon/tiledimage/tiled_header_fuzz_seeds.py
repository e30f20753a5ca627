# Seeds of the tiled image reader: headers of each generation as the writer makes them (both byte
# orders, with a colour table and a source record), followed by a few kilobytes of samples.
import os, struct, sys

def header(order, marker, version, rows, cols, orows, ocols, bands, bits, colours=False, source=''):
    p = lambda fmt, *v: struct.pack(order + fmt, *v)
    name = lambda text, n: b''.join(p('i', c + 0x2000) for c in text.encode().ljust(n, b'\0'))
    b = p('i', version) + marker
    b += p('ii', 20001, rows) + p('ii', 20000, cols) + p('ii', 20014, orows) + p('ii', 20013, ocols)
    b += p('if', 20002, 1000.5) + p('if', 20003, 2000.25) + p('if', 20004, 0.5) + p('if', 20005, 0.25)
    b += p('ii', 20006, bands) + p('ii', 20022, bits) + p('i6d', 20007, 1, 0, 10, 0, 1, 20)
    b += p('i', 20008) + name('RC30', 16) + p('i', 20009) + name('E1', 8) + p('i', 20010) + name('D1', 8)
    b += p('ii', 20011, 1) + p('ii', 20020, 8208 if colours else 0)
    if colours:
        b += p('i', 20021) + bytes(range(256)) * 3
    if source:
        b += p('i', 20040) + name(source, 256) + p('ii', 20041, 12345) + p('ii', 20042, 678)
    return b + p('i', 9999)

seeds = {
    'image95': header('<', b'I', 2023, 320, 960, 320, 641, 1, 8) + bytes(range(256)) * 16,
    'image95_16_m': header('>', b'M', 2023, 640, 320, 330, 300, 3, 16, source='/s/a.tif') + bytes(4096),
    'colours': header('<', b'I', 2023, 320, 320, 320, 320, 1, 8, colours=True) + bytes(2048),
    'image94': header('<', b'I', 2021, 500, 1000, 500, 1000, 3, 8) + bytes(4096),
    'index95': header('<', b'I', 2022, 640, 640, 600, 640, 3, 8) + bytes(range(256)) * 8,
}
for name, data in seeds.items():
    with open(os.path.join(sys.argv[1], name), 'wb') as f:
        f.write(data)
