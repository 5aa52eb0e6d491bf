#pragma once
// Operand meshes of an exact boolean with what the intersection stage reads of the operator
// (exact points, group labels, the context), a graph per triangle, and exact checks of the
// pieces against Boost.Multiprecision.
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ExactTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/boolean/arrangement/MrtConstraintTriangulator.h"
#include "kernel/boolean/arrangement/MrtCoplanarPair.h"
#include "kernel/boolean/arrangement/MrtIntersectionContext.h"
#include "kernel/boolean/arrangement/MrtPlanarGraph.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/boolean/numbers/MrtRationalStl.h"
#include "kernel/boolean/arrangement/MrtTrianglePair.h"
#include "kernel/mesh/core/MStlBaseMasks.h"

namespace exact_test {

using Point3 = std::array<int32_t, 3>;

class ArrangementTest : public PoolTest {
protected:
    void SetUp() override { Build(2, 0); }

    // `operandCount` empty operand meshes; G as given.
    void Build(int operandCount, int8_t groupLimit)
    {
        graphs.clear();
        triangulator.reset();
        ctx.reset();
        exact.reset();
        labelMasks.clear();
        pointMasks.clear();
        meshes.clear();
        for (int i = 0; i < operandCount; ++i) {
            meshes.push_back(std::make_unique<MStlBase>());
            pointMasks.push_back(std::make_unique<MrtPointMask>(&meshes.back()->GetMasks(), nullptr));
            labelMasks.push_back(std::make_unique<MrtTriangleLabelMask>(&meshes.back()->GetMasks(), uint8_t(0)));
        }
        pointMaskList.clear();
        labelMaskList.clear();
        for (auto& m : pointMasks)
            pointMaskList.push_back(m.get());
        for (auto& m : labelMasks)
            labelMaskList.push_back(m.get());
        exact = std::make_unique<MrtRationalStl>(nullptr, pointMaskList.data(), unsigned(operandCount));
        ctx = std::make_unique<MrtIntersectionContext>(*exact, labelMaskList.data(), unsigned(operandCount),
                                                       groupLimit);
        triangulator = std::make_unique<MrtConstraintTriangulator>(*ctx);
    }

    // A triangle of an operand (label 0: the operand's position + 1), its points with their
    // exact points.
    MStlTriangle* Add(int operand, Point3 a, Point3 b, Point3 c, int label = 0)
    {
        MStlBase& mesh = *meshes[operand];
        MStlTriangle* t = mesh.AddTriangle(a.data(), b.data(), c.data());
        if (!t)
            return nullptr;
        for (MStlPoint* p : t->points) {
            p->state = uint8_t(operand);
            if (pointMasks[operand]->GetInfo(*p))
                continue;
            MrtRationalStlPoint* stored = exact->AddPoint(std::make_unique<MrtRationalStlIntegerPoint>(p));
            // As in a run, the operands' points come before any computed one.
            if (!stored->IsInteger()) {
                ADD_FAILURE() << "operand point added where a computed point stands";
                return nullptr;
            }
            auto* ip = static_cast<MrtRationalStlIntegerPoint*>(stored);
            if (ip->GetMeshPoint(0) != p)
                ip->AddMeshPoint(p);
            ip->SetOwner(unsigned(operand), p, unsigned(meshes.size()));
            pointMasks[operand]->SetInfo(*p, ip);
        }
        labelMasks[operand]->SetInfo(*t, uint8_t(label ? label : operand + 1));
        return t;
    }

    MrtPlanarGraph& Graph(MStlTriangle* t)
    {
        auto& g = graphs[t];
        if (!g)
            g = std::make_unique<MrtPlanarGraph>(t);
        return *g;
    }

    // The pair step as the operator takes it.
    MrtIntersectionEdge* Intersect(MStlTriangle* a, MStlTriangle* b, int* coplanarOut = nullptr)
    {
        MrtPlanarGraph& ga = Graph(a);
        MrtPlanarGraph& gb = Graph(b);
        if (MrtIsTrivialContact(*ctx, ga, gb))
            return nullptr;
        int coplanar = 0;
        MrtIntersectionEdge* r = MrtIntersectTrianglePair(*ctx, ga, coplanar, nullptr, gb);
        if (coplanarOut)
            *coplanarOut = coplanar;
        return r;
    }

    // The triangle's re-triangulation, after which its partners forget it.
    void Run(MrtPlanarGraph& g)
    {
        triangulator->SetGraph(&g);
        triangulator->Run();
        for (MrtPlanarGraph* partner : g.GetCoincidentGraphs()) {
            if (partner != &g)
                partner->RemoveCoincidentGraph(&g);
        }
    }

    std::vector<MrtRationalStlTriangle*> PiecesOf(const MStlTriangle* t) const
    {
        std::vector<MrtRationalStlTriangle*> out;
        for (auto* e = exact->GetPieces().GetHead(); e; e = e->next) {
            if (e->value.source == t)
                out.push_back(&e->value);
        }
        return out;
    }

    MrtRationalStlIntegerPoint* Vertex(const MStlTriangle* t, int k) const { return ctx->GetVertexPoint(*t->points[k]); }

    // The kernel point at an integer position, or null.
    MrtRationalStlPoint* Find(Point3 p) const
    {
        MStlPoint m;
        m.x = p[0];
        m.y = p[1];
        m.z = p[2];
        MrtRationalStlIntegerPoint probe(&m);
        return exact->FindPoint(probe);
    }

    std::vector<std::unique_ptr<MStlBase>> meshes;
    std::vector<std::unique_ptr<MrtPointMask>> pointMasks;
    std::vector<std::unique_ptr<MrtTriangleLabelMask>> labelMasks;
    std::vector<MrtPointMask*> pointMaskList;
    std::vector<MrtTriangleLabelMask*> labelMaskList;
    std::unique_ptr<MrtRationalStl> exact;
    std::unique_ptr<MrtIntersectionContext> ctx;
    std::unique_ptr<MrtConstraintTriangulator> triangulator;
    std::map<MStlTriangle*, std::unique_ptr<MrtPlanarGraph>, MrtTriangleOrder> graphs;
};

// ---------------------------------------------------------------------------------------
// Exact checks.

struct RatPoint {
    BigRat c[3];
    bool operator==(const RatPoint& o) const { return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2]; }
};

inline RatPoint Exact(const MrtRationalStlPoint& p)
{
    return {{ExactCoordinate(p, 0), ExactCoordinate(p, 1), ExactCoordinate(p, 2)}};
}

inline RatPoint Exact(const MStlPoint& p)
{
    return {{BigRat(p.x), BigRat(p.y), BigRat(p.z)}};
}

// (b - a) x (c - a) on the axes u, v.
inline BigRat Cross(const RatPoint& a, const RatPoint& b, const RatPoint& c, int u, int v)
{
    return (b.c[u] - a.c[u]) * (c.c[v] - a.c[v]) - (b.c[v] - a.c[v]) * (c.c[u] - a.c[u]);
}

inline int SignOf(const BigRat& r)
{
    return r.sign();
}

// A kernel point as integers (X, Y, Z, W), W > 0: orientation signs without fractions.
struct HPoint {
    BigInt x[3];
    BigInt w;
};

inline HPoint Homogeneous(const MrtRationalStlPoint& p)
{
    if (p.IsInteger()) {
        const auto& ip = static_cast<const MrtRationalStlIntegerPoint&>(p);
        return {{BigInt(ip.Get(0)), BigInt(ip.Get(1)), BigInt(ip.Get(2))}, BigInt(1)};
    }
    const auto& r = static_cast<const MrtRationalStlRationalPoint&>(p);
    return {{ToBig(r.GetNumerator(0)), ToBig(r.GetNumerator(1)), ToBig(r.GetNumerator(2))}, ToBig(r.GetDenominator())};
}

inline HPoint Homogeneous(const MStlPoint& p)
{
    return {{BigInt(p.x), BigInt(p.y), BigInt(p.z)}, BigInt(1)};
}

// The sign of (b - a) x (c - a) on the axes u, v.
inline BigInt Det(const HPoint& a, const HPoint& b, const HPoint& c, int u, int v)
{
    return a.x[u] * (b.x[v] * c.w - b.w * c.x[v]) - a.x[v] * (b.x[u] * c.w - b.w * c.x[u]) +
           a.w * (b.x[u] * c.x[v] - b.x[v] * c.x[u]);
}

inline int Orient(const HPoint& a, const HPoint& b, const HPoint& c, int u, int v)
{
    return Det(a, b, c, u, v).sign();
}

// p lies in t's plane and in the closed triangle.
inline bool OnTriangle(const MStlTriangle& t, const HPoint& p)
{
    const HPoint v[3] = {Homogeneous(*t.points[0]), Homogeneous(*t.points[1]), Homogeneous(*t.points[2])};
    BigInt n[3];
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        n[a] = (v[1].x[b] - v[0].x[b]) * (v[2].x[c] - v[0].x[c]) - (v[1].x[c] - v[0].x[c]) * (v[2].x[b] - v[0].x[b]);
    }
    BigInt dot = 0;
    for (int a = 0; a < 3; ++a)
        dot += n[a] * (p.x[a] - v[0].x[a] * p.w);
    if (dot != 0)
        return false;
    int d = 0;
    for (int a = 1; a < 3; ++a) {
        if (abs(n[a]) > abs(n[d]))
            d = a;
    }
    const int u = (d + 1) % 3, w = (d + 2) % 3;
    const int o = Orient(v[0], v[1], v[2], u, w);
    if (o == 0)
        return false;
    for (int e = 0; e < 3; ++e) {
        if (Orient(v[e], v[(e + 1) % 3], p, u, w) * o < 0)
            return false;
    }
    return true;
}

inline bool OnTriangle(const MStlTriangle& t, const MrtRationalStlPoint& p)
{
    return OnTriangle(t, Homogeneous(p));
}

// The cut segments of a graph before its run.
inline std::vector<std::pair<HPoint, HPoint>> Segments(const MrtPlanarGraph& g)
{
    std::vector<std::pair<HPoint, HPoint>> out;
    for (const mrt_constraint* c : g.GetConstraints())
        out.emplace_back(Homogeneous(*c->first->point), Homogeneous(*c->second->point));
    return out;
}

// The pieces of a triangle tile it: every piece lies in the triangle with the triangle's
// orientation, their areas add up exactly to the triangle's, inner edges are shared by two
// pieces in opposite directions, and no piece's interior meets a cut segment. Returns the
// first fault, empty when there is none.
inline std::string CheckTiling(const MrtPlanarGraph& g, const std::vector<MrtRationalStlTriangle*>& pieces,
                               const std::vector<std::pair<HPoint, HPoint>>& cuts)
{
    const MStlTriangle& t = *g.GetTriangle();
    const int u = g.U(), v = g.V();
    const HPoint tv[3] = {Homogeneous(*t.points[0]), Homogeneous(*t.points[1]), Homogeneous(*t.points[2])};
    const BigInt area = Det(tv[0], tv[1], tv[2], u, v);
    const int o = area.sign();
    if (o == 0)
        return "degenerate triangle";
    std::map<const MrtRationalStlPoint*, HPoint> known;
    auto exact = [&known, &t](const MrtRationalStlPoint* p) -> const HPoint* {
        auto it = known.find(p);
        if (it == known.end()) {
            it = known.emplace(p, Homogeneous(*p)).first;
            if (!OnTriangle(t, it->second))
                return nullptr;
        }
        return &it->second;
    };
    BigRat sum = 0;
    std::map<std::pair<const MrtRationalStlPoint*, const MrtRationalStlPoint*>, int> edges;
    for (const MrtRationalStlTriangle* piece : pieces) {
        const HPoint* p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = exact(piece->vertices[k]);
            if (!p[k])
                return "piece vertex off the triangle";
        }
        const BigInt a = Det(*p[0], *p[1], *p[2], u, v);
        if (a.sign() != o)
            return "piece of the wrong orientation or empty";
        sum += BigRat(a, p[0]->w * p[1]->w * p[2]->w);
        for (int k = 0; k < 3; ++k)
            ++edges[{piece->vertices[k], piece->vertices[(k + 1) % 3]}];
        // Separated from every cut: by the line of one of its edges or by the cut's line.
        for (const auto& [s, e] : cuts) {
            bool separated = false;
            for (int k = 0; k < 3 && !separated; ++k) {
                separated = Orient(*p[k], *p[(k + 1) % 3], s, u, v) * o <= 0 &&
                            Orient(*p[k], *p[(k + 1) % 3], e, u, v) * o <= 0;
            }
            if (!separated) {
                const int s0 = Orient(s, e, *p[0], u, v), s1 = Orient(s, e, *p[1], u, v),
                          s2 = Orient(s, e, *p[2], u, v);
                separated = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
            }
            if (!separated)
                return "a cut runs through a piece";
        }
    }
    if (sum != BigRat(area))
        return "areas do not add up";
    for (const auto& [edge, count] : edges) {
        if (count != 1)
            return "edge used twice in one direction";
        if (edges.count({edge.second, edge.first}))
            continue;
        // Unpaired: must lie on the triangle's boundary.
        const HPoint& a = known.at(edge.first);
        const HPoint& b = known.at(edge.second);
        bool onBoundary = false;
        for (int k = 0; k < 3; ++k) {
            onBoundary = onBoundary || (Orient(tv[k], tv[(k + 1) % 3], a, u, v) == 0 &&
                                        Orient(tv[k], tv[(k + 1) % 3], b, u, v) == 0);
        }
        if (!onBoundary)
            return "inner edge without its twin";
    }
    return {};
}

} // namespace exact_test
