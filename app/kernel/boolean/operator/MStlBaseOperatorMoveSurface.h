#pragma once
// Translates surfaces of one or more meshes and decides what happens where the moved
// triangles meet the ones that stay: AddSideSurface detaches the moved surfaces and closes
// the gap with side walls, like an extrusion; AdjustNeighbours takes the shared border
// points along, so the neighbours stretch, and walls only the open mesh borders. The
// support model offsets support surfaces vertically with either.
//
// A run edits the meshes in place on the calling thread and holds their points' scratch
// bytes (the visited marks); nothing else may read or edit the meshes meanwhile.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "stdbase/MDataMask.h"

class MStlBase;
class MStlFeature;
class MStlSurface;
class MStlSurfaceBorderContour;
struct MStlPoint;
struct MStlTriangle;

class MStlBaseOperatorMoveSurface {
public:
    enum PointClassification : uint8_t {
        Unclassified = 0,
        Inside = 1,       // moves with the surface like an interior point
        SharedBorder = 2, // its contour edge lies between moved triangles, it has unmoved ones too
        OpenBorder = 3,   // on an open mesh border
        Border = 4,       // between moved and unmoved triangles, and so is its successor
        Anchored = 5,     // handled; side walls start from it
        Done = 6          // handled or newly made; never handled again
    };
    using ClassMask = MDataMask<MStlPoint, PointClassification>;
    using PointMap = MDataMask<MStlPoint, MStlPoint*>;

    // What the mover keeps per mesh: the features side walls go to (made by Move), the
    // copies left at the moved points' old places and the points' classes.
    struct MeshRecord {
        MStlBase* mesh = nullptr;
        MStlFeature* sideFeature = nullptr;  // receives the side surfaces
        MStlFeature* groupFeature = nullptr; // removed again when nothing lands in it
        std::unique_ptr<PointMap> pointMap;
        std::unique_ptr<ClassMask> classes;
        std::set<MStlSurface*> surfaces;
    };
    struct Entry {
        MStlSurface* surface;
        MeshRecord* record;
        ClassMask* classes;
    };

    MStlBaseOperatorMoveSurface();
    virtual ~MStlBaseOperatorMoveSurface();
    MStlBaseOperatorMoveSurface(const MStlBaseOperatorMoveSurface&) = delete;
    MStlBaseOperatorMoveSurface& operator=(const MStlBaseOperatorMoveSurface&) = delete;

    // A null surface and one already added are passed over.
    void AddSurface(MStlSurface* surface);
    // Runs the operation. False, with nothing changed, when the displacement is not finite
    // or would take a moved point outside the 32-bit coordinate range.
    virtual bool Move();
    // Classifies the points of every surface.
    virtual void Classify();
    // Treats contour point a, whose successor on the contour is b.
    virtual void HandleBorderPoint(MStlPoint* a, MStlPoint* b, const Entry& entry) = 0;

    // The first new feature of every mesh when it holds no surfaces; the second when
    // neither it nor a feature below it holds one.
    void RemoveEmptySurfaces();
    void RemoveEmptyGroups();
    // Tells the meshes their geometry changed and removes the points no triangle uses.
    void UpdateMeshes();

    double displacement[3]; // internal units; one millimetre along x until set
    std::vector<Entry> surfaces;
    std::set<MStlSurface*> surfaceSet;
    std::map<MStlBase*, std::unique_ptr<MeshRecord>> meshRecords;
    // Open mesh border points get no side walls.
    bool keepOpenBorders = false;
    // A new side surface for every border segment.
    bool sideSurfacePerSegment = true;

protected:
    bool IsMoved(const MStlTriangle* t) const;
    void ClassifyContour(MStlSurfaceBorderContour* contour, const Entry& entry);
    // The surface's vertices not classified yet become Inside.
    void ClassifyInside(const Entry& entry);
    void MoveInside(const Entry& entry);
    void HandleContour(MStlSurfaceBorderContour* contour, const Entry& entry);
    // Walls along the contour edges a b that the move opened: where the staying triangle
    // across was left at the old place, and along open borders from Anchored points
    // (unless open borders are kept).
    void BuildSideWalls(MStlSurfaceBorderContour* contour, const Entry& entry);
    // What runs b to a: nothing, only staying triangles, or a moved one.
    enum Across { ACROSS_NONE, ACROSS_STAYING, ACROSS_MOVED };
    Across AcrossOf(const MStlPoint* a, const MStlPoint* b) const;
    void MovePoint(MStlPoint* p, const Entry& entry);
    void DetachPoint(MStlPoint* p, const Entry& entry);
    // Takes the truncated displacement when it keeps every point of the surfaces in range.
    bool DisplacementFits();
    // The features of every mesh, made when a move goes ahead.
    void AddFeatures();
    // Whether the move leaves something at p's old place: a triangle that stays, or an open
    // edge that gets a wall.
    bool NeedsOldPlace(const MStlPoint* p) const;
    // Whether the staying triangles at a moved point go along with it rather than stay at
    // its old place.
    virtual bool NeighboursFollow() const { return false; }

private:
    int32_t m_step[3] = {0, 0, 0};
    int64_t m_wide[3] = {0, 0, 0};
};

class MStlOperatorMoveSurfaceAddSideSurface : public MStlBaseOperatorMoveSurface {
public:
    void HandleBorderPoint(MStlPoint* a, MStlPoint* b, const Entry& entry) override;
};

class MStlOperatorMoveSurfaceAdjustNeighbours : public MStlBaseOperatorMoveSurface {
public:
    bool Move() override;
    void HandleBorderPoint(MStlPoint* a, MStlPoint* b, const Entry& entry) override;

protected:
    bool NeighboursFollow() const override { return true; }
};
