#pragma once
// A cut profile: closed contours in the x-y plane with integer coordinates in the mesh's
// internal units, seen as a prism along z. The profile cuts a working mesh along the
// prism's walls into the material inside and outside and hands both to the caller as new
// parts named after the source mesh. Callers also use it as a plain contour container for
// rounding corners.
//
// INT_MIN and INT_MAX in a contour stand for an unbounded coordinate until
// ResolveOpenCoordinates replaces them by the working mesh's box widened by one millimetre.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "kernel/mesh/containers/DList.h"
#include "kernel/polygon2d/ContourLayer.h"

class MStlBase;
class MStlBaseCopyTriangleAttributes;
class MStlClonerItemMap;
struct MStlPoint;
struct MStlTriangle;
struct MTrimEnd;

using MCutProfilePoint = MIntBorderPoint;
using MCutProfileContour = MIntBorderContour;
using MCutProfileBorder = MIntBorder;

class MStlSurface;

// A cut segment on an edge's wall, in the wall's plane: t along the edge as an exact
// fraction, z the height.
struct MCutEdgeIntersection {
    int32_t kind = 0; // facing of the triangle it came from: 1 down, 2 up, 0 vertical
    double startNum = 0, startDen = 1, startZ = 0;
    double endNum = 0, endDen = 1, endZ = 0;
    MStlPoint* startPoint = nullptr;
    MStlPoint* endPoint = nullptr;
};

// One profile edge (never of zero length) with the segments the cut found on its wall and
// the surface its closing triangles join.
struct MCutEdge {
    int32_t startX = 0, startY = 0;
    // End minus start: edges between the int32 limits may be longer than int32 reaches.
    int64_t deltaX = 0, deltaY = 0;
    D_LIST<MCutEdgeIntersection> segments;
    MStlSurface* surface = nullptr;
};

// The bits a cut run keeps in the triangles' scratch byte while it holds it.
constexpr uint8_t CUT_TRIANGLE_CROSSED = 0x01;
constexpr uint8_t CUT_TRIANGLE_INSIDE = 0x02;
constexpr uint8_t CUT_TRIANGLE_OUTSIDE = 0x04;
constexpr uint8_t CUT_TRIANGLE_CLOSING = 0x08;
constexpr uint8_t CUT_TRIANGLE_FLAGS = CUT_TRIANGLE_INSIDE | CUT_TRIANGLE_OUTSIDE | CUT_TRIANGLE_CLOSING;

// The name of a result part: the source's path with "inside_of_" or "outside_of_" before
// its base name. The new base name keeps at most 256 characters, with / : < > \ | as
// blanks, and the whole name at most 260.
std::wstring CutProfileResultName(const wchar_t* sourceName, bool inside);

// An open coordinate resolved against the mesh's extent: INT_MIN becomes
// trunc(low - margin), INT_MAX trunc(high + margin), clamped inside the int32 range (and
// short of the two sentinels) so that a part near the limits cannot wrap round; any other
// value stays.
int32_t ResolveOpenCoordinate(int32_t value, int32_t low, int32_t high, double margin);
// Truncated toward zero into the int32 range, short of INT_MIN and INT_MAX, which read as
// unbounded in a contour.
int32_t CutProfileCoordinate(double v);

// The one triangle in a's fan whose corner after a is b, and its third corner; null when
// there is none or more than one (a side that is not manifold). The mesh keeps fans.
MStlTriangle* FindTriangleOnEdge(MStlPoint* a, MStlPoint* b, MStlPoint** third = nullptr);

// Where the side a-b meets the line of the edge, as t = num / den along the edge (den > 0):
// 0 when they are parallel, 1 before the edge's start (t < 0), 2 on the edge (0 <= t <= 1),
// 3 beyond its end. The side's two ends are taken in a fixed order, so both triangles of a
// side get the same fraction.
int IntersectSideWithEdge(const MStlPoint* a, const MStlPoint* b, const MCutEdge& edge, __int128& num, __int128& den);

class MCutProfile : public MCutProfileBorder {
public:
    enum Operation : uint8_t {
        OPERATION_CUT_AT_Z = 2,
        OPERATION_SUPPORT_BLOCK = 4,
    };

    MCutProfile();
    ~MCutProfile() override;

    // Runs `operation`: 0 when it finished, 2 when the user cancelled, 1 for an operation
    // this profile cannot run (nothing is changed then).
    uint8_t Execute();
    // Cuts the working mesh by the plane normal to the axis (2: z) at the coordinate: the
    // material at or below it is inside, the cut faces are capped for both sides. 0, or 2
    // when cancelled; 1 for an axis other than z.
    uint8_t CutAtAxis(int32_t coordinate, int axis);
    // Cuts the working mesh along the walls of the edges (BuildEdges first): every
    // triangle ends flagged inside or outside, crossed ones replaced by their pieces, and
    // every edge holds the segments the cut drew on its wall. 0, or 2 when cancelled.
    uint8_t Cut();
    // Whether the wall of the edge passes through the triangle (a corner on the wall
    // counts).
    static bool TriangleCrossesEdge(const MStlTriangle* triangle, const MCutEdge& edge);
    // Caps the cut faces: each closed run of segments on a wall becomes a face for the
    // inside part (flags inside | closing) and its reverse for the outside part. Runs that
    // do not close on their own wall are left open; their number is returned, with the
    // triangles the last Cut could not divide where a wall crosses them (they stay whole
    // across it, so the parts are not closed there either).
    uint32_t CloseCut();
    // The support block in the working mesh: the mesh turned inside out in a box from the
    // floor (blockFloor, or trunc(minZ - U) below it) to one unit above it, cut by the
    // profile with its caps, the inside kept, then only the pieces joined to marked
    // triangles, the points of the mesh's former surface moved by their offsets. 0, or 2
    // when cancelled.
    uint8_t BuildSupportBlock();
    // Marks every triangle joined to a marked one across manifold sides.
    static void SpreadMarking(MStlBase& mesh);
    // The angle-weighted mean normal at the point over its kept triangles (inside, not
    // closing) whose sides there reach a tenth of a millimetre and whose angle there is at
    // most 150 degrees; false when none counts.
    static bool PointNormal(const MStlPoint* point, double normal[3]);
    MCutProfile(const MCutProfile&) = delete;
    MCutProfile& operator=(const MCutProfile&) = delete;

    // Deletes the result parts there are and creates the asked ones, empty meshes of the
    // source's kind named after it (no source: nothing is created).
    void CreateResultParts(bool inside, bool outside);
    // Replaces INT_MIN and INT_MAX in the contours by the working mesh's x-y box widened by
    // one millimetre. Without a working mesh, or with an empty one, the box is the empty
    // one (minimum INT_MAX, maximum INT_MIN).
    void ResolveOpenCoordinates();
    // Replaces every corner of every contour by an arc of the radius, in integer points;
    // straight runs and points that do not turn keep one point. Payloads are dropped.
    void RoundCorners(int32_t radius);
    // A point with a null payload at the end of the last contour (a new contour when there
    // is none).
    void AppendPoint(int32_t x, int32_t y);
    // Orients the contours (outer ones clockwise, holes anticlockwise, the inside on the
    // right of every edge), removes their self-crossings and makes `edges` from them. A
    // point with a payload starts a new surface in the working mesh for its edge and the
    // edges after it, up to the next such point. Returns 0.
    int BuildEdges();
    // Copies the working mesh's surfaces into the result parts there are, in their order,
    // then the triangles flagged inside into `insidePart` and those flagged outside into
    // `outsidePart`. Sets `cancelled` when the user cancels on the way.
    void DistributeTriangles();
    // One working triangle into the inside or the outside part by its coordinates, with
    // the surface that stands for its own there, its colour and attributes; a triangle
    // whose corners fall together there is dropped.
    void CopyTriangleToPart(MStlTriangle* triangle, bool inside);

    // Where a point lies against the contours, by an even-odd ray toward -x: 0 on a contour,
    // 1 inside, 2 outside (also without contours). Exact for integer coordinates and for
    // thirds of integers (triangle centroids).
    uint8_t ClassifyPoint(double x, double y) const;
    // Inside (CUT_TRIANGLE_INSIDE) or outside of a triangle that no wall crosses: its first
    // corner off the contours decides, or its centroid when all three lie on them.
    uint8_t ClassifyTriangle(const MStlTriangle* triangle) const;
    // Gives the triangle's cut flags to every triangle reached across manifold sides that
    // has none yet; flagged triangles stop the walk.
    void FloodClassification(MStlTriangle* triangle);

    MStlBase* workingMesh = nullptr;
    bool ownsWorkingMesh = false;
    MStlBase* sourceMesh = nullptr;
    MStlBase* insidePart = nullptr;
    MStlBase* outsidePart = nullptr;
    D_LIST<MCutEdge>* edges = nullptr;
    uint8_t closing = 1;
    uint8_t operation = 0;
    int32_t capPointLimit = 500;
    int32_t level = 0;
    int32_t blockFloor = 0;
    int32_t downFacingOffset = 0;
    int32_t upFacingDrop = 0;
    double angleFactor = 0.0;
    double maxAngle = 0.0;
    bool cancelled = false;

private:
    struct PartCopy;
    void FindCrossedTriangles();
    void SplitAtProfileVertices();
    void TrimCrossedTriangles();
    // Inside or outside of a triangle a wall met without dividing it: by most of its
    // corners off the contours, else as ClassifyTriangle.
    uint8_t ClassifyCrossedTriangle(const MStlTriangle* triangle) const;
    void DeleteResultParts();
    PartCopy* BeginPartCopy(int slot);
    void EndPartCopies();

    // The surface maps and attribute copiers of a distribution, per part (0 inside,
    // 1 outside).
    std::unique_ptr<PartCopy> m_copies[2];
    // Crossed triangles the last Cut left whole because their pieces would not cover them.
    uint32_t m_uncutTriangles = 0;
};
