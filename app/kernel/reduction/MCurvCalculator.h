#pragma once
// The curvature at one vertex of a mesh, one calculator per thread: from the vertex's fan
// (a quadric fitted over the one-ring in the tangent plane, or the discrete operators of
// the cotangent mean-curvature normal and the angle deficit), or from a weighted quadric
// fitted to the part of the mesh inside a sphere around the vertex. Lengths are internal
// units as doubles; results are inverse internal units. A vertex where a method cannot work
// (too few neighbours, no normal, no area, a failed fit) gets 0.
#include <cstdint>
#include <vector>
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/solvers/MMatrix.h"
#include "kernel/reduction/MAdjacentTriangles.h"

class MStlBase;

// What a calculator needs of the estimator's parameters.
struct MCurvSettings {
    // 0 mean, 1 sign(K) sqrt(|K|) of the Gaussian K, 2 and 3 the principal curvatures of
    // smaller and larger magnitude; other values give 0.
    int measure = 3;
    // 0 one-ring quadric, 1 discrete operators, 2 sphere quadric; other values give 0.
    int method = 2;
    // The sphere's radius (method 2); 0 or less gives 0.
    double radius = 0;
    double neighbourCosine = 0;
};

// The axis of n's largest magnitude (the lower one on ties): the one-ring fit's tangent frame
// is built against it.
int OneRingDominantAxis(const MMPoint3d<double>& n);
// S c = f for the one-ring fit's symmetric 3 x 3 normal equations: Cramer's rule when the
// determinant counts; else the first 2 x 2 subsystem that can be solved (coefficient k left
// at 0 and one equation dropped, k outer); else the first single equation with a usable
// coefficient; else c = 0. A determinant (or coefficient) counts when its magnitude exceeds
// 2^-52 times the cube (square, first power) of S's largest entry magnitude.
void SolveOneRingEquations(const MSymmetricMatrix& s, const std::vector<double>& f, double c[3]);

// Where the edge a-b crosses the sphere of squared radius rho2 around x: walked from the
// lexicographically greater end to the smaller, so both triangles beside an edge get the
// same point to the last bit; of two roots the one nearer the edge's middle. When rounding
// leaves no root, the end nearer the sphere stands for the crossing.
MMPoint3d<double> SphereEdgeCrossing(MMPoint3d<double> a, MMPoint3d<double> b, const MMPoint3d<double>& x, double rho2);

class MCurvCalculator {
public:
    MCurvCalculator(const MCurvSettings& settings, const MStlBase* mesh, const MAdjacentTrianglesCalculatorCached& table);

    const MCurvSettings& GetSettings() const { return m_settings; }

    // The fan of corner i of t, walked from t, into the workspace.
    const MVertexFan& CollectFan(MStlTriangle* t, int i);
    const MVertexFan& GetFan() const { return m_fan; }

    // By the method set, for corner i of t; methods 0 and 1 read the fan collected last,
    // which must be that corner's fan walked from t.
    double Compute(MStlTriangle* t, int i);
    double OneRingQuadric(MStlTriangle* t, int i);
    double DiscreteOperators(MStlTriangle* t, int i);
    // At the point with the barycentric weights over t's corners, the sphere of the radius
    // set; `normal`, when given, receives the neighbourhood's normal.
    double SphereCurvature(MStlTriangle* t, const double weights[3], MMPoint3d<double>* normal = nullptr);

    // The neighbourhood of x inside the sphere of radius rho, flooded from `seed` over the
    // table: the mesh points inside and the crossings of edges with the sphere, each
    // weighted by the area inside the sphere around it (points first, in the order they were
    // first reached, then crossings in x, y, z order), and the area-weighted unit normal.
    void Gather(const MMPoint3d<double>& x, MStlTriangle* seed, double rho);
    const std::vector<MMPoint3d<double>>& GetSamples() const { return m_samples; }
    const std::vector<double>& GetSampleWeights() const { return m_sampleWeights; }
    const MMPoint3d<double>& GetGatheredNormal() const { return m_gatheredNormal; }
    // How many triangles the last gather reached.
    size_t GetVisitedCount() const { return m_visitedCount; }

    // A small open-addressed table from mask indices to numbers; emptied in the time of its
    // entries, so a calculator can reuse it for every vertex of a large mesh.
    class IndexTable {
    public:
        // The number stored for `key`; else stores `value` and gives it with inserted true.
        uint32_t FindOrInsert(uint32_t key, uint32_t value, bool& inserted);
        size_t Size() const { return m_used.size(); }
        void Clear();

    private:
        void Grow();
        std::vector<uint32_t> m_keys, m_values, m_used;
        uint32_t m_mask = 0;
    };

private:
    void AddVertexWeight(MStlPoint* p, double h);
    void AddCrossingWeight(const MMPoint3d<double>& c, double h);

    MCurvSettings m_settings;
    const MStlBase* m_mesh;
    const MAdjacentTrianglesCalculatorCached& m_table;
    MVertexFan m_fan;

    // One-ring workspace.
    std::vector<MStlPoint*> m_ring;
    MGeneralMatrix m_rows;
    MSymmetricMatrix m_normalMatrix;
    std::vector<double> m_heights, m_rhs;

    // Sphere workspace, left empty between gathers.
    std::vector<MMPoint3d<double>> m_samples;
    std::vector<double> m_sampleWeights;
    MMPoint3d<double> m_gatheredNormal;
    struct TouchedPoint {
        MStlPoint* point;
        double weight;
    };
    std::vector<TouchedPoint> m_touched;
    IndexTable m_touchedAt;
    struct Crossing {
        MMPoint3d<double> point;
        double weight;
        uint32_t order;
    };
    std::vector<Crossing> m_crossings;
    std::vector<MStlTriangle*> m_stack;
    IndexTable m_visited;
    size_t m_visitedCount = 0;
};
