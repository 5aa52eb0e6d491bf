#pragma once
// The local slice: two points P and Q of a mesh are joined by a chain of edges. A plane
// through both, roughly perpendicular to the surface there, is traced over the surface from
// P to Q and every triangle the trace crosses is re-triangulated along it. The calculating
// variant reports what would be removed and made; the slicer makes it.
#include <array>
#include <cstdint>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/reduction/LocalRemeshTypes.h"

class MStlSurface;

// One crossing of the plane with the mesh: on a mesh point (kind 1) or on edge `edge` of
// `triangle` (kind 0); `point` is the mesh point it resolves to.
struct MSliceCutPoint {
    MStlPoint* point = nullptr;
    MStlTriangle* triangle = nullptr;
    uint8_t edge = 0;
    int32_t kind = 0;
    MMPoint3d<double> position;
};

// A corner of a new triangle: a corner of the crossed triangle or one of the two crossings.
struct MSliceCorner {
    MStlPoint* point = nullptr;          // a corner of the crossed triangle, else null
    const MSliceCutPoint* cut = nullptr; // the crossing, when not a corner

    MMPoint3d<double> Position() const { return point ? PointPosition(point) : cut->position; }
};
using MSliceTriangle = std::array<MSliceCorner, 3>;

// The triangles that replace t when the trace crosses it from a to b, each turning as t:
// a corner and the opposite edge give two; two edges give the corner triangle, then the two
// of the quadrilateral's diagonal whose worse triangle rates higher (a to the far end of b's
// edge on equal ratings); two corners give none.
std::vector<MSliceTriangle> SliceTriangle(const MStlTriangle* t, const MSliceCutPoint& a, const MSliceCutPoint& b,
                                          int32_t shapeMeasure);

// The area-weighted normal of the point's triangles (of the surface when given), unit length.
// A point with a single triangle smaller than the internal unit takes the mean of its two
// neighbours' normals instead (unless `noFallback`).
MMPoint3d<double> ComputePointNormal(const MStlPoint* x, const MStlSurface* surface, bool noFallback);

class MLocalSlicerBase {
public:
    MLocalSlicerBase(MStlBase* mesh, MStlPoint* p, MStlPoint* q, int32_t shapeMeasure, double snapDistance);
    MLocalSlicerBase(const MLocalSlicerBase&) = delete;
    MLocalSlicerBase& operator=(const MLocalSlicerBase&) = delete;
    virtual ~MLocalSlicerBase() = default;

    // False when the plane finds no path from P to Q.
    bool Slice();

protected:
    virtual bool AddTriangle(const MSliceTriangle& t, MStlTriangle* source) = 0;
    virtual void FinishSourceTriangle(MStlTriangle* source) = 0;
    virtual bool ResolveCutPoint(MSliceCutPoint& c) = 0;
    virtual void EndSlice() {}
    // Where the edit puts a crossing: its edge's nearer end within the snap distance, else
    // the crossing truncated; false when that position has no int32 point or holds a point
    // of another part of the surface.
    bool SnappedPosition(const MSliceCutPoint& c, MStlPoint*& corner, int32_t at[3]) const;

    MStlBase* m_mesh;
    MStlPoint* m_p;
    MStlPoint* m_q;
    int32_t m_shapeMeasure;
    double m_snapDistance;
};

// Records, for each crossed triangle, the removed triangle and its replacement.
class MLocalSlicerCalculator : public MLocalSlicerBase {
public:
    MLocalSlicerCalculator(MStlBase* mesh, MStlPoint* p, MStlPoint* q, int32_t shapeMeasure, double snapDistance,
                           RemovedTriangleRecords* removed, ReplacementRecords* replacements);

protected:
    bool AddTriangle(const MSliceTriangle& t, MStlTriangle* source) override;
    void FinishSourceTriangle(MStlTriangle* source) override;
    // Takes the position the edit would give the crossing, without making a point.
    bool ResolveCutPoint(MSliceCutPoint& c) override;

private:
    RemovedTriangleRecords* m_removed;
    ReplacementRecords* m_replacements;
    std::vector<RemeshTriangle> m_collected;
};

// Cuts the mesh; every created triangle goes to the output.
class MLocalSlicer : public MLocalSlicerBase {
public:
    MLocalSlicer(MStlBase* mesh, MStlPoint* p, MStlPoint* q, int32_t shapeMeasure, double snapDistance,
                 std::vector<MStlTriangle*>* output);

protected:
    bool AddTriangle(const MSliceTriangle& t, MStlTriangle* source) override;
    void FinishSourceTriangle(MStlTriangle* source) override;
    bool ResolveCutPoint(MSliceCutPoint& c) override;

private:
    std::vector<MStlTriangle*>* m_output;
};
