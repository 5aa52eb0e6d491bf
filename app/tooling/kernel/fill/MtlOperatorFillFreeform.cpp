#include "tooling/kernel/fill/MtlOperatorFillFreeform.h"
#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <vector>
#include "kernel/field2d/M2dContourTriangulation.h"
#include "kernel/field2d/MBubble.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"
#include "tooling/kernel/editing/MtlOffsetCut.h"
#include "tooling/kernel/editing/MtlSurfaceSplitting.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"
#include "tooling/kernel/fill/MtlOperatorFill.h"

namespace {

constexpr uint32_t kNone = MPartingBorderPointElement::NONE;

// Multiples of a positive step a, counted from 0.
double MultipleAtOrBelow(double v, int64_t a)
{
    return double(int64_t(std::floor(v / double(a))) * a);
}
double MultipleAtOrAbove(double v, int64_t a)
{
    return double(int64_t(std::ceil(v / double(a))) * a);
}
bool IsMultiple(double v, int64_t a)
{
    return v == std::floor(v) && std::fmod(v, double(a)) == 0;
}

struct GridBox {
    double xs = 0, xe = 0, ys = 0, ye = 0;
    uint64_t columns = 0, rows = 0; // grid lines along X and along Y
};

// The box of the border's points (the surface's own box may be stale after an edit).
void BorderBounds(const MtlPartingSurface& s, double& x0, double& x1, double& y0, double& y1)
{
    bool any = false;
    x0 = x1 = y0 = y1 = 0;
    for (const MtlPartingBorderContour* c = s.Border().head; c; c = c->next) {
        const MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MtlPartingBorderContour::Next(p)) {
            if (!any) {
                x0 = x1 = p->x;
                y0 = y1 = p->y;
                any = true;
            }
            x0 = std::min(x0, p->x);
            x1 = std::max(x1, p->x);
            y0 = std::min(y0, p->y);
            y1 = std::max(y1, p->y);
        }
    }
}

GridBox BoxOf(const MtlPartingSurface& s, int32_t stepX, int32_t stepY)
{
    double x0, x1, y0, y1;
    BorderBounds(s, x0, x1, y0, y1);
    GridBox b;
    b.xs = MultipleAtOrBelow(x0, stepX);
    b.xe = MultipleAtOrAbove(x1, stepX);
    b.ys = MultipleAtOrBelow(y0, stepY);
    b.ye = MultipleAtOrAbove(y1, stepY);
    b.columns = uint64_t((b.xe - b.xs) / stepX) + 1;
    b.rows = uint64_t((b.ye - b.ys) / stepY) + 1;
    return b;
}

// Border points wherever a segment crosses a grid line (x lines with `alongX`, else y
// lines); the new point's coordinate is set to the line's exactly, so that the line and
// the border meet at it.
void InsertGridCrossings(MtlPartingSurface& s, int64_t step, bool alongX)
{
    auto coord = [alongX](const MtlPartingBorderPoint* p) { return alongX ? p->x : p->y; };
    for (MtlPartingBorderContour* c = s.Border().head; c; c = c->next) {
        if (c->pointCount < 2)
            continue;
        MtlPartingBorderPoint* head = c->head;
        MtlPartingBorderPoint* w = head;
        do {
            MtlPartingBorderPoint* n = MtlPartingBorderContour::Next(w);
            const double wn = coord(n);
            for (MtlPartingBorderPoint* at = w;;) {
                const double wa = coord(at);
                double f;
                if (wa < wn) {
                    f = MultipleAtOrBelow(wa, step) + double(step);
                    if (!(f < wn))
                        break;
                } else if (wa > wn) {
                    f = MultipleAtOrAbove(wa, step) - double(step);
                    if (!(f > wn))
                        break;
                } else {
                    break;
                }
                MtlPartingBorderPoint* made = InsertBorderPoint(s, at, (f - wa) / (wn - wa));
                if (!made || made == at || made == n)
                    break;
                (alongX ? made->x : made->y) = f;
                at = made;
            }
            w = n;
        } while (w != head);
    }
}

struct Node {
    double x = 0, y = 0;
    bool border = false;
    int32_t height = 0;
    uint32_t lower = kNone, upper = kNone;
    std::vector<uint32_t> out; // half-edges leaving the node, by angle
};

struct Edge {
    uint32_t a, b;
    // 0 grid; 1 a border segment running a -> b along its contour; 2 running b -> a.
    uint8_t kind = 0;
};

struct PairHash {
    size_t operator()(const std::pair<uint64_t, uint64_t>& k) const
    {
        return std::hash<uint64_t>()(k.first * 0x9E3779B97F4A7C15ull ^ k.second);
    }
};

class Grid {
public:
    uint32_t NodeAt(double x, double y)
    {
        const auto key = std::make_pair(std::bit_cast<uint64_t>(x + 0.0), std::bit_cast<uint64_t>(y + 0.0));
        const auto [it, made] = m_nodes.try_emplace(key, uint32_t(nodes.size()));
        if (made) {
            nodes.emplace_back();
            nodes.back().x = x;
            nodes.back().y = y;
        }
        return it->second;
    }
    // The edge between a and b (made with `kind` when missing); NONE for a == b.
    uint32_t EdgeBetween(uint32_t a, uint32_t b, uint8_t kind)
    {
        if (a == b)
            return kNone;
        const auto key = std::make_pair(uint64_t(std::min(a, b)), uint64_t(std::max(a, b)));
        const auto [it, fresh] = m_edges.try_emplace(key, uint32_t(edges.size()));
        if (fresh)
            edges.push_back(Edge{a, b, kind});
        return it->second;
    }
    bool HasEdge(uint32_t a, uint32_t b) const
    {
        return m_edges.count(std::make_pair(uint64_t(std::min(a, b)), uint64_t(std::max(a, b)))) != 0;
    }

    std::vector<Node> nodes;
    std::vector<Edge> edges;

private:
    std::unordered_map<std::pair<uint64_t, uint64_t>, uint32_t, PairHash> m_nodes, m_edges;
};

// Half-edge h: edge h / 2, from its a to its b when h is even.
uint32_t From(const Grid& g, uint32_t h)
{
    const Edge& e = g.edges[h / 2];
    return h % 2 ? e.b : e.a;
}
uint32_t To(const Grid& g, uint32_t h)
{
    const Edge& e = g.edges[h / 2];
    return h % 2 ? e.a : e.b;
}

// Grid segments along one family of lines that lie inside the border. `lines` holds, for
// each line, the coordinates along it of its points and of the border's ends that leave
// the line forwards (the crossings of a ray just beside the line); a segment between two
// neighbouring points is inside when an odd number of crossings lie at or before it.
void AddLineEdges(Grid& g, std::vector<std::vector<double>>& along, std::vector<std::vector<double>>& crossings,
                  double start, int64_t step, bool alongX)
{
    for (size_t i = 0; i < along.size(); ++i) {
        std::vector<double>& v = along[i];
        std::vector<double>& c = crossings[i];
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        std::sort(c.begin(), c.end());
        const double line = start + double(i) * double(step);
        size_t k = 0;
        for (size_t j = 0; j + 1 < v.size(); ++j) {
            while (k < c.size() && c[k] <= v[j])
                ++k;
            if (k % 2 == 0)
                continue;
            const uint32_t a = alongX ? g.NodeAt(line, v[j]) : g.NodeAt(v[j], line);
            const uint32_t b = alongX ? g.NodeAt(line, v[j + 1]) : g.NodeAt(v[j + 1], line);
            if (!g.HasEdge(a, b)) // a border segment on the line is the border's
                g.EdgeBetween(a, b, 0);
        }
    }
}

struct Cycle {
    std::vector<uint32_t> nodes;
    double area = 0; // positive counter-clockwise
};

// The faces of the grid and border edges that lie inside the border: counter-clockwise
// rings, and the clockwise rings of holes that touch no grid line.
void InsideCycles(Grid& g, std::vector<Cycle>& faces, std::vector<Cycle>& holes)
{
    for (uint32_t e = 0; e < g.edges.size(); ++e) {
        g.nodes[g.edges[e].a].out.push_back(2 * e);
        g.nodes[g.edges[e].b].out.push_back(2 * e + 1);
    }
    std::vector<uint32_t> slot(2 * g.edges.size());
    for (Node& n : g.nodes) {
        std::vector<std::pair<double, uint32_t>> byAngle;
        byAngle.reserve(n.out.size());
        for (const uint32_t h : n.out) {
            const Node& t = g.nodes[To(g, h)];
            byAngle.emplace_back(std::atan2(t.y - n.y, t.x - n.x), h);
        }
        std::sort(byAngle.begin(), byAngle.end());
        for (size_t k = 0; k < byAngle.size(); ++k) {
            n.out[k] = byAngle[k].second;
            slot[byAngle[k].second] = uint32_t(k);
        }
    }
    std::vector<uint8_t> seen(2 * g.edges.size(), 0);
    for (uint32_t start = 0; start < seen.size(); ++start) {
        if (seen[start])
            continue;
        Cycle cycle;
        int inside = -1; // from the first half-edge that tells
        for (uint32_t h = start; !seen[h];) {
            seen[h] = 1;
            const uint32_t from = From(g, h), to = To(g, h);
            cycle.nodes.push_back(from);
            const Node &p = g.nodes[from], &q = g.nodes[to];
            cycle.area += (p.x * q.y - q.x * p.y) / 2;
            const Edge& e = g.edges[h / 2];
            // The region lies to the right of its border (outer contours run clockwise,
            // holes the other way) and to the left of the ring: a border segment of an
            // inside ring is walked against its contour.
            if (inside < 0)
                inside = e.kind == 0 ? 1 : (e.kind == 1) == (h % 2 == 1) ? 1 : 0;
            // Next round the face on the left: the edge just clockwise of the way back.
            const std::vector<uint32_t>& around = q.out;
            const uint32_t back = h ^ 1u;
            h = around[(slot[back] + around.size() - 1) % around.size()];
        }
        if (inside != 1 || cycle.nodes.size() < 3)
            continue;
        if (cycle.area > 0)
            faces.push_back(std::move(cycle));
        else if (cycle.area < 0)
            holes.push_back(std::move(cycle));
    }
}

bool InsideRing(const Grid& g, const Cycle& ring, double x, double y)
{
    bool in = false;
    for (size_t i = 0, n = ring.nodes.size(); i < n; ++i) {
        const Node &a = g.nodes[ring.nodes[i]], &b = g.nodes[ring.nodes[(i + 1) % n]];
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
            in = !in;
    }
    return in;
}

// Corners of the triangles (node numbers, three each) of the inside faces, each face with
// the holes that lie in it, clockwise as the other fills make them.
std::vector<uint32_t> Triangulate(const Grid& g, const std::vector<Cycle>& faces, const std::vector<Cycle>& holes)
{
    std::vector<std::vector<const Cycle*>> holesOf(faces.size());
    for (const Cycle& h : holes) {
        const Node& p = g.nodes[h.nodes[0]];
        // A hole's ring shares no point with its face's ring: any of its points tells.
        for (size_t f = 0; f < faces.size(); ++f)
            if (faces[f].area > -h.area && InsideRing(g, faces[f], p.x, p.y)) {
                holesOf[f].push_back(&h);
                break;
            }
    }
    std::vector<uint32_t> corners;
    corners.reserve(faces.size() * 6);
    for (size_t f = 0; f < faces.size(); ++f) {
        const Cycle& face = faces[f];
        const uint32_t* q = face.nodes.data();
        auto leftTurn = [&](int k) {
            const Node &a = g.nodes[q[k]], &b = g.nodes[q[(k + 1) % 4]], &c = g.nodes[q[(k + 2) % 4]];
            return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) > 0;
        };
        if (face.nodes.size() == 4 && holesOf[f].empty() && leftTurn(0) && leftTurn(1) && leftTurn(2) && leftTurn(3)) {
            // A whole grid cell (or a convex piece of four): two triangles across it.
            corners.insert(corners.end(), {q[0], q[2], q[1], q[0], q[3], q[2]});
            continue;
        }
        MtlFillBorder set;
        auto addRing = [&](const Cycle& ring, uint8_t outer) {
            MtlFillContour* c = set.AddContour();
            c->outer = outer;
            c->group = 0;
            // Reversed: faces become clockwise outer contours, holes counter-clockwise.
            for (size_t i = ring.nodes.size(); i-- > 0;) {
                MtlFillPointData d;
                d.serial = ring.nodes[i];
                const Node& n = g.nodes[ring.nodes[i]];
                c->AddPoint(d, n.x, n.y);
            }
        };
        addRing(face, 1);
        for (const Cycle* h : holesOf[f])
            addRing(*h, 0);
        const std::vector<MtlFillPointData> made = TriangulateContourSet(set);
        for (size_t i = 0; i + 2 < made.size(); i += 3) {
            const Node &a = g.nodes[made[i].serial], &b = g.nodes[made[i + 1].serial], &c = g.nodes[made[i + 2].serial];
            if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) == 0)
                continue; // a straight corner cut off adds nothing
            corners.insert(corners.end(),
                           {uint32_t(made[i].serial), uint32_t(made[i + 1].serial), uint32_t(made[i + 2].serial)});
        }
    }
    return corners;
}

void GridFill(MtlPartingSurface& s, int32_t stepX, int32_t stepY)
{
    InsertGridCrossings(s, stepX, true);
    InsertGridCrossings(s, stepY, false);
    const GridBox box = BoxOf(s, stepX, stepY);

    Grid g;
    std::vector<std::vector<double>> alongX(box.columns), crossX(box.columns), alongY(box.rows), crossY(box.rows);
    for (uint64_t i = 0; i < box.columns; ++i)
        for (uint64_t j = 0; j < box.rows; ++j)
            alongX[i].push_back(box.ys + double(j) * stepY);
    for (uint64_t j = 0; j < box.rows; ++j)
        for (uint64_t i = 0; i < box.columns; ++i)
            alongY[j].push_back(box.xs + double(i) * stepX);
    auto lineOf = [](double v, double start, int64_t step, uint64_t count) -> int64_t {
        if (!IsMultiple(v, step))
            return -1;
        const int64_t i = int64_t((v - start) / double(step));
        return i >= 0 && uint64_t(i) < count ? i : -1;
    };
    for (MtlPartingBorderContour* c = s.Border().head; c; c = c->next) {
        MtlPartingBorderPoint* p = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, p = MtlPartingBorderContour::Next(p)) {
            const uint32_t at = g.NodeAt(p->x, p->y);
            Node& node = g.nodes[at];
            if (!node.border) {
                node.border = true;
                node.height = p->data.height;
                if (const MPartingBorderPointElement* e = p->data.pointElement) {
                    node.lower = e->lower;
                    node.upper = e->upper;
                }
            }
            const MtlPartingBorderPoint* n = MtlPartingBorderContour::Next(p);
            const int64_t ix = lineOf(p->x, box.xs, stepX, box.columns);
            const int64_t iy = lineOf(p->y, box.ys, stepY, box.rows);
            if (ix >= 0) {
                alongX[size_t(ix)].push_back(p->y);
                if (n->x > p->x)
                    crossX[size_t(ix)].push_back(p->y);
            }
            if (iy >= 0) {
                alongY[size_t(iy)].push_back(p->x);
                if (n->y > p->y)
                    crossY[size_t(iy)].push_back(p->x);
            }
            // The other end's crossing, where the segment leaves a line backwards along it.
            const int64_t nx = lineOf(n->x, box.xs, stepX, box.columns);
            const int64_t ny = lineOf(n->y, box.ys, stepY, box.rows);
            if (nx >= 0 && p->x > n->x)
                crossX[size_t(nx)].push_back(n->y);
            if (ny >= 0 && p->y > n->y)
                crossY[size_t(ny)].push_back(n->x);
            // Made from `at`, so kind 1: a runs to b along the contour.
            g.EdgeBetween(at, g.NodeAt(n->x, n->y), 1);
        }
    }
    AddLineEdges(g, alongX, crossX, box.xs, stepX, true);
    AddLineEdges(g, alongY, crossY, box.ys, stepY, false);

    std::vector<Cycle> faces, holes;
    InsideCycles(g, faces, holes);
    const std::vector<uint32_t> corners = Triangulate(g, faces, holes);

    // The bubble over the grid: border points fixed at their heights, the others free.
    M2dField bubbleField;
    std::vector<uint32_t> inField(g.nodes.size(), kNone);
    for (const uint32_t n : corners)
        if (inField[n] == kNone) {
            const Node& node = g.nodes[n];
            inField[n] = bubbleField.AddPoint(node.x, node.y, node.border ? FIELD_POINT_RIM : FIELD_POINT_FREE,
                                              node.border ? node.height : 0);
        }
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        bubbleField.AddTriangle(inField[corners[i]], inField[corners[i + 1]], inField[corners[i + 2]]);
    MBubble(bubbleField).Minimise(100.0);

    const int32_t half = s.gap / 2;
    const int32_t upperShift = int32_t(s.width) == 0 ? 2 * half : half;
    M2dField* fields[2] = {s.lowerSide ? s.lowerSide->GetField() : nullptr,
                           s.upperSide ? s.upperSide->GetField() : nullptr};
    auto fieldPoint = [&](uint32_t n, int side) {
        Node& node = g.nodes[n];
        uint32_t& at = side == 0 ? node.lower : node.upper;
        if (at == kNone && fields[side])
            at = IsMultiple(node.x, 1) && IsMultiple(node.y, 1) && std::fabs(node.x) < 2e9 && std::fabs(node.y) < 2e9
                     ? fields[side]->FindOrAddPoint(int32_t(node.x), int32_t(node.y), FIELD_POINT_FREE, 0)
                     : fields[side]->AddPoint(node.x, node.y, FIELD_POINT_FREE, 0);
        return at;
    };
    MtlSinglePartingSurface* sides[2] = {s.lowerSide, s.upperSide};
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        for (int side = 0; side < 2; ++side) {
            if (!sides[side] || !fields[side])
                continue;
            M2dFieldTriangle t;
            M2dFieldZData z;
            for (int k = 0; k < 3; ++k) {
                const uint32_t n = corners[i + size_t(k)];
                t.corners[k] = fieldPoint(n, side);
                z.z[k] = bubbleField.Point(inField[n]).payload + (side == 0 ? -half : upperShift);
            }
            if (t.corners[0] == t.corners[1] || t.corners[1] == t.corners[2] || t.corners[0] == t.corners[2])
                continue;
            z.facing = uint8_t(side);
            z.origin = 2;
            z.source = sides[side];
            t.zdata.Insert(z);
            sides[side]->Triangles().push_back(std::move(t));
        }
}

void FillWithBand(MtlPartingSurface& s)
{
    const MtlBubbleParameters saved = s.bubble;
    MtlOffsetCutParameters cut;
    cut.distance = saved.bandWidth;
    cut.cornerRounding = saved.bandRounding != 0;
    cut.cornerRadius = saved.bandRadius;
    cut.refill = false;
    cut.smoothing = saved.bandSmoothing;
    // One contour at a time: each cut leaves that contour's band behind and hands the
    // other contours on with the new surface, which the next cut works on. (Offsetting all
    // contours in one pass loses the rings round the holes.)
    std::vector<MtlPartingBorderContour*> contours;
    for (MtlPartingBorderContour* c = s.Border().head; c; c = c->next)
        contours.push_back(c);
    std::vector<MtlPartingSurface*> band, rest;
    MtlPartingSurface* remaining = &s;
    for (MtlPartingBorderContour* c : contours) {
        remaining->selection.start = remaining->selection.end = {remaining, c, c->head};
        remaining->selection.wholeContour = true;
        int32_t code = 0;
        MtlPartingSurface* made = OffsetCut(*remaining, cut, code);
        if (!made)
            break;
        band.push_back(remaining);
        remaining = made;
    }
    if (remaining != &s || band.empty()) {
        rest.push_back(remaining);
        if (saved.separateParts)
            SeparateOuterContours(*remaining, false, &rest);
    }
    for (MtlPartingSurface* b : band) {
        b->bubble = saved;
        b->bubble.gridStepX = saved.bandGridStepX;
        b->bubble.gridStepY = saved.bandGridStepY;
        b->bubble.bandWidth = b->bubble.bandExtra = 0;
        b->width = saved.bandWidth;
        b->SetGap(0);
        b->ComputeBoundsFromBorder();
        b->appliedFillType = FILL_TYPE_NONE; // the cut reset its sides
    }
    for (MtlPartingSurface* r : rest) {
        r->bubble = saved;
        r->bubble.bandWidth = r->bubble.bandExtra = 0;
        r->width = 0;
        r->SetGap(0);
        r->ComputeBoundsFromBorder();
    }
    if (saved.bandFillMode == 0 || saved.bandFillMode == 1)
        for (MtlPartingSurface* b : band) {
            b->fillType = saved.bandFillMode == 0 ? FILL_TYPE_FREEFORM : FILL_TYPE_OFFSET;
            FillSurface(*b, false);
        }
    for (MtlPartingSurface* r : rest) {
        r->ResetSelection();
        r->selection.wholeContour = true;
        r->fillType = FILL_TYPE_FREEFORM;
        FillSurface(*r, false);
    }
}

} // namespace

MtlFreeformCode CheckFreeformGrid(const MtlPartingSurface& surface, int32_t stepX, int32_t stepY)
{
    if (stepX <= 0 || stepY <= 0)
        return kFreeformNoStep;
    const GridBox box = BoxOf(surface, stepX, stepY);
    if (box.columns > kFreeformMostGridPoints || box.rows > kFreeformMostGridPoints ||
        box.columns * box.rows > kFreeformMostGridPoints)
        return kFreeformTooManyPoints;
    return kFreeformDone;
}

MtlFreeformCode CheckFreeformGrid(const MtlPartingSurface& surface, const MtlBubbleParameters& b)
{
    if (b.bandWidth < 0)
        return kFreeformNegativeBand;
    const MtlFreeformCode rest = CheckFreeformGrid(surface, b.gridStepX, b.gridStepY);
    if (rest != kFreeformDone || b.bandWidth == 0)
        return rest;
    return CheckFreeformGrid(surface, b.bandGridStepX, b.bandGridStepY);
}

MtlFreeformCode CheckFreeformGrid(const MtlPartingSurface& surface)
{
    return CheckFreeformGrid(surface, surface.bubble);
}

MtlFreeformCode FillFreeform(MtlPartingSurface& surface)
{
    const MtlFreeformCode code = CheckFreeformGrid(surface);
    if (code != kFreeformDone || !surface.joined)
        return code;
    if (surface.bubble.bandWidth != 0 && surface.field) {
        FillWithBand(surface);
        return kFreeformDone;
    }
    if (surface.lowerSide)
        surface.lowerSide->Reset();
    if (surface.upperSide)
        surface.upperSide->Reset();
    GridFill(surface, surface.bubble.gridStepX, surface.bubble.gridStepY);
    surface.ComputeBoundsFromBorder();
    surface.appliedFillType = FILL_TYPE_FREEFORM;
    return kFreeformDone;
}
