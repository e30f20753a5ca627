# Seeds of the patch reader: headers as the writer makes them (1 and 3 bands, with the dropped record),
# followed by their pixels.
import os, struct, sys

def patch(order, marker, rows, cols, bands, dropped=False):
    p = lambda fmt, *v: struct.pack(order + fmt, *v)
    b = p('i', 2030) + marker + p('ii', 10001, rows) + p('ii', 10000, cols)
    b += p('if', 10002, 10.5) + p('if', 10003, 20.25) + p('if', 10004, 0.5) + p('if', 10005, 0.25)
    b += p('ii', 10006, bands)
    if dropped:
        b += p('ii', 10007, 7)
    return b + p('i', 9999) + bytes(range(256)) * (rows * cols * bands // 256 + 1)

seeds = {'grey': patch('<', b'I', 7, 9, 1), 'colour': patch('<', b'I', 4, 5, 3, True),
         'big': patch('>', b'M', 3, 3, 3)}
for name, data in seeds.items():
    with open(os.path.join(sys.argv[1], name), 'wb') as f:
        f.write(data)
