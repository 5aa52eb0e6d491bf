#pragma once
// The queries the mouse tools ask the picker: each empties the list, runs the passes its
// features need, takes the best hit of one kind after another in a fixed preference and
// leaves that entry as the picker's current one (null when none) for the caller to read
// until the next query. Features of a compact mesh cannot be picked: the line and arc
// queries have the part's mesh made standard (asking the user when the preferences say
// so) and try once more.
#include "kernel/geometry/shapes/MMArc.h"
#include "kernel/geometry/shapes/MMCylinder.h"
#include "kernel/geometry/shapes/MMLine.h"
#include "kernel/geometry/shapes/MMSphere.h"
#include "kernel/mesh/queries/MNewSlicer.h"
#include "model/scene/items/MeasureInfo.h"
#include "ui/mouse/Picker.h"

struct MStlPoint;
class MStlSurfaceBorderContour;
class MSupportSurface;
class MtlPartingSurface;

namespace PickQueries {

// The mesh of the item in the standard storage state: a part's is converted (the user
// asked first when the preferences say so); another item's must already be standard.
bool MakeEditable(CorvanCore::IPickable* item);

MSPicker::MIntersection* QuerySurface(int32_t x, int32_t y, MSPicker& picker);
// The three world corners of the surface triangle under the cursor.
bool QueryTriangleCorners(int32_t x, int32_t y, MSPicker& picker, MMPoint3d<double> corners[3]);
// The mesh edge (kind 10) under the cursor, as its two mesh points.
bool QueryMeshEdge(int32_t x, int32_t y, MSPicker& picker, MStlPoint*& first, MStlPoint*& second);
// The edge of the surface triangle under the cursor nearest to it in the window, however
// far: the earlier edge on a tie; edges whose nearest point is cut away do not count.
bool QueryNearestTriangleEdge(int32_t x, int32_t y, MSPicker& picker, MMLine& edge);
MStlPoint* QueryMeshPoint(int32_t x, int32_t y, MSPicker& picker);
// Mesh, compact, section, section-end and outside points first, then support points,
// surfaces and support lines as the picker's switches accept them.
bool QueryPoint(int32_t x, int32_t y, MSPicker& picker, MMPoint3d<double>& point);
bool QueryLine(int32_t x, int32_t y, MSPicker& picker, MMLine& line, bool retry = true);
bool QueryArc(int32_t x, int32_t y, MSPicker& picker, MMArc& arc, bool retry);
// The section contour under the cursor; a section line alone makes its item editable and
// gives nothing.
MSliceContour* QuerySectionContour(int32_t x, int32_t y, MSPicker& picker);
// A hole border up to 50 pixels away. Leaves the picker picking borders and sections but
// not used points or wireframe, its radius back at 10.
MStlSurfaceBorderContour* QueryBorder(int32_t x, int32_t y, MSPicker& picker, CorvanCore::IPickable*& item);

// The cylinder or sphere fitted to the surface patch around the standard triangle under
// the cursor (neighbours within 30 degrees, 0.02 mm from the surface, seven points before
// the first fit), in world units. A compact mesh is made editable first when retry is set,
// and the query tried once more.
bool QueryCylinder(int32_t x, int32_t y, MSPicker& picker, MMCylinder& cylinder, bool retry);
bool QuerySphere(int32_t x, int32_t y, MSPicker& picker, MMSphere& sphere, bool retry);

// The parting surface of the part's tooling field under the cursor (kind 17), unless the
// part's own surface lies in front.
MtlPartingSurface* QueryToolingArea(int32_t x, int32_t y, MSPicker& picker, CorvanCore::Part* tooling);

// What the support query found: the support surface and, per hit, the block or group
// (second) and the mesh slots (third to fifth).
struct SupportPick {
    MSupportSurface* surface = nullptr;
    CorvanCore::IPickable* item = nullptr;
    void* elements[4] = {nullptr, nullptr, nullptr, nullptr};
    bool isCurrentSurface = false;
    // Without a support hit, the part surface hit under the cursor (null when none).
    MSPicker::MIntersection* surfaceHit = nullptr;
};
// The support under the cursor, each item's surface and support tested (`mode` as the
// support pass takes it); the list is emptied first, so earlier hits never answer.
MSupportSurface* QuerySupport(int32_t x, int32_t y, MSPicker& picker, int32_t mode, SupportPick& out);

// Which points the nearest-point search takes.
enum NearestPointFilter : int32_t {
    NEAREST_BORDER_POINTS = 1, // points of the mesh's bad-edge border
    NEAREST_FREE_POINTS = 2,   // points no triangle uses
    NEAREST_MARKED_FREE = 4,   // free points whose flag bit 7 is set
};
// The point of the selected (or unselectable) items nearest to the cursor in the window,
// however far; the first of equals (in single precision) stays. Null when none.
MStlPoint* FindNearestFreePoint(int32_t x, int32_t y, MSPicker& picker, int32_t filter,
                                CorvanCore::IPickable*& item);
// The bad-edge border segment nearest to the cursor in the window (closed contours n
// segments, open ones n - 1), as its two mesh points.
// The distance in the window from the cursor to the segment between two window points,
// their depths left out.
double WindowSegmentDistance(const MMPoint3d<double>& cursor, MMPoint3d<double> a, MMPoint3d<double> b);
bool FindNearestBorderSegment(int32_t x, int32_t y, MSPicker& picker, MStlPoint*& first, MStlPoint*& second,
                              CorvanCore::IPickable*& item);

// ---- bounding-box items ----

// The part or sub-part whose surface lies under the cursor in the data set's view, when it
// has a bounding box. Sections, slices and the shading modes nobody picks do not count. A
// picker of its own does the pick: the caller's pickers keep their hits.
CorvanCore::IBoundingBox* QueryBoundingBoxItem(CorvanCore::DataSet* set, int32_t x, int32_t y);

// The measurement record in the state a measurement starts filling: every value zero, no
// parts, the limit 2.0 and an empty text.
void InitMeasureInfo(CorvanCore::MeasureInfo& info);

} // namespace PickQueries
