#include "kernel/modelling/MStlDataXYBorder.h"
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/regions/MStlBorder.h"

namespace {

int CompareCrossings(const MIntersectionValue* data, const SLIST_ELEMENT<MIntersectionValue>* node)
{
    // Never equal: a value equal to one in the list goes in front of it.
    return node->value.value < data->value ? 1 : -1;
}

using Contour = MDoubleBorderContour;
using Point = MDoubleBorderPoint;

double Perimeter(const Contour& c)
{
    double sum = 0;
    const Point* a = c.head;
    for (uint32_t i = 0; i < c.pointCount; ++i, a = Contour::Next(a)) {
        const Point* b = Contour::Next(a);
        sum += std::hypot(b->x - a->x, b->y - a->y);
    }
    return sum;
}

// The x where the edge a -> b meets the line y, when its y range holds y (lower end
// included, upper end excluded).
bool CrossingAt(const Point* a, const Point* b, double y, double& x)
{
    const double low = std::min(a->y, b->y), high = std::max(a->y, b->y);
    if (!(low <= y && y < high))
        return false;
    x = a->x + (y - a->y) * (b->x - a->x) / (b->y - a->y);
    return true;
}

void LinkAfter(MDoubleBorder& border, Contour* after, Contour* c)
{
    c->previous = after;
    c->next = after->next;
    if (after->next)
        after->next->previous = c;
    else
        border.tail = c;
    after->next = c;
    ++border.contourCount;
}

// The outer contour and the holes behind it.
Contour* GroupEnd(Contour* outer)
{
    Contour* last = outer;
    while (last->next && !last->next->outer)
        last = last->next;
    return last;
}

void DeleteGroup(MDoubleBorder& border, Contour* outer, Contour* last)
{
    for (Contour* c = outer, *stop = last->next; c != stop;) {
        Contour* next = c->next;
        border.UnlinkContour(c);
        delete c;
        c = next;
    }
}

bool ToPointCoordinate(double v, int32_t& out)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return false;
    return TruncateToInt32(v, out);
}

} // namespace

MIntersectionValueList::MIntersectionValueList()
{
    EnableSortedIndex(&CompareCrossings);
}

void MIntersectionValueList::Insert(const MIntersectionValue& value)
{
    if (!InsertSorted(value))
        throw std::bad_alloc();
}

void MIntersectionValueList::Reset()
{
    Clear();
    EnableSortedIndex(&CompareCrossings);
}

MStlDataXYBorder::MStlDataXYBorder(MStlBase* mesh) : m_mesh(mesh) {}

MStlDataXYBorder::~MStlDataXYBorder() = default;

void MStlDataXYBorder::BuildProjectionGraph()
{
    // The net outline edges, found in hash tables before any line enters the graph: an edge
    // meeting its reverse cancels it (a vertical wall's triangle, whose projection runs
    // forth and back, cancels itself that way). Edges of one direction between the same
    // points, as where a closed solid's top and bottom meet along its silhouette, make one
    // line: they bound one layer of the part, not two.
    struct Pair {
        uint32_t from = 0, to = 0;
        uint32_t count = 0;
        uint64_t serial = 0;
    };
    std::unordered_map<uint64_t, uint32_t> pointOf;
    std::vector<std::pair<int32_t, int32_t>> positions;
    auto number = [&](const MStlPoint* p) {
        const uint64_t key = (uint64_t(uint32_t(p->x)) << 32) | uint32_t(p->y);
        const auto [it, added] = pointOf.emplace(key, uint32_t(positions.size()));
        if (added)
            positions.push_back({p->x, p->y});
        return it->second;
    };
    std::unordered_map<uint64_t, Pair> pairs;
    uint64_t serial = 0;
    auto addEdge = [&](uint32_t a, uint32_t b) {
        if (a == b)
            return;
        Pair& e = pairs[(uint64_t(std::min(a, b)) << 32) | std::max(a, b)];
        if (e.count != 0 && e.from == b) {
            --e.count;
        } else if (e.count++ == 0) {
            e.from = a;
            e.to = b;
            e.serial = serial++;
        }
    };
    m_mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (m_mask && m_mask->GetInfo(*t) != 1)
            return;
        const MStlPoint *A = t->points[0], *B = t->points[1], *C = t->points[2];
        const int64_t s = (int64_t(B->x) - A->x) * (int64_t(C->y) - A->y) - (int64_t(B->y) - A->y) * (int64_t(C->x) - A->x);
        uint32_t n[3];
        if (s < 0) {
            n[0] = number(A), n[1] = number(B), n[2] = number(C);
        } else if (m_oneSided) {
            return;
        } else {
            n[0] = number(B), n[1] = number(A), n[2] = number(C);
        }
        for (int i = 0; i < 3; ++i)
            addEdge(n[i], n[(i + 1) % 3]);
    });

    std::vector<M2dGraphPoint*> nodes(positions.size(), nullptr);
    // Points enter in sorted order, so each lands beside the previous one.
    std::vector<uint32_t> order(positions.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return positions[x] < positions[y]; });
    for (uint32_t i : order)
        nodes[i] = m_graph->AddPoint(positions[i].first, positions[i].second);
    std::vector<const Pair*> kept;
    for (const auto& [key, e] : pairs)
        if (e.count != 0)
            kept.push_back(&e);
    // In the order the lines first came, whatever the hash table's order.
    std::sort(kept.begin(), kept.end(), [](const Pair* x, const Pair* y) { return x->serial < y->serial; });
    for (const Pair* e : kept)
        m_graph->lines.AddLine(nodes[e->to], nodes[e->from], false);
}

bool MStlDataXYBorder::ComputeLevels()
{
    m_outerCounts.clear();
    m_holeCounts.clear();
    m_contourCounts.clear();
    DeleteAllContours();
    if (!m_mesh)
        return false;
    m_graph = std::make_unique<M2dBoolean>();
    m_mesh->RecalculateNormals(false);
    BuildProjectionGraph();
    m_graph->FindIntersections();
    m_graph->MergeOppositeLines(false);
    m_graph->ComputeWindings();

    // Past the highest winding there is nothing; the bound also keeps the level in 16 bits.
    int highest = -1;
    for (auto* n = m_graph->lines.head; n; n = n->next)
        highest = std::max(highest, int(n->value.winding));
    for (int level = 0;; ++level) {
        if (level <= highest)
            ExtractLevel(level);
        else
            DeleteAllContours();
        AssignHoles();
        RemoveSmallGroups();
        RemoveThinGroups();
        int outers = 0;
        for (const Contour* c = head; c; c = c->next)
            outers += c->outer ? 1 : 0;
        m_contourCounts.push_back(int(contourCount));
        m_outerCounts.push_back(outers);
        m_holeCounts.push_back(int(contourCount) - outers);
        if (contourCount == 0)
            break;
    }
    return true;
}

void MStlDataXYBorder::ExtractLevel(int level)
{
    DeleteAllContours();
    if (m_graph && level >= 0 && level < M2dBoolean::NO_WINDING)
        m_graph->ExtractDoubleBorder(int16_t(level), *this);
}

void MStlDataXYBorder::AssignHoles()
{
    MarkOuterContours();
    std::vector<Contour*> waiting;
    for (Contour* c = head; c;) {
        Contour* next = c->next;
        if (!c->outer) {
            UnlinkContour(c);
            waiting.push_back(c);
        }
        c = next;
    }
    if (waiting.empty())
        return;

    // Holes never hold one another and a hole's line meets any other hole in pairs on one
    // side of it, so only the outer contours and the hole itself decide where it goes. Their
    // crossings with each hole's line are gathered in one sweep up the holes' lines over the
    // outer edges, instead of every edge for every hole.
    struct OuterEdge {
        double low, high;
        const Point* a;
        Contour* contour;
        uint64_t serial;
    };
    std::vector<OuterEdge> edges;
    uint64_t serial = 0;
    for (Contour* c = head; c; c = c->next) {
        const Point* a = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, a = Contour::Next(a), ++serial) {
            const Point* b = Contour::Next(a);
            if (a->y != b->y)
                edges.push_back({std::min(a->y, b->y), std::max(a->y, b->y), a, c, serial});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const OuterEdge& x, const OuterEdge& y) { return x.low < y.low; });

    std::vector<double> middle(waiting.size());
    for (size_t h = 0; h < waiting.size(); ++h) {
        const Contour* c = waiting[h];
        double low = 0, high = 0;
        const Point* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = Contour::Next(p)) {
            low = i == 0 ? p->y : std::min(low, p->y);
            high = i == 0 ? p->y : std::max(high, p->y);
        }
        middle[h] = (low + high) / 2;
    }
    std::vector<size_t> byHeight(waiting.size());
    for (size_t h = 0; h < byHeight.size(); ++h)
        byHeight[h] = h;
    std::sort(byHeight.begin(), byHeight.end(), [&](size_t x, size_t y) { return middle[x] < middle[y]; });

    struct Crossing {
        double x;
        Contour* contour;
        uint64_t serial;
    };
    std::vector<std::vector<Crossing>> outerCrossings(waiting.size());
    std::vector<const OuterEdge*> active;
    size_t nextEdge = 0;
    for (size_t h : byHeight) {
        const double y = middle[h];
        while (nextEdge < edges.size() && edges[nextEdge].low <= y)
            active.push_back(&edges[nextEdge++]);
        for (size_t k = 0; k < active.size();) {
            const OuterEdge* e = active[k];
            if (e->high <= y) {
                active[k] = active.back();
                active.pop_back();
                continue;
            }
            double x = 0;
            if (CrossingAt(e->a, Contour::Next(e->a), y, x))
                outerCrossings[h].push_back({x, e->contour, e->serial});
            ++k;
        }
        // Older first, so the list puts the newer in front of an equal value.
        std::sort(outerCrossings[h].begin(), outerCrossings[h].end(),
                  [](const Crossing& p, const Crossing& q) { return p.serial < q.serial; });
    }

    std::vector<Contour*> stack;
    std::unordered_set<const Contour*> open;
    for (size_t h = 0; h < waiting.size(); ++h) {
        Contour* hole = waiting[h];
        const double y = middle[h];
        m_crossings.Reset();
        int32_t index = 0;
        for (const Crossing& c : outerCrossings[h])
            m_crossings.Insert({c.x, c.contour, index++});
        const Point* a = hole->head;
        for (uint32_t i = 0; i < hole->pointCount; ++i, a = Contour::Next(a)) {
            double x = 0;
            if (CrossingAt(a, Contour::Next(a), y, x))
                m_crossings.Insert({x, hole, index++});
        }
        outerCrossings[h] = {};
        stack.clear();
        open.clear();
        Contour* holder = nullptr;
        for (auto* n = m_crossings.head; n; n = n->next) {
            Contour* c = n->value.contour;
            if (c == hole) {
                holder = stack.empty() ? nullptr : stack.back();
                break;
            }
            // A crossing opens its contour or closes it; nested contours close innermost first.
            if (open.insert(c).second) {
                stack.push_back(c);
            } else {
                open.erase(c);
                stack.pop_back();
            }
        }
        if (holder)
            LinkAfter(*this, holder, hole);
        else
            delete hole;
    }
    m_crossings.Reset();
}

void MStlDataXYBorder::RemoveSmallGroups()
{
    for (Contour* c = head; c;) {
        if (!c->outer) {
            c = c->next;
            continue;
        }
        Contour* last = GroupEnd(c);
        double net = 0;
        for (Contour* x = c; x != last->next; x = x->next)
            net += x->GetArea();
        Contour* next = last->next;
        if (std::fabs(net) < m_minimumArea)
            DeleteGroup(*this, c, last);
        c = next;
    }
}

void MStlDataXYBorder::RemoveThinGroups()
{
    for (Contour* c = head; c;) {
        if (!c->outer) {
            c = c->next;
            continue;
        }
        Contour* last = GroupEnd(c);
        double net = 0, perimeter = 0;
        for (Contour* x = c; x != last->next; x = x->next) {
            net += x->GetArea();
            perimeter += Perimeter(*x);
        }
        Contour* next = last->next;
        // No perimeter gives no width to compare with: the group stays.
        if (perimeter > 0 && m_minimumWidth > 2 * net / perimeter)
            DeleteGroup(*this, c, last);
        c = next;
    }
}

bool MStlDataXYBorder::GetLevelBorder(double z, int level, MStlBorder& target, MStlBase* pointMesh)
{
    target.DeleteAllContours();
    if (!pointMesh || !m_graph || level < 0 || level >= GetLevelCount())
        return false;
    ExtractLevel(level);
    AssignHoles();
    RemoveSmallGroups();
    RemoveThinGroups();
    int32_t zi = 0;
    if (!ToPointCoordinate(z, zi))
        return false;
    for (const Contour* c = head; c; c = c->next) {
        MStlBorderContour* out = target.AddContour();
        out->outer = c->outer;
        const Point* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = Contour::Next(p)) {
            int32_t x = 0, y = 0;
            if (!ToPointCoordinate(p->x, x) || !ToPointCoordinate(p->y, y)) {
                target.DeleteAllContours();
                return false;
            }
            MStlBorderPointData data;
            data.point = pointMesh->AddPoint(x, y, zi, false);
            out->AddPoint(data, p->x, p->y);
        }
    }
    return true;
}
