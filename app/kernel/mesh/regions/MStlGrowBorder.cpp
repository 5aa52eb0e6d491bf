/*
 * Grows a region of triangles from a seed, one triangle at a time, and keeps its border as closed
 * contours. Start lays the seed's ring; Run then lets FindCandidate look across the current border
 * edge and ApplyChange alter the contours, until no edge yields a triangle. Three records must
 * stay in step with the contours: the taken byte of triangles, the counter of border points on
 * each mesh point, and the lists from mesh points to border points. The derived class works
 * through a queue of edges instead and can refuse triangles that would fold or cross the border.
 */
#include "kernel/mesh/regions/MStlGrowBorder.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/geometry/predicates/SegmentCrossing.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"

namespace {

using Point = MStlBorderPoint;
using Contour = MStlBorderContour;

inline Point* NextOf(const Point* p) { return Contour::Next(p); }
inline Point* PreviousOf(const Point* p) { return Contour::Previous(p); }
inline MStlPoint* At(const Point* p) { return p->data.point; }

// The counter lives in a byte: a point that already carries the most border points it can
// count takes no further one.
constexpr uint8_t COUNTER_FULL = 0xFF;

void ClearPointCounters(MStlBase& mesh)
{
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        p->state = 0;
}


} // namespace

// ---- MStlGrowBorder ----

bool MStlGrowBorder::IsTaken(const MStlTriangle* t)
{
    return t->attributes[3] != 0;
}

IStlMarkTriangles* MStlGrowBorder::GetMarking() const
{
    if (m_marking)
        return m_marking;
    return m_mesh ? &m_mesh->GetMarking() : nullptr;
}

// Does not clear the scratch bytes, so triangles taken earlier act as barriers; GrowAll relies on
// this to keep its regions apart. GrowAll and ClearGrowState claim the same bytes under the same
// owner.
void MStlGrowBorder::Grow(MStlTriangle* seed)
{
    if (!seed)
        return;
    if (!m_mesh)
        m_mesh = seed->GetMesh();
    MStlScratchClaim triangles(m_mesh, MStlScratch::TriangleByte, "grow border", this);
    MStlScratchClaim points(m_mesh, MStlScratch::PointByte, "grow border", this);
    MStlFansForWalk fans(m_mesh);
    Start(seed);
    Run();
}

// Drops the old contours and makes the seed's three corners the first ring, in the seed's corner
// order. A null seed leaves an empty border without a current point, so a following Run ends at
// once.
void MStlGrowBorder::Start(MStlTriangle* seed)
{
    DeleteAllContours();
    StandReset();
    m_currentContour = nullptr;
    m_currentPoint = m_stopPoint = nullptr;
    if (!seed)
        return;
    Contour* c = AddContour();
    Point* corners[3];
    for (int k = 0; k < 3; ++k) {
        MStlBorderPointData data;
        data.point = seed->points[k];
        corners[k] = c->AddPoint(data, 0.0, 0.0);
        StandAdd(corners[k], c);
        OnPointCreated(corners[k]);
        PointEntered(seed->points[k]);
    }
    // Segments are announced after the ring is complete, because a segment is its start point
    // together with whatever point follows it.
    for (Point* p : corners)
        OnSegmentAdded(p, c);
    TriangleTaken(seed);
    m_currentContour = head;
    m_currentPoint = m_stopPoint = head ? head->head : nullptr;
}

// Steps to the next point of the ring; after a ring's last point it goes to the next contour, and
// from the last contour back to the first, so that a walk can lap the whole border.
void MStlGrowBorder::AdvanceCurrent()
{
    Point* n = NextOf(m_currentPoint);
    if (n == m_currentContour->head) {
        m_currentContour = m_currentContour->next ? m_currentContour->next : head;
        n = m_currentContour->head;
    }
    m_currentPoint = n;
}

// ApplyChange sets the stop point to the current point after each triangle taken. The walk
// therefore ends after one full lap without a change: with 12 border points left, after 12 failed
// tries in a row.
void MStlGrowBorder::Run()
{
    if (m_openWalk) {
        RunOpenWalk();
        return;
    }
    while (m_currentPoint) {
        if (FindCandidate() && ApplyChange())
            continue;
        AdvanceCurrent();
        if (m_currentPoint == m_stopPoint)
            m_currentPoint = nullptr;
    }
}

// Makes the same choices as Run but skips points whose edge is known to have no triangle. Each
// contour has a circular list of the points still worth a try. The head, the current point and the
// stop point must stay listed, because the end of a ring and the end of a lap are recognised by
// meeting them.
void MStlGrowBorder::RunOpenWalk()
{
    // Lowers the flag however the walk is left, so that a later ApplyChange does not touch lists
    // that are out of date.
    struct Live {
        bool& flag;
        ~Live() { flag = false; }
    } live{m_openLists};
    OpenBuild();
    m_openLists = true;
    // The same steps as the plain walk; a point left out is dead and its try would fail
    // without touching anything but the last-try fields.
    while (m_currentPoint) {
        if (FindCandidate() && ApplyChange())
            continue;
        Point* x = m_currentPoint;
        Contour* c = m_currentContour;
        // Fetched before the unlinking below, which gives the node of x back.
        Point* n = ListNext(x);
        // Points were skipped. A try on the last of them would have left these fields refused and
        // null, so they are set the same way.
        if (n != NextOf(x)) {
            m_case = CASE_REFUSED;
            m_candidate = nullptr;
            m_thirdPoint = nullptr;
            m_foundPoint = nullptr;
            m_foundContour = nullptr;
        }
        // An edge refused because its triangle is taken or not allowed keeps the open state, so it
        // stays listed and is tried again on a later lap.
        if (x->data.state != STL_BORDER_STATE_OPEN && x != c->head && x != m_stopPoint)
            ListUnlink(x);
        if (n == c->head) {
            m_currentContour = c->next ? c->next : head;
            n = m_currentContour->head;
        }
        m_currentPoint = n;
        if (m_currentPoint == m_stopPoint)
            m_currentPoint = nullptr;
    }
}

// Builds the lists afresh from the contours. Every point's spare is cleared first, since a number
// from an earlier walk would make it look listed.
void MStlGrowBorder::OpenBuild()
{
    m_openNodes.clear();
    m_openFree = NO_NODE;
    for (Contour* c = head; c; c = c->next) {
        Point* x = c->head;
        Point* last = nullptr;
        for (uint32_t i = 0; i < c->pointCount; ++i, x = NextOf(x)) {
            x->data.spare = 0;
            if (x->data.state == STL_BORDER_STATE_OPEN || x == c->head || x == m_currentPoint || x == m_stopPoint) {
                ListInsertAfter(x, last);
                last = x;
            }
        }
    }
}

void MStlGrowBorder::ListAlone(Point* x)
{
    ListInsertAfter(x, nullptr);
}

// Takes a freed node or a new one and links it behind the given point; without such a point the
// node forms a ring of its own. Nodes are addressed by number because push_back may move them.
void MStlGrowBorder::ListInsertAfter(Point* x, Point* after)
{
    uint32_t i;
    if (m_openFree != NO_NODE) {
        i = m_openFree;
        m_openFree = m_openNodes[i].next;
    } else {
        i = uint32_t(m_openNodes.size());
        m_openNodes.push_back(OpenNode());
    }
    // Stored one higher, so that zero can mean not listed: node 0 is kept as 1.
    x->data.spare = i + 1;
    if (!after) {
        m_openNodes[i] = OpenNode{x, i, i};
        return;
    }
    const uint32_t a = after->data.spare - 1;
    const uint32_t b = m_openNodes[a].next;
    m_openNodes[i] = OpenNode{x, b, a};
    m_openNodes[a].next = i;
    m_openNodes[b].previous = i;
}

// If the given point is alone on its ring, its predecessor is itself, and inserting behind it is
// still right.
void MStlGrowBorder::ListInsertBefore(Point* x, Point* before)
{
    ListInsertAfter(x, m_openNodes[NodeOf(before).previous].point);
}

// The node goes onto the free chain, which runs through next. For a lone node the two neighbour
// writes hit the node itself and are then overwritten.
void MStlGrowBorder::ListUnlink(Point* x)
{
    const uint32_t i = x->data.spare - 1;
    OpenNode& node = m_openNodes[i];
    m_openNodes[node.previous].next = node.next;
    m_openNodes[node.next].previous = node.previous;
    node.point = nullptr;
    node.next = m_openFree;
    node.previous = NO_NODE;
    m_openFree = i;
    x->data.spare = 0;
}

// To be called before the point leaves the contour. When the head goes, the point after it becomes
// the head, so that point is listed first; otherwise the walk would miss the end of the ring.
void MStlGrowBorder::ListDrop(Contour* c, Point* x)
{
    if (!IsListed(x))
        return;
    if (x == c->head && c->pointCount > 1 && !IsListed(NextOf(x)))
        ListInsertAfter(NextOf(x), x);
    ListUnlink(x);
}

// Hands the node of x to its copy on another contour, so no node is freed or created. It is
// unhooked from the old ring before it is hooked into the new one, and x must be listed.
void MStlGrowBorder::ListMoveToCopy(Point* x, Point* copy, Point* after)
{
    const uint32_t i = x->data.spare - 1;
    OpenNode& node = m_openNodes[i];
    m_openNodes[node.previous].next = node.next;
    m_openNodes[node.next].previous = node.previous;
    x->data.spare = 0;
    copy->data.spare = i + 1;
    node.point = copy;
    if (!after) {
        node.next = node.previous = i;
        return;
    }
    const uint32_t a = after->data.spare - 1;
    const uint32_t b = m_openNodes[a].next;
    node.next = b;
    node.previous = a;
    m_openNodes[a].next = i;
    m_openNodes[b].previous = i;
}

// Finds the one triangle across the edge from the current point P to the next point Q, and derives
// from its third corner R how the contours would change. On the ring A B C D E with the edge A to
// B: a new R is inserted between A and B, R on C drops B, R on E drops A, and R on D splits the
// ring into D B C and A D E. It changes nothing but the last-try fields and the state of the
// current point.
bool MStlGrowBorder::FindCandidate()
{
    m_case = CASE_REFUSED;
    m_candidate = nullptr;
    m_thirdPoint = nullptr;
    m_foundPoint = nullptr;
    m_foundContour = nullptr;
    Point* current = m_currentPoint;
    if (!current || !m_currentContour || current->data.state != STL_BORDER_STATE_OPEN)
        return false;
    // A ring of one or two points encloses nothing that a triangle could extend, so the edge is
    // closed for good.
    if (m_currentContour->pointCount < 3) {
        current->data.state = STL_BORDER_STATE_NO_TRIANGLE;
        return false;
    }
    MStlPoint* p = At(current);
    MStlPoint* q = At(NextOf(current));
    // With orientation the triangle must run the edge backwards, from Q to P. For corners (R, Q,
    // P) the point P is corner 2, so Q is expected at (2 + 2) % 3 = 1 and R at (2 + 1) % 3 = 0.
    // Without orientation Q must follow P directly.
    const int across = m_orientation ? 2 : 1;
    const int third = m_orientation ? 1 : 2;
    MStlTriangle* candidate = nullptr;
    MStlPoint* r = nullptr;
    bool ambiguous = false;
    if (p && q && p->fan) {
        for (uint32_t i = 0; i < p->fanCount; ++i) {
            MStlTriangle* t = p->fan[i];
            const int j = t ? t->CornerOf(p) : -1;
            if (j < 0)
                continue; // a fan entry that does not hold its point: not a way across
            // Without orientation the region's own triangle on the edge would match too.
            if (!m_orientation && IsTaken(t))
                continue;
            if (t->points[(j + across) % 3] != q)
                continue;
            // The search goes on after a first match to notice a second one. An edge with two
            // matching triangles gives no clear way on and is treated like one without a triangle.
            if (candidate) {
                ambiguous = true;
                break;
            }
            candidate = t;
            r = t->points[(j + third) % 3];
        }
    }
    // This state lasts as long as the edge does; later tries then stop at the first test without
    // searching the fan.
    if (!candidate || ambiguous || !r || r == p || r == q) {
        current->data.state = STL_BORDER_STATE_NO_TRIANGLE;
        return false;
    }
    // The state stays open here, unlike above, so the edge is tried again later.
    if (IsTaken(candidate) || !CanTake(candidate))
        return false;
    m_candidate = candidate;
    m_thirdPoint = r;

    Point* qp = NextOf(current);
    Point* n = NextOf(qp);
    Point* m = PreviousOf(current);
    // A zero counter tells without a search that no border point stands on R.
    if (r->state == 0) {
        m_case = CASE_NEW_POINT;
    } else if (m_currentContour->pointCount == 3 && At(n) == r) {
        // Must be tested before the next case, which also has R on N: with three points left the
        // triangle fills the hole and the whole ring goes.
        m_case = CASE_CLOSE;
    } else if (At(n) == r) {
        m_case = CASE_REMOVE_NEXT;
    } else if (At(m) == r) {
        m_case = CASE_REMOVE_START;
    } else if ((m_foundPoint = FindLaterInContour(r)) != nullptr) {
        m_case = CASE_SPLIT;
    } else if ((m_foundPoint = FindInAnyContour(r, m_foundContour)) != nullptr) {
        m_case = CASE_MERGE;
    }
    // These three cases put one more border point on R, which a full counter could not record.
    if ((m_case == CASE_NEW_POINT || m_case == CASE_SPLIT || m_case == CASE_MERGE) && r->state == COUNTER_FULL)
        m_case = CASE_REFUSED;
    return m_case != CASE_REFUSED;
}

// Finds R on the current ring through the lists of border points per mesh point. The ring itself
// is walked just when it passes R more than once, because the lists are not in ring order.
MStlGrowBorder::Point* MStlGrowBorder::FindLaterInContour(const MStlPoint* r) const
{
    Point* current = m_currentPoint;
    if (!current || !m_currentContour)
        return nullptr;
    // The search runs from N up to the current point: every point of the ring but P and Q.
    const Point* q = NextOf(current);
    Point* only = nullptr;
    uint32_t found = 0;
    for (uint32_t i = StandHead(r); i != NO_NODE; i = m_standNodes[i].next) {
        const StandNode& node = m_standNodes[i];
        if (node.contour != m_currentContour || node.point == current || node.point == q)
            continue;
        only = node.point;
        ++found;
    }
    if (found <= 1)
        return only;
    // Several on this ring (it passes the point more than once): the first from N.
    Point* f = NextOf(NextOf(current));
    for (uint32_t i = 0; i < m_currentContour->pointCount && f != current; ++i, f = NextOf(f))
        if (At(f) == r)
            return f;
    return nullptr;
}

// Finds R on a contour other than the current one. One border point on one contour is answered
// from the list; otherwise the choice follows border order and then ring order, so that it does
// not depend on the order in which points were added.
MStlGrowBorder::Point* MStlGrowBorder::FindInAnyContour(const MStlPoint* r, Contour*& contour) const
{
    contour = nullptr;
    // The current contour is the forward search's; a point on it is never a merge.
    Contour* first = nullptr;
    bool severalContours = false;
    uint32_t onFirst = 0;
    Point* only = nullptr;
    for (uint32_t i = StandHead(r); i != NO_NODE; i = m_standNodes[i].next) {
        const StandNode& node = m_standNodes[i];
        if (node.contour == m_currentContour)
            continue;
        if (!first) {
            first = node.contour;
            only = node.point;
        }
        if (node.contour == first)
            ++onFirst;
        else
            severalContours = true;
    }
    if (!first)
        return nullptr;
    if (!severalContours && onFirst == 1) {
        contour = first;
        return only;
    }
    // Rare: several candidates. The first of their contours in border order...
    Contour* c = first;
    if (severalContours) {
        // If R stands on the second and the fourth contour, the second is taken, whichever was
        // listed first.
        for (c = head; c; c = c->next) {
            bool holds = false;
            for (uint32_t i = StandHead(r); i != NO_NODE && !holds; i = m_standNodes[i].next)
                holds = m_standNodes[i].contour == c && c != m_currentContour;
            if (holds)
                break;
        }
        if (!c)
            return nullptr;
    }
    // ... and on it the first from its head.
    Point* x = c->head;
    for (uint32_t i = 0; i < c->pointCount; ++i, x = NextOf(x))
        if (At(x) == r) {
            contour = c;
            return x;
        }
    return nullptr;
}

// The first node standing on a mesh point, or none. Entries of m_standHeads outlive StandReset, so
// an entry counts just when its node exists and names this very point.
uint32_t MStlGrowBorder::StandHead(const MStlPoint* p) const
{
    if (!p || p->index >= m_standHeads.size())
        return NO_NODE;
    const uint32_t h = m_standHeads[p->index];
    return h < m_standNodes.size() && m_standNodes[h].on == p ? h : NO_NODE;
}

// Puts the border point at the front of its mesh point's list. The contour must be the one the
// point is on, as the searches tell a split from a merge by it.
void MStlGrowBorder::StandAdd(Point* point, Contour* contour)
{
    const MStlPoint* on = At(point);
    if (!on)
        return;
    // Grows to at least double: index 10 with 8 entries gives max(11, 16) = 16 entries.
    if (on->index >= m_standHeads.size())
        m_standHeads.resize(std::max<size_t>(size_t(on->index) + 1, 2 * m_standHeads.size()), NO_NODE);
    const uint32_t head = StandHead(on);
    uint32_t i;
    if (m_standFree != NO_NODE) {
        i = m_standFree;
        m_standFree = m_standNodes[i].next;
    } else {
        i = uint32_t(m_standNodes.size());
        m_standNodes.push_back(StandNode());
    }
    m_standNodes[i] = StandNode{point, contour, on, head, NO_NODE};
    if (head != NO_NODE)
        m_standNodes[head].previous = i;
    m_standHeads[on->index] = i;
}

// Must run while the border point still exists and still names its mesh point, since the list is
// found through it.
void MStlGrowBorder::StandRemove(const Point* point)
{
    const MStlPoint* on = At(point);
    uint32_t i = StandHead(on);
    while (i != NO_NODE && m_standNodes[i].point != point)
        i = m_standNodes[i].next;
    if (i == NO_NODE)
        return;
    StandNode& node = m_standNodes[i];
    if (node.previous != NO_NODE)
        m_standNodes[node.previous].next = node.next;
    else
        m_standHeads[on->index] = node.next;
    if (node.next != NO_NODE)
        m_standNodes[node.next].previous = node.previous;
    // A freed node names no mesh point, so an old head entry cannot lead to it.
    node.on = nullptr;
    node.point = nullptr;
    node.contour = nullptr;
    node.next = m_standFree;
    m_standFree = i;
}

// Passes a node to the copy that replaces a border point. Both must stand on the same mesh point,
// because the node stays in the same list. Without a node the copy is added as new.
void MStlGrowBorder::StandMove(const Point* from, Point* to, Contour* contour)
{
    uint32_t i = StandHead(At(from));
    while (i != NO_NODE && m_standNodes[i].point != from)
        i = m_standNodes[i].next;
    if (i == NO_NODE) {
        StandAdd(to, contour);
        return;
    }
    m_standNodes[i].point = to;
    m_standNodes[i].contour = contour;
}

// The head table is kept, which spares clearing one entry per mesh point for each region;
// StandHead rejects what is left in it.
void MStlGrowBorder::StandReset()
{
    m_standNodes.clear();
    m_standFree = NO_NODE;
}

// Carries out the case found by the last FindCandidate, which must have succeeded on the contours
// as they are now. In each case a point is taken out of the work entries, the point lists and the
// open list before it is deleted, since all three hold plain pointers to it. The triangle is
// marked taken last.
bool MStlGrowBorder::ApplyChange()
{
    Contour* c = m_currentContour;
    Point* p = m_currentPoint;
    MStlTriangle* candidate = m_candidate;
    MStlPoint* r = m_thirdPoint;
    if (!c || !p || !candidate || !r)
        return false;
    Point* q = NextOf(p);
    Point* n = NextOf(q);
    Point* m = PreviousOf(p);
    switch (m_case) {
    // P, Q becomes P, R, Q.
    case CASE_NEW_POINT: {
        OnSegmentRemoved(p, c);
        Point* added = InsertBorderPointAfter(*c, p, r, 0.0, 0.0, 0);
        StandAdd(added, c);
        if (m_openLists)
            ListInsertAfter(added, p);
        OnSegmentAdded(p, c);
        OnSegmentAdded(added, c);
        OnPointCreated(added);
        // With m_advance the walk goes on from R to Q; without it the new edge from P to R comes
        // next.
        if (m_advance)
            m_currentPoint = added;
        PointEntered(r);
        break;
    }
    // P, Q, N becomes P, N: the triangle covers the corner at Q, which leaves this ring.
    case CASE_REMOVE_NEXT:
        OnSegmentRemoved(p, c);
        OnSegmentRemoved(q, c);
        PointLeft(At(q));
        StandRemove(q);
        if (m_openLists)
            ListDrop(c, q);
        c->RemovePoint(q);
        // N becomes the current point, and ListNext needs the current point to be listed.
        if (m_openLists && m_advance && !IsListed(n))
            ListInsertAfter(n, p);
        OnSegmentAdded(p, c);
        if (m_advance)
            m_currentPoint = n;
        break;
    // M, P, Q becomes M, Q: the corner at P is covered.
    case CASE_REMOVE_START:
        OnSegmentRemoved(m, c);
        OnSegmentRemoved(p, c);
        PointLeft(At(p));
        StandRemove(p);
        if (m_openLists) {
            // Either neighbour may become the current point, so both are listed while P can still
            // serve as the place to insert them.
            if (!IsListed(m))
                ListInsertBefore(m, p);
            if (!IsListed(q))
                ListInsertAfter(q, p);
            ListDrop(c, p);
        }
        c->RemovePoint(p);
        // M now leaves along another mesh edge: what was known of its old one is void.
        m->data.state = STL_BORDER_STATE_OPEN;
        OnSegmentAdded(m, c);
        m_currentPoint = m_advance ? q : m;
        break;
    // The points between P and F move to a new ring that starts with its own point on R; F stays
    // behind P on the old ring. With P = A and F on D, the ring A B C D E gives D B C and A D E.
    // P's segment is not announced: its work entry stays and now stands for the edge from P to F.
    case CASE_SPLIT: {
        Point* f = m_foundPoint;
        Contour* split = AddContour();
        MStlBorderPointData data;
        data.point = r;
        Point* first = split->AddPoint(data, 0.0, 0.0);
        StandAdd(first, split);
        Point* lastListed = first;
        if (m_openLists)
            ListAlone(first);
        OnSegmentAdded(first, split);
        OnPointCreated(first);
        PointEntered(r);
        // The guard limits the moves to the points the ring had, even if F were never met.
        for (uint32_t guard = c->pointCount; NextOf(p) != f && guard != 0; --guard) {
            Point* x = NextOf(p);
            OnSegmentRemoved(x, c);
            // A contour owns its points, so they are copied and the originals removed instead of
            // being relinked.
            Point* copy = AppendBorderPointCopy(*split, *x);
            StandMove(x, copy, split);
            if (m_openLists && IsListed(x)) {
                ListMoveToCopy(x, copy, lastListed);
                lastListed = copy;
            }
            c->RemovePoint(x);
            OnSegmentAdded(copy, split);
        }
        // A head that went with the moved points passed on to F.
        if (m_openLists && c->head && !IsListed(c->head))
            ListInsertAfter(c->head, p);
        // The walk goes on along the new ring; the old one is reached again when the lap comes
        // round.
        m_currentContour = split;
        m_currentPoint = split->head;
        break;
    }
    // Takes the other contour's ring into this one. The result runs P, the copy of F, the rest of
    // the other ring, the added point on R, and Q, so R is passed twice: once going in and once
    // coming out.
    case CASE_MERGE: {
        Contour* other = m_foundContour;
        PointEntered(r);
        Point* added = InsertBorderPointAfter(*c, p, r, 0.0, 0.0, 0);
        StandAdd(added, c);
        if (m_openLists)
            ListInsertAfter(added, p);
        OnPointCreated(added);
        OnSegmentRemoved(p, c);
        // The copying starts from the head, so the head is put on F first; each removal then
        // passes it on to the next point of that ring.
        other->head = m_foundPoint;
        Point* at = p;
        Point* lastListed = p;
        for (uint32_t guard = other->pointCount; other->pointCount != 0 && guard != 0; --guard) {
            Point* x = other->head;
            OnSegmentRemoved(x, other);
            // Inserted behind the last copy, hence still before the added point, which ends up
            // after the whole moved ring.
            Point* copy = InsertBorderPointCopyAfter(*c, *x, at);
            StandMove(x, copy, c);
            if (m_openLists && IsListed(x)) {
                ListMoveToCopy(x, copy, lastListed);
                lastListed = copy;
            }
            other->RemovePoint(x);
            OnSegmentAdded(copy, c);
            at = copy;
        }
        // The last copy becomes the current point and must be listed even if its edge is known to
        // have no triangle.
        if (m_openLists && !IsListed(at))
            ListInsertAfter(at, lastListed);
        OnSegmentAdded(p, c);
        OnSegmentAdded(added, c);
        m_currentPoint = at;
        UnlinkContour(other);
        delete other;
        break;
    }
    // The triangle fills the last hole of this ring, so all three points and the contour itself
    // go.
    case CASE_CLOSE: {
        PointLeft(r);
        PointLeft(At(p));
        PointLeft(At(q));
        // Chosen before the contour is unlinked: the next one, or the first one after the last, or
        // null when no other is left, which ends the walk.
        Contour* following = c->next ? c->next : (head != c ? head : nullptr);
        OnSegmentRemoved(p, c);
        OnSegmentRemoved(q, c);
        OnSegmentRemoved(n, c);
        StandRemove(p);
        StandRemove(q);
        StandRemove(n);
        if (m_openLists)
            for (Point* x : {p, q, n})
                if (IsListed(x))
                    ListUnlink(x);
        UnlinkContour(c);
        delete c;
        m_currentContour = following;
        m_currentPoint = following ? following->head : nullptr;
        break;
    }
    default:
        return false;
    }
    TriangleTaken(candidate);
    // Any change may open edges that failed before, so the lap starts anew from here.
    m_stopPoint = m_currentPoint;
    return true;
}

// Rebuilds the counters and point lists from contours that are already there, so that a walk can
// go on from them. The taken bytes of the triangles are left as they are. Without clearCounters
// the counts are added to those already in the mesh points.
void MStlGrowBorder::ResumeOnContours(bool clearCounters)
{
    StandReset();
    m_currentContour = nullptr;
    m_currentPoint = m_stopPoint = nullptr;
    if (!m_mesh)
        return;
    if (clearCounters)
        ClearPointCounters(*m_mesh);
    for (Contour* c = head; c; c = c->next) {
        Point* x = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, x = NextOf(x)) {
            StandAdd(x, c);
            if (At(x) && At(x)->state != COUNTER_FULL)
                ++At(x)->state;
        }
    }
    m_currentContour = head;
    m_currentPoint = m_stopPoint = head ? head->head : nullptr;
}

// Counts one more border point on the mesh point. Tracking records a point each time its counter
// rises from zero, so one that left the border and came back is recorded twice.
void MStlGrowBorder::PointEntered(MStlPoint* p)
{
    if (m_trackPoints && p->state == 0)
        m_reachedPoints.push_back(p);
    if (p->state != COUNTER_FULL)
        ++p->state;
}

void MStlGrowBorder::PointLeft(MStlPoint* p)
{
    // Going below zero would wrap to 255, which reads as a full counter.
    if (p->state != 0)
        --p->state;
}

// The byte is tested before it is set, so a triangle is recorded once as long as the byte is not
// cleared.
void MStlGrowBorder::TriangleTaken(MStlTriangle* t)
{
    if (m_trackTriangles && t->attributes[3] == 0)
        m_takenTriangles.push_back(t);
    t->attributes[3] = 1;
    if (m_markTaken)
        if (IStlMarkTriangles* marking = GetMarking())
            marking->Mark(t);
}

// With m_markedOnly and no marking at all, no triangle can be taken.
bool MStlGrowBorder::CanTake(MStlTriangle* t)
{
    if (m_markedOnly) {
        IStlMarkTriangles* marking = GetMarking();
        if (!marking || !marking->IsMarked(t))
            return false;
    }
    return m_includeHidden || t->IsVisible();
}

// Grows a region from each allowed triangle not taken yet and gathers what is left of their
// borders. The taken bytes persist from one region to the next and are cleared at the end, so they
// cannot be asked for the region afterwards.
void MStlGrowBorder::GrowAll()
{
    MStlBorder gathered;
    MStlScratchClaim triangles(m_mesh, MStlScratch::TriangleByte, "grow border", this);
    MStlScratchClaim points(m_mesh, MStlScratch::PointByte, "grow border", this);
    ClearGrowState(*this, true);
    DeleteAllContours();
    if (!m_mesh)
        return;
    MStlFansForWalk fans(m_mesh);
    // Ends the open walk mode even if growing throws.
    struct OpenWalk {
        bool& flag;
        ~OpenWalk() { flag = false; }
    } openWalk{m_openWalk};
    m_openWalk = true;
    m_mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (IsTaken(t) || !CanTake(t))
            return;
        Grow(t);
        // Only points on what is left of the border can still be counted.
        for (Contour* c = head; c; c = c->next) {
            Point* x = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, x = NextOf(x)) {
                // A count left over would mislead the next region: it would see R as a border
                // point, find it in none of its own lists and refuse the triangle.
                x->data.point->state = 0;
                x->data.spare = 0;
            }
        }
        // Moved out because the next Start deletes the contours it finds in this border.
        gathered.TakeContours(*this);
    });
    TakeContours(gathered);
    RemoveSpikesAndSmallContours(*this);
    ClearGrowState(*this, true);
    m_currentContour = nullptr;
    m_currentPoint = m_stopPoint = nullptr;
}

// ---- free functions ----

void ClearTriangleScratch(MStlBase& mesh)
{
    mesh.ForEachTriangle([](MStlTriangle* t) { t->attributes[3] = 0; });
}

// Without clearTriangles just the point counters are reset, and the triangles taken so far remain
// barriers.
void ClearGrowState(MStlGrowBorder& border, bool clearTriangles)
{
    MStlBase* mesh = border.GetMesh();
    if (!mesh)
        return;
    MStlScratchClaim triangles(mesh, MStlScratch::TriangleByte, "grow border", &border);
    MStlScratchClaim points(mesh, MStlScratch::PointByte, "grow border", &border);
    if (clearTriangles)
        ClearTriangleScratch(*mesh);
    ClearPointCounters(*mesh);
}

// Removes places where a ring goes out to a point and straight back, then deletes rings with fewer
// than three points. On A B C B D the second point sees B again two steps on, so C and the second
// B go and A B D remains.
void RemoveSpikesAndSmallContours(MStlBorder& border)
{
    for (Contour* c = border.head; c;) {
        Contour* following = c->next;
        Point* p = c->head;
        uint32_t quiet = 0;
        // Each removal can create a new spike around p, so the count of quiet steps starts again.
        // A ring of 5 points is left after 8 steps without a removal.
        while (c->pointCount > 1 && quiet < c->pointCount + 3) {
            Point* b = NextOf(p);
            Point* a2 = NextOf(b);
            // On a ring of two points the second step comes back to p itself, which is no spike.
            if (a2 != p && At(a2) == At(p)) {
                c->RemovePoint(b);
                c->RemovePoint(a2);
                // The head may have been one of the removed points; p is certain to remain.
                c->head = p;
                quiet = 0;
            } else {
                p = NextOf(p);
                ++quiet;
            }
        }
        if (c->pointCount < 3) {
            border.UnlinkContour(c);
            delete c;
        }
        c = following;
    }
}

std::vector<MStlBorderPoint*> CollectBorderPoints(const MStlBorder& border)
{
    std::vector<MStlBorderPoint*> points;
    points.reserve(border.CountPoints());
    for (const Contour* c = border.head; c; c = c->next) {
        Point* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = NextOf(p))
            points.push_back(p);
    }
    return points;
}

MStlBorderPoint* InsertBorderPointAfter(MStlBorderContour& contour, MStlBorderPoint* after, MStlPoint* point,
                                        double u, double v, uint8_t flags)
{
    // Starts from the defaults, so the new point is open and on no open list.
    MStlBorderPoint source;
    source.x = u;
    source.y = v;
    source.data.point = point;
    source.data.flags[0] = flags;
    return contour.InsertPointAfter(source, after);
}

MStlBorderPoint* InsertBorderPointCopyAfter(MStlBorderContour& contour, const MStlBorderPoint& source,
                                            MStlBorderPoint* after)
{
    return contour.InsertPointAfter(source, after);
}

MStlBorderPoint* AppendBorderPointCopy(MStlBorderContour& contour, const MStlBorderPoint& source)
{
    return contour.AppendCopy(source);
}

void ClearBorderPointFlag(MStlBorderPoint* p)
{
    if (p)
        p->data.flags[0] = 0;
}

// ---- MStlGrowBorderWithIntersectionTest ----

MStlGrowBorderWithIntersectionTest::MStlGrowBorderWithIntersectionTest()
{
    m_projection.mode = 0; // leaves x, y, z as they are
}

MStlGrowBorderWithIntersectionTest::~MStlGrowBorderWithIntersectionTest() = default;

// Compares all four coordinates but not the direction. An edge run from either end therefore finds
// the same entry, which ToggleEdge relies on.
bool MStlGrowBorderWithIntersectionTest::ByStart::operator()(const SweepEdge& a, const SweepEdge& b) const
{
    if (a.x0 != b.x0)
        return a.x0 < b.x0;
    if (a.y0 != b.y0)
        return a.y0 < b.y0;
    if (a.x1 != b.x1)
        return a.x1 < b.x1;
    return a.y1 < b.y1;
}

// Ordered by the right end first, so the first entry is the edge that the sweep leaves next.
bool MStlGrowBorderWithIntersectionTest::ByEnd::operator()(const SweepEdge& a, const SweepEdge& b) const
{
    if (a.x1 != b.x1)
        return a.x1 < b.x1;
    if (a.x0 != b.x0)
        return a.x0 < b.x0;
    if (a.y0 != b.y0)
        return a.y0 < b.y0;
    return a.y1 < b.y1;
}

// Writes to the points that still have work entries, so it must run before those points are
// deleted.
void MStlGrowBorderWithIntersectionTest::ResetSweep()
{
    m_active.clear();
    m_activeByEnd.clear();
    m_passed.clear();
    m_sweepX = INT32_MIN;
    for (int32_t i = m_workHead; i != NONE; i = m_work[size_t(i)].next)
        m_work[size_t(i)].point->tag = 0;
    m_work.clear();
    m_workHead = m_workTail = m_workFree = m_workPosition = NONE;
    m_workSize = 0;
}

// Prepares a sweep on contours that are already there: their segments become the edges to test
// against, and each one is queued for a try.
void MStlGrowBorderWithIntersectionTest::ResumeSweepOnContours(bool clearCounters)
{
    ResetSweep();
    ResumeOnContours(clearCounters);
    if (!m_sweep)
        return;
    for (Contour* c = head; c; c = c->next) {
        Point* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = Contour::Next(p)) {
            if (p->data.point && Contour::Next(p)->data.point)
                ToggleEdge(p->data.point, Contour::Next(p)->data.point);
            OnSegmentAdded(p, c);
        }
    }
}

void MStlGrowBorderWithIntersectionTest::Start(MStlTriangle* seed)
{
    // Before the base class, which deletes the contours and with them the points whose tags are
    // reset here.
    ResetSweep();
    MStlGrowBorder::Start(seed);
}

// Goes through the one projection object of the border, which holds the result until the next call
// overwrites it. The third coordinate is dropped.
void MStlGrowBorderWithIntersectionTest::Project(const MStlPoint* p, double uv[2])
{
    m_projection.x = p->x;
    m_projection.y = p->y;
    m_projection.z = p->z;
    m_projection.Project();
    uv[0] = m_projection.x;
    uv[1] = m_projection.y;
}

void MStlGrowBorderWithIntersectionTest::OnPointCreated(Point* p)
{
    double uv[2];
    Project(p->data.point, uv);
    p->x = uv[0];
    p->y = uv[1];
}

// Queues the segment that starts at p, at the end of the work list. A point has at most one entry;
// announcing it again moves it to the end. The tag holds the entry number plus one, and zero means
// none.
void MStlGrowBorderWithIntersectionTest::OnSegmentAdded(Point* p, Contour* c)
{
    if (!m_sweep)
        return;
    if (p->tag > 0)
        RemoveWorkEntry(p->tag - 1);
    int32_t i;
    if (m_workFree != NONE) {
        i = m_workFree;
        m_workFree = m_work[size_t(i)].next;
    } else {
        i = int32_t(m_work.size());
        m_work.push_back({});
    }
    m_work[size_t(i)] = {p, c, m_workTail, NONE};
    if (m_workTail != NONE)
        m_work[size_t(m_workTail)].next = i;
    else
        m_workHead = i;
    m_workTail = i;
    ++m_workSize;
    p->tag = i + 1;
    // The position runs off the end when the last entry is removed during a change. An entry added
    // after that brings the walk back.
    if (m_workPosition == NONE)
        m_workPosition = m_workHead;
}

void MStlGrowBorderWithIntersectionTest::OnSegmentRemoved(Point* p, Contour*)
{
    if (m_sweep && p->tag > 0)
        RemoveWorkEntry(p->tag - 1);
}

void MStlGrowBorderWithIntersectionTest::RemoveWorkEntry(int32_t i)
{
    WorkEntry& e = m_work[size_t(i)];
    // The walk may be standing on this entry, so it moves on before the link is reused for the
    // free chain.
    if (m_workPosition == i)
        m_workPosition = e.next;
    if (e.previous != NONE)
        m_work[size_t(e.previous)].next = e.next;
    else
        m_workHead = e.next;
    if (e.next != NONE)
        m_work[size_t(e.next)].previous = e.previous;
    else
        m_workTail = e.previous;
    e.point->tag = 0;
    e.point = nullptr;
    e.contour = nullptr;
    e.previous = NONE;
    e.next = m_workFree;
    m_workFree = i;
    --m_workSize;
}

// Works through the queue instead of lapping the border. An edge that yields nothing leaves the
// queue and returns when a change announces it again. The current point left by ApplyChange is
// overwritten by the next entry, so m_advance does not steer this walk.
void MStlGrowBorderWithIntersectionTest::Run()
{
    if (!m_sweep) {
        MStlGrowBorder::Run();
        return;
    }
    m_workPosition = m_workHead;
    while (m_workPosition != NONE) {
        const int32_t at = m_workPosition;
        m_currentContour = m_work[size_t(at)].contour;
        m_currentPoint = m_work[size_t(at)].point;
        if (FindCandidate() && ApplyChange())
            continue;
        // The entry may have gone with its point; otherwise it yielded nothing.
        if (m_work[size_t(at)].point && m_workPosition == at)
            RemoveWorkEntry(at);
    }
    m_currentPoint = m_stopPoint = nullptr;
}

// Adds the edge if it is absent and removes it if present. The first taken triangle on an edge
// enters it and a second one cancels it, which leaves the border edges. It works on mesh x and y,
// not on the projection: the edge from (5, 2) to (3, 7) is kept as starting at (3, 7), with
// forward false.
void MStlGrowBorderWithIntersectionTest::ToggleEdge(const MStlPoint* a, const MStlPoint* b)
{
    SweepEdge e;
    const bool forward = a->x < b->x || (a->x == b->x && a->y <= b->y);
    const MStlPoint* s = forward ? a : b;
    const MStlPoint* t = forward ? b : a;
    e.x0 = s->x;
    e.y0 = s->y;
    e.x1 = t->x;
    e.y1 = t->y;
    e.forward = forward;
    auto found = m_active.find(e);
    if (found != m_active.end()) {
        // Erased through the entry of the other set, so this has to come before that entry goes.
        m_activeByEnd.erase(*found);
        m_active.erase(found);
        return;
    }
    // The edge may lie behind the sweep, where it waits in the passed set.
    auto passed = m_passed.find(e);
    if (passed != m_passed.end()) {
        m_passed.erase(passed);
        return;
    }
    m_active.insert(e);
    m_activeByEnd.insert(e);
}

void MStlGrowBorderWithIntersectionTest::TriangleTaken(MStlTriangle* t)
{
    MStlGrowBorder::TriangleTaken(t);
    if (m_sweep)
        for (int k = 0; k < 3; ++k)
            ToggleEdge(t->points[k], t->points[(k + 1) % 3]);
}

// Keeps edges that end before x out of the active set. Moving from 10 to 20 passes an edge that
// ends at 15, and moving back to 12 makes it active again. An edge that ends exactly at x stays
// active.
void MStlGrowBorderWithIntersectionTest::MoveSweep(int32_t x)
{
    if (x > m_sweepX) {
        while (!m_activeByEnd.empty() && m_activeByEnd.begin()->x1 < x) {
            const SweepEdge e = *m_activeByEnd.begin();
            m_activeByEnd.erase(m_activeByEnd.begin());
            m_active.erase(e);
            m_passed.insert(e);
        }
    } else if (x < m_sweepX) {
        while (!m_passed.empty() && std::prev(m_passed.end())->x1 >= x) {
            const SweepEdge e = *std::prev(m_passed.end());
            m_passed.erase(std::prev(m_passed.end()));
            m_active.insert(e);
            m_activeByEnd.insert(e);
        }
    }
    m_sweepX = x;
}

// Tests the segment against the edges whose x range meets its own. The sweep is first moved to the
// segment's left end, so tests that lie near each other in x move few edges.
bool MStlGrowBorderWithIntersectionTest::CrossesBorderSweep(const MStlPoint* a, const MStlPoint* b)
{
    using N = __int128;
    const int32_t lo = a->x < b->x ? a->x : b->x;
    const int32_t hi = a->x < b->x ? b->x : a->x;
    MoveSweep(lo);
    // The edges are ordered by their left end, so the first one beyond the right end finishes the
    // search.
    for (const SweepEdge& e : m_active) {
        if (e.x0 > hi)
            break;
        // ToggleEdge enters new edges as active even when they lie behind the sweep.
        if (e.x1 < lo)
            continue;
        // An edge that shares an end with the segment meets it there by right and does not count
        // as crossing.
        const bool touches = (e.x0 == a->x && e.y0 == a->y) || (e.x0 == b->x && e.y0 == b->y) ||
                             (e.x1 == a->x && e.y1 == a->y) || (e.x1 == b->x && e.y1 == b->y);
        if (touches)
            continue;
        // Differences of 32-bit coordinates can need 33 bits, and their products then no longer
        // fit in 64.
        if (SegmentsCross<N>(a->x, a->y, b->x, b->y, e.x0, e.y0, e.x1, e.y1))
            return true;
    }
    return false;
}

// Tests the segment in projected coordinates against every segment of the border, so its cost
// grows with the border's length.
bool MStlGrowBorderWithIntersectionTest::CrossesBorderPlain(const MStlPoint* a, const MStlPoint* b)
{
    double ua[2], ub[2];
    Project(a, ua);
    Project(b, ub);
    // Exact comparison works because OnPointCreated fills border points through the same
    // projection, which gives equal doubles for the same mesh point.
    auto same = [](const Point* x, const double uv[2]) { return x->x == uv[0] && x->y == uv[1]; };
    for (const Contour* c = head; c; c = c->next) {
        const Point* x = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, x = NextOf(x)) {
            const Point* y = NextOf(x);
            if (same(x, ua) || same(x, ub) || same(y, ua) || same(y, ub))
                continue;
            if (SegmentsCross<double>(ua[0], ua[1], ub[0], ub[1], x->x, x->y, y->x, y->y))
                return true;
        }
    }
    return false;
}

bool MStlGrowBorderWithIntersectionTest::SegmentCrossesBorder(const MStlPoint* a, const MStlPoint* b)
{
    return m_sweep ? CrossesBorderSweep(a, b) : CrossesBorderPlain(a, b);
}

// Measures the turn at a, coming from b and leaving for c, on a scale from 0 to 4 that grows with
// the angle and needs no inverse cosine. Coming from (0, 0) to (1, 0), going on to (1, -1) gives
// 1, straight on to (2, 0) gives 2 and to (1, 1) gives 3. A leg of zero length gives 0.
double MStlGrowBorderWithIntersectionTest::Turn(const double a[2], const double b[2], const double c[2])
{
    const double d1u = a[0] - b[0], d1v = a[1] - b[1];
    const double d2u = c[0] - a[0], d2v = c[1] - a[1];
    const double l1 = std::sqrt(d1u * d1u + d1v * d1v);
    const double l2 = std::sqrt(d2u * d2u + d2v * d2v);
    if (l1 == 0 || l2 == 0)
        return 0;
    const double cosine = (d1u * d2u + d1v * d2v) / (l1 * l2);
    const double cross = d2u * d1v - d2v * d1u;
    return cross >= 0 ? 1 + cosine : 3 - cosine;
}

// Adds the geometric tests to the base search. A refusal leaves the edge open, as the tests may
// pass once the border around it has changed.
bool MStlGrowBorderWithIntersectionTest::FindCandidate()
{
    if (!MStlGrowBorder::FindCandidate())
        return false;
    if (m_testMode == TEST_OFF || Guards())
        return true;
    m_case = CASE_REFUSED;
    return false;
}

// Checks the case just found before anything is changed. At each corner that gets a new edge, the
// turn with the new edge must be strictly greater than the turn with the old one, so equal turns
// refuse. Crossing tests come last, as they may have to go through many edges.
bool MStlGrowBorderWithIntersectionTest::Guards()
{
    Point* p = m_currentPoint;
    Point* q = NextOf(p);
    Point* n = NextOf(q);
    Point* m = PreviousOf(p);
    using UV = std::array<double, 2>;
    auto uv = [](const Point* x) { return UV{x->x, x->y}; };
    auto T = [](const UV& a, const UV& b, const UV& c) { return Turn(a.data(), b.data(), c.data()); };
    const bool crossing = m_testMode == TEST_TURN_AND_CROSSING;
    switch (m_case) {
    case CASE_NEW_POINT: {
        UV r;
        // R has no border point yet, so its coordinates are projected here; the other points carry
        // theirs.
        Project(m_thirdPoint, r.data());
        if (!(T(uv(p), uv(m), r) > T(uv(p), uv(m), uv(q))))
            return false;
        if (!(T(uv(q), r, uv(n)) > T(uv(q), uv(p), uv(n))))
            return false;
        return !crossing || (!SegmentCrossesBorder(At(p), m_thirdPoint) && !SegmentCrossesBorder(m_thirdPoint, At(q)));
    }
    // The one new edge runs from P to N, so the corners at P and N are compared.
    case CASE_REMOVE_NEXT: {
        Point* n2 = NextOf(n);
        if (!(T(uv(p), uv(m), uv(n)) > T(uv(p), uv(m), uv(q))))
            return false;
        if (!(T(uv(n), uv(p), uv(n2)) > T(uv(n), uv(q), uv(n2))))
            return false;
        return !crossing || !SegmentCrossesBorder(At(p), At(n));
    }
    // The one new edge runs from M to Q, so the corners at M and Q are compared.
    case CASE_REMOVE_START: {
        Point* m2 = PreviousOf(m);
        if (!(T(uv(m), uv(m2), uv(q)) > T(uv(m), uv(m2), uv(p))))
            return false;
        if (!(T(uv(q), uv(m), uv(n)) > T(uv(q), uv(p), uv(n))))
            return false;
        return !crossing || !SegmentCrossesBorder(At(m), At(q));
    }
    case CASE_SPLIT:
    case CASE_MERGE: {
        Point* f = m_foundPoint;
        Point* fBefore = PreviousOf(f);
        Point* fAfter = NextOf(f);
        // With several border points on R the corner at F is just one of those there, and the
        // comparisons below would not cover the others.
        if (m_thirdPoint->state > 1)
            return false;
        if (!(T(uv(p), uv(m), uv(f)) > T(uv(p), uv(m), uv(q))))
            return false;
        if (!(T(uv(q), uv(f), uv(n)) > T(uv(q), uv(p), uv(n))))
            return false;
        // Seen from F, both P and Q must lie beyond F's outgoing edge, on the same side that the
        // other corner tests ask for.
        if (!(T(uv(f), uv(fBefore), uv(p)) > T(uv(f), uv(fBefore), uv(fAfter))))
            return false;
        if (!(T(uv(f), uv(fBefore), uv(q)) > T(uv(f), uv(fBefore), uv(fAfter))))
            return false;
        return !crossing || (!SegmentCrossesBorder(At(p), m_thirdPoint) && !SegmentCrossesBorder(m_thirdPoint, At(q)));
    }
    // Closing a ring adds no edge, so there is nothing to compare.
    default:
        return true;
    }
}
