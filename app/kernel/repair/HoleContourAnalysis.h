#pragma once
// Judges one border contour for a flat fill: fits a plane through its points, flattens it
// onto that plane and tells whether the flat outline crosses itself, whether the triangles
// along it lie in the plane inside the outline (then it is the rim of a sheet, not a hole),
// and which other contours of the border lie inside or around it in that plane.
// The caller fills in the references, chooses the steps by flags and calls Run; the
// results stay in the object. One object per thread: it writes the 2D coordinates of the
// points of the contours it looks at.
#include <cstdint>
#include <unordered_set>
#include <vector>
#include "kernel/geometry/shapes/PlaneFit.h"

class MStlBase;
class NestedContourIndex;
class MStlSurfaceBorder;
class MStlSurfaceBorderContour;
struct MStlPoint;
struct MStlTriangle;

class HoleContourAnalysis {
public:
    enum Step : int32_t {
        MARK_EDGE_TRIANGLES = 1,   // mark (or unmark) the single triangle on each contour edge
        TEST_SELF_INTERSECTION = 2,
        TEST_FACING = 4,
        COLLECT_NESTED = 8         // needs border and mesh
    };
    // Contours farther than this from the fitted plane (internal units) are never nested.
    static constexpr double NESTED_PLANE_DISTANCE = 10000.0;
    // More bordering triangles than this facing along the outline refuse the contour.
    static constexpr int FACING_LIMIT = 2;
    static constexpr double FACING_COSINE = 0.9;

    HoleContourAnalysis() = default;
    HoleContourAnalysis(const HoleContourAnalysis&) = delete;
    HoleContourAnalysis& operator=(const HoleContourAnalysis&) = delete;

    // The chosen steps in order; nothing when no contour is set.
    void Run();

    void FitContourPlane();
    // Each point's 2D pair: the first two coordinates in the plane's frame, truncated.
    void ProjectContour();
    void MarkEdgeTriangles();
    void TestSelfIntersection();
    void TestFacing();
    void CollectNestedContours();

    // The point in the fitted plane's frame: (u, v) in the plane, w along the normal.
    void ToPlaneFrame(const MStlPoint* p, double out[3]) const;
    // The signed area of the contour's 2D pairs; positive when it turns counter-clockwise
    // about the plane normal.
    static double SignedArea(const MStlSurfaceBorderContour* contour);
    // The triangle that has the edge from p to q in its corner order; else any triangle on
    // the edge; null when the edge is no mesh edge.
    static MStlTriangle* TriangleAlong(MStlPoint* p, MStlPoint* q);

    int32_t flags = 0;
    MStlSurfaceBorder* border = nullptr;
    MStlSurfaceBorderContour* contour = nullptr;
    MStlBase* mesh = nullptr;
    // When set (built over `border`), the nested search looks only at the contours near
    // each one it grows from; without it every contour of the border is compared.
    const NestedContourIndex* index = nullptr;

    // The fitted plane: unit normal . p + offset = 0 in internal units. The sums run about
    // the contour's first point so that large coordinates keep their precision.
    MMPlaneFit plane;
    // The plane's frame: u, v in the plane and the normal, right-handed.
    double frameU[3] = {1, 0, 0};
    double frameV[3] = {0, 1, 0};
    double frameN[3] = {0, 0, 1};

    bool selfIntersecting = false;
    bool facingOk = false;
    // Contours nested inside or around the analysed one, in the order found.
    std::vector<MStlSurfaceBorderContour*> nestedContours;
    std::unordered_set<const MStlSurfaceBorderContour*> nestedSet;

private:
    void ProjectPoints(MStlSurfaceBorderContour* c) const;
};
