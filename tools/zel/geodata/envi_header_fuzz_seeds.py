# Seeds of the ENVI header parser: headers as GDAL writes them, of every interleave, with map info.
import os, sys
seeds = {
    'gdal_bsq': 'ENVI\ndescription = {\nx.raw}\nsamples = 700\nlines   = 500\nbands   = 3\nheader offset = 0\n'
                'file type = ENVI Standard\ndata type = 1\ninterleave = bsq\nbyte order = 0\n'
                'map info = {UTM, 1, 1, -35000.5, 120000.75, 0.25, 0.25, 54, North,WGS-84}\n'
                'band names = {\nBand 1,\nBand 2,\nBand 3}\n',
    'bip16': 'ENVI\nsamples = 5\nlines = 4\nbands = 1\nheader offset = 128\ndata type = 12\ninterleave = bip\n'
             'byte order = 1\nmap info = {Arbitrary, 1.5, 2.5, 100, 50, 2, 4, rotation=0}\n',
    'crlf': 'ENVI\r\nsamples=4\r\nlines=3\r\nbands=1\r\ndata type=1\r\ninterleave=BIL\r\n',
}
for name, text in seeds.items():
    with open(os.path.join(sys.argv[1], name), 'w') as f:
        f.write(text)
