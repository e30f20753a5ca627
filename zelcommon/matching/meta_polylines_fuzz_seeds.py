#!/usr/bin/env python3
"""Seeds for meta_polylines_fuzz: polylines of both dimensions, comments, the stop code, a short
point and a long line."""
import os
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
seeds = {
    "two": "# x\n4001\n4003,1\n4006,1,2\n4007,5\n4006,3,4\n4002\n4001\n4004,3\n4006,1,2,3\n4002\n",
    "stop": "4001\n4006,1,2\n4002\n37151626\n4001\n4006,1\n",
    "short": "4001\n4004,3\n4006,1,2\n4002\n",
    "long": "4001\n4006," + "9" * 600 + ",2\n4002\n",
    "crlf": "4001\r\n4006,1.5,2.5\r\n4002\r\n",
}
for name, text in seeds.items():
    with open(os.path.join(out, name), "w") as f:
        f.write(text)
