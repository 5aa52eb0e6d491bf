#!/usr/bin/env python3
"""Writes broken binary STL meshes for the repair success benchmark.

Five classes, COUNT meshes each, every mesh between MIN and MAX triangles, from a fixed seed:

  holes       a torus with single triangles and small patches left out
  flips       a torus with round patches turned over
  duplicates  a torus with 5% of its triangles copied as they are and 5% copied turned over
  slivers     a tessellated box with zero-area triangles along its creases: the crease
              segment gets a corner in its middle, one side is split there and the sliver
              (the two ends and the middle) closes the seam
  overlaps    a torus and a tessellated box crossing its surface, in one mesh

Files are <class>_<nn>.stl in the output folder (millimetres). Usage:
  make_broken_meshes.py FOLDER [--count N] [--min T] [--max T] [--seed S]
"""
import argparse
import math
import os
import random
import struct


def write_stl(path, triangles):
    """triangles: list of three (x, y, z) tuples each; normals are written as zero."""
    with open(path, "wb") as f:
        f.write(b"broken mesh for the repair benchmark".ljust(80, b" "))
        f.write(struct.pack("<I", len(triangles)))
        pack = struct.Struct("<12fH").pack
        for a, b, c in triangles:
            f.write(pack(0.0, 0.0, 0.0, a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], 0))


class Torus:
    """A u x v grid on a torus; triangle 2*(i*v+j)+t of quad (i, j) faces out."""

    def __init__(self, triangles, rng):
        self.v = max(8, int(math.sqrt(triangles / 5.0)))
        self.u = max(8, triangles // (2 * self.v))
        self.R = 50.0 + rng.uniform(-5, 5)
        self.r = 20.0 + rng.uniform(-3, 3)

    def point(self, i, j):
        a = 2 * math.pi * (i % self.u) / self.u
        b = 2 * math.pi * (j % self.v) / self.v
        w = self.R + self.r * math.cos(b)
        return (w * math.cos(a), w * math.sin(a), self.r * math.sin(b))

    def quad_triangles(self, i, j):
        p, q = self.point(i, j), self.point(i + 1, j)
        s, t = self.point(i + 1, j + 1), self.point(i, j + 1)
        return [(p, q, s), (p, s, t)]

    def triangles(self):
        out = []
        for i in range(self.u):
            for j in range(self.v):
                out.extend(self.quad_triangles(i, j))
        return out

    def index(self, i, j, t):
        return 2 * ((i % self.u) * self.v + (j % self.v)) + t

    def disc(self, ci, cj, radius):
        """The triangle indices of the quads within `radius` quads of (ci, cj)."""
        out = set()
        for i in range(ci - radius, ci + radius + 1):
            for j in range(cj - radius, cj + radius + 1):
                if (i - ci) ** 2 + (j - cj) ** 2 <= radius * radius:
                    out.add(self.index(i, j, 0))
                    out.add(self.index(i, j, 1))
        return out


def grid_box(n, step, origin=(0.0, 0.0, 0.0)):
    """An n x n x n box of cells of size `step`, faces out; corners as integer grid triples
    (scaled by `step` and moved by `origin` when written)."""
    faces = [((0, 0, 0), (0, 1, 0), (1, 0, 0)), ((0, 0, 0), (1, 0, 0), (0, 0, 1)),
             ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((0, 0, 1), (1, 0, 0), (0, 1, 0))]
    tris = []
    for o, u, w in faces:
        def at(i, j):
            return tuple(2 * (o[k] * n + u[k] * i + w[k] * j) for k in range(3))
        for i in range(n):
            for j in range(n):
                a, b, c, d = at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)
                tris.append((a, b, c))
                tris.append((a, c, d))
    # Grid units are half cells, so that a crease segment's middle is a grid point too.
    scale = step / 2.0
    return tris, lambda p: tuple(origin[k] + p[k] * scale for k in range(3))


def make_holes(n, rng):
    torus = Torus(n, rng)
    tris = torus.triangles()
    gone = set()
    for _ in range(rng.randint(3, 8)):
        gone |= torus.disc(rng.randrange(torus.u), rng.randrange(torus.v), rng.randint(1, 2))
    blocked = set(gone)
    for _ in range(max(5, len(tris) // 2000)):
        i, j, t = rng.randrange(torus.u), rng.randrange(torus.v), rng.randrange(2)
        k = torus.index(i, j, t)
        # Single holes apart from each other and from the patches.
        near = torus.disc(i, j, 2)
        if near & blocked:
            continue
        gone.add(k)
        blocked |= near
    return [t for k, t in enumerate(tris) if k not in gone]


def make_flips(n, rng):
    torus = Torus(n, rng)
    tris = torus.triangles()
    flipped = set()
    for _ in range(rng.randint(5, 30)):
        flipped ^= torus.disc(rng.randrange(torus.u), rng.randrange(torus.v), rng.randint(1, 6))
    return [(t[0], t[2], t[1]) if k in flipped else t for k, t in enumerate(tris)]


def make_duplicates(n, rng):
    base = Torus(int(n / 1.1), rng).triangles()
    out = list(base)
    for t in rng.sample(base, len(base) // 20):
        out.insert(rng.randrange(len(out) + 1), t)
    for t in rng.sample(base, len(base) // 20):
        out.insert(rng.randrange(len(out) + 1), (t[0], t[2], t[1]))
    return out


def make_slivers(n, rng):
    k = max(2, int(math.sqrt(n / 12.0)))
    step = rng.choice([0.5, 1.0, 1.5])
    tris, place = grid_box(k, step)
    edge_owner = {}
    for index, t in enumerate(tris):
        for e in range(3):
            edge_owner[(t[e], t[(e + 1) % 3])] = index
    limit = 2 * k  # a crease coordinate is 0 or 2k on two axes

    def on_crease(a, b):
        shared = [axis for axis in range(3) if a[axis] == b[axis] and a[axis] in (0, limit)]
        return len(shared) == 2

    creases = [(e, index) for e, index in edge_owner.items() if on_crease(*e)]
    rng.shuffle(creases)
    used = set()
    wanted = rng.randint(10, max(11, len(creases) // 4))
    replaced = {}
    extra = []
    for (a, b), index in creases:
        if len(extra) >= wanted or index in used:
            continue
        twin = edge_owner.get((b, a))
        if twin is None or twin in used:
            continue
        used.add(index)
        used.add(twin)
        t = tris[index]
        c = next(p for p in t if p != a and p != b)
        m = tuple((a[axis] + b[axis]) // 2 for axis in range(3))
        replaced[index] = [(a, m, c), (m, b, c)]
        extra.append((a, b, m))
    out = []
    for index, t in enumerate(tris):
        out.extend(replaced.get(index, [t]))
    out.extend(extra)
    rng.shuffle(out)
    return [tuple(place(p) for p in t) for t in out]


def make_overlaps(n, rng):
    box_share = 0.1
    torus = Torus(int(n * (1 - box_share)), rng)
    out = torus.triangles()
    k = max(2, int(math.sqrt(n * box_share / 12.0)))
    half = round(torus.r * rng.uniform(0.4, 0.7) * 2) / 2
    step = 2 * half / k
    # The box's centre sits on the tube's outer equator, at a random angle.
    a = 2 * math.pi * rng.randrange(torus.u) / torus.u
    centre = ((torus.R + torus.r) * math.cos(a), (torus.R + torus.r) * math.sin(a), 0.0)
    origin = tuple(round((centre[i] - half) * 2) / 2 for i in range(3))
    box, place = grid_box(k, step, origin)
    out.extend(tuple(place(p) for p in t) for t in box)
    return out


CLASSES = [("holes", make_holes), ("flips", make_flips), ("duplicates", make_duplicates),
           ("slivers", make_slivers), ("overlaps", make_overlaps)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--min", type=int, default=10000)
    parser.add_argument("--max", type=int, default=200000)
    parser.add_argument("--seed", type=int, default=20261217)
    args = parser.parse_args()
    if args.count < 0 or args.min < 100 or args.max < args.min:
        parser.error("need count >= 0 and 100 <= min <= max")
    os.makedirs(args.folder, exist_ok=True)
    rng = random.Random(args.seed)
    for name, make in CLASSES:
        for number in range(args.count):
            triangles = rng.randint(args.min, args.max)
            write_stl(os.path.join(args.folder, "%s_%02d.stl" % (name, number)), make(triangles, rng))


if __name__ == "__main__":
    main()
