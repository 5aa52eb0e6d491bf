#pragma once
// The shape builder: closed bodies written into a mesh from rings of points, with the ring
// arithmetic it needs (how many chords an arc takes, the frame in which a tube's
// cross-section ring is laid at a point of its path).
#include <cstdint>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/shapes/MMArc.h"
#include "kernel/mesh/containers/M3dBorder.h"

// Chords for an arc of `angle` (radians) and `radius` so that no chord strays more than
// `tolerance` from the arc: 1 for a radius of 0, a tolerance of 0 counts as 1.0. A
// tolerance beyond the circle's width asks for the fewest chords, never fewer than 1; a
// tolerance too fine for the radius cannot ask for more than kMaxArcChords.
constexpr uint32_t kMaxArcChords = uint32_t(kMaxArcSegments);
uint32_t ChordCountForArc(double angle, double radius, double tolerance);

// Where a cross-section ring sits: its centre, the in-plane axis u (stretched by the mitre
// so that the tube keeps its radius across a bend) and the bend axis v.
struct MPositionDirection {
    double position[3] = {0, 0, 0};
    // Row by row; column 0 is u, column 1 is v, column 2 is not used.
    double matrix[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

    MMPoint3d<double> U() const { return {matrix[0][0], matrix[1][0], matrix[2][0]}; }
    MMPoint3d<double> V() const { return {matrix[0][1], matrix[1][1], matrix[2][1]}; }
};

// The frame at path point `point` between its neighbours; `previous` is null at the start
// of an open path and `next` at its end. Without a direction (a lone point, or a neighbour
// on the point itself) both axes stay zero; so does u where the path turns straight back.
MPositionDirection ComputeSweepFrame(const MMPoint3d<double>* previous, const MMPoint3d<double>& point,
                                     const MMPoint3d<double>* next);

// ---- the builder ---------------------------------------------------------------------------

class MStlBase;
struct MStlPoint;

using MStlCreaterPoint = M3dBorderPoint<double, MStlPoint*>;

// A ring of mesh points as the bodies lay them: x and y are the ring's own layout
// coordinates (what its end caps are ear-clipped in), the payload the mesh point; `centre`
// is where a fan cap meets and where stitching looks from.
class MStlCreaterContour : public M3dBorderContourBase<double, MStlPoint*, MStlCreaterPoint, MStlCreaterContour> {
public:
    double centre[3] = {0, 0, 0};

    // The points and the centre of `source`.
    void CopyFrom(const MStlCreaterContour& source);

    // Four points of a `sizeX` x `sizeY` rectangle about the centre at the centre's height,
    // clockwise seen from +z, starting at (+x, +y).
    void MakeRectangle(class MStlShapeBuilder& builder, const double centre[3], double sizeX, double sizeY);
    // n + 1 points (n = -1: as many chords as the tolerance asks) of a circle about the
    // centre at its height, clockwise seen from +z; the last repeats the first.
    void MakeCircle(int32_t n, MStlShapeBuilder& builder, const double centre[3], double radius, double tolerance);
    // A circle turned about the y axis by `degrees`: mode 1 turns the whole circle, mode 0
    // keeps its x and y and slants its heights (a slanted cut through an upright cylinder).
    void MakeTiltedCircle(int32_t n, MStlShapeBuilder& builder, const double centre[3], double radius,
                          double tolerance, double degrees, int mode);
    // n points round the frame's position in the plane of its two axes.
    void MakeFrameCircle(int32_t n, MStlShapeBuilder& builder, const MPositionDirection& frame, double radius);
};

// A 2D profile: contours of x, y with their `outer` flags.
using MShapeProfileContour = M3dBorderContour<double, void*, M3dBorderPoint<double, void*>>;
using MShapeProfile = M3dBorder<double, void*, MShapeProfileContour>;

// What to build and how large. Lengths are in mesh units, angles in degrees.
//  1 box: param1 x param2 x param3
//  4 rectangular frustum: bottom param1 x param2, top param3 x param4, height param5
//  5 cylinder: radius param1, height param2, tolerance param3
//  6 regular prism: radius param1, height param2, param3 sides
//  7 regular frustum: radii param1 (bottom), param2 (top), height param3, param4 sides
//  8 cone frustum: radii param1, param2, height param3, tolerance param4
//  9 sphere: radius param1, tolerance param2
// 10 torus about the z axis at the centre's height: radii param1 (path), param2 (tube),
//    tolerance param3
// 11 extrusion of `profile` between cz -/+ param3 / 2
// 15 stepped block about the origin: see SteppedBlock
// 16 angled pin: radius param1, straight height param2, tolerance param3, tip radius param4,
//    tip lengths param5 and param6 along an axis leaning by param7
// 17 pin: shaft diameter param1 and length param2, head diameter param3 and height param4,
//    tolerance param5
// 18 rounded block: param1 x param2 x param3 with every edge rounded by radius param4,
//    tolerance param5
// 19 chamfered block: param1 x param2 x param3 with every edge cut off at 45 degrees,
//    param4 back from each face's edge
// 20 tapered block: bottom param1 x param2, height param3, the bottom's upright edges
//    rounded by param4 (tolerance param5); the top set in by param6, param7 from the -x, +x
//    sides and param8, param9 from the -y, +y sides, its edges rounded by param10
// 21 block with a fin: param1 x param2 x param3, on its top face a centred fin param4 long
//    (x), param5 wide (y) and param6 high
// Types 2, 3, 12, 13, 14 and all others build nothing; neither do sizes that do not fit
// (a radius over half a side, a fin wider than its block).
struct MStlShapeCommand {
    int32_t type = 0;
    double centre[3] = {0, 0, 0};
    double param1 = 0, param2 = 0, param3 = 0, param4 = 0, param5 = 0, param6 = 0, param7 = 0;
    double param8 = 0, param9 = 0, param10 = 0;
    // Type 11 only; not owned.
    const MShapeProfile* profile = nullptr;

    // The stepped block's record: base width, top width, depth, recess, base height and
    // total height, held in the centre and the first three parameters.
    static MStlShapeCommand SteppedBlock(double baseWidth, double topWidth, double depth, double recess,
                                         double baseHeight, double height);
};

// Writes closed bodies into a mesh: rings of points, strips between rings, fan or ear-clip
// caps. Every point goes through the mesh's point index (points at the same integer
// position are shared) and a triangle on two coincident points is refused by the mesh, so
// rings that collapse to a point close a body without extra care.
class MStlShapeBuilder {
public:
    explicit MStlShapeBuilder(MStlBase* mesh = nullptr);
    ~MStlShapeBuilder();
    MStlShapeBuilder(const MStlShapeBuilder&) = delete;
    MStlShapeBuilder& operator=(const MStlShapeBuilder&) = delete;

    void SetMesh(MStlBase* mesh) { m_mesh = mesh; }
    MStlBase* GetMesh() const { return m_mesh; }

    // Builds the record's body; nothing without a mesh or for a type without a body.
    void Build(const MStlShapeCommand& command);

    // The path: a point equal to the last one is not added again.
    void AddPathPoint(double x, double y, double z);
    void SetPathClosed(bool closed);
    uint32_t GetPathPointCount() const;
    // A tube of `radius` along the path (closed paths make a ring, open ones get end caps);
    // the path is emptied and opened afterwards.
    void SweepTube(double radius, double tolerance);
    // The path's x, y as a profile standing between the lower and the higher height; the
    // path is emptied and opened afterwards.
    void ExtrudeBetween(double z1, double z2);

    // Strip between two rings of the same count, from Q up to P (outward for rings running
    // the same way as a body's bottom ring); `align` starts P at the point that lies ahead
    // of Q's first point.
    void Stitch(MStlCreaterContour& p, MStlCreaterContour& q, bool align);
    // Fan from the ring's centre; `flip` turns the triangles over.
    void CapByFan(const MStlCreaterContour& ring, bool flip);
    // Ear-clipped cap on the ring's layout coordinates, wound as the ring runs (`flip` turns
    // it over) whichever way the ring turns.
    void CapByEarClip(const MStlCreaterContour& ring, bool flip);
    void RemoveDuplicatePathPoints();

    // The mesh point at a position (truncated), null when it has no 32-bit coordinates.
    MStlPoint* MeshPoint(double x, double y, double z);

private:
    using PathPoint = M3dBorderPoint<double, double>;
    using PathContour = M3dBorderContour<double, double, PathPoint>;

    void AddTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c);
    // Two rings, the strip from the first up to the second, the caps as the body asks.
    enum class Caps { EarClip, Fan };
    void BuildPrism(MStlCreaterContour& bottom, MStlCreaterContour& top, Caps caps);
    void BuildSphere(const MStlShapeCommand& c);
    void BuildTorus(const MStlShapeCommand& c);
    void BuildExtrusion(const MStlShapeCommand& c);
    void BuildSteppedBlock(const MStlShapeCommand& c);
    void BuildAngledPin(const MStlShapeCommand& c);
    void BuildPin(const MStlShapeCommand& c);
    // Types 18 to 21.
    void BuildRoundedBlock(const MStlShapeCommand& c, bool chamfered);
    void BuildTaperedBlock(const MStlShapeCommand& c);
    void BuildFinnedBlock(const MStlShapeCommand& c);
    // Rings bottom to top, each stitched to the one below, fan caps at both ends.
    void BuildLoft(std::vector<MStlCreaterContour>& rings);
    void ClearPath();

    MStlBase* m_mesh = nullptr; // not owned
    PathContour m_path;
    PathContour m_flatPath;
    std::vector<MPositionDirection> m_frames;
};
