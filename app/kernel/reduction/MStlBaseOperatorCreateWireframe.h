#pragma once
// Edges of a mesh selected by one criterion and chained into the contours of a border:
// sharp edges (the normals of the two triangles meet at more than a limit), edges between
// a region curved more tightly than a radius and a flatter one, or edges where vertical
// walls meet upward-facing surfaces. The mesh must not change while the selection runs.
#include <cmath>
#include <cstdint>
#include <memory>

#include "kernel/reduction/MStlCurvatureEstimation.h"

class MStlSurfaceBorder;

template <class C>
class MStlBaseOperatorCreateWireframe;

template <>
class MStlBaseOperatorCreateWireframe<MStlBaseContainer> {
public:
    enum Mode : int32_t { MODE_ANGLE = 0, MODE_CURVATURE = 1, MODE_VERTICAL = 3 };

    struct WireframeParameters {
        // 0 dihedral angle, 1 curvature, 3 vertical walls; any other value fails the run.
        int32_t mode = MODE_ANGLE;
        // Receives the contours; null: a new curve set of the mesh's feature tree does.
        MStlSurfaceBorder* border = nullptr;
        // False: contours that do not close are removed after the run.
        bool keepOpenContours = true;
        // Mode 1: the estimation's parameters; their radius is the curvature limit.
        MStlBaseOperatorCurvatureEstExBase::MCurvParams curvature;
        // An edge is sharp when the normals' dot product is not above this (30 degrees).
        double cosSharpAngle = std::cos(30.0 * 3.14159265358979323846 / 180.0);
        // A triangle is vertical when |n.z| of its unit normal is below this (88 degrees).
        double cosVerticalAngle = std::cos(88.0 * 3.14159265358979323846 / 180.0);
        // Mode 3: also the edges whose triangles are all vertical.
        bool includeWallOnlyEdges = false;
        MStlBase* mesh = nullptr;
    };

    // The defaults above, with the estimation's own defaults and its radius 10000.
    static void SetDefaults(WireframeParameters& parameters);

    // Runs the selection into the border; false, with the border unchanged, for a mode other
    // than 0, 1 or 3, without a mesh, or when no border is given and the mesh's feature tree
    // takes no curve set.
    static bool CreateWireframe(const WireframeParameters& parameters);

    // The processors: each looks at one edge (the point with fewer triangles first) and
    // inserts it into its edge set when it qualifies.
    class EdgeAngleProcessor : public MStlBaseOperatorCurvatureEstExBase::EdgeProcessorBase {
    public:
        EdgeAngleProcessor(MStlEdgeSet& edges, const WireframeParameters& parameters);
        void ProcessEdge(MStlPoint* a, MStlPoint* b) override;

    private:
        WireframeParameters m_parameters;
    };

    class EdgeCurvatureProcessor : public MStlBaseOperatorCurvatureEstExBase::EdgeProcessorBase {
    public:
        EdgeCurvatureProcessor(MStlEdgeSet& edges, const WireframeParameters& parameters,
                               const MStlBaseOperatorCurvatureEstExBase::ResultMask& curvature);
        void ProcessEdge(MStlPoint* a, MStlPoint* b) override;

    private:
        WireframeParameters m_parameters;
        const MStlBaseOperatorCurvatureEstExBase::ResultMask* m_curvature;
    };

    class EdgeVerticalTriangleProcessor : public MStlBaseOperatorCurvatureEstExBase::EdgeProcessorBase {
    public:
        EdgeVerticalTriangleProcessor(MStlEdgeSet& edges, const WireframeParameters& parameters);
        void ProcessEdge(MStlPoint* a, MStlPoint* b) override;

    private:
        WireframeParameters m_parameters;
    };
};
