#pragma once
// Cutting the part's triangles with the vertical plane of a support wall: each cut is a
// segment in the wall's own coordinates (line parameter, height) whose kind bits say
// whether it can carry the wall (faces up), end it (a support surface above) or is an
// obstacle the wall passes around. Angled walls are cut in the un-sheared space, in three
// height bands.
#include <cstdint>
#include <vector>

class MSupportSurface;
class SupportPlane;
struct AngledTransformation;
struct MStlTriangle;

// One part (or derived) triangle as the obstacle sweep sees it.
struct TriangleContext {
    MStlTriangle* triangle = nullptr;
    MSupportSurface* surface = nullptr;
    int32_t xmax = 0, xmin = 0, ymax = 0, ymin = 0, zmax = 0, zmin = 0;
    uint8_t state = 0;
    // 1 for triangles of the part, 0 for derived geometry (offset part, cap, bands).
    uint8_t selected = 0;
    // 1 for another part's triangle: its support flags are that part's, not this one's.
    uint8_t foreign = 0;
};

// The region of one plane in which triangles matter.
struct PlaneQueryBox {
    SupportPlane* plane = nullptr;
    MSupportSurface* surface = nullptr;
    int32_t xmax = 0, xmin = 0, ymax = 0, ymin = 0;
    int32_t top = 0, bottom = 0;
    uint8_t processed = 0;
};

struct DoubleTriangle {
    double p[3][3];
};

// Kind and source bits of a plane segment.
enum PlaneSegmentBits : uint8_t {
    SEGMENT_CEILING = 0x01,
    SEGMENT_FLOOR = 0x02,
    SEGMENT_OBSTACLE = 0x04,
    SEGMENT_DERIVED = 0x10, // a floor of derived geometry
    SEGMENT_REMOVE = 0x80, // a ceiling that removes the spans it cannot shape
    SOURCE_SELECTED = 0x01,
    SOURCE_OWN = 0x02,
    SOURCE_SAME_MESH = 0x04,
    SOURCE_OWNER_SURFACE = 0x18
};

void InitTriangleContext(TriangleContext& context, MStlTriangle* triangle, uint8_t selected,
                         MSupportSurface* surface);
void MakePlaneQueryBox(PlaneQueryBox& box, MSupportSurface* surface, SupportPlane* plane, int32_t top);
// The x and y extents again, for a plane whose line or transformation changed.
void RefreshPlaneQueryBox(PlaneQueryBox& box);
void RefreshPlaneQueryBoxes(std::vector<PlaneQueryBox*>& boxes);

// Whether the triangle was made from the face group the surface stands for (surfaces that
// support their own triangles from inside, types 10 and 11).
bool IsOwnSurfaceTriangle(const MStlTriangle* triangle, const MSupportSurface* surface);

void CutTriangleWithPlane(const TriangleContext& context, SupportPlane& plane);
void CutTriangle(SupportPlane& plane, const MStlTriangle& triangle, MSupportSurface* contextSurface, int band,
                 uint8_t selected, bool foreign = false);
// Each triangle replaced by its pieces above z (keepBelow false) or below z.
void ClipTrianglesAtHeight(std::vector<DoubleTriangle>& triangles, bool keepBelow, double z);

struct PlaneLineResult {
    double startX = 0.0, startY = 0.0;
    double dirX = 0.0, dirY = 0.0;
    double length = 0.0;
};
PlaneLineResult PlaneLineAtHeight(const SupportPlane& plane, const AngledTransformation& transformation, int mode,
                                  double height);
double AngledLengthRatio(const SupportPlane& plane, int mode, double za, double zb);
