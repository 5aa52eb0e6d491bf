#pragma once
// Curvature of a triangle mesh at every vertex, once per smooth sector around it (the
// adjacency table cuts the mesh at creases), stored per triangle corner in a result mask;
// optionally every triangle coloured by its curvature on a five-colour ramp, and optionally
// the smooth edges that run nearly along a direction selected and chained into the contours
// of a border.
//
// The estimator is made by its client, given the mesh and its parameters, run once or more
// and destroyed; it keeps the adjacency table from run to run while the mesh's triangles and
// points stay as they were. It overwrites no scratch byte of the mesh, but its table and
// masks assume that nothing else edits the mesh while it runs.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <boost/shared_ptr.hpp>
#include "common/progress/ProgressDelegate.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "kernel/reduction/MAdjacentTriangles.h"
#include "kernel/reduction/MStlEdgeSet.h"
#include "stdbase/MDataMask.h"

class MStlSurfaceBorder;

class MStlBaseOperatorCurvatureEstExBase {
public:
    // The curvature at a triangle's corners 0, 1, 2, in the order of its point references.
    struct MCurvInf {
        float value[3] = {0.0f, 0.0f, 0.0f};
    };
    using ResultMask = MDataMask<MStlTriangle, MCurvInf>;

    // While a run computes, a corner holding this has no value yet; no corner keeps it after.
    static constexpr float kNotComputed = FLT_MAX;

    struct MCurvParams {
        // 0 one-ring quadric, 1 discrete operators, 2 sphere quadric; others give 0 everywhere.
        int method = 2;
        // 0 mean, 1 signed root of the Gaussian, 2 and 3 the principal curvatures of smaller
        // and larger magnitude; others give 0.
        int measure = 3;
        // The colour ramp: a radius of curvature at or below the minimum saturates, one above
        // the maximum counts as flat (internal length units).
        uint32_t colourRadiusMin = 0;
        uint32_t colourRadiusMax = 10000;
        // The sphere of method 2 (internal length units); 0 makes method 2 give 0.
        uint32_t radius = 0;
        // Neighbours for the walks around vertices: a dot product of unit normals strictly
        // above this (30 degrees).
        double neighbourCosine = std::cos(0.5235987755982988);
        // The edge selection: edges within this cosine of edgeDirection (15 degrees).
        double edgeCosine = std::cos(0.2617993877991494);
        bool processEdges = false;
        bool colourTriangles = true;
        double edgeDirection[3] = {0.0, 0.0, 1.0};
        bool parallel = IParallel::GetDefaultParallel();
        // Receives the chained edges when processEdges is set; not owned.
        MStlSurfaceBorder* border = nullptr;
        // The caller's result mask, else the run makes a temporary one; not owned.
        ResultMask* result = nullptr;
    };

    // Decides whether an edge joins the edge set it fills (shared by the copies of a
    // processor).
    class EdgeProcessorBase {
    public:
        explicit EdgeProcessorBase(MStlEdgeSet& edges) : m_edges(&edges) {}
        virtual ~EdgeProcessorBase() = default;
        // Looks at the edge a-b and inserts it when it qualifies.
        virtual void ProcessEdge(MStlPoint* a, MStlPoint* b) = 0;
        MStlEdgeSet& GetEdges() const { return *m_edges; }

    protected:
        EdgeProcessorBase(const EdgeProcessorBase&) = default;
        EdgeProcessorBase& operator=(const EdgeProcessorBase&) = default;
        MStlEdgeSet* m_edges;
    };

    // Every edge of the mesh's triangles once (an edge with two consistently oriented
    // triangles from the first of them, a non-manifold edge from each of its triangles).
    static void VisitEveryEdge(MStlBase* mesh, EdgeProcessorBase& processor);
    // Empties the set into new open or closed contours of the border: from the smallest
    // edge on, each contour grows at its first end, then at its last, through the first
    // neighbour point whose edge is in the set.
    static void ChainEdges(MStlEdgeSet& edges, MStlSurfaceBorder& border);

    // The ramp colour (0x00BBGGRR) of a triangle whose corners hold `values`: flat curvature
    // green, the strongest positive red, the strongest negative blue. Equal or inverted
    // limits make the ramp a step at the minimum.
    static uint32_t RampColour(const MCurvInf& values, uint32_t radiusMin, uint32_t radiusMax);
};

template <class C>
class MStlBaseOperatorCurvatureEstEx;

template <>
class MStlBaseOperatorCurvatureEstEx<MStlBaseContainer> : public MStlBaseOperatorCurvatureEstExBase {
public:
    // Selects the smooth manifold edges that run within edgeCosine of edgeDirection.
    class EdgeProcessor : public EdgeProcessorBase {
    public:
        EdgeProcessor(MStlEdgeSet& edges, const MCurvParams& params, MStlBase* mesh);
        EdgeProcessor(const EdgeProcessor&) = default;
        void ProcessEdge(MStlPoint* a, MStlPoint* b) override;

    private:
        MCurvParams m_params;
        [[maybe_unused]] MStlBase* m_mesh;
    };

    MStlBaseOperatorCurvatureEstEx() = default;
    explicit MStlBaseOperatorCurvatureEstEx(MStlBase* mesh) : m_mesh(mesh) {}
    ~MStlBaseOperatorCurvatureEstEx();
    MStlBaseOperatorCurvatureEstEx(const MStlBaseOperatorCurvatureEstEx&) = delete;
    MStlBaseOperatorCurvatureEstEx& operator=(const MStlBaseOperatorCurvatureEstEx&) = delete;

    void SetMesh(MStlBase* mesh) { m_mesh = mesh; }
    MStlBase* GetMesh() const { return m_mesh; }
    MCurvParams& Params() { return m_params; }
    const MCurvParams& Params() const { return m_params; }
    void SetParams(const MCurvParams& params) { m_params = params; }
    // Where progress goes; empty: the process's provider.
    void SetProgressDelegate(boost::shared_ptr<IProgressDelegate> delegate) { m_progressDelegate = std::move(delegate); }

    // Estimates, then colours and chains edges as the parameters ask. False, with nothing
    // changed, without a mesh, when edges are to be chained into no border, or when the
    // result mask given does not cover the mesh's triangles (one not made on this mesh).
    bool Run();

    // The table of the last run (null before the first) and how many tables were built.
    const MAdjacentTrianglesCalculatorCached* GetAdjacencyTable() const { return m_table.get(); }
    uint32_t GetTableBuilds() const { return m_tableBuilds; }
    // Whether the last run used more than one thread.
    bool RanInParallel() const { return m_ranParallel; }

private:
    MCurvParams m_params;
    MStlBase* m_mesh = nullptr;
    std::unique_ptr<MAdjacentTrianglesCalculatorCached> m_table;
    uint32_t m_tableBuilds = 0;
    bool m_ranParallel = false;
    boost::shared_ptr<IProgressDelegate> m_progressDelegate;
};
