#pragma once
// Cuts a triangle mesh with one plane into contours. Every point below or on the plane
// counts as below, so each crossed edge joins a point below to a point above; a contour is
// traced by walking from triangle to triangle through the crossed edges, always entering the
// triangle that holds the edge from its point below to its point above. On a closed,
// outward-oriented mesh every contour therefore runs clockwise seen from the side the plane's
// normal points to (clockwise from above for a horizontal level), and a closed contour ends
// with its first point once more. On request the crossed edges are split at their crossing
// points and the triangles are classed below and above the plane.
//
// The plane is reached through three member callbacks (side, distance and crossing point of
// an edge), installed for four plane coefficients (SetPlane) or for a horizontal level.
// While it runs the slicer owns the points' state bytes (side bits) and the triangles'
// scratch bytes (class and visited bit): no two slicers may run on one mesh.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kernel/mesh/containers/M3dBorder.h"
#include "kernel/mesh/queries/MSliceTriangleSweep.h"
#include "kernel/mesh/tracking/MStlCallback.h"

class MStlBase;
struct MPlaneFrameProjection;
struct MStlPoint;
struct MStlTriangle;
template <class T>
class MDataMaskBits;

// The crossed edge a contour point was found on, from its point below to its point above.
struct MSliceSource {
    const MStlPoint* below = nullptr;
    const MStlPoint* above = nullptr;
    bool operator==(const MSliceSource& o) const { return below == o.below && above == o.above; }
};

// The payload of a point of the slicer's own contours: its edge, its position in the mesh's
// coordinates (before the plane frame) and the triangle the walk found beyond the edge (null
// at an open end, or where the edge had just been split).
struct MSlicePointData {
    MSliceSource source;
    double x = 0, y = 0, z = 0;
    MStlTriangle* triangle = nullptr;
};

using MSliceContourPoint = M3dBorderPoint<double, MSlicePointData>;
using MSliceContour = M3dBorderContour<double, MSlicePointData, MSliceContourPoint>;
// The slicer's own contours: point x and y are the coordinates in the plane frame. A
// contour's `userValue` holds its mark letter (0 for none).
using MSliceContourSet = M3dBorder<double, MSlicePointData, MSliceContour>;

// Contours in the mesh's x and y, the payload being the mesh z.
using MSlicePlainPoint = M3dBorderPoint<double, double>;
using MSlicePlainContour = M3dBorderContour<double, double, MSlicePlainPoint>;
using MSlicePlainContourSet = M3dBorder<double, double, MSlicePlainContour>;

// Contours in the plane frame whose payload is the mesh point on the cut (split mode only;
// null otherwise).
using MSliceMeshPoint = M3dBorderPoint<double, MStlPoint*>;
using MSliceMeshPointContour = M3dBorderContour<double, MStlPoint*, MSliceMeshPoint>;
using MSliceMeshPointContourSet = M3dBorder<double, MStlPoint*, MSliceMeshPointContour>;

class MStlSlicerBase {
public:
    using MSlicePointData = ::MSlicePointData;

    // Point state bits.
    static constexpr uint8_t BELOW = 1;
    static constexpr uint8_t ABOVE = 2;
    static constexpr uint8_t ON_PLANE = 4; // a point on a traced crossing

    // Triangle classes, kept in the low bits of the scratch byte: 0 crossed and not yet
    // walked; 1 walked, or below; 2 above; 4 in the plane; 5 below touching the plane; 6
    // above touching it.
    static constexpr uint8_t CLASS_BITS = 0x07;
    static constexpr uint8_t VISITED = 0x80;
    static uint8_t ClassOf(const MStlTriangle* t);
    static void SetClass(MStlTriangle* t, uint8_t c);

    // The walk's working record: the crossed edge, the triangle found beyond it (or being
    // left) with its third corner, and the crossing point.
    struct Crossing {
        MStlPoint* below = nullptr;
        MStlPoint* above = nullptr;
        MStlTriangle* triangle = nullptr;
        MStlPoint* third = nullptr;
        double x = 0, y = 0, z = 0;
    };

    MStlSlicerBase();
    MStlSlicerBase(const MStlSlicerBase&) = delete;
    MStlSlicerBase& operator=(const MStlSlicerBase&) = delete;

    // Unbinds the mesh and the outputs; returns 0.
    virtual int Reset();
    virtual void SetMesh(MStlBase* m) { mesh = m; }
    // One complete run: replaces the contents of every present output.
    virtual void Slice() = 0;
    // Split mode: the crossing (truncated toward zero) becomes a mesh point and, unless it is
    // an end of the edge, the edge is split there and the point takes the end on its side.
    virtual void InsertCrossingPoint(Crossing& record);
    virtual bool MayCrossTriangle(const MStlTriangle* t) = 0;
    virtual bool MayStartInTriangle(const MStlTriangle* t) = 0;
    // Floods the triangles below and above the plane from the triangles touching it, never
    // through a point on the plane; those no flood reaches take `unreachedClass` (1 or 2).
    virtual void ClassifyRegions();
    virtual void PreparePlaneFrame();
    virtual uint8_t SideOf(const MStlPoint* p) = 0;
    virtual double DistanceOf(const MStlPoint* p) = 0;
    virtual void CrossingOf(Crossing& record) = 0;

    // The walk from a start triangle, forward and then backward; false when the triangle
    // holds no edge from a point below to a point above.
    bool MarchContour(MStlTriangle* t);
    // The triangle holding the record's edge from below to above (ahead) or from above to
    // below (behind), with its third corner; null unless exactly one triangle runs the edge
    // each way.
    void FindTriangleAhead(Crossing& record);
    void FindTriangleBehind(Crossing& record);
    void StartContour(Crossing& record);
    void AddContourPoint(Crossing& record, bool atStart);
    // After a split-mode walk: every triangle's class from its corners, then the regions.
    void ClassifyTrianglesAfterCut();

    // After a split-mode run: each contour of `border` (the run's point contours) whose points'
    // triangles are all of one side, or that has no points, moves to moved[0]; a copy of it
    // goes to moved[1], each copy point on a new mesh point 2 units along the plane's normal,
    // and the triangles around the old point that have a corner above move to the new one.
    static void SeparateOneSidedContours(MStlSlicerBase& slicer, MSliceMeshPointContourSet& border,
                                         std::array<MSliceMeshPointContourSet, 2>& moved);

    MSliceContourSet& GetContours() { return contours; }
    const MSliceContourSet& GetContours() const { return contours; }
    int32_t GetContoursStarted() const { return contoursStarted; }

    double plane[4] = {0, 0, 0, 0};
    double level = 0;
    bool meshChanged = false;
    MStlPoint* insertedPoint = nullptr;
    MStlBase* mesh = nullptr;
    bool splitMesh = false;
    std::unique_ptr<MPlaneFrameProjection> planeFrame;
    MSliceContourSet contours;
    MSlicePlainContourSet* plainContours = nullptr;
    MSliceMeshPointContourSet* pointContours = nullptr;
    int32_t contoursStarted = 0;
    uint32_t unreachedClass = 0;
    bool restrictToSelection = false;
    // A triangle is selected when its value is 1.
    MDataMaskBits<MStlTriangle>* selection = nullptr;

protected:
    ~MStlSlicerBase();

private:
    void FindTriangleAcross(Crossing& record, bool ahead);
    void Step(Crossing& record, bool forward);
};

class MNewSlicer : public MStlCallback, public MStlSlicerBase {
public:
    using SideCallback = uint8_t (MNewSlicer::*)(const MStlPoint*) const;
    using DistanceCallback = double (MNewSlicer::*)(const MStlPoint*) const;
    using CrossingCallback = void (MNewSlicer::*)(Crossing&) const;

    MNewSlicer();
    ~MNewSlicer() override;

    int Reset() override;
    // Binds the mesh and the observer (null unbinds both).
    void SetMesh(MStlBase* m) override;
    // The plane a x + b y + c z + d = 0 through the plane callbacks.
    void SetPlane(double a, double b, double c, double d, bool split = false);
    // The plane z = `level` through the horizontal callbacks.
    void SetLevel(double z, bool split = false);
    void Slice() override;
    bool MayCrossTriangle(const MStlTriangle* t) override;
    bool MayStartInTriangle(const MStlTriangle* t) override;
    uint8_t SideOf(const MStlPoint* p) override { return (this->*sideOf)(p); }
    double DistanceOf(const MStlPoint* p) override { return (this->*distanceOf)(p); }
    void CrossingOf(Crossing& record) override { (this->*crossingOf)(record); }

    void Notify(int event, void* data) override { OnMeshEvent(event, data); }
    virtual void OnMeshEvent(int event, void* data);
    // Split mode or a plane: every triangle classed; the triangles to start from are noted.
    virtual void MarkTrianglesToCut();
    // Every point's state byte = its side.
    virtual void ClassifyPoints();

    uint8_t HorizontalSide(const MStlPoint* p) const;
    double HorizontalDistance(const MStlPoint* p) const;
    void HorizontalCrossing(Crossing& record) const;
    uint8_t PlaneSide(const MStlPoint* p) const;
    double PlaneDistance(const MStlPoint* p) const;
    void PlaneCrossing(Crossing& record) const;

    SideCallback sideOf = &MNewSlicer::PlaneSide;
    DistanceCallback distanceOf = &MNewSlicer::PlaneDistance;
    CrossingCallback crossingOf = &MNewSlicer::PlaneCrossing;

private:
    // A triangle waiting to start a walk, keyed by its place in the list order: its surface,
    // then its sequence (the original triangles in order, those made by splits after them).
    struct Pending {
        uint32_t surface;
        uint64_t sequence;
        MStlTriangle* triangle;
        bool operator>(const Pending& o) const
        {
            return surface != o.surface ? surface > o.surface : sequence > o.sequence;
        }
    };
    // Horizontal level without splitting: only the triangles reaching the level are looked at.
    void CollectCrossingTrianglesAtLevel();
    void WalkStarts();
    void WalkStartsWhileSplitting();
    void NotePending(MStlTriangle* t, uint32_t surface, uint64_t sequence);
    bool IsPending(const Pending& p) const;

    // The triangles that may start a walk, in list order.
    std::vector<MStlTriangle*> m_starts;
    MSliceTriangleSweep m_sweep;
    // Split mode: the surface number of each triangle list, the pending triangles made by
    // splits (a min-heap) and the sequence under which each pending triangle waits.
    bool m_tracking = false;
    std::unordered_map<const void*, uint32_t> m_surfaceOf;
    std::vector<Pending> m_made;
    std::unordered_map<const MStlTriangle*, uint64_t> m_pending;
    uint64_t m_nextSequence = 0;
};
