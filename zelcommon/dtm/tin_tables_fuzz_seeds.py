# Seeds of the derived-table file of the fuzz target's four-triangle TIN, as set_extended builds them.
import os, struct, sys
tris = [(0, 1, 2), (1, 3, 2), (2, 3, 4), (3, 5, 4)]
edges, te = [], [[-1] * 3 for _ in tris]
for t, v in enumerate(tris):
    for s in range(3):
        a, b = sorted((v[s], v[(s + 1) % 3]))
        for e in edges:
            if e[0] == a and e[1] == b: e[3] = t; break
        else: edges.append([a, b, t, -1])
for i, e in enumerate(edges):
    for t in e[2:]:
        if t >= 0:
            k = te[t].index(-1); te[t][k] = i
tn = [[(edges[e][3] if edges[e][2] == t else edges[e][2]) if e >= 0 else -1 for e in te[t]] for t in range(len(tris))]
def tables(order, marker):
    i = lambda *v: struct.pack(order + 'i' * len(v), *v)
    b = i(2052) + marker + i(25001, len(tris)) + i(25002, len(edges)) + i(25003)
    b += b''.join(i(*e) for e in edges) + i(25004)
    b += b''.join(i(*te[t], *tn[t]) for t in range(len(tris)))
    return b + i(9999)
for k, order, marker in (('le', '<', b'I'), ('be', '>', b'M')):
    with open(os.path.join(sys.argv[1], k), 'wb') as f: f.write(tables(order, marker))
