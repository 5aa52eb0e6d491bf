#pragma once
// Colours a part by how tightly its surface curves, for the mould maker: red where it is
// too tightly convex for the tool, blue too tightly concave, green flat. Every triangle
// takes the mean curvature at its corners; then, optionally, every sharp edge is treated as
// a virtual fillet: the triangles within a band around it take that fillet's curvature, and
// the band's border is refined (by edge splits or by subdivision) so that the band follows
// the edge cleanly. The colours go to the mesh's triangle colour mask.
#include <cstdint>
#include <memory>
#include "kernel/geometry/MMPoint.h"

class MStlBase;
struct MStlPoint;
struct MStlTriangle;

class ToolingCurvatureAnalysis {
public:
    double minimumRadius = 40000.0;  // at and below: the full colour
    double maximumRadius = 160000.0; // at and above: flat
    double bandWidth = 25000.0;      // widens the fillet band and its border margin
    double splitTolerance = 500.0;   // the sharp-triangle test of the triangles a split makes
    bool subdivide = false;          // refine the band border by subdivision, not edge splits
    bool filletEdges = true;
    int iterations = 1;
    MStlBase* mesh = nullptr;
    // Two triangles whose normals' dot product is at most this meet at a sharp edge.
    double sharpCosine = 0.8660254037844387;

    ToolingCurvatureAnalysis();
    ~ToolingCurvatureAnalysis();

    // Always true; a mesh without triangles is left as it is.
    bool Run();

    // The colour (0x00BBGGRR) of a curvature, positive convex.
    uint32_t CurvatureColour(double curvature) const;
    void ColourTriangle(MStlTriangle* t, double curvature);
    // The mean curvature at a corner over its smooth fan (the triangles around it reached
    // without crossing a sharp edge), signed positive where convex.
    double VertexMeanCurvature(const MStlTriangle* t, int corner) const;

private:
    struct Cache;
    void ColourBand(MStlPoint* p1, MStlPoint* p2, double dot, double curvature);
    bool SplitAlongLevel(MStlTriangle* t, const MMPoint3d<double>& a, const MMPoint3d<double>& b, double level,
                         double margin);

    std::unique_ptr<Cache> m_cache;
};
