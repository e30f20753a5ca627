# Seeds of the PNM header parser: grey and colour, 8 and 16 bits, with comments.
import os, sys
seeds = {'grey': b'P5\n3 2\n255\n' + bytes(6), 'colour16': b'P6 2 2 65535\n' + bytes(24),
         'comments': b'P5\n# made by hand\n4 # width\n1\n# max\n15\n' + bytes(4)}
for name, data in seeds.items():
    with open(os.path.join(sys.argv[1], name), 'wb') as f:
        f.write(data)
