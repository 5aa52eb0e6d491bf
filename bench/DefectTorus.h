#pragma once
// A large torus salted with sharp triangles, for the benchmarks of the sharp-triangle filter
// and the local remesher: 1% of its quads carry a needle pair or a cap lifted off the
// surface by half the defect distance, 1% one flush with it. Points may be pushed along the
// tube's normal by a deterministic noise, so that no two neighbourhoods are alike.
#include <cmath>
#include <cstdint>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBulkInsert.h"

namespace benchmeshes {

struct V {
    double x, y, z;
};

inline V Sub(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V Add(const V& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V Mul(const V& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline V Cross(const V& a, const V& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline V Unit(const V& a)
{
    const double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return Mul(a, 1 / l);
}

inline void Push(std::vector<int32_t>& soup, const V& p)
{
    soup.push_back(int32_t(std::lround(p.x)));
    soup.push_back(int32_t(std::lround(p.y)));
    soup.push_back(int32_t(std::lround(p.z)));
}

inline void Triangle(std::vector<int32_t>& soup, const V& a, const V& b, const V& c)
{
    Push(soup, a);
    Push(soup, b);
    Push(soup, c);
}

struct TorusCase {
    std::vector<int32_t> soup;
    int64_t sharpDefects = 0;
    int64_t flushDefects = 0;
};

// Point (i, j) pushed outward along the tube by up to `noise` (internal units).
inline V NoisyTorusPoint(int i, int j, int u, int v, double noise)
{
    int32_t raw[3];
    TorusPoint(i, j, u, v, raw);
    V p{double(raw[0]), double(raw[1]), double(raw[2])};
    if (noise > 0) {
        const uint32_t h = (uint32_t(i % u) * 2654435761u) ^ (uint32_t(j % v) * 40503u + 0x9E3779B9u);
        const double s = noise * (double(h % 2001) / 1000.0 - 1.0);
        int32_t centre[3];
        TorusShape tube;
        tube.r = 0;
        TorusPoint(i, j, u, v, centre, tube);
        const V out = Unit(Sub(p, {double(centre[0]), double(centre[1]), double(centre[2])}));
        p = Add(p, Mul(out, s));
    }
    return p;
}

// A torus of u x u/2 quads. Quad q carries: q % 100 == 3 a lifted needle pair, == 53 a
// lifted cap, == 27 a flush needle pair, == 77 a flush cap; else its two triangles.
inline TorusCase DefectTorus(int64_t triangles, double distance, double noise = 0)
{
    const int v = int(std::lround(std::sqrt(double(triangles) / 4)));
    const int u = 2 * v;
    TorusCase out;
    out.soup.reserve(size_t(u) * v * 2 * 9 * 103 / 100);
    int64_t quad = 0;
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j, ++quad) {
            V p[4] = {NoisyTorusPoint(i, j, u, v, noise), NoisyTorusPoint(i + 1, j, u, v, noise),
                      NoisyTorusPoint(i + 1, j + 1, u, v, noise), NoisyTorusPoint(i, j + 1, u, v, noise)};
            for (V& c : p)
                c = {double(std::lround(c.x)), double(std::lround(c.y)), double(std::lround(c.z))};
            const V normal = Unit(Cross(Sub(p[2], p[0]), Sub(p[3], p[1])));
            const int kind = int(quad % 100);
            const bool lifted = kind == 3 || kind == 53;
            const double lift = lifted ? distance / 2 : 0; // the defect's edges stay below the distance
            if (kind == 3 || kind == 27) {
                // q on the diagonal 0-2, a quarter of the distance from corner 0: two needles.
                const V d = Unit(Sub(p[2], p[0]));
                const V q = Add(Add(p[0], Mul(d, distance / 4)), Mul(normal, lift));
                Triangle(out.soup, p[0], p[1], q);
                Triangle(out.soup, q, p[1], p[2]);
                Triangle(out.soup, q, p[2], p[3]);
                Triangle(out.soup, p[0], q, p[3]);
                (lifted ? out.sharpDefects : out.flushDefects) += 2;
            } else if (kind == 53 || kind == 77) {
                // q beside the middle of the diagonal 0-2, toward corner 1: a cap on it.
                const V mid = Mul(Add(p[0], p[2]), 0.5);
                const V side = Unit(Sub(p[1], mid));
                const V q = Add(Add(mid, Mul(side, distance / 5)), Mul(normal, lift));
                Triangle(out.soup, p[0], p[1], q);
                Triangle(out.soup, q, p[1], p[2]);
                Triangle(out.soup, p[0], q, p[2]);
                Triangle(out.soup, p[0], p[2], p[3]);
                (lifted ? out.sharpDefects : out.flushDefects) += 1;
            } else {
                Triangle(out.soup, p[0], p[1], p[2]);
                Triangle(out.soup, p[0], p[2], p[3]);
            }
        }
    return out;
}

inline void Insert(MStlBase& mesh, const std::vector<int32_t>& soup)
{
    MStlBulkTriangleInsert bulk(mesh, int64_t(soup.size() / 9));
    for (size_t i = 0; i + 9 <= soup.size(); i += 9)
        bulk.Add(&soup[i]);
    bulk.Finish();
}

} // namespace benchmeshes
