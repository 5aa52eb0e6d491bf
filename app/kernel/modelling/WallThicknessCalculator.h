#pragma once
// Local wall thickness of a mesh: for every selected triangle, the distance to the nearest
// triangle of the opposite wall, clamped to a band [minimum, maximum]. Triangles are sorted
// into 32 direction bins by their normals with one triangle tree per bin, and a triangle
// searches only the bins that can hold a wall facing it from behind.
#include <array>
#include <atomic>
#include <memory>
#include <vector>
#include "kernel/geometry/MMPoint.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"
#include "stdbase/MDataMask.h"

class MStlBase;

struct WallThicknessBin {
    MMPoint3d<double> direction;
    // Largest angle (radians) between the direction and a binned triangle's normal.
    double maximumAngle = 0.0;
    std::vector<MStlTriangle*> triangles; // until the tree is built
    std::unique_ptr<TriangleBoxTree> tree;
};

class WallThicknessCalculator {
public:
    enum Result : int { DONE = 0, NO_MESH = 1, NO_RESULT_MASK = 2, CANCELLED = 3 };

    WallThicknessCalculator();

    MStlBase* mesh = nullptr;
    double minimum = 5000.0;         // internal units
    double maximum = 15000.0;        // internal units; also the search radius
    double oppositeAngle = 120.0;    // degrees between a normal and its opposite wall's, at least
    double connectionAngle = 70.0;   // degrees between the joining line and both normals, at most
    MDataMask<MStlTriangle, float>* resultMask = nullptr;
    MDataMask<MStlTriangle, bool>* candidateMask = nullptr; // walls that may be opposite; null: all
    MDataMask<MStlTriangle, bool>* computeMask = nullptr;   // triangles computed; null: all

    // Writes the clamped distance of every computed triangle; others keep their values. A
    // cancel through the status callback, asked once per chunk of triangles, leaves the
    // triangles not yet reached unchanged.
    int Run();

    const std::vector<WallThicknessBin>& GetBins() const { return m_bins; }
    // The 32 bin directions: the icosahedron's 12 vertices, then its 20 face centres.
    static std::array<MMPoint3d<double>, 32> BinDirections();

private:
    struct Search;
    std::vector<WallThicknessBin> m_bins;
    std::atomic<bool> m_cancelled{false};
};

// The calculator with its masks, giving the wall-thickness operator thickness as a fraction
// of the band: 0 at the minimum, 1 at the maximum.
class CWallThickness {
public:
    CWallThickness() = default;
    ~CWallThickness();
    CWallThickness(const CWallThickness&) = delete;
    CWallThickness& operator=(const CWallThickness&) = delete;

    // The first pass, over every triangle; the calculator's code, fractions only on 0.
    int ComputeAll(MDataMask<MStlTriangle, float>* result, MStlBase* mesh, int maximum, float oppositeAngle,
                   int minimum);
    // Fresh candidate (default true) and compute (default false) masks and a calculator over
    // them for a refinement pass.
    void CreateMasks();
    // Saturated triangles (fraction at least 1 - 2^-23) stop being candidates: a thin wall's
    // opposite wall is thin too.
    void ExcludeThick();
    // Runs the calculator over the compute mask and turns those results into fractions.
    int ComputeMarked();

    MDataMask<MStlTriangle, bool>* GetCandidateMask() const { return m_candidates.get(); }
    MDataMask<MStlTriangle, bool>* GetComputeMask() const { return m_compute.get(); }

    double minimum = 5000.0;
    double maximum = 15000.0;
    double oppositeAngle = 120.0;
    double connectionAngle = 70.0;

private:
    void NewCalculator();
    float Fraction(float value) const;

    std::unique_ptr<WallThicknessCalculator> m_calculator;
    std::unique_ptr<MDataMask<MStlTriangle, bool>> m_candidates;
    std::unique_ptr<MDataMask<MStlTriangle, bool>> m_compute;
    MStlBase* m_mesh = nullptr;
    MDataMask<MStlTriangle, float>* m_result = nullptr;
};
