/*
 * Cuts one triangle of a planar graph along its constraints and emits the pieces. Run adds the
 * triangle's sides to the cuts, records where they meet and splits them so that they meet only at
 * their ends; then it adds diagonals until each face has one lower and one upper chain, and
 * triangulates the faces. The steps share m_links, the constraints grouped by end point, and
 * m_linksCurrent tells whether it still matches the list. With m_out set, results wait in a
 * private output until MrtHandOverTriangulation enters them in the shared context; otherwise they
 * go there directly.
 */
#include "kernel/boolean/arrangement/MrtConstraintTriangulator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>

#include "kernel/mesh/containers/MPrefetchForWrite.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/boolean/arrangement/MrtConstructions.h"
#include "kernel/boolean/arrangement/MrtCoplanarPair.h"
#include "kernel/boolean/arrangement/MrtIntersectionContext.h"
#include "kernel/boolean/arrangement/MrtPlanarGraph.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/boolean/numbers/MrtRationalStl.h"
#include "kernel/boolean/arrangement/MrtTrianglePair.h"

namespace {

// The serial of the first end fills the upper 32 bits: ends with serials 2 and 5 give 2 * 2^32 +
// 5. The reversed pair has another key, so equal constraints are found only if they run the same
// way.
uint64_t EndsKey(const mrt_constraint& c)
{
    return uint64_t(c.first->point->GetSerial()) << 32 | c.second->point->GetSerial();
}

bool HasGenerator(const mrt_constraint& c)
{
    return c.generator && !c.IsCopy();
}

// Later fields of a duplicate override those of the constraint kept for it.
void Absorb(mrt_constraint& kept, const mrt_constraint& duplicate)
{
    // Side code and intersection edge are overwritten when the duplicate has one, whereas the
    // on-cut flag is only ever added.
    if (duplicate.GetSideCode())
        kept.SetSideCode(duplicate.GetSideCode());
    if (duplicate.IsOnCut())
        kept.flags |= MRT_CONSTRAINT_ON_CUT;
    if (duplicate.intersectionEdge)
        kept.intersectionEdge = duplicate.intersectionEdge;
}

} // namespace

// The coincident graphs of the current graph by the boxes of their triangles in its
// projection, on a grid of cells over its triangle's box: a diagonal goes only to the graphs
// whose box holds both its ends, not to every coplanar partner (a coarse face under a fine
// grid has thousands).
class MrtConstraintTriangulator::PartnerIndex {
public:
    // Files the boxes by cell with a counting sort: one pass counts, running sums turn the counts
    // into offsets, and a second pass writes the box numbers. The boxes are visited in ascending
    // order, so each cell lists its graphs in the order of the coincident list.
    void Build(const MrtPlanarGraph& g)
    {
        m_graphs.clear();
        m_boxes.clear();
        const int u = g.U(), v = g.V();
        auto box = [u, v](const MStlTriangle& t) {
            std::array<double, 4> b = {INFINITY, -INFINITY, INFINITY, -INFINITY};
            for (const MStlPoint* p : t.points) {
                const double pu = MrtCoordinate(*p, u), pv = MrtCoordinate(*p, v);
                b = {std::min(b[0], pu), std::max(b[1], pu), std::min(b[2], pv), std::max(b[3], pv)};
            }
            return b;
        };
        const std::array<double, 4> own = box(*g.GetTriangle());
        for (MrtPlanarGraph* other : g.GetCoincidentGraphs()) {
            if (other == &g)
                continue;
            std::array<double, 4> b = box(*other->GetTriangle());
            // Only the part over this triangle matters; one unit more against rounding.
            b = {std::max(b[0], own[0]) - 1, std::min(b[1], own[1]) + 1, std::max(b[2], own[2]) - 1,
                 std::min(b[3], own[3]) + 1};
            if (b[0] > b[1] || b[2] > b[3])
                continue;
            m_graphs.push_back(other);
            m_boxes.push_back(b);
        }
        // About one cell per graph: 10 graphs give ceil(3.16) = 4 and so a grid of 4 by 4. The cap
        // of 256 limits the table to 65536 cells.
        const double side = std::ceil(std::sqrt(double(std::max<size_t>(m_graphs.size(), 1))));
        m_n = int(std::min(side, 256.0));
        m_u0 = own[0];
        m_v0 = own[2];
        // The extent counts as one at least, so that Cell never divides by zero.
        m_du = std::max(own[1] - own[0], 1.0) / m_n;
        m_dv = std::max(own[3] - own[2], 1.0) / m_n;
        std::vector<uint32_t> count(size_t(m_n) * m_n + 1, 0);
        auto cells = [this](const std::array<double, 4>& b, auto&& f) {
            const int i0 = Cell(b[0], m_u0, m_du), i1 = Cell(b[1], m_u0, m_du);
            const int j0 = Cell(b[2], m_v0, m_dv), j1 = Cell(b[3], m_v0, m_dv);
            for (int i = i0; i <= i1; ++i) {
                for (int j = j0; j <= j1; ++j)
                    f(size_t(i) * m_n + j);
            }
        };
        for (const auto& b : m_boxes)
            cells(b, [&count](size_t c) { ++count[c + 1]; });
        for (size_t c = 1; c < count.size(); ++c)
            count[c] += count[c - 1];
        // The offsets are copied first, because count serves as the write position below and moves
        // on with every item.
        m_start = count;
        m_items.assign(count.back(), 0);
        for (uint32_t k = 0; k < m_boxes.size(); ++k)
            cells(m_boxes[k], [&](size_t c) { m_items[count[c]++] = k; });
    }

    // f(graph) for every graph whose box may hold both points, in the coincident list's order.
    template <class F>
    void ForCandidates(const MrtRationalStlPoint& a, const MrtRationalStlPoint& b, int u, int v, F&& f) const
    {
        // Looking into the cell of a is enough, since a graph that holds both points is also filed
        // there. The test uses the bounds of the coordinates and may let a graph through that
        // misses the points; the caller clips the diagonal to each graph anyway.
        const size_t c = size_t(Cell(a.GetCoordinate(u), m_u0, m_du)) * m_n + Cell(a.GetCoordinate(v), m_v0, m_dv);
        for (uint32_t k = m_start[c]; k < m_start[c + 1]; ++k) {
            const std::array<double, 4>& box = m_boxes[m_items[k]];
            if (Holds(box, a, u, v) && Holds(box, b, u, v))
                f(m_graphs[m_items[k]]);
        }
    }

private:
    int Cell(double x, double origin, double size) const
    {
        // Positions off the grid fall into its border cells: with m_n = 4, one left of the origin
        // gives 0 and one on the far side gives 3. The boxes need this, as they reach one unit
        // beyond the triangle.
        const double c = std::floor((x - origin) / size);
        return c < 0 ? 0 : c >= m_n ? m_n - 1 : int(c);
    }
    static bool Holds(const std::array<double, 4>& box, const MrtRationalStlPoint& p, int u, int v)
    {
        return p.GetUpperBound(u) >= box[0] && p.GetLowerBound(u) <= box[1] && p.GetUpperBound(v) >= box[2] &&
               p.GetLowerBound(v) <= box[3];
    }

    std::vector<MrtPlanarGraph*> m_graphs;
    std::vector<std::array<double, 4>> m_boxes;
    std::vector<uint32_t> m_start, m_items;
    int m_n = 1;
    double m_u0 = 0, m_v0 = 0, m_du = 1, m_dv = 1;
};

MrtConstraintTriangulator::MrtConstraintTriangulator(MrtIntersectionContext& ctx) : m_ctx(ctx) {}

MrtConstraintTriangulator::~MrtConstraintTriangulator()
{
    m_links.clear();
}

void MrtConstraintTriangulator::Run()
{
    MrtPlanarGraph& g = *m_graph;
    if (g.GetConstraints().IsEmpty())
        return;
    // A triangle without area has no pieces (and no plane to cut in).
    if (g.normal[0] == 0 && g.normal[1] == 0 && g.normal[2] == 0)
        return;
    // Set before the sides are added, so the mark tells the cuts from the triangle's own sides. A
    // side gets it only where a cut runs along it, through MergeDuplicates or ResolveGroups.
    for (mrt_constraint* c : g.GetConstraints())
        c->flags |= MRT_CONSTRAINT_ON_CUT;
    m_nextGroup = 1;
    m_phase = 0;
    m_partnersBuilt = false;
    m_linksCurrent = false;
    ComputeOrientation();
    InsertConstraints();
    // From here on AddDiagonal also copies each diagonal to the coincident graphs.
    m_phase = 1;
    Regularise();
    TriangulateFaces();
    // The constraint points stay in the graph, so their pointers into m_links have to be reset
    // before the entries go.
    ClearLinks();
}

void MrtConstraintTriangulator::ComputeOrientation()
{
    // The orientation at the first vertex in the point order is the triangle's.
    const MStlTriangle& t = *m_graph->GetTriangle();
    auto key = [&t](int k) { return std::tuple(t.points[k]->z, t.points[k]->x, t.points[k]->y); };
    int i = 0;
    if (key(1) < key(i))
        i = 1;
    if (key(2) < key(i))
        i = 2;
    const int o = MrtOrientation(m_graph->U(), m_graph->V(), *m_ctx.GetVertexPoint(*t.points[i]),
                                 *m_ctx.GetVertexPoint(*t.points[(i + 1) % 3]),
                                 *m_ctx.GetVertexPoint(*t.points[(i + 2) % 3]));
    // The value is compared directly with the chain flags in TriangulatePolygon, so it has to be 0
    // or 1 and not the sign itself.
    m_orientation = o == -1 ? 1 : 0;
}

void MrtConstraintTriangulator::AddVertexPoints()
{
    for (const MStlPoint* v : m_graph->GetTriangle()->points)
        m_graph->FindOrAddPoint(m_ctx.GetVertexPoint(*v));
}

void MrtConstraintTriangulator::AddEdgeConstraints()
{
    const MStlTriangle& t = *m_graph->GetTriangle();
    for (int i = 0; i < 3; ++i) {
        MrtRationalStlPoint* a = m_ctx.GetVertexPoint(*t.points[i]);
        MrtRationalStlPoint* b = m_ctx.GetVertexPoint(*t.points[(i + 1) % 3]);
        // Constraints run from the lesser to the greater end in the point order, and the leaving
        // and entering lists and the sweeps depend on it. m_edges[i] still means the side from
        // corner i to the next, whichever way it runs.
        if (b->IsLess(*a))
            std::swap(a, b);
        auto c = std::make_unique<mrt_constraint>(m_graph->FindOrAddPoint(a), m_graph->FindOrAddPoint(b));
        m_edges[i] = c.get();
        // At the front of the list a side comes before a cut with the same ends, so
        // MergeDuplicates keeps the side and hands it the marks of the cut.
        m_graph->GetConstraints().PushFront(c.release());
    }
}

void MrtConstraintTriangulator::MergeDuplicates()
{
    MrtConstraintList& list = m_graph->GetConstraints();
    // (ends, list position, constraint): the first of equal ends in list order is kept.
    auto& byEnds = m_byEndsAndPlace;
    byEnds.clear();
    uint32_t place = 0;
    for (mrt_constraint* c : list)
        byEnds.emplace_back(EndsKey(*c), place++, c);
    std::sort(byEnds.begin(), byEnds.end(), [](const auto& x, const auto& y) {
        return std::get<0>(x) != std::get<0>(y) ? std::get<0>(x) < std::get<0>(y) : std::get<1>(x) < std::get<1>(y);
    });
    for (size_t i = 0; i < byEnds.size();) {
        size_t j = i + 1;
        mrt_constraint* kept = std::get<2>(byEnds[i]);
        for (; j < byEnds.size() && std::get<0>(byEnds[j]) == std::get<0>(byEnds[i]); ++j) {
            mrt_constraint* duplicate = std::get<2>(byEnds[j]);
            Absorb(*kept, *duplicate);
            // The slot is passed on before Delete, which would otherwise clear it.
            if (IsEdgeConstraint(duplicate))
                m_edges[EdgeOf(duplicate)] = kept;
            Delete(duplicate);
            m_linksCurrent = false;
        }
        i = j;
    }
}

void MrtConstraintTriangulator::ClearLinks()
{
    for (auto& [p, links] : m_links) {
        if (links.cp)
            links.cp->links = nullptr;
    }
    m_links.clear();
    m_linksCurrent = false;
}

void MrtConstraintTriangulator::BuildPointLinks()
{
    // Every constraint end, grouped by its constraint point in list order; the groups then
    // go into the map in the point order. A graph holds one constraint point per kernel
    // point, so only the distinct points need the exact order, about half the ends.
    std::vector<End>& ends = m_ends;
    auto fill = [this, &ends] {
        ends.clear();
        uint32_t n = 0;
        for (mrt_constraint* c : m_graph->GetConstraints()) {
            // The index is the constraint's place in the list at this moment; the later sweeps
            // address their tables with it. A point constraint is entered once below, because both
            // its ends are the same point.
            c->index = n++;
            ends.push_back({c->first, c, uint32_t(ends.size())});
            if (!c->IsPointConstraint())
                ends.push_back({c->second, c, uint32_t(ends.size())});
        }
    };
    fill();
    // By point and then list position: each group keeps the list order.
    std::sort(ends.begin(), ends.end(), [](const End& x, const End& y) {
        return x.first != y.first ? std::less<>()(x.first, y.first) : x.at < y.at;
    });
    // The links being replaced already know the order of their points (after the cuts
    // are split, most points are the same): those pairs are ordered by their place there.
    uint32_t rank = 0;
    for (auto& [p, links] : m_links)
        links.rank = ++rank;
    // The groups come out in address order here, which can differ from run to run. The sort by
    // rank or exact comparison further down settles their real order.
    auto& groups = m_endGroups;
    groups.clear();
    for (uint32_t i = 0; i < ends.size();) {
        uint32_t j = i + 1;
        while (j < ends.size() && ends[j].first == ends[i].first)
            ++j;
        // Ranks start at 1, so 0 marks a point without earlier links. The rank is copied into the
        // group now because ClearLinks frees the links that hold it.
        const MrtPointLinks* known = ends[i].first->links;
        groups.push_back({i, j, known ? known->rank : 0});
        i = j;
    }
    ClearLinks();
    auto pointLess = [&ends](const EndGroup& x, const EndGroup& y) {
        if (x.rank && y.rank)
            return x.rank < y.rank;
        return ends[x.first].first->point->IsLess(*ends[y.first].first->point);
    };
    std::sort(groups.begin(), groups.end(), pointLess);
    for (size_t k = 0; k + 1 < groups.size(); ++k) {
        if (!pointLess(groups[k], groups[k + 1])) {
            // Two constraint points at one position: not expected, but then all their ends
            // form one group in list order, as a sort of every end by its point gives.
            fill();
            // The ends are listed afresh because the first sort left them in address order; the
            // stable sort then keeps list order among equal points.
            std::stable_sort(ends.begin(), ends.end(),
                             [](const End& x, const End& y) { return x.first->point->IsLess(*y.first->point); });
            groups.clear();
            for (uint32_t i = 0; i < ends.size();) {
                uint32_t j = i + 1;
                while (j < ends.size() && !ends[i].first->point->IsLess(*ends[j].first->point))
                    ++j;
                groups.push_back({i, j, 0});
                i = j;
            }
            break;
        }
    }
    for (const auto& [i, j, r] : groups) {
        size_t leaving = 0;
        for (size_t k = i; k < j; ++k)
            leaving += ends[k].second->first == ends[k].first && !ends[k].second->IsPointConstraint() ? 1 : 0;
        // The groups arrive in ascending order, so the end is the right hint each time. The
        // constraint point keeps the entry's address, which relies on map entries not moving when
        // others are added.
        MrtPointLinks& links = m_links.emplace_hint(m_links.end(), ends[i].first->point, MrtPointLinks{})->second;
        links.cp = ends[i].first;
        links.cp->links = &links;
        links.leaving.reserve(leaving);
        links.entering.reserve(j - i - leaving);
        for (size_t k = i; k < j; ++k) {
            mrt_constraint* c = ends[k].second;
            // A point constraint gives its point an entry but stands in neither list, so an
            // isolated point is known by two empty lists.
            if (c->IsPointConstraint())
                continue;
            (c->first == ends[k].first ? links.leaving : links.entering).push_back(c);
        }
    }
    m_linksCurrent = true;
}

// c must still be in the list; ResolveGroups unlinks its members early and therefore frees them
// itself.
void MrtConstraintTriangulator::Delete(mrt_constraint* c)
{
    if (IsEdgeConstraint(c))
        m_edges[EdgeOf(c)] = nullptr;
    m_graph->GetConstraints().Unlink(c);
    delete c;
}

int MrtConstraintTriangulator::EdgeOf(const mrt_constraint* c) const
{
    return c == m_edges[0] ? 0 : c == m_edges[1] ? 1 : c == m_edges[2] ? 2 : 3;
}

mrt_constraint_point* MrtConstraintTriangulator::PointOf(MrtRationalStlPoint* p) const
{
    return m_graph->FindOrAddPoint(p);
}

// The order matters. Duplicates go before the links are built, so that links and sweep meet one
// constraint per pair of ends. The sweep only records contact points and groups, and Split and
// ResolveGroups then replace the constraints from these records.
void MrtConstraintTriangulator::InsertConstraints()
{
    AddVertexPoints();
    AddEdgeConstraints();
    MergeDuplicates();
    BuildPointLinks();
    RemoveLinkedPointConstraints();
    SweepContacts();
    Split();
    ResolveGroups();
    m_edges[0] = m_edges[1] = m_edges[2] = nullptr;
}

void MrtConstraintTriangulator::RemoveLinkedPointConstraints()
{
    // A point constraint at an end of a real constraint says nothing more.
    MrtConstraintList& list = m_graph->GetConstraints();
    for (mrt_constraint *c = list.First(), *next; c; c = next) {
        next = c->next;
        if (!c->IsPointConstraint())
            continue;
        // The link lists hold no point constraints, so deleting one leaves them valid and
        // m_linksCurrent is not cleared.
        const MrtPointLinks& links = m_links.find(c->first->point)->second;
        if (!links.leaving.empty() || !links.entering.empty())
            Delete(c);
    }
}

void MrtConstraintTriangulator::SweepContacts()
{
    MrtConstraintList& list = m_graph->GetConstraints();
    MrtContactSweep sweep(*m_graph, m_links, list.Size(),
                          [this](mrt_constraint& a, mrt_constraint& b) { return ComputeCrossingPoint(a, b); });
    sweep.SetEdges(m_edges);
    sweep.Run();

    // The pairs in the order in which a sweep that tests every new constraint against all
    // active ones meets them: the groups come out numbered the same.
    m_sweep = &sweep;
    try {
        // A key holds the earlier constraint in its low 32 bits and the later one in the high
        // bits: 7 * 2^32 + 3 is the pair 3 and 7. A side is passed first, because
        // IntersectConstraints chooses the rules for sides by its first argument.
        for (const uint64_t key : sweep.GetPairs()) {
            mrt_constraint* earlier = sweep.GetConstraint(uint32_t(key));
            mrt_constraint* later = sweep.GetConstraint(uint32_t(key >> 32));
            if (IsEdgeConstraint(later))
                IntersectConstraints(later, earlier);
            else
                IntersectConstraints(earlier, later);
        }
    } catch (...) {
        // The sweep lives in this function's frame, so its address must not stay in the member
        // when an exception passes through.
        m_sweep = nullptr;
        throw;
    }
    m_sweep = nullptr;

    // Isolated points lying on a constraint are taken into its point set.
    std::vector<mrt_constraint_point*> absorbed;
    for (const auto& [p, x] : sweep.GetIsolatedContacts()) {
        mrt_constraint_point* cp = PointOf(p);
        // The probe is a zero-length constraint on the stack. It joins no group and takes in no
        // points, since nothing lies strictly between two equal ends, so no reference to it is
        // left behind.
        mrt_constraint probe(cp, cp);
        if (IntersectConstraints(x, &probe))
            absorbed.push_back(cp);
    }
    if (absorbed.empty())
        return;
    std::sort(absorbed.begin(), absorbed.end());
    for (mrt_constraint *c = list.First(), *next; c; c = next) {
        next = c->next;
        if (c->IsPointConstraint() && std::binary_search(absorbed.begin(), absorbed.end(), c->first))
            Delete(c);
    }
}

// Records how two constraints meet: crossing and touching points go into their point sets,
// collinear ones into a common group. Neither is split or deleted here, so the sweep's other pairs
// can still use both.
bool MrtConstraintTriangulator::IntersectConstraints(mrt_constraint* a, mrt_constraint* b)
{
    MrtRationalStlPoint *a1 = a->first->point, *a2 = a->second->point;
    MrtRationalStlPoint *b1 = b->first->point, *b2 = b->second->point;
    const int edge = EdgeOf(a);
    // Against a side no crossing is computed: the location of an end tells which side it lies on,
    // and a corner is recognised by its pointer. Two sides meet only at corners, which are their
    // ends already.
    if (edge < 3) {
        if (IsEdgeConstraint(b))
            return false;
        const bool firstOnA = b->first == a->first || b->first == a->second;
        if (b->first->GetLocation() == edge || firstOnA) {
            if (!b->IsPointConstraint() &&
                (b->second->GetLocation() == edge || b->second == a->first || b->second == a->second)) {
                JoinGroup(b, a);
                return true;
            }
            if (!firstOnA)
                a->points.insert(b1);
            return true;
        }
        if (b->second->GetLocation() == edge) {
            a->points.insert(b2);
            return true;
        }
        return false;
    }

    const int u = m_graph->U(), v = m_graph->V();
    // A shared end counts as on the line without an exact test. A product of 1 means that b lies
    // wholly on one side of a; a zero or opposite signs need a closer look.
    const int o1 = b1 == a1 || b1 == a2 ? 0 : MrtOrientation(u, v, *a1, *a2, *b1);
    const int o2 = b2 == a1 || b2 == a2 ? 0 : MrtOrientation(u, v, *a1, *a2, *b2);
    if (o1 * o2 == 1)
        return false;
    auto inside = [](const MrtRationalStlPoint* p, const MrtRationalStlPoint* s, const MrtRationalStlPoint* e) {
        // Used only for points known to be on the line, where the point order alone tells what
        // lies between.
        return s->IsLess(*p) && p->IsLess(*e);
    };
    if (o1 == 0 && o2 == 0) {
        // A point constraint is not grouped; its position merely splits a, if it lies strictly
        // inside.
        if (!b->IsPointConstraint())
            JoinGroup(b, a);
        if (inside(b1, a1, a2))
            a->points.insert(b1);
        if (inside(b2, a1, a2))
            a->points.insert(b2);
        if (inside(a1, b1, b2))
            b->points.insert(a1);
        if (inside(a2, b1, b2))
            b->points.insert(a2);
        return true;
    }
    // An end of one inside the other: recorded there only.
    auto touch = [&inside](MrtRationalStlPoint* on, mrt_constraint* into) {
        if (!inside(on, into->first->point, into->second->point))
            return false;
        into->points.insert(on);
        return true;
    };
    // Just one end of b is on the line of a, so the two can only meet there. If that end is
    // outside a or is one of its ends, nothing is recorded.
    if (o1 == 0 || o2 == 0)
        return touch(o1 == 0 ? b1 : b2, a);
    // The ends of b are on different sides of a's line, but the lines may still meet beyond the
    // end of a. Then a1 and a2 have the same sign against b and the product is 1.
    const int p1 = MrtOrientationOffEnds(*a1, *b, *m_graph);
    const int p2 = MrtOrientationOffEnds(*a2, *b, *m_graph);
    if (p1 * p2 == 1)
        return false;
    if (p1 == 0 || p2 == 0)
        return touch(p1 == 0 ? a1 : a2, b);
    AddCrossing(a, b);
    return true;
}

void MrtConstraintTriangulator::JoinGroup(mrt_constraint* b, mrt_constraint* a)
{
    // Group 0 means none. When just one of the two has a number the other takes it, and only two
    // ungrouped constraints use up a new one.
    if (a->group) {
        if (!b->group)
            b->group = a->group;
    } else if (b->group) {
        a->group = b->group;
    } else {
        if (m_nextGroup == UINT32_MAX)
            throw std::length_error("too many groups of collinear cuts");
        a->group = b->group = m_nextGroup++;
    }
}

// Chooses the construction by the kind of cut: two coplanar edges meet as lines in the projection,
// two other cuts as three planes, and a mixed pair as the line of the edge with the plane of the
// other's generator. The segments between the constraints' ends serve when these do not apply or
// yield no point.
MrtRationalStlPoint* MrtConstraintTriangulator::ComputeCrossingPoint(mrt_constraint& a, mrt_constraint& b)
{
    const MrtPlanarGraph& g = *m_graph;
    std::unique_ptr<MrtRationalStlRationalPoint> x;
    // Copies and diagonals have no generator to cut with: their end points serve.
    const bool fromEnds = (a.first->flags & MRT_CPOINT_ENDPOINT_FORM) || !HasGenerator(a) || !HasGenerator(b) ||
                          (a.coplanarMark && a.edgeIndex > 2) || (b.coplanarMark && b.edgeIndex > 2);
    if (!fromEnds) {
        // Gives the ends of the generator's edge: for edgeIndex 2 these are corners 2 and 0.
        auto edge = [](const mrt_constraint& c, int k) { return c.generator->points[(c.edgeIndex + k) % 3]; };
        if (a.coplanarMark && b.coplanarMark) {
            x = MrtEdgeEdgeIntersection2D(*edge(b, 0), *edge(b, 1), g, *edge(a, 0), *edge(a, 1));
        } else if (!a.coplanarMark && !b.coplanarMark) {
            x = MrtIntersectThreePlanes(b.generator->points, a.generator->points, g);
        } else {
            const mrt_constraint& cut = a.coplanarMark ? b : a;
            const mrt_constraint& along = a.coplanarMark ? a : b;
            const MStlPoint* const* v = cut.generator->points;
            x = MrtLinePlaneIntersection(*v[0], *v[1], *v[2], *edge(along, 0), *edge(along, 1));
        }
    }
    if (!x)
        x = MrtIntersectConstraintSegments(g, *a.first->point, *a.second->point, *b.first->point, *b.second->point);
    return Store(std::move(x));
}

// Takes p over and returns the point to use, which is another one if the position is already
// known. With an output the shared mesh is only searched, never changed.
MrtRationalStlPoint* MrtConstraintTriangulator::Store(std::unique_ptr<MrtRationalStlPoint> p)
{
    if (!m_out)
        return m_ctx.StorePoint(std::move(p));
    if (MrtRationalStlPoint* stored = m_ctx.GetExactMesh().FindPoint(*p))
        return stored;
    const auto it = m_out->pointIndex.find(p.get());
    if (it != m_out->pointIndex.end())
        return *it;
    // Above every stored point and in the order made, as the exact mesh would number it.
    p->SetSerial(kMrtOutputSerialBase + uint32_t(m_out->points.size()) + 1);
    m_out->pointIndex.insert(p.get());
    m_out->points.push_back(std::move(p));
    return m_out->points.back().get();
}

void MrtConstraintTriangulator::KeepEdgeChain(MrtEdgeChain chain)
{
    if (m_out)
        m_out->chains.emplace_back(std::move(chain), m_graph->GetTriangle());
    else
        m_ctx.InsertEdgeChain(std::move(chain), m_graph->GetTriangle());
}

template <class It>
void MrtConstraintTriangulator::AddEdgePoints(MrtIntersectionEdge& edge, It first, It last)
{
    // The edge is shared with the partner triangle, which may be cut at the same time.
    if (m_out)
        m_out->edgePoints.emplace_back(&edge, std::vector<MrtRationalStlPoint*>(first, last));
    else
        edge.points.insert(first, last);
}

// Enters one triangulation's output in the shared context. The points go first, in the order made;
// chains, edge points and pieces are then mapped to the points that were really stored, so that
// nothing shared refers to a replaced point.
void MrtHandOverTriangulation(MrtIntersectionContext& ctx, MrtTriangulationOutput& out)
{
    // Pairs (output's point, stored point) where the mesh held the position by now.
    std::vector<std::pair<MrtRationalStlPoint*, MrtRationalStlPoint*>> replaced;
    out.pointIndex.clear();
    for (std::unique_ptr<MrtRationalStlPoint>& p : out.points) {
        MrtRationalStlPoint* own = p.get();
        MrtRationalStlPoint* stored = ctx.StorePoint(std::move(p));
        // own may be freed already and serves only as an address to compare with from here on.
        if (stored != own)
            replaced.emplace_back(own, stored);
    }
    out.points.clear();
    std::sort(replaced.begin(), replaced.end());
    auto map = [&replaced](MrtRationalStlPoint*& p) {
        if (replaced.empty())
            return;
        // Null sorts before every other pointer, so the search lands on the pair that starts with
        // p, if there is one.
        const auto it = std::lower_bound(replaced.begin(), replaced.end(), std::pair(p, (MrtRationalStlPoint*)nullptr));
        if (it != replaced.end() && it->first == p)
            p = it->second;
    };
    for (auto& [chain, triangle] : out.chains) {
        for (MrtRationalStlPoint*& p : chain)
            map(p);
        ctx.InsertEdgeChain(std::move(chain), triangle);
    }
    out.chains.clear();
    for (auto& [edge, points] : out.edgePoints) {
        for (MrtRationalStlPoint*& p : points)
            map(p);
        edge->points.insert(points.begin(), points.end());
    }
    out.edgePoints.clear();
    for (MrtTriangulationOutput::Piece& piece : out.pieces) {
        for (MrtRationalStlPoint*& p : piece.element->value.vertices)
            map(p);
        // The mesh takes over the element and its incident entries. Clearing the list afterwards
        // drops plain pointers, which leaves the output's destructor nothing to free twice.
        ctx.GetExactMesh().LinkPiece(piece.element, piece.incident);
    }
    out.pieces.clear();
}

void MrtPrefetchHandOver(const MrtTriangulationOutput& out, int step)
{
    // Each step follows only pointers that the step before has fetched: the output itself, then
    // its arrays, then the elements and points these refer to.
    switch (step) {
    case 0:
        for (const char* at = reinterpret_cast<const char*>(&out); at < reinterpret_cast<const char*>(&out + 1); at += 64)
            __builtin_prefetch(at);
        break;
    case 1:
        for (size_t i = 0; i < out.pieces.size(); i += 4)
            __builtin_prefetch(&out.pieces[i]);
        for (size_t i = 0; i < out.points.size(); i += 8)
            __builtin_prefetch(&out.points[i]);
        break;
    default:
        for (const MrtTriangulationOutput::Piece& piece : out.pieces) {
            MPrefetchForWrite(piece.element);
            for (const MrtRationalStl::IncidentElement* e : piece.incident)
                MPrefetchForWrite(e);
        }
        for (const std::unique_ptr<MrtRationalStlPoint>& p : out.points)
            MPrefetchForWrite(p.get());
        break;
    }
}

MrtTriangulationOutput::~MrtTriangulationOutput()
{
    // Only pieces that were never handed over are still here. Deleting null does nothing, so an
    // entry that was only partly made is freed as far as it got.
    for (Piece& piece : pieces) {
        delete piece.element;
        for (MrtRationalStl::IncidentElement* e : piece.incident)
            delete e;
    }
}

void MrtConstraintTriangulator::AddCrossing(mrt_constraint* a, mrt_constraint* b)
{
    // While a sweep is running, a crossing it has already computed is reused, which saves the
    // exact construction.
    MrtRationalStlPoint* x = m_sweep ? m_sweep->FindCrossing(a->index, b->index) : nullptr;
    if (!x)
        x = ComputeCrossingPoint(*a, *b);
    PointOf(x);
    a->points.insert(x);
    b->points.insert(x);
}

void MrtConstraintTriangulator::Split()
{
    MrtConstraintList& list = m_graph->GetConstraints();
    // Pieces go to the front, before the walk's start: they are not visited.
    for (mrt_constraint *c = list.First(), *next; c; c = next) {
        next = c->next;
        // Grouped constraints are left to ResolveGroups, which merges their points with those of
        // the whole group.
        if (c->points.empty() || c->group)
            continue;
        m_linksCurrent = false;
        // The set is in point order, so once the ends are added its neighbours form the pieces:
        // two inner points make four entries and three pieces, each running from its lesser to its
        // greater end.
        c->points.insert(c->first->point);
        c->points.insert(c->second->point);
        if (IsEdgeConstraint(c))
            KeepEdgeChain(MrtEdgeChain(c->points.begin(), c->points.end()));
        if (c->intersectionEdge)
            AddEdgePoints(*c->intersectionEdge, c->points.begin(), c->points.end());
        for (auto p = c->points.begin(), q = std::next(p); q != c->points.end(); ++p, ++q) {
            auto piece = std::make_unique<mrt_constraint>(PointOf(*p), PointOf(*q));
            // Pieces inherit the side code and the on-cut mark but not the intersection edge,
            // which has received all its points above.
            piece->flags = uint8_t(c->flags & (MRT_CONSTRAINT_SIDE_BITS | MRT_CONSTRAINT_ON_CUT));
            list.PushFront(piece.release());
        }
        Delete(c);
    }
}

void MrtConstraintTriangulator::ResolveGroups()
{
    if (m_nextGroup <= 1)
        return;
    m_linksCurrent = false;
    MrtConstraintList& list = m_graph->GetConstraints();
    // The members of every group in list order, gathered in one walk.
    std::vector<std::vector<mrt_constraint*>> members(m_nextGroup);
    for (mrt_constraint* c : list) {
        if (c->group)
            members[c->group].push_back(c);
    }
    std::vector<MrtRationalStlPoint*> merged;
    std::vector<mrt_constraint*> pieces;
    std::vector<uint32_t> painted, covered;
    for (uint32_t g = 1; g < m_nextGroup; ++g) {
        std::vector<mrt_constraint*>& group = members[g];
        if (group.empty())
            continue;
        bool anyEdge = false;
        merged.clear();
        // The ends and inner points of all members are pooled, and one chain of pieces replaces
        // the overlapping members, so no stretch of the line stays covered twice.
        for (mrt_constraint* m : group) {
            list.Unlink(m);
            anyEdge = anyEdge || IsEdgeConstraint(m);
            merged.push_back(m->first->point);
            merged.push_back(m->second->point);
            merged.insert(merged.end(), m->points.begin(), m->points.end());
        }
        std::sort(merged.begin(), merged.end(), MrtPointLess());
        merged.erase(std::unique(merged.begin(), merged.end(),
                                 [](const MrtRationalStlPoint* x, const MrtRationalStlPoint* y) {
                                     return ComparePoints(*x, *y) == 0;
                                 }),
                     merged.end());
        if (anyEdge)
            KeepEdgeChain(MrtEdgeChain(merged.begin(), merged.end()));
        auto position = [&merged](const MrtRationalStlPoint* p) {
            // Searches by position and not by address, because unique may have kept another object
            // for the same place.
            return size_t(std::lower_bound(merged.begin(), merged.end(), p, MrtPointLess()) - merged.begin());
        };
        for (mrt_constraint* m : group) {
            if (m->intersectionEdge)
                AddEdgePoints(*m->intersectionEdge, merged.begin() + position(m->first->point),
                              merged.begin() + position(m->second->point) + 1);
        }

        // The pieces, from the top pair down, each to the front: increasing at the front.
        const size_t n = merged.size() - 1;
        pieces.assign(n, nullptr);
        for (size_t k = n; k-- > 0;) {
            auto piece = std::make_unique<mrt_constraint>(PointOf(merged[k]), PointOf(merged[k + 1]));
            pieces[k] = piece.get();
            list.PushFront(piece.release());
        }
        // Side codes: the last member with one wins on its span, so the members are walked
        // backwards and paint only what no later member painted (next unpainted piece kept
        // as a skip list). On-cut marks add up over the spans.
        painted.resize(n + 1);
        covered.assign(n + 1, 0);
        for (size_t k = 0; k <= n; ++k)
            painted[k] = uint32_t(k);
        auto nextUnpainted = [&painted](uint32_t k) {
            // painted[k] == k means that piece k has no code yet; any other value leads further
            // up. Entry n is never painted and ends the search, and the second loop shortens the
            // path for later calls.
            uint32_t r = k;
            while (painted[r] != r)
                r = painted[r];
            while (painted[k] != r) {
                const uint32_t up = painted[k];
                painted[k] = r;
                k = up;
            }
            return r;
        };
        // Say an earlier member spans pieces 0 to 2 with code 1 and a later one only piece 1 with
        // code 2. The later one paints piece 1 first, the earlier one then takes 0 and jumps over
        // 1 to 2, and the codes read 1, 2, 1.
        for (size_t i = group.size(); i-- > 0;) {
            const mrt_constraint& m = *group[i];
            const uint32_t lo = uint32_t(position(m.first->point)), hi = uint32_t(position(m.second->point));
            if (m.IsOnCut() && lo < hi) {
                ++covered[lo];
                // The unsigned count may wrap below zero, and the running sum wraps back. Spans 0
                // to 3 and 1 to 2 leave 1, 1, -1, -1, which adds up to depths of 1, 2, 1 over the
                // three pieces.
                --covered[hi];
            }
            if (!m.GetSideCode())
                continue;
            for (uint32_t k = nextUnpainted(lo); k < hi; k = nextUnpainted(k)) {
                pieces[k]->SetSideCode(m.GetSideCode());
                painted[k] = k + 1;
            }
        }
        uint32_t depth = 0;
        for (size_t k = 0; k < n; ++k) {
            depth += covered[k];
            if (depth)
                pieces[k]->flags |= MRT_CONSTRAINT_ON_CUT;
        }
        // The members are freed only now, since the painting above still reads their spans and
        // codes.
        for (mrt_constraint* m : group) {
            if (IsEdgeConstraint(m))
                m_edges[EdgeOf(m)] = nullptr;
            delete m; // unlinked above
        }
    }
}

mrt_constraint* MrtConstraintTriangulator::AddDiagonal(MrtRationalStlPoint* a, MrtRationalStlPoint* b)
{
    return AddDiagonal(PointOf(a), PointOf(b));
}

mrt_constraint* MrtConstraintTriangulator::AddDiagonal(mrt_constraint_point* a, mrt_constraint_point* b)
{
    // The callers pass the lesser end first. The links do not know the new diagonal and count as
    // stale, unless the caller enters it there, as Regularise does.
    auto c = std::make_unique<mrt_constraint>(a, b);
    mrt_constraint* diagonal = c.get();
    m_graph->GetConstraints().PushBack(c.release());
    m_linksCurrent = false;
    if (m_phase == 1)
        CopyToCoincidentGraphs(*diagonal);
    return diagonal;
}

void MrtConstraintTriangulator::CopyToCoincidentGraphs(const mrt_constraint& diagonal)
{
    const auto& others = m_graph->GetCoincidentGraphs();
    // A few partners are simply tried; many go through their index.
    if (others.size() <= 8) {
        for (MrtPlanarGraph* other : others) {
            if (other != m_graph)
                MrtClipConstraintToGraph(m_ctx, *other, diagonal);
        }
        return;
    }
    if (!m_partnersBuilt) {
        if (!m_partners)
            m_partners = std::make_unique<PartnerIndex>();
        m_partners->Build(*m_graph);
        m_partnersBuilt = true;
    }
    m_partners->ForCandidates(*diagonal.first->point, *diagonal.second->point, m_graph->U(), m_graph->V(),
                              [&](MrtPlanarGraph* other) { MrtClipConstraintToGraph(m_ctx, *other, diagonal); });
}

// ---------------------------------------------------------------------------------------
// Monotone decomposition and triangulation.

namespace {

// An entry of the sweep status. The order depends on c alone, so the two anchors may change while
// the entry is in the set, and are mutable for that.
struct Element {
    mrt_constraint* c;
    mutable MrtPointLinks* lower; // the point last met just below the constraint
    mutable MrtPointLinks* upper; // ... just above it
};

struct ElementLess {
    const MrtGraphPlane* g;
    bool operator()(const Element& x, const Element& y) const { return MrtStatusLess(*x.c, *y.c, *g); }
};

using StatusSet = std::set<Element, ElementLess, HvnRational::PoolAllocator<Element>>;

} // namespace

// Sweeps the points in both directions, with the constraints that cross the sweep line held sorted
// in a status set. A point that lacks a constraint towards the points already swept gets a
// diagonal to its region's anchor, the point last met there; no other point has come between them,
// so the diagonal crosses nothing. TriangulateFaces relies on every inner point having constraints
// both ways.
void MrtConstraintTriangulator::Regularise()
{
    // Unchanged since the contact sweep (nothing split or grouped): its links serve.
    if (!m_linksCurrent)
        BuildPointLinks();
    if (m_links.empty())
        return;
    // Most cut triangles need no diagonal: every point but the first has an entering
    // constraint and every point but the last a leaving one. The sweeps below would only
    // pass over them (their sorting of the link lists is done again where it matters).
    {
        const auto first = m_links.begin(), last = std::prev(m_links.end());
        bool regular = true;
        for (auto it = first; regular && it != m_links.end(); ++it)
            regular = (it == first || !it->second.entering.empty()) && (it == last || !it->second.leaving.empty());
        if (regular)
            return;
    }
    // Both tables go by constraint index: where gives a constraint's place in the status, and mark
    // equals stamp for the members of the run being closed. Raising the stamp unmarks them all at
    // once.
    std::vector<StatusSet::iterator> where;
    std::vector<uint32_t> mark;
    uint32_t stamp = 0;
    auto numberOf = [&](mrt_constraint* c) {
        if (c->index >= where.size()) {
            where.resize(c->index + 1);
            mark.resize(c->index + 1, 0);
        }
        return c->index;
    };
    uint32_t nextIndex = uint32_t(m_graph->GetConstraints().Size());
    auto diagonal = [&](MrtPointLinks* a, MrtPointLinks* b) {
        // The diagonal is entered in the links by hand and the flag that AddDiagonal cleared is
        // set again, so the backward sweep and TriangulateFaces see it without a rebuild.
        mrt_constraint* d = AddDiagonal(a->cp, b->cp);
        d->index = nextIndex++;
        a->leaving.push_back(d);
        b->entering.push_back(d);
        m_linksCurrent = true;
    };
    // Erases the run of the status formed by `run`'s constraints and gives its neighbours
    // the point as anchor; returns the place of the run.
    auto closeRun = [&](StatusSet& status, const MrtPointLinks::List& run, MrtPointLinks* p) {
        ++stamp;
        for (mrt_constraint* c : run)
            mark[numberOf(c)] = stamp;
        // Constraints that end at one point are neighbours in the status, so from any one of them
        // the run can be widened both ways while the marks match.
        auto lo = where[run.front()->index], hi = lo;
        while (lo != status.begin() && mark[std::prev(lo)->c->index] == stamp)
            --lo;
        while (std::next(hi) != status.end() && mark[std::next(hi)->c->index] == stamp)
            ++hi;
        ++hi;
        if (lo != status.begin())
            std::prev(lo)->upper = p;
        if (hi != status.end())
            hi->lower = p;
        return status.erase(lo, hi);
    };
    // The anchor of the region around p, which then becomes p; `place` is where p lies.
    auto probe = [&](StatusSet& status, MrtPointLinks* p, StatusSet::iterator& place) {
        // A zero-length constraint finds the place of p among the others. It lives on the stack,
        // so it has to leave the status before the function returns.
        mrt_constraint point(p->cp, p->cp);
        const auto it = status.insert(Element{&point, nullptr, nullptr}).first;
        MrtPointLinks* h = nullptr;
        if (const auto up = std::next(it); up != status.end()) {
            // The constraints above and below p bound the same region, and its anchor is kept in
            // both, so either can supply it and both must be updated.
            h = up->lower;
            up->lower = p;
        }
        if (it != status.begin()) {
            const auto down = std::prev(it);
            if (!h)
                h = down->upper;
            down->upper = p;
        }
        place = status.erase(it);
        return h;
    };
    // The constraints that start at p (all between the same two neighbours) go in bottom to
    // top just before `place`, which spares the search.
    const MrtGraphPlane* plane = m_graph;
    auto statusLess = [plane](const mrt_constraint* x, const mrt_constraint* y) { return MrtStatusLess(*x, *y, *plane); };
    auto insert = [&](StatusSet& status, MrtPointLinks::List& starting, MrtPointLinks* p, StatusSet::iterator place) {
        if (starting.size() > 1)
            std::sort(starting.begin(), starting.end(), statusLess);
        for (mrt_constraint* c : starting)
            where[numberOf(c)] = status.insert(place, Element{c, p, p});
    };

    {
        // Forward: every point but the first gets an entering constraint.
        StatusSet status(ElementLess{m_graph});
        for (auto it = m_links.begin(); it != m_links.end(); ++it) {
            MrtPointLinks* p = &it->second;
            StatusSet::iterator place = status.end();
            if (it != m_links.begin()) {
                if (!p->entering.empty()) {
                    place = closeRun(status, p->entering, p);
                } else if (MrtPointLinks* h = probe(status, p, place)) {
                    diagonal(h, p);
                }
            }
            insert(status, p->leaving, p, place);
        }
    }
    {
        // Backward: every point but the last gets a leaving constraint.
        StatusSet status(ElementLess{m_graph});
        const auto last = std::prev(m_links.end());
        // The walk ends with the second point. The forward sweep has given that one an entering
        // constraint, which can only come from the first point, so the first needs no diagonal.
        for (auto it = m_links.end(); it != std::next(m_links.begin());) {
            --it;
            MrtPointLinks* p = &it->second;
            StatusSet::iterator place = status.end();
            if (it != last) {
                if (!p->leaving.empty()) {
                    place = closeRun(status, p->leaving, p);
                } else if (MrtPointLinks* h = probe(status, p, place)) {
                    diagonal(p, h);
                }
            }
            insert(status, p->entering, p, place);
        }
    }
}

void MrtConstraintTriangulator::TriangulateFaces()
{
    // Right after Regularise the links already hold its diagonals.
    if (!m_linksCurrent)
        BuildPointLinks();
    if (m_links.size() < 3)
        return;
    const size_t constraintCount = m_graph->GetConstraints().Size();
    // Faces 1 .. g inside the triangle; 0 and g + 1 stand for the outside.
    size_t g = 0;
    for (auto it = m_links.begin(); it != std::prev(m_links.end()); ++it) {
        if (it->second.leaving.empty())
            throw std::logic_error("point without a leaving constraint after regularising");
        // A point with k leaving constraints opens k - 1 faces between them. In an uncut triangle
        // the first corner has two and the middle one has one, so g is 1.
        g += it->second.leaving.size() - 1;
    }

    m_byEnds.clear();
    // The tables live in the triangulator: it cuts many triangles one after another.
    FaceScratch& f = m_faces;
    std::vector<uint32_t>&below = f.below, &above = f.above;
    below.assign(constraintCount, 0);
    above.assign(constraintCount, 0);
    // (face, constraint) in sweep order: the lower and the upper chains of every face.
    auto &lowerItems = f.lowerItems, &upperItems = f.upperItems;
    lowerItems.clear();
    upperItems.clear();
    uint32_t nextFace = 1;
    const MrtGraphPlane* plane = m_graph;
    auto statusLess = [plane](const mrt_constraint* x, const mrt_constraint* y) { return MrtStatusLess(*x, *y, *plane); };
    for (auto it = m_links.begin(); it != std::prev(m_links.end()); ++it) {
        MrtPointLinks& links = it->second;
        if (links.leaving.empty())
            continue;
        std::sort(links.leaving.begin(), links.leaving.end(), statusLess);
        uint32_t face = 0, top = uint32_t(g + 1);
        if (it != m_links.begin() && !links.entering.empty()) {
            // The lowest entering constraint tells which face lies below all that leave here, and
            // the highest one which face lies above them.
            face = below[(*std::min_element(links.entering.begin(), links.entering.end(), statusLess))->index];
            top = above[(*std::max_element(links.entering.begin(), links.entering.end(), statusLess))->index];
        }
        for (size_t j = 0; j < links.leaving.size(); ++j) {
            mrt_constraint* e = links.leaving[j];
            // Take corners A < B < C with B below AC. At A, AB gets faces 0 and 1 and AC gets 1
            // and 2; at B, the entering AB gives 0 and 1, so BC lies between these. Face 1 thus
            // has the lower chain AB, BC and the upper chain AC.
            const uint32_t next = j + 1 == links.leaving.size() ? top : nextFace++;
            below[e->index] = face;
            above[e->index] = next;
            upperItems.emplace_back(face, e);
            lowerItems.emplace_back(next, e);
            face = next;
        }
    }
    // The chains of each face in sweep order: the items counted into place by face.
    auto byFace = [g, &f](const std::vector<std::pair<uint32_t, mrt_constraint*>>& items, std::vector<uint32_t>& start,
                          std::vector<mrt_constraint*>& out) {
        // The faces 0 to g + 1 need g + 2 starts and one more entry to close the last. Placing the
        // items in their given order keeps each chain in sweep order.
        start.assign(g + 3, 0);
        for (const auto& item : items)
            ++start[item.first + 1];
        for (size_t k = 1; k < start.size(); ++k)
            start[k] += start[k - 1];
        out.resize(items.size());
        std::vector<uint32_t>& at = f.at;
        at.assign(start.begin(), start.end() - 1);
        for (const auto& item : items)
            out[at[item.first]++] = item.second;
    };
    auto &lowerStart = f.lowerStart, &upperStart = f.upperStart;
    auto &lower = f.lower, &upper = f.upper;
    byFace(lowerItems, lowerStart, lower);
    byFace(upperItems, upperStart, upper);
    for (uint32_t face = 1; face <= g; ++face) {
        TriangulatePolygon(lower.data() + lowerStart[face], lowerStart[face + 1] - lowerStart[face],
                           upper.data() + upperStart[face], upperStart[face + 1] - upperStart[face]);
    }
    // The table points at constraints of this graph and must not be searched for the next one.
    m_byEnds.clear();
}

// Triangulates a face whose two chains share their first and last points. Points are taken in the
// point order, and the stack holds those whose triangles are still open. For A < B < C < D with B
// on the lower and C on the upper chain, taking C emits ABC and the diagonal BC, and the end emits
// BCD.
void MrtConstraintTriangulator::TriangulatePolygon(mrt_constraint* const* lower, size_t lowerCount,
                                                   mrt_constraint* const* upper, size_t upperCount)
{
    // A face has three sides at least.
    if (lowerCount == 0 || upperCount == 0 || lowerCount + upperCount < 3)
        return;
    const int u = m_graph->U(), v = m_graph->V();
    const int orientation = m_orientation;
    size_t li = 0, ui = 0;
    // The next point of the two chains in the point order, with its chain flag.
    auto take = [&]() {
        // The start of both chains is on the stack already, so each constraint contributes its
        // second end. Flag 1 stands for the lower chain, 0 for the upper.
        mrt_constraint_point* lp = lower[li]->second;
        mrt_constraint_point* up = upper[ui]->second;
        if (lp->point->IsLess(*up->point)) {
            ++li;
            return std::pair(lp, 1);
        }
        ++ui;
        return std::pair(up, 0);
    };
    auto expected = [](int flag) { return flag == 1 ? 1 : -1; };
    auto& stack = m_stack;
    stack.clear();
    stack.emplace_back(lower[0]->first, 1);
    stack.push_back(take());
    while (!(li == lowerCount - 1 && ui == upperCount - 1)) {
        if (li >= lowerCount || ui >= upperCount)
            throw std::logic_error("face chains out of step");
        const auto [p, f] = take();
        // A point on the other chain closes all open triangles. It gets a diagonal to each point
        // on the stack but the bottom one, which is its predecessor on its own chain and joined to
        // it already.
        if (f != stack.back().second) {
            const auto top = stack.back();
            stack.pop_back();
            auto t = top;
            while (!stack.empty()) {
                const auto s = stack.back();
                // Both flags go by the chain of t, which is not that of p here, so the tests are
                // the inverse of those in the branch below.
                EmitTriangle(s.first, t.first, p, f == orientation, f != 0);
                AddDiagonal(t.first, p);
                t = s;
                stack.pop_back();
            }
            stack.push_back(top);
            stack.emplace_back(p, f);
        } else {
            auto l = stack.back();
            stack.pop_back();
            while (!stack.empty()) {
                const auto s = stack.back();
                // As long as the corner at l turns into the face, the triangle is cut off there.
                // Any other sign, zero included, would give a piece without area or outside the
                // face, so the corner waits on the stack.
                if (MrtOrientationQuick(v, *s.first->point, *l.first->point, *p->point, u) != expected(f))
                    break;
                EmitTriangle(s.first, l.first, p, f != orientation, f == 0);
                stack.pop_back();
                l = s;
                AddDiagonal(l.first, p);
            }
            stack.push_back(l);
            stack.emplace_back(p, f);
        }
    }
    mrt_constraint_point* z = lower[lowerCount - 1]->second;
    const auto t1 = stack.back();
    stack.pop_back();
    auto t2 = stack.back();
    stack.pop_back();
    // z ends both chains, so its sides to the topmost and the bottom point exist already; only the
    // points between them get diagonals below.
    EmitTriangle(t2.first, t1.first, z, t1.second != orientation, t1.second == 0);
    while (!stack.empty()) {
        const auto s = stack.back();
        EmitTriangle(s.first, t2.first, z, t2.second != orientation, t2.second == 0);
        AddDiagonal(t2.first, z);
        t2 = s;
        stack.pop_back();
    }
}

mrt_constraint* MrtConstraintTriangulator::FindConstraint(const MrtRationalStlPoint* a,
                                                          const MrtRationalStlPoint* b) const
{
    const mrt_constraint_point* ca = m_graph->FindPoint(a);
    const mrt_constraint_point* cb = m_graph->FindPoint(b);
    return ca && cb && m_linksCurrent ? FindConstraint(ca, cb) : nullptr;
}

mrt_constraint* MrtConstraintTriangulator::FindConstraint(const mrt_constraint_point* a,
                                                          const mrt_constraint_point* b) const
{
    // Only constraints that leave a are searched, so a has to be the lesser end. Diagonals added
    // by TriangulatePolygon are not in these lists and give null, which EmitTriangle takes as no
    // side code and no cut.
    const MrtPointLinks* links = a->links;
    if (!links)
        return nullptr;
    // Short lists are scanned; a point with many leaving constraints is looked up in a
    // table of all of them by their ends, made once.
    if (links->leaving.size() <= 16) {
        for (mrt_constraint* c : links->leaving) {
            if (c->second == b)
                return c;
        }
        return nullptr;
    }
    if (m_byEnds.empty()) {
        for (const auto& [p, l] : m_links) {
            for (mrt_constraint* c : l.leaving)
                m_byEnds.emplace_back(EndsKey(*c), c);
        }
        std::sort(m_byEnds.begin(), m_byEnds.end());
    }
    const uint64_t key = uint64_t(a->point->GetSerial()) << 32 | b->point->GetSerial();
    const auto it = std::lower_bound(m_byEnds.begin(), m_byEnds.end(), key,
                                     [](const auto& x, uint64_t k) { return x.first < k; });
    return it != m_byEnds.end() && it->first == key ? it->second : nullptr;
}

bool MrtConstraintTriangulator::IsIsolatedInteriorPoint(const mrt_constraint_point* cp) const
{
    if (cp->GetLocation() != 3 || !cp->IsToggled())
        return false;
    // Location 3 is not taken as proof that the point is no corner: an integer point is also
    // compared with the triangle's mesh points.
    if (cp->point->IsInteger()) {
        const MStlPoint* m = static_cast<const MrtRationalStlIntegerPoint*>(cp->point)->GetMeshPoint(0);
        const MStlTriangle& t = *m_graph->GetTriangle();
        if (m == t.points[0] || m == t.points[1] || m == t.points[2])
            return false;
    }
    return true;
}

void MrtConstraintTriangulator::EmitTriangle(mrt_constraint_point* a, mrt_constraint_point* b, mrt_constraint_point* c,
                                             bool reverse, bool flip)
{
    // The callers pass a, b and c in the point order, which these lookups need.
    mrt_constraint* p = FindConstraint(a, b);
    mrt_constraint* q = FindConstraint(b, c);
    mrt_constraint* r = FindConstraint(a, c);
    // The first bounding cut with a side code tells on which side of it the piece lies.
    int d = 0;
    // In the point order a piece lies on one side of a-b and b-c and on the other side of a-c, so
    // a code from the first two is mirrored and one from a-c is not. Code 1 on a-b gives 2; flip
    // turns it to 1, and an m_orientation of 1 turns it back to 2.
    if (p && p->GetSideCode())
        d = 3 - p->GetSideCode();
    else if (q && q->GetSideCode())
        d = 3 - q->GetSideCode();
    else if (r && r->GetSideCode())
        d = r->GetSideCode();
    if (d) {
        if (flip)
            d = 3 - d;
        if (m_orientation == 1)
            d = 3 - d;
    }
    mrt_constraint_point* const corners[3] = {a, reverse ? c : b, reverse ? b : c};
    MrtRationalStlTriangle piece(corners[0]->point, corners[1]->point, corners[2]->point, m_graph->GetTriangle(), d);
    // The piece starts with the cross flags of all three edges set; each edge that touches an
    // isolated interior point loses its flag.
    for (int i = 0; i < 3; ++i) {
        if (IsIsolatedInteriorPoint(corners[i]) || IsIsolatedInteriorPoint(corners[(i + 1) % 3]))
            piece.flags &= uint8_t(~(MRT_PIECE_CROSS_EDGE0 << i));
    }
    // Entry i is the edge from corner i to the next one: with the corners a, c, b these are a-c,
    // c-b and b-a.
    mrt_constraint* const edges[3] = {reverse ? r : p, q, reverse ? p : r};
    for (int i = 0; i < 3; ++i)
        piece.onCut[i] = edges[i] && edges[i]->IsOnCut() ? 1 : 0;
    if (m_out) {
        // Entered first, so that the output's end frees whatever was made if one fails.
        MrtTriangulationOutput::Piece& made = m_out->pieces.emplace_back();
        // The incident entries keep the address of the value inside this heap element, which stays
        // the same when the vector of pieces grows.
        made.element = new MrtRationalStl::PieceElement(nullptr, piece);
        for (auto*& e : made.incident)
            e = new MrtRationalStl::IncidentElement(nullptr, &made.element->value);
    } else
        m_ctx.GetExactMesh().AddPiece(piece);
}
