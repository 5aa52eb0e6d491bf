#pragma once
// Meshes and checks shared by the reduction's tests.
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"

namespace reduce_test {

using P3 = std::array<int32_t, 3>;

inline P3 Pos(const MStlPoint* p)
{
    return {p->x, p->y, p->z};
}

// A parameter set on the input, with the given error and passes.
inline std::unique_ptr<MStlReduceParams> MakeParams(const boost::any& input, double eps = 3000.0, uint32_t passes = 3)
{
    auto set = std::make_unique<MStlReduceParams>();
    set->Params().m_eps = eps;
    set->Params().m_iterations_count = passes;
    set->Find(ReduceParamNames::kInput)->SetValue(input);
    return set;
}

inline void SetFlag(IDynamicParams& set, const wchar_t* name, bool value)
{
    set.Find(name)->SetValue(boost::any(value));
}

// A torus of n x m quads (two triangles each), radii in internal units, outward normals.
inline void AddTorus(MStlBase& m, int n, int k, double major, double minor, double noise = 0, uint32_t seed = 1)
{
    std::vector<std::array<int32_t, 3>> v(size_t(n) * k);
    uint32_t state = seed;
    auto random = [&state] {
        state = state * 1664525u + 1013904223u;
        return (double(state >> 8) / double(1u << 24)) * 2 - 1;
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < k; ++j) {
            const double a = 2 * 3.141592653589793 * i / n, b = 2 * 3.141592653589793 * j / k;
            const double r = minor + noise * random();
            v[size_t(i) * k + j] = {int32_t(std::lround((major + r * std::cos(b)) * std::cos(a))),
                                    int32_t(std::lround((major + r * std::cos(b)) * std::sin(a))),
                                    int32_t(std::lround(r * std::sin(b)))};
        }
    auto at = [&](int i, int j) { return v[size_t((i + n) % n) * k + (j + k) % k].data(); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < k; ++j) {
            m.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            m.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
}

struct Topology {
    size_t triangles = 0;
    size_t points = 0;      // distinct corner points
    size_t openEdges = 0;   // directed edges without their reverse
    size_t overusedEdges = 0; // directed edges used more than once
    size_t duplicateFaces = 0;
    size_t degenerate = 0;  // a repeated corner or a zero normal
    bool Closed() const { return openEdges == 0 && overusedEdges == 0; }
    long Euler() const { return long(points) - long(triangles) * 3 / 2 + long(triangles); }
};

inline Topology Inspect(MStlBase& m)
{
    Topology t;
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> directed;
    std::set<std::array<const MStlPoint*, 3>> faces;
    std::set<const MStlPoint*> used;
    m.ForEachTriangle([&](MStlTriangle* tr) {
        ++t.triangles;
        if (tr->points[0] == tr->points[1] || tr->points[1] == tr->points[2] || tr->points[2] == tr->points[0] ||
            !tr->HasNormal())
            ++t.degenerate;
        std::array<const MStlPoint*, 3> f{tr->points[0], tr->points[1], tr->points[2]};
        std::sort(f.begin(), f.end());
        if (!faces.insert(f).second)
            ++t.duplicateFaces;
        for (int k = 0; k < 3; ++k) {
            used.insert(tr->points[k]);
            ++directed[{tr->points[k], tr->points[(k + 1) % 3]}];
        }
    });
    for (const auto& [e, n] : directed) {
        if (n > 1)
            ++t.overusedEdges;
        if (!directed.count({e.second, e.first}))
            ++t.openEdges;
    }
    t.points = used.size();
    return t;
}

// Six times the signed volume (exact for integer corners up to the double's range).
inline double SixVolume(MStlBase& m)
{
    double v = 0;
    m.ForEachTriangle([&](MStlTriangle* t) {
        const double a[3] = {double(t->points[0]->x), double(t->points[0]->y), double(t->points[0]->z)};
        const double b[3] = {double(t->points[1]->x), double(t->points[1]->y), double(t->points[1]->z)};
        const double c[3] = {double(t->points[2]->x), double(t->points[2]->y), double(t->points[2]->z)};
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
    });
    return v;
}

// The corners of every triangle, each triangle's corners rotated to start at its least
// corner, sorted: a mesh's shape independent of list order.
inline std::vector<std::array<P3, 3>> Shape(MStlBase& m, const std::function<bool(MStlTriangle*)>& take)
{
    std::vector<std::array<P3, 3>> out;
    m.ForEachTriangle([&](MStlTriangle* t) {
        if (!take(t))
            return;
        std::array<P3, 3> c{Pos(t->points[0]), Pos(t->points[1]), Pos(t->points[2])};
        const int first = int(std::min_element(c.begin(), c.end()) - c.begin());
        std::rotate(c.begin(), c.begin() + first, c.end());
        out.push_back(c);
    });
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace reduce_test
