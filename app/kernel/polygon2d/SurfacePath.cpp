/*
 * Traces a plane across a mesh, stepping between vertices and edge points through the triangles
 * around them. SearchSurfacePath prepares the end plane and direction, hands the start to
 * PathSearch and lets SnapPathEnd settle the last element. Inside PathSearch a stack of frames
 * stands for nested walks: Advance extends one until it ends or forks, Run tries the fork's
 * candidates as new frames, and TakeBranch keeps the best result. The frames share one visited set
 * that compares mesh addresses, not positions, so points and triangles must stay in place during a
 * search.
 */
#include "kernel/polygon2d/SurfacePath.h"
#include <cmath>
#include <functional>
#include <set>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/geometry/predicates/PointTriangleDistance.h"

namespace {

// A walk fails once its length passes its limit, so this must lie above the length of any real
// path.
constexpr double NO_LIMIT = 1.0248189854026301e18;
// TakeBranch drops failed branches and a Best starts out as failed, so the first branch kept wins
// by its code and this start value does not decide.
constexpr double NO_BRANCH_LENGTH = 619925130.0;

MMPoint3d<double> PositionOf(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

double PlaneValue(const MMPlaneEquation& plane, const MMPoint3d<double>& p)
{
    return DotProduct(plane.normal, p) + plane.offset;
}

// Wrapping the index lets an edge be written as corners edge and edge + 1: edge 2 runs from corner
// 2 to corner 3 % 3 = 0.
MStlPoint* Corner(const MStlTriangle* t, int k)
{
    return t->points[k % 3];
}

// The edge's corners, lower address first.
std::pair<const void*, const void*> EdgeKey(const MSurfacePathElement& e)
{
    // The two triangles beside an edge may number it differently, yet both yield this same pair,
    // so points stored with either triangle compare as one. std::less is used because a plain < on
    // unrelated pointers has no guaranteed order.
    const void* a = Corner(e.triangle, e.edge);
    const void* b = Corner(e.triangle, e.edge + 1);
    return std::less<const void*>()(b, a) ? std::make_pair(b, a) : std::make_pair(a, b);
}

// Accepts null, so the result of Neighbour can be passed in unchecked.
bool HasCorner(const MStlTriangle* t, const MStlPoint* p)
{
    return t && t->CornerOf(p) >= 0;
}

// The element needs a triangle of its own; callers allow for a null result.
MStlTriangle* Neighbour(const MSurfacePathElement& e)
{
    return e.triangle->GetNeighbourAcrossEdge(e.edge, false);
}

} // namespace

MSurfacePathElement MSurfacePathElement::AtVertex(MStlPoint* p)
{
    MSurfacePathElement e;
    e.kind = SURFACE_PATH_AT_VERTEX;
    e.reference = p;
    e.position = PositionOf(p);
    return e;
}

// Expects the smaller corner first, so (2, 0) yields -1; SnapPathEnd sorts its pair before asking.
int EdgeNumberOfCorners(int i, int j)
{
    if (i == 0 && j == 1)
        return 0;
    if (i == 1 && j == 2)
        return 1;
    if (i == 0 && j == 2)
        return 2;
    return -1;
}

// Advance uses this to spot that the end is one step away. Elements of kind free or none fit no
// case and give null. Two equal vertices also give null although `samePlace` becomes true, so
// equality has to be asked for separately.
MStlTriangle* SurfacePathCommonEdge(const MSurfacePathElement& a, const MSurfacePathElement& b, bool* samePlace)
{
    bool same = false;
    MStlTriangle* common = nullptr;
    const int ka = a.kind, kb = b.kind;
    const auto onEdgeOrInside = [](int k) { return k == SURFACE_PATH_ON_EDGE || k == SURFACE_PATH_IN_TRIANGLE; };
    if (ka == SURFACE_PATH_AT_VERTEX && kb == SURFACE_PATH_AT_VERTEX) {
        if (a.reference == b.reference) {
            same = true;
        } else {
            MStlTriangle* t = nullptr;
            MStlPoint* third = nullptr;
            if (GetEdgeTriangles(a.Vertex(), b.Vertex(), t, third, false) > 0)
                common = t;
        }
    } else if (onEdgeOrInside(ka) && onEdgeOrInside(kb) && a.triangle && b.triangle) {
        if (ka == SURFACE_PATH_ON_EDGE && kb == SURFACE_PATH_ON_EDGE) {
            if (a.triangle == b.triangle) {
                common = a.triangle;
                // Two points on one edge count as the same place however far apart they lie.
                same = a.edge == b.edge;
            } else if (Neighbour(a) == b.triangle) {
                common = b.triangle;
                same = EdgeKey(a) == EdgeKey(b);
            } else if (Neighbour(b) == a.triangle) {
                common = a.triangle;
                same = EdgeKey(a) == EdgeKey(b);
            }
        } else if (ka == SURFACE_PATH_ON_EDGE || kb == SURFACE_PATH_ON_EDGE) {
            const MSurfacePathElement& e = ka == SURFACE_PATH_ON_EDGE ? a : b;
            const MSurfacePathElement& in = ka == SURFACE_PATH_ON_EDGE ? b : a;
            // An edge point belongs to both triangles beside its edge, so the inner point may lie
            // in either.
            if (e.triangle == in.triangle || Neighbour(e) == in.triangle)
                common = in.triangle;
        } else {
            if (a.triangle == b.triangle) {
                common = a.triangle;
                same = true;
            } else {
                for (int k = 0; k < 3 && !common; ++k)
                    if (a.triangle->GetNeighbourAcrossEdge(k, false) == b.triangle)
                        common = a.triangle;
            }
        }
    } else if ((ka == SURFACE_PATH_AT_VERTEX && onEdgeOrInside(kb)) ||
               (kb == SURFACE_PATH_AT_VERTEX && onEdgeOrInside(ka))) {
        const MSurfacePathElement& v = ka == SURFACE_PATH_AT_VERTEX ? a : b;
        const MSurfacePathElement& o = ka == SURFACE_PATH_AT_VERTEX ? b : a;
        if (o.triangle && HasCorner(o.triangle, v.Vertex()))
            common = o.triangle;
        else if (o.triangle && o.kind == SURFACE_PATH_ON_EDGE) {
            // The vertex may be the corner opposite the edge in the other triangle.
            MStlTriangle* n = Neighbour(o);
            if (HasCorner(n, v.Vertex()))
                common = n;
        }
    }
    if (samePlace)
        *samePlace = same;
    return common;
}

// Compares places on the mesh, not coordinates. Free points without a reference are equal to each
// other, while a point of kind in-triangle whose triangle is null equals nothing, not even itself.
bool SurfacePathElementsEqual(const MSurfacePathElement& a, const MSurfacePathElement& b)
{
    if (a.kind == SURFACE_PATH_AT_VERTEX || a.kind == SURFACE_PATH_FREE || b.kind == SURFACE_PATH_AT_VERTEX ||
        b.kind == SURFACE_PATH_FREE)
        return a.kind == b.kind && a.reference == b.reference;
    if (a.kind == SURFACE_PATH_NONE || b.kind == SURFACE_PATH_NONE)
        return a.kind == b.kind;
    if (a.kind == SURFACE_PATH_IN_TRIANGLE || b.kind == SURFACE_PATH_IN_TRIANGLE)
        return a.kind == b.kind && a.triangle && a.triangle == b.triangle;
    bool same = false;
    SurfacePathCommonEdge(a, b, &same);
    return same;
}

// The visited set treats two elements as one when neither comes before the other. Positions
// therefore stay out of the comparison, and a second visit to an edge is recognised even at
// slightly different coordinates.
bool SurfacePathElementLess(const MSurfacePathElement& a, const MSurfacePathElement& b)
{
    // Vertices, free points, points in triangles, points on edges, then anything else.
    const auto rank = [](int32_t kind) {
        switch (kind) {
        case SURFACE_PATH_AT_VERTEX:
            return 0;
        case SURFACE_PATH_FREE:
            return 1;
        case SURFACE_PATH_IN_TRIANGLE:
            return 2;
        case SURFACE_PATH_ON_EDGE:
            return 3;
        default:
            return 4;
        }
    };
    const int ra = rank(a.kind), rb = rank(b.kind);
    if (ra != rb)
        return ra < rb;
    const std::less<const void*> before;
    switch (a.kind) {
    case SURFACE_PATH_AT_VERTEX:
    case SURFACE_PATH_FREE:
        return before(a.reference, b.reference);
    case SURFACE_PATH_IN_TRIANGLE:
        return before(a.triangle, b.triangle);
    case SURFACE_PATH_ON_EDGE: {
        const auto ea = EdgeKey(a), eb = EdgeKey(b);
        if (ea.first != eb.first)
            return before(ea.first, eb.first);
        return before(ea.second, eb.second);
    }
    default:
        return false;
    }
}

// For a vertex or an edge the stored position is ignored and computed from the mesh; other kinds
// return it as given. The intersection uses the whole line of the edge, so the result falls
// between the corners when they lie on opposite sides of the plane, as CollectCrossings ensures.
MMPoint3d<double> SurfacePathElementPosition(const MSurfacePathElement& e, const MMPlaneEquation& plane)
{
    if (e.kind == SURFACE_PATH_AT_VERTEX)
        return PositionOf(e.Vertex());
    if (e.kind == SURFACE_PATH_ON_EDGE && e.triangle) {
        const MMPoint3d<double> a = PositionOf(Corner(e.triangle, e.edge));
        const MMPoint3d<double> b = PositionOf(Corner(e.triangle, e.edge + 1));
        double t = 0;
        MMPoint3d<double> p;
        IntersectPlaneLine(plane, t, p, a, b - a);
        return p;
    }
    return e.position;
}

namespace {

struct ElementLess {
    bool operator()(const MSurfacePathElement& a, const MSurfacePathElement& b) const
    {
        return SurfacePathElementLess(a, b);
    }
};

// Depth-first search with a stack of its own. The top frame is either still walking or, once
// forked, receives the results of its branches one at a time. Run clears the frames but not the
// visited set, where the root walk's entries remain.
class PathSearch {
public:
    explicit PathSearch(MSurfacePathParameters& params) : m_params(params) {}

    // One walk from the start (already in the path and the visited set) with its branches.
    int Run(std::vector<MSurfacePathElement>& path)
    {
        m_frames.clear();
        Push(m_params.startElement, NO_LIMIT);
        int code = 0;
        double length = 0;
        std::vector<MSurfacePathElement> walked;
        size_t mark = 0;
        bool returned = false;
        // Each pass first books the child that just finished, then advances the top frame, starts
        // its next branch or closes it. `length`, `walked` and `mark` carry a popped child's
        // result over to its parent in the following pass; after the root is popped they hold the
        // final walk.
        while (!m_frames.empty()) {
            const size_t top = m_frames.size() - 1;
            if (returned) {
                returned = false;
                // The finished child's entries must go before its sibling starts, or the sibling
                // would find that branch's elements blocked.
                Undo(mark);
                TakeBranch(m_frames[top], code, length, walked);
            }
            // A forked frame already has its candidates and goes straight on to them.
            if (!m_frames[top].branching) {
                if (Advance(m_frames[top], code)) {
                    Pop(length, walked, mark);
                    returned = true;
                    continue;
                }
            }
            Frame& f = m_frames[top];
            if (f.next < f.candidates.size()) {
                // Copied because Push may grow the frame stack and leave `f` dangling; for the
                // same reason `trying` is stored before Push and `f` is not touched after it.
                const MSurfacePathElement candidate = f.candidates[f.next++];
                if (CloseToEnd(f.current, candidate)) {
                    // This candidate needs no walk of its own: it settles the fork as reached, and
                    // moving `next` to the end leaves the remaining candidates untried.
                    f.best = {candidate, {}, SURFACE_PATH_REACHED, Distance(f.current, candidate), true};
                    f.next = f.candidates.size();
                    continue;
                }
                f.trying = candidate;
                // Once a branch has reached the end, later ones may grow to ten times its length
                // before they give up: with a best of 50, a walk fails past 500. The step from the
                // fork to the candidate is not counted in that walk.
                const double limit = f.best.code == SURFACE_PATH_REACHED ? 10 * f.best.length : NO_LIMIT;
                Push(candidate, limit);
                continue;
            }
            // Every branch tried.
            if (f.best.found) {
                // The branch's path begins after its candidate, so the candidate goes in first;
                // the best length already includes the step to it.
                f.path.push_back(f.best.candidate);
                f.path.insert(f.path.end(), f.best.path.begin(), f.best.path.end());
                f.length += f.best.length;
                code = f.best.code;
            } else {
                code = SURFACE_PATH_FAILED;
            }
            Pop(length, walked, mark);
            returned = true;
        }
        path.insert(path.end(), walked.begin(), walked.end());
        return code;
    }

    // Logs just the new entries. An element that an outer walk had visited is not logged again, so
    // undoing the inner walk cannot release it too early.
    void Visit(const MSurfacePathElement& e)
    {
        const auto [it, inserted] = m_visited.insert(e);
        if (inserted)
            m_log.push_back(it);
    }

private:
    struct Best {
        MSurfacePathElement candidate;
        std::vector<MSurfacePathElement> path;
        int code = SURFACE_PATH_FAILED;
        double length = NO_BRANCH_LENGTH;
        bool found = false;
    };
    // State of one walk. `path` and `length` cover what was added after `start`, `mark` is the
    // size of the visit log before the walk began, and `candidates`, `next`, `trying` and `best`
    // matter once `branching` is set.
    struct Frame {
        MSurfacePathElement start;
        MSurfacePathElement current;
        double limit = NO_LIMIT;
        double length = 0;
        std::vector<MSurfacePathElement> path;
        size_t mark = 0;
        bool branching = false;
        std::vector<MSurfacePathElement> candidates;
        size_t next = 0;
        MSurfacePathElement trying;
        Best best;
    };

    // The mark is taken before the start is visited, so undoing the walk also releases its start
    // unless an outer walk had marked it. Fork candidates are marked that way and stay blocked
    // while their siblings are walked.
    void Push(const MSurfacePathElement& start, double limit)
    {
        Frame f;
        f.start = f.current = start;
        f.limit = limit;
        f.mark = m_log.size();
        m_frames.push_back(std::move(f));
        Visit(start);
    }
    void Pop(double& length, std::vector<MSurfacePathElement>& walked, size_t& mark)
    {
        Frame& f = m_frames.back();
        length = f.length;
        walked = std::move(f.path);
        mark = f.mark;
        m_frames.pop_back();
    }
    // Takes back visits, newest first, until the log has `mark` entries. The logged iterators stay
    // valid because a std::set does not move its elements on other insertions and erasures.
    void Undo(size_t mark)
    {
        while (m_log.size() > mark) {
            m_visited.erase(m_log.back());
            m_log.pop_back();
        }
    }
    // A finished sub-walk of the branch being tried.
    void TakeBranch(Frame& f, int code, double length, std::vector<MSurfacePathElement>& walked)
    {
        if (code == SURFACE_PATH_FAILED)
            return;
        // The child measured from its own start, so the step from the fork is added here.
        const double branchLength = length + Distance(f.current, f.trying);
        // The code counts before the length: reaching the end over 900 beats getting stuck after
        // 10, and a second branch that reaches it over 700 replaces the 900.
        if (code > f.best.code || (branchLength < f.best.length && code >= f.best.code))
            f.best = {f.trying, std::move(walked), code, branchLength, true};
    }

    static double Distance(const MSurfacePathElement& a, const MSurfacePathElement& b)
    {
        return a.position.Distance(b.position);
    }

    bool OwnedTriangle(const MStlTriangle* t) const
    {
        return !m_params.restrictToOwner || t->owner == m_params.restrictToOwner;
    }

    // The crossings of the plane with one triangle's corners and edges.
    void CollectCrossings(MStlTriangle* t, std::vector<MSurfacePathElement>& out,
                          std::vector<const MStlPoint*>& gatheredVertices) const
    {
        const double tol = m_params.onSurfaceTolerance;
        double v[3];
        bool on[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = PlaneValue(m_params.plane, PositionOf(t->points[k]));
            on[k] = std::fabs(v[k]) < tol;
        }
        // The plane meets a triangle lying flat in it as an area, not a line, so such a triangle
        // offers no step.
        if (on[0] && on[1] && on[2])
            return;
        for (int k = 0; k < 3; ++k) {
            if (!on[k])
                continue;
            MStlPoint* p = t->points[k];
            // Triangles around one place share corners, and `gatheredVertices` runs through all
            // calls of one Gather so that a corner is offered once. A duplicate would make a plain
            // step look like a fork.
            bool seen = false;
            for (const MStlPoint* g : gatheredVertices)
                seen = seen || g == p;
            if (seen)
                continue;
            gatheredVertices.push_back(p);
            out.push_back(MSurfacePathElement::AtVertex(p));
        }
        for (int k = 0; k < 3; ++k) {
            const double a = v[k], b = v[(k + 1) % 3];
            // Both corners must be clear of the tolerance, so a corner reported above as on the
            // plane does not also yield an edge point beside it. With a tolerance of 100, values
            // of 150 and -200 cross (product -30000), while 80 and -200 do not.
            if (a * b < -tol && std::fabs(a) > tol && std::fabs(b) > tol) {
                MSurfacePathElement e;
                e.kind = SURFACE_PATH_ON_EDGE;
                e.triangle = t;
                e.edge = k;
                e.position = SurfacePathElementPosition(e, m_params.plane);
                out.push_back(e);
            }
        }
    }

    // Offers the crossings of the triangles touching the current element. The current place may be
    // among them, and Advance drops it. A vertex without a fan offers nothing, nor does a free
    // point.
    void Gather(const MSurfacePathElement& current, std::vector<MSurfacePathElement>& out) const
    {
        std::vector<const MStlPoint*> vertices;
        switch (current.kind) {
        case SURFACE_PATH_AT_VERTEX: {
            const MStlPoint* p = current.Vertex();
            for (uint32_t i = 0; p->fan && i < p->fanCount; ++i)
                if (OwnedTriangle(p->fan[i]))
                    CollectCrossings(p->fan[i], out, vertices);
            break;
        }
        case SURFACE_PATH_ON_EDGE:
            if (OwnedTriangle(current.triangle))
                CollectCrossings(current.triangle, out, vertices);
            if (MStlTriangle* n = Neighbour(current); n && OwnedTriangle(n))
                CollectCrossings(n, out, vertices);
            break;
        case SURFACE_PATH_IN_TRIANGLE:
            if (current.triangle)
                CollectCrossings(current.triangle, out, vertices);
            break;
        default:
            break;
        }
    }

    // Tells whether a step arrives at the end or passes it closely. The second test catches steps
    // that jump over the end: they must change sides of the end plane and cut it within
    // `deviationLimit` of the end position.
    bool CloseToEnd(const MSurfacePathElement& current, const MSurfacePathElement& candidate) const
    {
        const MMPoint3d<double>& end = m_params.endElement.position;
        const double tol = m_params.onSurfaceTolerance;
        if (candidate.position.Distance(end) < tol)
            return true;
        const double a = PlaneValue(m_params.endPlane, current.position);
        const double b = PlaneValue(m_params.endPlane, candidate.position);
        // The negated form also turns away a NaN product.
        if (!(a * b < -tol))
            return false;
        double t = 0;
        MMPoint3d<double> x;
        if (!IntersectPlaneLine(m_params.endPlane, t, x, current.position, candidate.position - current.position))
            return false;
        return x.Distance(end) < m_params.deviationLimit;
    }

    bool Visited(const MSurfacePathElement& e) const { return m_visited.count(e) != 0; }

    // Steps of a walk until it returns (true, with its code) or forks (false).
    bool Advance(Frame& f, int& code)
    {
        const MSurfacePathElement& end = m_params.endElement;
        for (;;) {
            // Checked before any step, so a start already beside the end adds just the end. The
            // equality test is needed as well, since the shared-triangle query gives null for one
            // and the same vertex.
            if (SurfacePathCommonEdge(f.current, end, nullptr) || SurfacePathElementsEqual(f.current, end)) {
                f.path.push_back(end);
                Visit(end);
                f.length += Distance(f.current, end);
                code = f.length > f.limit ? SURFACE_PATH_FAILED : SURFACE_PATH_REACHED;
                return true;
            }
            std::vector<MSurfacePathElement> gathered;
            Gather(f.current, gathered);
            std::vector<MSurfacePathElement> candidates;
            size_t count = 0;
            for (const MSurfacePathElement& c : gathered) {
                if (SurfacePathElementsEqual(c, f.current))
                    continue;
                ++count;
                if (!Visited(c))
                    candidates.push_back(c);
            }
            if (candidates.empty()) {
                // `count` includes visited elements: a single way on that is already used gives
                // stuck, while none at all or several used ones give came back.
                code = count == 1 ? SURFACE_PATH_STUCK : SURFACE_PATH_CAME_BACK;
                return true;
            }
            if (candidates.size() > 1) {
                // Candidates ahead go to the front, each before those moved earlier.
                std::vector<MSurfacePathElement> ahead, rest;
                // With A ahead, B behind and C ahead, `ahead` holds A, C and is read backwards, so
                // Run tries C, A, B. A candidate at a right angle to the direction goes with those
                // behind.
                for (const MSurfacePathElement& c : candidates) {
                    if (DotProduct(c.position - f.current.position, m_params.mainDirection) > 0)
                        ahead.push_back(c);
                    else
                        rest.push_back(c);
                }
                f.candidates.assign(ahead.rbegin(), ahead.rend());
                f.candidates.insert(f.candidates.end(), rest.begin(), rest.end());
                // Marking the candidates before the first is walked keeps a branch from running
                // through the start of another. The marks are logged after this frame's `mark`, so
                // they go when the frame itself is undone.
                for (const MSurfacePathElement& c : f.candidates)
                    Visit(c);
                f.next = 0;
                f.branching = true;
                return false;
            }
            const MSurfacePathElement c = candidates.front();
            if (SurfacePathElementsEqual(c, m_params.startElement) || SurfacePathElementsEqual(c, f.start)) {
                code = SURFACE_PATH_CAME_BACK;
                return true;
            }
            f.path.push_back(c);
            Visit(c);
            f.length += Distance(f.current, c);
            if (f.length > f.limit) {
                code = SURFACE_PATH_FAILED;
                return true;
            }
            // The element just added stays last in the path, where SnapPathEnd later moves it to
            // the end position.
            if (CloseToEnd(f.current, c)) {
                code = SURFACE_PATH_REACHED;
                return true;
            }
            f.current = c;
        }
    }

    MSurfacePathParameters& m_params;
    // Elements that the walks now on the stack have visited or offered at a fork.
    std::set<MSurfacePathElement, ElementLess> m_visited;
    // Iterators into `m_visited` in order of insertion; its size at a given moment serves as a
    // frame's mark.
    std::vector<std::set<MSurfacePathElement, ElementLess>::iterator> m_log;
    std::vector<Frame> m_frames;
};

} // namespace

// Expects the last step to stop at the target or to cross the end plane; otherwise it returns
// false, and SearchSurfacePath lowers the code to stuck. Paths of fewer than two elements pass
// unchanged. The last element is replaced in place, so the path keeps its length.
bool SnapPathEnd(const MSurfacePathParameters& params, std::vector<MSurfacePathElement>& path)
{
    if (path.size() < 2)
        return true;
    MSurfacePathElement& last = path.back();
    const MSurfacePathElement& before = path[path.size() - 2];
    const MMPoint3d<double> target = params.endElement.position;
    const double tol = params.onSurfaceTolerance;
    if (last.position.Distance(target) < tol)
        return true;
    if (!(PlaneValue(params.endPlane, before.position) * PlaneValue(params.endPlane, last.position) < -tol))
        return false;
    if (before.kind == SURFACE_PATH_AT_VERTEX && last.kind == SURFACE_PATH_AT_VERTEX) {
        MStlTriangle* t = nullptr;
        MStlPoint* third = nullptr;
        if (GetEdgeTriangles(before.Vertex(), last.Vertex(), t, third, false) <= 0 || !t)
            return false;
        // A step between two vertices runs along their edge, so the end becomes a point of that
        // edge in place of the far vertex.
        const int i = t->CornerOf(before.Vertex()), j = t->CornerOf(last.Vertex());
        MSurfacePathElement e;
        e.kind = SURFACE_PATH_ON_EDGE;
        e.triangle = t;
        e.edge = EdgeNumberOfCorners(std::min(i, j), std::max(i, j));
        e.position = target;
        last = e;
        return true;
    }
    MStlTriangle* t = SurfacePathCommonEdge(before, last, nullptr);
    if (!t)
        return false;
    MSurfacePathElement snapped;
    snapped.kind = SURFACE_PATH_IN_TRIANGLE;
    snapped.triangle = t;
    snapped.position = target;
    const double limit = params.deviationLimit;
    double nearest = 0;
    int nearestEdge = -1;
    for (int k = 0; k < 3; ++k) {
        const MMPoint3d<double> corner = PositionOf(t->points[k]);
        // Corners take precedence: the first one within the limit, in corner order, is used even
        // though an edge may be nearer.
        if (target.Distance(corner) < limit) {
            last = MSurfacePathElement::AtVertex(t->points[k]);
            return true;
        }
        const double d2 = GetPointSegmentDistance2(corner, target, PositionOf(Corner(t, k + 1)));
        if (nearestEdge < 0 || d2 < nearest) {
            nearest = d2;
            nearestEdge = k;
        }
    }
    // The edge distances were compared squared, but the limit is a plain length: with a limit of
    // 1000, a value of 640000 gives 800 and puts the end on the edge. Otherwise `snapped` stays a
    // point inside the triangle at the target itself.
    if (nearestEdge >= 0 && std::sqrt(nearest) < limit) {
        snapped.kind = SURFACE_PATH_ON_EDGE;
        snapped.edge = nearestEdge;
        GetClosestPointOnSegment(target, PositionOf(Corner(t, nearestEdge)), PositionOf(Corner(t, nearestEdge + 1)),
                                 snapped.position);
    }
    last = snapped;
    return true;
}

// Changes the caller's `params`: the end plane, the main direction and the positions of vertex and
// edge elements are filled in. `path` is cleared and begins with the start element, also when the
// search fails.
int SearchSurfacePath(MSurfacePathParameters& params, std::vector<MSurfacePathElement>& path)
{
    // Positions come first because the direction and the end plane are derived from them.
    for (MSurfacePathElement* e : {&params.startElement, &params.endElement})
        if (e->kind == SURFACE_PATH_AT_VERTEX || e->kind == SURFACE_PATH_ON_EDGE)
            e->position = SurfacePathElementPosition(*e, params.plane);
    const MMPoint3d<double> direction = params.endElement.position - params.startElement.position;
    // Left at full length, as the walk uses just the sign of its dot product.
    params.mainDirection = direction;
    const double point[3] = {params.endElement.position.x, params.endElement.position.y, params.endElement.position.z};
    const double normal[3] = {direction.x, direction.y, direction.z};
    MakePlaneFromPointAndNormal(params.endPlane, point, normal);

    MStlBase* mesh = nullptr;
    if (params.startElement.kind == SURFACE_PATH_AT_VERTEX)
        mesh = params.startElement.Vertex()->GetMesh();
    else if (params.startElement.triangle)
        mesh = params.startElement.triangle->GetMesh();
    // Gather steps around a vertex through its fan, so this object is made before the walk and
    // lives until the function returns. The mesh is taken from the start element and is null when
    // that has neither vertex nor triangle.
    MStlFansForWalk fans(mesh);

    path.clear();
    path.push_back(params.startElement);
    PathSearch search(params);
    int code = search.Run(path);
    // A walk can end with another code without having added anything, and the start alone is no
    // path.
    if (code == SURFACE_PATH_FAILED || path.size() == 1)
        return SURFACE_PATH_FAILED;
    if (code == SURFACE_PATH_REACHED && !SnapPathEnd(params, path))
        code = SURFACE_PATH_STUCK;
    // Snapping can turn the last element into the vertex or edge of the one before it, and Advance
    // appends the end even when it already stands there. Such a doubled element is dropped, and at
    // least two remain.
    if (path.size() > 2) {
        const MSurfacePathElement& a = path[path.size() - 1];
        const MSurfacePathElement& b = path[path.size() - 2];
        if (SurfacePathElementsEqual(a, b) && a.position.Distance(b.position) < params.deviationLimit)
            path.pop_back();
    }
    return code;
}
