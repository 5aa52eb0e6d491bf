#pragma once
// Removal of one cap, a triangle whose apex lies almost on its longest edge, without moving
// a point: the apex is dropped onto the longest edge, the cap is split at that foot and the
// cut is carried through the neighbours, each time perpendicular to the edge it crossed,
// until it can close at a far corner without leaving a new cap there.
//
// One walk serves every variant: the changes go through virtual operations, so the
// calculator (which only records what would result) and the editing removers refuse the
// same points and take the same path.
#include <cstdint>
#include <set>
#include <unordered_set>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/polygon2d/SegmentTriangleHelpers.h"
#include "kernel/reduction/LocalRemeshTypes.h"

// Greatest corner tuple first; triangles on equal corner coordinates are one element.
struct CapWorkSetOrder {
    bool operator()(const MStlTriangle* a, const MStlTriangle* b) const { return TriangleCornersLess(a, b); }
};
using CapWorkSet = std::set<MStlTriangle*, CapWorkSetOrder>;

// The neighbour across edge i (corner i to corner i+1): the one other triangle on the edge,
// running it the other way; null on a border, a non-manifold or a misoriented edge.
MStlTriangle* FindNeighbourAcrossEdge(const MStlTriangle* t, int i);

// The first corner whose angle has a cosine below c with both edges longer than m; 255
// when none.
uint8_t FindCapCorner(const MMPoint3d<double> p[3], double c, double m);

struct CapCutCrossing {
    bool meetsFarCorner = false;
    uint8_t edge = 0; // index in the triangle of the edge crossed next
    MMPoint3d<double> position;
    bool valid = true; // false when the plane misses the edge's line
};

// The cut through q perpendicular to the entry edge e of r (r[e] -> r[e+1]).
CapCutCrossing NextCutCrossing(const MMPoint3d<double>& q, const MStlTriangle* r, int e);

class MCapRemoverBase {
public:
    // The mesh is the one owning the work set's first triangle.
    MCapRemoverBase(CapWorkSet* workSet, double cosineThreshold);
    MCapRemoverBase(const MCapRemoverBase&) = delete;
    MCapRemoverBase& operator=(const MCapRemoverBase&) = delete;
    virtual ~MCapRemoverBase() = default;

    // Removes at most one cap, the work set's first triangle: true when the cut closed at
    // a far corner.
    bool Run();
    MStlBase* GetMesh() const { return m_mesh; }

protected:
    virtual void AddTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlSurface* surface,
                             MStlTriangle* source) = 0;
    virtual void FinishSourceTriangle(MStlTriangle* source) = 0;
    virtual MStlPoint* CreateSplitPoint(const MMPoint3d<double>& position) = 0;
    virtual void SplitEdgeAtPoint(MStlPoint* q, MStlPoint* a, MStlPoint* b) = 0;
    // A triangle this run has already replaced or made is no candidate: a walk that comes
    // round to its own cut stops there.
    virtual bool IsCandidate(const MStlTriangle* t) const { return !m_cut.count(t); }
    virtual void EndRun() = 0;

    void RemoveFromWorkSet(MStlTriangle* t);
    void NoteCut(const MStlTriangle* t) { m_cut.insert(t); }
    void ForgetCut(const MStlTriangle* t) { m_cut.erase(t); }

    CapWorkSet* m_workSet;
    double m_cosine;
    MStlBase* m_mesh = nullptr;

private:
    std::unordered_set<const MStlTriangle*> m_cut;
};

// The edit: new points and triangles in the mesh, the replaced triangles deleted; a new
// triangle that is itself a cap joins the work set.
class MCapRemover : public MCapRemoverBase {
public:
    MCapRemover(CapWorkSet* workSet, double cosineThreshold, double minimumEdge);

protected:
    void AddTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlSurface* surface, MStlTriangle* source) override;
    void FinishSourceTriangle(MStlTriangle* source) override;
    MStlPoint* CreateSplitPoint(const MMPoint3d<double>& position) override;
    void SplitEdgeAtPoint(MStlPoint* q, MStlPoint* a, MStlPoint* b) override;
    void EndRun() override {}
    // The new triangle with the source's colour and attribute bytes; null when refused.
    MStlTriangle* CreateFromSource(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlSurface* surface,
                                   MStlTriangle* source);

    double m_minimumEdge;
};

// The local remesher's application: textures follow, and the caller's list receives every
// triangle the run makes and that still exists at its end.
class MCapRemoverForRemesher : public MCapRemover {
public:
    MCapRemoverForRemesher(CapWorkSet* workSet, std::vector<MStlTriangle*>* output, double cosineThreshold);
    ~MCapRemoverForRemesher() override;

    class MListCallback : public MStlCallback {
    public:
        explicit MListCallback(std::vector<MStlTriangle*>* output) : m_output(output) {}
        void Notify(int event, void* data) override;

    private:
        std::vector<MStlTriangle*>* m_output;
    };

protected:
    void AddTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlSurface* surface, MStlTriangle* source) override;
    void SplitEdgeAtPoint(MStlPoint*, MStlPoint*, MStlPoint*) override {}

private:
    std::vector<MStlTriangle*>* m_output;
    MListCallback m_listCallback;
};

// The evaluation: the mesh stays as it is; each replaced triangle gives a removed record
// and a replacement record with the triangles that would replace it and their mean rating.
class MCapRemoverCalculator : public MCapRemoverBase {
public:
    // Null removed records: nothing is recorded, the walk is the same.
    MCapRemoverCalculator(CapWorkSet* workSet, RemovedTriangleRecords* removed, ReplacementRecords* replacements,
                          int32_t shapeMeasure, double cosineThreshold);
    ~MCapRemoverCalculator() override;

protected:
    void AddTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlSurface* surface, MStlTriangle* source) override;
    void FinishSourceTriangle(MStlTriangle* source) override;
    MStlPoint* CreateSplitPoint(const MMPoint3d<double>& position) override;
    void SplitEdgeAtPoint(MStlPoint*, MStlPoint*, MStlPoint*) override {}
    void EndRun() override;

private:
    struct ByPosition {
        bool operator()(const MStlPoint* a, const MStlPoint* b) const
        {
            if (a->x != b->x)
                return a->x < b->x;
            if (a->y != b->y)
                return a->y < b->y;
            return a->z < b->z;
        }
    };
    RemovedTriangleRecords* m_removed;
    ReplacementRecords* m_replacements;
    int32_t m_shapeMeasure;
    std::set<MStlPoint*, ByPosition> m_temporary;
    std::vector<RemeshTriangle> m_pending;
};
