# Seeds of lattice files: small grids in both byte orders, with an undefined node, kind 11 extras and
# the dropped tags.
import os, struct, sys
def lattice(order, marker, cols, rows, values, kind=12, code=16, extras=False):
    r = lambda tag, fmt, *v: struct.pack(order + 'i' + fmt, tag, *v)
    b = struct.pack(order + 'i', 2042) + marker
    b += r(24001, 'd', 100.0) + r(24002, 'd', 200.0) + r(24003, 'd', 101.0) + r(24004, 'd', 200.0)
    b += r(24012, 'd', 100.0) + r(24013, 'd', 199.0) + r(24005, 'd', 1.0) + r(24006, 'd', 1.0)
    b += r(24007, 'i', cols) + r(24008, 'i', rows) + r(24014, 'i', kind)
    if kind == 11: b += r(24015, 'f', 1.5) + r(24016, 'f', 2.5)
    if extras: b += r(24009, 'i', 0) + r(24010, 'i', 0)
    b += r(24017, 'i', code) + r(24018, 'f', 0.0) + struct.pack(order + 'i', 9999)
    vo = '<' if code == 16 else '>'
    return b + b''.join(struct.pack(vo + 'd', v) for v in values)
grid = [float((r * 3 + c * 5) % 7) for r in range(4) for c in range(5)]
holed = list(grid); holed[7] = -99999999.0
seeds = {
    'le': lattice('<', b'I', 5, 4, grid),
    'be': lattice('>', b'M', 5, 4, grid, code=17),
    'hole': lattice('<', b'I', 5, 4, holed, kind=11, extras=True),
    'line': lattice('<', b'I', 1, 3, [1.0, 2.0, 3.0]),
}
for k, v in seeds.items():
    with open(os.path.join(sys.argv[1], k), 'wb') as f: f.write(v)
