#pragma once
// Grows a region of triangles from a seed over the triangles across its border, one at a
// time, and keeps the region's border as closed contours while it grows. Users steer the
// growth through the acceptance test and the hooks. The region state lives in the mesh:
// a triangle's scratch byte is its taken flag, a point's state byte counts the border
// points standing on it.
#include <cstdint>
#include <set>
#include <vector>
#include "kernel/mesh/regions/MDominantAxisProjection.h"
#include "kernel/mesh/regions/MStlBorder.h"

class MStlBase;
class IStlMarkTriangles;
struct MStlPoint;
struct MStlTriangle;

class MStlGrowBorder : public MStlBorder {
public:
    using Point = MStlBorderPoint;
    using Contour = MStlBorderContour;

    // Classification of the triangle across the current edge.
    enum Case : int32_t {
        CASE_REFUSED = 0,
        CASE_NEW_POINT = 2,    // the third corner is not on the border yet
        CASE_REMOVE_NEXT = 3,  // it is the point after the edge
        CASE_REMOVE_START = 4, // it is the point before the edge
        CASE_SPLIT = 5,        // it is a later point of the same contour
        CASE_MERGE = 6,        // it is a point of another contour
        CASE_CLOSE = 7         // the contour is the candidate's three corners
    };

    MStlGrowBorder() = default;
    ~MStlGrowBorder() override = default;

    // Start, then Run; nothing for a null seed.
    virtual void Grow(MStlTriangle* seed);
    virtual void Run();
    // Grows every region of the mesh and keeps all their contours; afterwards no taken
    // flags or border counters are left in the mesh. Its walk steps straight over points
    // whose edge has no way across (same steps, same result as Grow's walk), so during it
    // the rings may change only through ApplyChange, not in the hooks.
    virtual void GrowAll();
    virtual void OnPointCreated(Point*) {}
    // The segment leaving the point is new.
    virtual void OnSegmentAdded(Point*, Contour*) {}
    // The segment leaving the point goes away.
    virtual void OnSegmentRemoved(Point*, Contour*) {}
    virtual void Start(MStlTriangle* seed);
    virtual bool FindCandidate();
    // The first point holding `r` after the current point's next one, searched forward on the
    // current contour up to the current point; null when none.
    Point* FindLaterInContour(const MStlPoint* r) const;
    // The first point holding `r` on another contour than the current one, contour by contour
    // from the first, each from its head; null when none.
    Point* FindInAnyContour(const MStlPoint* r, Contour*& contour) const;
    virtual void PointEntered(MStlPoint* p);
    virtual void PointLeft(MStlPoint* p);
    virtual void TriangleTaken(MStlTriangle* t);
    virtual bool CanTake(MStlTriangle* t);

    // Applies the change of the last successful classification.
    bool ApplyChange();
    // Makes the contours held now (after GrowAll, say) the border to grow from: every mesh
    // point's counter becomes the number of border points on it, and the walk starts and
    // stops at the first point of the first contour. The caller holds the scratch bytes
    // and sets the taken flags of the region's triangles; Run then grows. Without
    // `clearCounters` the caller has set the counter of every triangle corner to 0.
    void ResumeOnContours(bool clearCounters = true);
    // A decoder's replay of one recorded growth across the current edge (current point p,
    // its next point n): the border gives the third corner r for the remove and close
    // cases; for a new point, a split and a merge `third(p, n, contour, found,
    // foundContour)` gives it from the record (null: corrupt), naming the border node found
    // for a split or merge. `make(r, n, p)` adds the triangle (null: refused); then the
    // change is applied as after a classification. False, with the border unchanged, when
    // the record does not fit the border.
    template <class Third, class Make>
    bool ReplayGrowth(int32_t kase, Third&& third, Make&& make);

    void SetMesh(MStlBase* mesh) { m_mesh = mesh; }
    MStlBase* GetMesh() const { return m_mesh; }
    // The marking consulted by `marked only` and `mark taken`; the mesh's own by default.
    void SetMarking(IStlMarkTriangles* marking) { m_marking = marking; }
    IStlMarkTriangles* GetMarking() const;
    void SetTrackPoints(bool v) { m_trackPoints = v; }
    void SetTrackTriangles(bool v) { m_trackTriangles = v; }
    void SetMarkedOnly(bool v) { m_markedOnly = v; }
    void SetMarkTaken(bool v) { m_markTaken = v; }
    void SetOrientation(bool v) { m_orientation = v; }
    void SetIncludeHidden(bool v) { m_includeHidden = v; }
    void SetAdvance(bool v) { m_advance = v; }
    bool GetTrackPoints() const { return m_trackPoints; }
    bool GetTrackTriangles() const { return m_trackTriangles; }
    bool GetMarkedOnly() const { return m_markedOnly; }

    // Points whose counter went from 0 to 1, and triangles taken, when tracked.
    const std::vector<MStlPoint*>& GetReachedPoints() const { return m_reachedPoints; }
    const std::vector<MStlTriangle*>& GetTakenTriangles() const { return m_takenTriangles; }
    void ClearTracking()
    {
        m_reachedPoints.clear();
        m_takenTriangles.clear();
    }

    int32_t GetCase() const { return m_case; }
    Contour* GetCurrentContour() const { return m_currentContour; }
    Point* GetCurrentPoint() const { return m_currentPoint; }
    MStlTriangle* GetCandidate() const { return m_candidate; }
    MStlPoint* GetThirdPoint() const { return m_thirdPoint; }

    static bool IsTaken(const MStlTriangle* t);

protected:
    // The next point of the ring, or at the ring's end the first point of the next contour
    // (the first contour after the last).
    void AdvanceCurrent();

    MStlBase* m_mesh = nullptr;
    IStlMarkTriangles* m_marking = nullptr;
    std::vector<MStlPoint*> m_reachedPoints;
    std::vector<MStlTriangle*> m_takenTriangles;
    bool m_trackPoints = false;
    bool m_trackTriangles = false;
    bool m_markedOnly = false;
    bool m_markTaken = false;
    bool m_orientation = true;
    bool m_includeHidden = true;
    bool m_advance = true;
    int32_t m_case = CASE_REFUSED;
    Contour* m_currentContour = nullptr;
    Point* m_currentPoint = nullptr;
    Point* m_stopPoint = nullptr;
    MStlTriangle* m_candidate = nullptr;
    MStlPoint* m_thirdPoint = nullptr;
    Point* m_foundPoint = nullptr;
    Contour* m_foundContour = nullptr;

private:
    // The border points standing on each mesh point, so that the split and merge searches
    // need not walk contours. Kept by Start and ApplyChange; Start drops them all. A head
    // (by the mesh point's mask index) counts only while its node still names that point,
    // so stale heads from earlier growths need no clearing.
    static constexpr uint32_t NO_NODE = UINT32_MAX;
    struct StandNode {
        Point* point;
        Contour* contour;
        const MStlPoint* on; // null while free
        uint32_t next, previous;
    };
    uint32_t StandHead(const MStlPoint* p) const;
    void StandAdd(Point* point, Contour* contour);
    void StandRemove(const Point* point);
    // The border point was copied to `to` on `contour` and is going away.
    void StandMove(const Point* from, Point* to, Contour* contour);
    void StandReset();

    std::vector<StandNode> m_standNodes;
    std::vector<uint32_t> m_standHeads;
    uint32_t m_standFree = NO_NODE;

    // GrowAll's walk visits only the points whose outgoing edge may still lead somewhere.
    // Per contour a ring (in contour order) of listed points: every open point, the
    // contour's head and the current and stop points; dead points may linger until the
    // walk passes them. A listed point's data.spare holds its node + 1. Kept by
    // ApplyChange while the walk runs; only ApplyChange may edit the rings meanwhile.
    struct OpenNode {
        Point* point;
        uint32_t next, previous;
    };
    void RunOpenWalk();
    void OpenBuild();
    bool IsListed(const Point* x) const { return x->data.spare != 0; }
    OpenNode& NodeOf(const Point* x) { return m_openNodes[x->data.spare - 1]; }
    Point* ListNext(const Point* x) { return m_openNodes[NodeOf(x).next].point; }
    // Links an unlisted point right after / before a listed one, or alone.
    void ListInsertAfter(Point* x, Point* after);
    void ListInsertBefore(Point* x, Point* before);
    void ListAlone(Point* x);
    void ListUnlink(Point* x);
    // `x` is going off the contour: keeps the contour's head listed, then unlinks it.
    void ListDrop(Contour* c, Point* x);
    // Hands the listed point's node to its copy, linked after `after` (alone when null).
    void ListMoveToCopy(Point* x, Point* copy, Point* after);

    std::vector<OpenNode> m_openNodes;
    uint32_t m_openFree = NO_NODE;
    bool m_openWalk = false;  // GrowAll runs
    bool m_openLists = false; // the lists are live
};

template <class Third, class Make>
bool MStlGrowBorder::ReplayGrowth(int32_t kase, Third&& third, Make&& make)
{
    Contour* contour = m_currentContour;
    Point* p = m_currentPoint;
    if (!contour || !p || contour->pointCount < 3)
        return false;
    const uint32_t nodes = contour->pointCount;
    Point* n = Contour::Next(p);
    Point* found = nullptr;
    Contour* foundContour = nullptr;
    MStlPoint* r = nullptr;
    switch (kase) {
    case CASE_NEW_POINT:
    case CASE_SPLIT:
    case CASE_MERGE:
        r = third(p, n, contour, found, foundContour);
        break;
    case CASE_REMOVE_NEXT:
        r = nodes < 4 ? nullptr : Contour::Next(n)->data.point;
        break;
    case CASE_REMOVE_START:
        r = nodes < 4 ? nullptr : Contour::Previous(p)->data.point;
        break;
    case CASE_CLOSE:
        r = nodes != 3 ? nullptr : Contour::Next(n)->data.point;
        break;
    default:
        break;
    }
    if (!r)
        return false;
    MStlTriangle* t = make(r, n->data.point, p->data.point);
    if (!t)
        return false;
    m_case = kase;
    m_candidate = t;
    m_thirdPoint = r;
    m_foundPoint = found;
    m_foundContour = foundContour;
    return ApplyChange();
}

// Adds the turn guards (the border seen in a 2D projection keeps turning consistently)
// and the crossing guard (it does not cross itself). In sweep mode the crossing test
// looks only at the region's border edges that overlap the tested segment in x, and the
// growth visits a work list of the segments that may still move.
class MStlGrowBorderWithIntersectionTest : public MStlGrowBorder {
public:
    enum TestMode : uint8_t { TEST_OFF = 0, TEST_TURN = 1, TEST_TURN_AND_CROSSING = 2 };

    MStlGrowBorderWithIntersectionTest();
    ~MStlGrowBorderWithIntersectionTest() override;

    void Run() override;
    void Start(MStlTriangle* seed) override;
    void OnPointCreated(Point* p) override;
    void OnSegmentAdded(Point* p, Contour* c) override;
    void OnSegmentRemoved(Point* p, Contour* c) override;
    bool FindCandidate() override;
    void TriangleTaken(MStlTriangle* t) override;

    // Empties the edge sets and the work list.
    void ResetSweep();
    // ResumeOnContours for a sweep run: the edge sets and the work list are made from the
    // contours' own segments (the region's border), not from its triangles.
    void ResumeSweepOnContours(bool clearCounters = true);

    // Identity (u, v = x, y) until set.
    void SetProjection(const MDominantAxisProjection& projection) { m_projection = projection; }
    const MDominantAxisProjection& GetProjection() const { return m_projection; }
    void SetTestMode(uint8_t mode) { m_testMode = mode; }
    uint8_t GetTestMode() const { return m_testMode; }
    void SetSweepMode(bool sweep) { m_sweep = sweep; }
    bool GetSweepMode() const { return m_sweep; }

    // Whether the segment between two mesh points properly crosses the region's border.
    virtual bool SegmentCrossesBorder(const MStlPoint* a, const MStlPoint* b);
    // Against every ring segment, in (u, v).
    bool CrossesBorderPlain(const MStlPoint* a, const MStlPoint* b);
    // Against the edge sets, in integer x, y.
    bool CrossesBorderSweep(const MStlPoint* a, const MStlPoint* b);

    // 2 straight on, above 2 for a counter-clockwise turn at a, below for a clockwise one,
    // 0 for a reversal or a zero-length leg: b -> a -> c.
    static double Turn(const double a[2], const double b[2], const double c[2]);

protected:
    void Project(const MStlPoint* p, double uv[2]);

private:
    struct SweepEdge {
        int32_t x0, y0, x1, y1; // (x0, y0) the end with the smaller x (then y)
        bool forward;
    };
    struct ByStart {
        bool operator()(const SweepEdge& a, const SweepEdge& b) const;
    };
    struct ByEnd {
        bool operator()(const SweepEdge& a, const SweepEdge& b) const;
    };
    struct WorkEntry {
        Point* point;
        Contour* contour;
        int32_t previous, next;
    };
    static constexpr int32_t NONE = -1;

    bool Guards();
    void ToggleEdge(const MStlPoint* a, const MStlPoint* b);
    void MoveSweep(int32_t x);
    void RemoveWorkEntry(int32_t i);

    MDominantAxisProjection m_projection;
    uint8_t m_testMode = TEST_OFF;
    bool m_sweep = false;
    // The region's border edges: those still reaching the sweep position or beyond it
    // (by start, and the same again by end), and those that end before it (by end).
    std::set<SweepEdge, ByStart> m_active;
    std::set<SweepEdge, ByEnd> m_activeByEnd;
    std::set<SweepEdge, ByEnd> m_passed;
    int32_t m_sweepX = INT32_MIN;
    // Work list; a border point's tag holds its entry + 1 while it has one.
    std::vector<WorkEntry> m_work;
    int32_t m_workHead = NONE, m_workTail = NONE, m_workFree = NONE;
    int32_t m_workPosition = NONE;
    uint32_t m_workSize = 0;
};

// Clears every triangle's taken flag when asked, then every point's border counter.
void ClearGrowState(MStlGrowBorder& border, bool clearTriangles);
void ClearTriangleScratch(MStlBase& mesh);
// Removes out-and-back spikes (A, B, A) and contours left with fewer than three points.
void RemoveSpikesAndSmallContours(MStlBorder& border);
// All border points, contour by contour in ring order.
std::vector<MStlBorderPoint*> CollectBorderPoints(const MStlBorder& border);
MStlBorderPoint* InsertBorderPointAfter(MStlBorderContour& contour, MStlBorderPoint* after, MStlPoint* point,
                                        double u, double v, uint8_t flags);
MStlBorderPoint* InsertBorderPointCopyAfter(MStlBorderContour& contour, const MStlBorderPoint& source,
                                            MStlBorderPoint* after);
MStlBorderPoint* AppendBorderPointCopy(MStlBorderContour& contour, const MStlBorderPoint& source);
void ClearBorderPointFlag(MStlBorderPoint* p);
