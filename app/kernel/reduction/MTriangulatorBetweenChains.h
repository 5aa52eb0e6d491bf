#pragma once
// The band of triangles that closes the gap between two chains of mesh points: each new
// triangle joins two consecutive points of one chain with a point of the other. For closed
// chains the start on each and the direction of the second are chosen by short trial runs
// of the advance from a few sample points; the advance itself steps greedily along both
// chains, on each step to the point of a look-ahead window nearest to the other chain's
// current point. The new triangles take the orientation of the triangles already along
// the chains.
#include <cstdint>
#include <vector>
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"

class MStlBase;
class MStlSurface;
class MStlSurfaceBorderContour;
struct MStlPoint;
struct MStlTriangle;

class MTriangulatorBetweenChains {
public:
    MTriangulatorBetweenChains() = default;
    MTriangulatorBetweenChains(const MTriangulatorBetweenChains&) = delete;
    MTriangulatorBetweenChains& operator=(const MTriangulatorBetweenChains&) = delete;
    virtual ~MTriangulatorBetweenChains() = default;

    // The two chains, the caller's; each has its points in order, a closed flag and a mesh.
    void SetChainPair(const MStlSurfaceBorderContour* first, const MStlSurfaceBorderContour* second)
    {
        m_chains[0] = first;
        m_chains[1] = second;
    }

    // False when the chains cannot be joined (one closed and one open, a given start point
    // not on its chain, no mesh to build in); true otherwise, also when there is nothing to
    // do. The new triangles end in the target surface, else in a new surface named
    // "Output_triangles" when the mesh's root takes surfaces, else in the mesh's default one.
    bool TriangulateBetweenChains();

    // The triangles the last run made, in the order they were made.
    const std::vector<MStlTriangle*>& GetCreatedTriangles() const { return m_created; }

    // How far the advance looks ahead on a chain, in percent of its length (at most 50 count).
    double lookAheadPercent = 25.0;
    // Trial starting points on the first chain (closed chains).
    int32_t startSamples = 3;
    // Advance steps a trial runs before trials are compared.
    int32_t trialSteps = 20;
    // 0 choose the direction of the second chain, 1 keep it, 2 reverse it.
    int32_t directionMode = 0;
    // Optional fixed starts, one on each chain; used when both chains are closed and both
    // are set.
    MStlPoint* startPoints[2] = {nullptr, nullptr};
    // Receives the new triangles when set (not owned).
    MStlSurface* targetSurface = nullptr;
    // Off: each look-ahead scans its window point by point instead of asking the index over
    // the chain's points; both make the same choices, the scan in time proportional to the
    // window.
    bool indexedLookAhead = true;

private:
    const MStlSurfaceBorderContour* m_chains[2] = {nullptr, nullptr};
    std::vector<MStlTriangle*> m_created;
};

// The band as the hole filler asks for it: a hole bounded by exactly two contours.
class MStlCurveOperatorTriangulationBetweenCurves : public MTriangulatorBetweenChains,
                                                    public IContourChainTriangulator {
public:
    MStlCurveOperatorTriangulationBetweenCurves();

    void SetChains(MStlSurfaceBorderContour* first, MStlSurfaceBorderContour* second) override
    {
        SetChainPair(first, second);
    }
    void SetSettings(const Settings& settings) override;
    bool Triangulate() override { return TriangulateBetweenChains(); }
    const std::vector<MStlTriangle*>& GetNewTriangles() const override { return GetCreatedTriangles(); }
};
