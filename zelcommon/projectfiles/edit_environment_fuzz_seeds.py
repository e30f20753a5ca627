# Seeds of the edit environment: the defaults in both byte orders, and one with legacy records.
import struct, sys, os
ints = {1000: 167, 1001: 2500, 1030: 1, 1031: 11, 1002: 1, 1028: 20, 1007: 3, 1045: 1, 1042: 7, 1050: 1,
        1051: 16, 1054: 5, 1071: 7, 1059: 5, 1073: 20, 1200: 4, 1202: 1, 1204: 0, 1100: 4002, 1106: 2, 1120: 1}
doubles = {1027: 0.0, 1008: 7.0, 1041: 0.1, 1060: 0.5236, 1064: 100.0, 1068: 1.0, 1203: 20.0, 1206: 0.785,
           1110: 0.7, 1111: 0.0, 1119: 5.0}
def env(o, m, legacy):
    b = struct.pack(o + 'i', 2053) + m
    for t, v in ints.items(): b += struct.pack(o + 'ii', t, v)
    for t, v in doubles.items(): b += struct.pack(o + 'id', t, v)
    b += struct.pack(o + 'iiiiii', 1052, 3, 1053, 80, 60, 40)
    if legacy: b += struct.pack(o + 'iiid', 1201, 9, 1040, 2.5) + struct.pack(o + 'ii', 1301, 4)
    return b + struct.pack(o + 'i', 1999)
for tag, o, m in (('I', '<', b'I'), ('M', '>', b'M'), ('i', '<', b'i')):
    for k, legacy in (('environment', False), ('environment_legacy', True)):
        with open(os.path.join(sys.argv[1], k + '_' + tag), 'wb') as f: f.write(env(o, m, legacy))
