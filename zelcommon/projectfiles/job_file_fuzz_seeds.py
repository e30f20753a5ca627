# Seeds of the job file: an empty job and one with two images and a model, in both byte orders.
import struct, sys, os
def name(order, text, n):
    b = text.encode().ljust(n, b'\0')
    return b''.join(struct.pack(order + 'i', c + 0x2000) for c in b)
def job(order, marker, images, models):
    b = struct.pack(order + 'i', 2050) + marker + struct.pack(order + 'i', len(images))
    for d, dr, n in images: b += name(order, d, 256) + name(order, dr, 256) + name(order, n, 256)
    b += struct.pack(order + 'i', len(models))
    for n, l, r in models: b += name(order, n, 32) + name(order, l, 256) + name(order, r, 256)
    return b
for tag, order, marker in (('I', '<', b'I'), ('M', '>', b'M')):
    seeds = {'empty': job(order, marker, [], []),
             'pair': job(order, marker, [('c:', '\\img\\', 'a'), ('', '/img/', 'b')], [('m1', 'a', 'b')])}
    for k, v in seeds.items():
        with open(os.path.join(sys.argv[1], k + '_' + tag), 'wb') as f: f.write(v)
