#pragma once
// Extrusion along one direction: border contours, whole borders, polylines and surfaces of
// a mesh get side walls from a bottom level to a top level (optionally tapered, corners
// mitred), the closed ends are capped by the planar filler and the surfaces move to the top.
// Every new triangle lands in a named surface: the walls in "Side surface" surfaces under a
// "Side surface list" item, the caps in "Bottom plane" and "Top plane".
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/mesh/elements/MStlOperand.h"
#include "stdbase/MDataMask.h"

class MStlBase;
class MStlFeature;
class MStlSurface;
class MStlSurfaceBorder;
class MStlSurfaceBorderContour;
struct MStlContourPoint;
struct MStlPoint;

// A run of a ring of points: from the start node to the end node, each with a flag that
// tells whether the walk has left the start already (a start equal to the end with the end's
// flag set covers the ring once, back to the start).
struct MStlExtrudePolyline {
    std::vector<std::array<int32_t, 3>> ring;
    uint32_t start = 0;
    bool startLeft = false;
    uint32_t end = 0;
    bool endLeft = false;
    bool closed = false;

    // The run's coordinates in order (none for a start or an end outside the ring).
    std::vector<std::array<int32_t, 3>> Points() const;
};

class MStlBaseOperatorExtrude : public MStlBaseOperator {
public:
    MStlBaseOperatorExtrude();
    ~MStlBaseOperatorExtrude() override;

    // False only without a mesh.
    bool Run() override;

    // Inputs stay the caller's.
    virtual void AddBorder(MStlSurfaceBorder* border);
    virtual void AddContour(MStlSurfaceBorderContour* contour);
    virtual void AddPolyline(const MStlExtrudePolyline& polyline);
    virtual void AddSurface(MStlSurface* surface);
    // Every surface of the feature and of its sub-features.
    virtual void AddSurfaceList(MStlFeature* list);

    void SetMesh(MStlBase* mesh) { m_mesh = mesh; }
    MStlBase* GetMesh() const { return m_mesh; }
    // Of the last run, in creation order.
    const std::vector<MStlSurface*>& GetCreatedSurfaces() const { return m_created; }
    MStlSurface* GetBottomCapSurface() const { return m_bottomCap; }
    MStlSurface* GetTopCapSurface() const { return m_topCap; }

    // Millimetres along (top) and against (bottom) the direction.
    double topDistance = 1.0;
    double bottomDistance = 0.0;
    // Degrees: the walls lean outward by this between the middle and the top (bottom).
    double topTaperAngle = 0.0;
    double bottomTaperAngle = 0.0;
    // The walls reach the factor times the distance.
    double topWallFactor = 1.0;
    double bottomWallFactor = 1.0;
    bool noBottom = false;
    bool noCaps = false;
    // The surfaces input moves but makes no walls.
    bool noSurfaceWalls = false;
    // Walls between the wall tops (bottoms) and the plain top (bottom) points.
    bool topConnection = false;
    bool bottomConnection = false;
    // Moving the surfaces moves every triangle that uses their points.
    bool moveAttachedTriangles = false;
    // Set by the run: tan(angle) times the distance, millimetres.
    double topTaperOffset = 0.0;
    double bottomTaperOffset = 0.0;
    // A unit vector.
    double direction[3] = {0, 0, 1};

    // The wall top and bottom of a contour point (its neighbours give the taper's miter);
    // null where the position has no mesh coordinates.
    MStlPoint* SideTopPoint(const MStlContourPoint* r);
    MStlPoint* SideBottomPoint(const MStlContourPoint* r);
    MStlPoint* TopPoint(MStlPoint* p);
    MStlPoint* BottomPoint(MStlPoint* p);
    // The unit outward move of a wall point: each adjacent wall moves by one, the corner by
    // the miter; the one wall's normal where the contour turns back or has one edge there,
    // nothing where it has none.
    void TaperOffsetDirection(const MStlContourPoint* r, double out[3]) const;

private:
    using PointMask = MDataMask<MStlPoint, MStlPoint*>;

    void ExtrudeBorder(MStlSurfaceBorder& border);
    MStlSurface* NewSideSurface();
    void DropSideSurface(MStlSurface* surface);
    void CloseEnds();
    void MoveSurfaces();
    void PrepareTopPoints();
    void BuildSurfacePieces(MStlSurfaceBorder& pieces);
    // The contour's point from which a closed contour is walked: the first surface break
    // after its first point, else its first point.
    const MStlContourPoint* AlignedStart(const MStlSurfaceBorderContour& c) const;
    bool IsSurfaceBreak(const MStlContourPoint* r) const;
    // p moved `along` millimetres along the direction and `taperLength` along the taper.
    MStlPoint* Offset(MStlPoint* p, double along, const double* taper, double taperLength);
    MStlPoint* MapPoint(const MStlContourPoint* r) const;
    // The untapered top or bottom point, remembered in `cache` (when there is one).
    MStlPoint* Plain(PointMask* cache, MStlPoint* p, double along);
    void Add(MStlSurface* s, MStlPoint* a, MStlPoint* b, MStlPoint* c);

    MStlBase* m_mesh = nullptr;
    std::vector<MStlSurface*> m_created;
    MStlSurface* m_bottomCap = nullptr;
    MStlSurface* m_topCap = nullptr;
    std::unique_ptr<PointMask> m_topPoints;
    std::unique_ptr<PointMask> m_bottomPoints;
    std::unique_ptr<PointMask> m_plainTop;
    std::unique_ptr<PointMask> m_plainBottom;
    MStlFeature* m_sideList = nullptr;
    std::vector<MStlSurfaceBorder*> m_borders;
    std::vector<MStlSurfaceBorderContour*> m_contours;
    std::vector<MStlExtrudePolyline> m_polylines;
    std::vector<MStlSurface*> m_surfaces;
    double m_scale = 1.0;
};
