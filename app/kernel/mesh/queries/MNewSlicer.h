#pragma once
// Cuts a triangle mesh with one plane into contours. Every point below or on the plane
// counts as below, so each crossed edge joins a point below to a point above and both of
// its triangles give the same crossing; the contours are the chains of the triangles'
// segments, joined through their crossed edges. Runs in time linear in the triangles.
#include <cstdint>

#include "kernel/mesh/containers/M3dBorder.h"

class MStlBase;
struct MStlPoint;

// What a contour point was cut from: the crossed edge from its point below to its point
// above, and two fields kept with it.
struct MSliceSource {
    const MStlPoint* below = nullptr;
    const MStlPoint* above = nullptr;
    int32_t field0 = 0;
    int32_t field1 = 0;
    bool operator==(const MSliceSource& o) const
    {
        return below == o.below && above == o.above && field0 == o.field0 && field1 == o.field1;
    }
};

// The payload of a contour point: its source and its position in the mesh's coordinates.
struct MSlicePointData {
    MSliceSource source;
    double x = 0, y = 0, z = 0;
};

using MSliceContourPoint = M3dBorderPoint<double, MSlicePointData>;
using MSliceContour = M3dBorderContour<double, MSlicePointData, MSliceContourPoint>;
// A contour's `userValue` holds its mark letter (0 for none); point x and y are the mesh x
// and y of the point.
using MSliceContourSet = M3dBorder<double, MSlicePointData, MSliceContour>;

class MNewSlicer {
public:
    MNewSlicer() = default;
    MNewSlicer(const MNewSlicer&) = delete;
    MNewSlicer& operator=(const MNewSlicer&) = delete;

    // The mesh is bound for the next cut only; null unbinds it.
    void SetMesh(MStlBase* mesh) { m_mesh = mesh; }
    // The plane a x + b y + c z + d = 0; the mesh is never split here.
    void SetPlane(double a, double b, double c, double d)
    {
        m_plane[0] = a;
        m_plane[1] = b;
        m_plane[2] = c;
        m_plane[3] = d;
    }
    // Replaces the contours by the cut of the bound mesh; without a mesh they stay.
    void Slice();

    MSliceContourSet& GetContours() { return m_contours; }
    const MSliceContourSet& GetContours() const { return m_contours; }
    int32_t GetContoursStarted() const { return m_contoursStarted; }

private:
    MStlBase* m_mesh = nullptr;
    double m_plane[4] = {0, 0, 0, 0};
    MSliceContourSet m_contours;
    int32_t m_contoursStarted = 0;
};
