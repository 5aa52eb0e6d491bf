#pragma once
// Work on one contour of a surface border: so far marking the triangles along it, so that
// marking a border edge can take the faces beside it with it.
#include <cstdint>

class MStlBase;
class MStlSurfaceBorderContour;

class SurfaceBorderContourTool {
public:
    enum Option : uint32_t {
        // Marks (contour flag set) or unmarks (clear) the triangle on each contour segment,
        // in the mesh's own marks.
        MarkAdjacentTriangles = 1,
    };

    uint32_t options = 0;
    MStlBase* mesh = nullptr;
    MStlSurfaceBorderContour* contour = nullptr;

    // Nothing without a mesh or a contour; options it does not know are ignored.
    void Run();
};
