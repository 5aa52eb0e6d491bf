#!/usr/bin/env python3
"""Writes a closed torus as binary STL for the whole-program import, save and open figures.

The torus has 500 rows around its tube and as many columns as the triangle count asks for
(two triangles a grid quad), radii 50 mm and 20 mm, normals written as zero. Usage:
  make_torus_stl.py FILE [--triangles N]      (default 5,000,000)
"""
import argparse
import math
import struct


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--triangles", type=int, default=5_000_000)
    args = ap.parse_args()
    v = 500
    u = max(3, args.triangles // (2 * v))
    big, small = 50.0, 20.0
    ring = [(math.cos(2 * math.pi * i / u), math.sin(2 * math.pi * i / u)) for i in range(u)]
    tube = [(math.cos(2 * math.pi * j / v), math.sin(2 * math.pi * j / v)) for j in range(v)]

    def point(i, j):
        ca, sa = ring[i % u]
        cb, sb = tube[j % v]
        d = big + small * cb
        return (d * ca, d * sa, small * sb)

    pack = struct.Struct("<12fH").pack
    with open(args.file, "wb") as f:
        f.write(b"torus for the whole-program figures".ljust(80, b" "))
        f.write(struct.pack("<I", 2 * u * v))
        for i in range(u):
            column = [point(i, j) for j in range(v + 1)]
            nxt = [point(i + 1, j) for j in range(v + 1)]
            chunk = []
            for j in range(v):
                p0, p1, p2, p3 = column[j], nxt[j], nxt[j + 1], column[j + 1]
                chunk.append(pack(0, 0, 0, *p0, *p1, *p2, 0))
                chunk.append(pack(0, 0, 0, *p0, *p2, *p3, 0))
            f.write(b"".join(chunk))


if __name__ == "__main__":
    main()
