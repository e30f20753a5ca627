# Seeds of the data set target: a square of four nodes and two triangles, with and without the
# derived tables and index (the loader builds those), and a 3 x 3 lattice.
import os, struct, sys
o = '<'
i = lambda *v: struct.pack(o + 'i' * len(v), *v)
head = lambda fid: i(fid) + b'I'
nodes = [(0, 0.0, 0.0, 1.0), (1, 10.0, 0.0, 2.0), (2, 10.0, 10.0, 3.0), (3, 0.0, 10.0, -99999999.0)]
nod = head(2003) + i(7001, len(nodes)) + i(7002) + b''.join(struct.pack(o + 'iddd', *n) for n in nodes) + i(9999)
tris = [(0, 0, 1, 2), (1, 0, 2, 3)]
tri = head(2010) + i(11001, len(tris)) + i(11002) + b''.join(i(*t) for t in tris) + i(9999)
edges = [(0, 1, 0, -1), (1, 2, 0, -1), (0, 2, 0, 1), (2, 3, 1, -1), (0, 3, 1, -1)]
tt = [(0, 1, 2, -1, -1, 1), (2, 3, 4, 0, -1, -1)]
tex = head(2052) + i(25001, 2) + i(25002, len(edges)) + i(25003) + b''.join(i(*e) for e in edges) + i(25004)
tex += b''.join(i(*t) for t in tt) + i(9999)
cells = struct.pack(o + 'f', 1.5) * 4
dtx = head(2051) + i(3002, 2) + i(3001, 2) + i(3003) + struct.pack(o + 'd', 5.25) + i(3004) + struct.pack(o + 'd', -0.25)
dtx += i(3005) + struct.pack(o + 'd', -0.25) + i(3006) + cells + i(9999)
d = lambda tag, v: i(tag) + struct.pack(o + 'd', v)
plt = head(2042) + d(24001, 0) + d(24002, 20) + d(24003, 1) + d(24004, 20) + d(24012, 0) + d(24013, 19)
plt += d(24005, 10) + d(24006, 10) + i(24007, 3) + i(24008, 3) + i(24014, 12) + i(24017, 16) + i(24018, 0) + i(9999)
plt += b''.join(struct.pack(o + 'd', v) for v in (1, 2, 3, 4, -99999999.0, 6, 7, 8, 9))
def pack(*files): return b''.join(struct.pack('<I', len(f)) + f for f in files)
for name, files in (('whole', (nod, tri, tex, dtx, plt)), ('bare', (nod, tri, b'', b'', plt))):
    with open(os.path.join(sys.argv[1], name), 'wb') as f: f.write(pack(*files))
