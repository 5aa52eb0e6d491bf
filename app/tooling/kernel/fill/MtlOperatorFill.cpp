/*
 * Triangulates the border of a parting surface and adds the triangles to its lower and upper side.
 * The base constructor copies the border into working contours, and only these copies are bridged,
 * split and cut. The horizontal fill leaves the cutting to the contour triangulation; the
 * max-delta fills clip ears greedily, best score first, and differ in their scores and in the
 * directions they give to points. Their steps run in a fixed order: prepare the points, bridge
 * holes into outer contours, split at turning points in the directional fills, then cut each
 * contour.
 */
#include "tooling/kernel/fill/MtlOperatorFill.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <set>
#include <unordered_map>
#include <vector>
#include "kernel/field2d/M2dContourTriangulation.h"
#include "kernel/field2d/M2dFieldBox.h"
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/geometry/predicates/SegmentCrossing.h"
#include "kernel/polygon2d/M2dEdgeIndex.h"
#include "tooling/kernel/MtlBorderLinks.h"

namespace {

using FillEdgeIndex = M2dEdgeIndex<MtlFillPoint>;

constexpr float kFillLargest = std::numeric_limits<float>::max();
// Below this a length counts as none: the vector is used as it is.
constexpr double kFillTiny = 3.140185e-16;

MtlFillPoint* FillNext(const MtlFillPoint* p)
{
    return MtlFillContour::Next(p);
}
MtlFillPoint* FillPrevious(const MtlFillPoint* p)
{
    return MtlFillContour::Previous(p);
}

// Measures the corner at o from a round to b on PseudoAngle's scale. Callers only compare the
// values: 0 is handled as a degenerate corner, and one above 2 is refused as an ear until the last
// resort.
double FillTurn(const MtlFillPoint* o, const MtlFillPoint* a, const MtlFillPoint* b)
{
    return PseudoAngle({o->x, o->y}, {a->x, a->y}, {b->x, b->y});
}

bool FillSameXY(const MtlFillPoint* a, const MtlFillPoint* b)
{
    return a->x == b->x && a->y == b->y;
}

// Segments AB and CD meet, ends included. Parallel ones meet when they lie on one line
// and their extents overlap: a collinear edge elsewhere on the line is no obstacle.
bool FillClosedCross(const MtlFillPoint* A, const MtlFillPoint* B, const MtlFillPoint* C, const MtlFillPoint* D)
{
    // The numerators s and t are compared with e instead of being divided by it. For A(0,0),
    // B(4,0), C(2,-1), D(2,1), e is 8 and s and t are both 4, so the segments meet halfway along
    // each.
    const double rx = B->x - A->x, ry = B->y - A->y, sx = D->x - C->x, sy = D->y - C->y;
    double e = rx * sy - ry * sx;
    const double qx = C->x - A->x, qy = C->y - A->y;
    if (e != 0) {
        double s = qx * sy - qy * sx, t = qx * ry - qy * rx;
        // A negative e would reverse the range tests, so all three signs are flipped and one set
        // of tests serves both turning directions.
        if (e < 0) {
            e = -e;
            s = -s;
            t = -t;
        }
        return s >= 0 && s <= e && t >= 0 && t <= e;
    }
    // The segments are parallel or one has no length. The value is twice the signed area of
    // triangle B, C, D, so it is near zero when B lies on the line through C and D.
    const double side = (C->x - D->x) * (D->y - B->y) - (C->y - D->y) * (D->x - B->x);
    if (!(std::fabs(side) < 1.4901161193847656e-08))
        return false;
    // On one line: compare the extents along the longer axis of the pair.
    const bool alongX = std::fabs(rx) + std::fabs(sx) >= std::fabs(ry) + std::fabs(sy);
    const double a0 = alongX ? A->x : A->y, a1 = alongX ? B->x : B->y;
    const double c0 = alongX ? C->x : C->y, c1 = alongX ? D->x : D->y;
    // Touching ends count: extents 0 to 4 and 4 to 6 give 4 <= 4 and meet, while 0 to 4 and 5 to 6
    // give 5 <= 4 and do not.
    return std::max(std::min(a0, a1), std::min(c0, c1)) <= std::min(std::max(a0, a1), std::max(c0, c1));
}

bool FillStrictCross(const MtlFillPoint* A, const MtlFillPoint* B, const MtlFillPoint* C, const MtlFillPoint* D)
{
    return SegmentsCross<double>(A->x, A->y, B->x, B->y, C->x, C->y, D->x, D->y);
}

std::vector<MtlFillPoint*> FillRing(MtlFillContour& c)
{
    std::vector<MtlFillPoint*> out;
    out.reserve(c.pointCount);
    MtlFillPoint* p = c.head;
    for (uint32_t i = 0; i < c.pointCount; ++i, p = FillNext(p))
        out.push_back(p);
    return out;
}

// The diagonal h-l runs inside the contour's corners at both of its ends.
bool FillLocalCone(MtlFillPoint* h, MtlFillPoint* l)
{
    // Bridging leaves several points at one place, and a neighbour at the same place gives no
    // direction, so the nearest neighbours lying elsewhere define the corner.
    const MtlFillPoint *hm = PreviousDistinct(h), *hp = NextDistinct(h);
    const MtlFillPoint *lm = PreviousDistinct(l), *lp = NextDistinct(l);
    const double ah = FillTurn(h, hm, l), al = FillTurn(l, lm, h);
    // The diagonal must lie strictly between the two edges of each corner: one that runs along the
    // previous edge gives 0 and is refused, as is one along the next edge.
    return ah != 0 && ah < FillTurn(h, hm, hp) && al != 0 && al < FillTurn(l, lm, lp);
}

// The diagonal h-l meets an edge of the indexed contour that has no end at h or l.
bool FillDiagonalCrosses(const FillEdgeIndex& index, const MtlFillPoint* h, const MtlFillPoint* l)
{
    return index.Query(h->x, h->y, l->x, l->y, [&](MtlFillPoint* e) {
        const MtlFillPoint* en = FillNext(e);
        // Ends are compared by place and not by pointer, because a bridge's copies of h or l lie
        // where the originals do and their edges would otherwise count as crossings.
        if (FillSameXY(e, h) || FillSameXY(e, l) || FillSameXY(en, h) || FillSameXY(en, l))
            return false;
        return FillClosedCross(h, l, e, en);
    });
}

// A candidate ear tip: higher score first, equal scores by creation number. The key is
// held by value, so that ordering reads no point.
struct FillCandidateKey {
    float score;
    uint64_t serial;
    MtlFillPoint* point;
    bool operator<(const FillCandidateKey& o) const { return score != o.score ? score > o.score : serial < o.serial; }
};

FillCandidateKey FillKeyOf(MtlFillPoint* p)
{
    return {p->data.score, p->data.serial, p};
}

// Rates the chord from a to b by how well it follows the direction stored at a, or runs against
// the one stored at b; the better of the two counts. A zero direction or a chord of no length
// gives a cosine of 0.
float NormalScore(const MtlFillPoint& a, const MtlFillPoint& b, int32_t width)
{
    double tx = b.x - a.x, ty = b.y - a.y;
    const double d = std::sqrt(tx * tx + ty * ty);
    if (!(d < kFillTiny)) {
        tx /= d;
        ty /= d;
    }
    const double lt = std::sqrt(tx * tx + ty * ty);
    auto cosine = [&](const MtlFillPoint& p) {
        const double* v = p.data.direction;
        const double den = std::sqrt(v[0] * v[0] + v[1] * v[1]) * lt;
        return den < kFillTiny ? 0.0 : (v[0] * tx + v[1] * ty) / den;
    };
    const double ca = cosine(a), cb = cosine(b);
    double s1 = ca, s2 = -cb;
    // With width 0 an end marked as a hole gains 1: a cosine of 0.5 there counts as 1.5, above the
    // 1 that an unmarked end can reach.
    if (width == 0) {
        if (a.data.mark == FILL_MARK_HOLE)
            s1 = ca + 1;
        if (b.data.mark == FILL_MARK_HOLE)
            s2 = 1 - cb;
    }
    double s = std::max(s1, s2);
    // The value so far lies between -1 and 2, so adding 4 puts a chord between different contours,
    // at 3 or more, ahead of those within one contour.
    if (a.data.contourNumber != b.data.contourNumber)
        s += 4.0;
    return float(s);
}

void SetFillDirection(MtlFillPoint& p, double x, double y)
{
    const double len = std::sqrt(x * x + y * y);
    // A vector too short to normalise is stored as it is and still marked as a direction;
    // NormalScore then gets a cosine of 0 from it.
    if (!(len < kFillTiny)) {
        x /= len;
        y /= len;
    }
    p.data.direction[0] = x;
    p.data.direction[1] = y;
    p.data.hasDirection = 1;
}

bool CopyFillDirection(MtlFillPoint& p, const MtlFillPoint* source)
{
    if (!source)
        return false;
    p.data.direction[0] = source->data.direction[0];
    p.data.direction[1] = source->data.direction[1];
    p.data.hasDirection = 1;
    return true;
}

void ClearFillDirection(MtlFillPoint& p)
{
    p.data.direction[0] = p.data.direction[1] = 0;
    p.data.hasDirection = 0;
}

} // namespace

// ---- the base ----

MtlOperatorFillBase::MtlOperatorFillBase(MtlPartingSurface& s) : surface(&s)
{
    field = s.field;
    lowerField = field ? field->GetChild(FIELD_KIND_LOWER) : nullptr;
    upperField = field ? field->GetChild(FIELD_KIND_UPPER) : nullptr;
    s.MarkContourOrientation();
    border.DeleteAllContours();
    for (MtlPartingBorderContour* sc = s.Border().head; sc; sc = sc->next) {
        MtlFillContour* wc = border.AddContour();
        wc->outer = sc->outer;
        wc->group = sc->group;
        MtlPartingBorderPoint* p = sc->head;
        for (uint32_t i = 0; i < sc->pointCount; ++i, p = MtlPartingBorderContour::Next(p)) {
            // An unmarked point takes its mark and tag from its contour, and both are written back
            // to the surface's own border. A point already marked keeps its tag, which becomes the
            // contour number that the scores compare.
            if (p->data.mark == FILL_MARK_NONE) {
                p->data.mark = sc->outer ? FILL_MARK_OUTER : FILL_MARK_HOLE;
                p->data.tag = sc->number;
            }
            MtlFillPointData d;
            if (const MPartingBorderPointElement* e = p->data.pointElement) {
                d.lower = e->lower;
                d.upper = e->upper;
            }
            d.height = p->data.height;
            d.mark = p->data.mark;
            d.contourNumber = p->data.tag;
            d.serial = nextSerial++;
            wc->AddPoint(d, p->x, p->y);
        }
    }
}

// A copy that stays beside its source needs a serial of its own: two points with equal score and
// serial would be a single entry in the candidate set. Points that merely move to another contour
// are copied without this call and keep their serial.
MtlFillPoint* MtlOperatorFillBase::CopyPoint(MtlFillContour& c, const MtlFillPoint& source, MtlFillPoint* after)
{
    MtlFillPoint* p = after ? c.InsertPointAfter(source, after) : c.AppendCopy(source);
    p->data.serial = nextSerial++;
    return p;
}

void MtlOperatorFillBase::EmitTriangle(MtlPartingSurface& target, const MtlFillPointData& a, const MtlFillPointData& b,
                                       const MtlFillPointData& c, bool withHeights)
{
    // The halving is in integers: a gap of 5 gives 2, so the sides are shifted by -2 and 2 and end
    // up 4 apart.
    const int32_t half = surface->gap / 2;
    auto emit = [&](MtlSinglePartingSurface* side, uint32_t pa, uint32_t pb, uint32_t pc, int32_t shift,
                    uint8_t facing) {
        // Each side is judged by its own field points, so a triangle may go to one side only.
        // Bridge and split copies share their originals' field points, so an ear along a bridge
        // can name one point twice; it has no area and is dropped.
        if (!side || pa == M2dField::NONE || pb == M2dField::NONE || pc == M2dField::NONE || pa == pb || pb == pc ||
            pa == pc)
            return;
        M2dFieldTriangle t;
        t.corners[0] = pa;
        t.corners[1] = pb;
        t.corners[2] = pc;
        M2dFieldZData z;
        if (withHeights) {
            z.z[0] = a.height + shift;
            z.z[1] = b.height + shift;
            z.z[2] = c.height + shift;
        }
        z.facing = facing;
        z.origin = 2;
        z.source = side;
        t.zdata.Insert(z);
        side->Triangles().push_back(std::move(t));
    };
    emit(target.lowerSide, a.lower, b.lower, c.lower, -half, 0);
    emit(target.upperSide, a.upper, b.upper, c.upper, half, 1);
}

// ---- horizontal ----

bool MtlOperatorFillHorizontal::Fill()
{
    // Bridges and plain ear clipping are the field's own contour triangulation, its turns
    // told on the half-fields' exact points where the border's doubles were taken from
    // them.
    const auto value = [this](const MtlFillPoint* p) {
        // A field point is used only when its index is in range and its coordinates equal the
        // border point's exactly; otherwise the turn is judged on the border's doubles.
        for (const auto& [f, q] : {std::pair{lowerField, p->data.lower}, std::pair{upperField, p->data.upper}})
            if (f && q < f->GetPointCount()) {
                const M2dFieldPoint& v = f->Point(q);
                if (v.GetX() == p->x && v.GetY() == p->y)
                    return v.Value();
            }
        return M2dFieldPointValue::Double(p->x, p->y);
    };
    const std::vector<MtlFillPointData> corners = TriangulateContourSet(border, contourtri::WithExactPoints(value));
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        EmitTriangle(*surface, corners[i], corners[i + 1], corners[i + 2], false);
    return true;
}

// ---- max-delta ----

MtlOperatorFillMaxDelta::MtlOperatorFillMaxDelta(MtlPartingSurface& s) : MtlOperatorFillBase(s), targetSurface(&s) {}

void MtlOperatorFillMaxDelta::PreparePoint(MtlFillPoint&, const MtlFillPoint*) {}

void MtlOperatorFillMaxDelta::ReleasePoint(MtlFillPoint&) {}

void MtlOperatorFillMaxDelta::PrepareContours()
{
    JoinHoles();
}

bool MtlOperatorFillMaxDelta::Fill()
{
    contourtri::ComputeContourOrientation(border);
    // Every point is prepared before any hole is joined, because the bridges are already chosen by
    // Score, which may read the directions set here.
    for (MtlFillContour* c = border.head; c; c = c->next) {
        MtlFillPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = FillNext(p))
            PreparePoint(*p, nullptr);
    }
    PrepareContours();
    for (MtlFillContour* c = border.head; c; c = c->next)
        CutContour(*c);
    return true;
}

void MtlOperatorFillMaxDelta::CutContour(MtlFillContour& c)
{
    if (c.pointCount < 3)
        return;
    // The ear to cut is the best-scored one that passes every test; only when none does
    // are the tests relaxed step by step, walking round the ring. Instead of trying the
    // whole candidate order after every cut, the tips whose own tests pass ("ready") are
    // kept in a second set of the same order, and a tip whose diagonal crossed an edge
    // keeps that edge as its witness while the edge stands: the choice is the same.
    FillEdgeIndex index;
    index.Build(FillRing(c));
    std::set<FillCandidateKey> candidates, ready;
    std::unordered_map<const void*, std::vector<MtlFillPoint*>> blocked;
    // These tests read only the tip and the points around it, so they need repeating only after a
    // change nearby. A corner of 0 passes at once; the limit just under 2 holds back nearly
    // straight corners, whose ears would have almost no area.
    auto localOk = [](MtlFillPoint* g) {
        MtlFillPoint *h = FillPrevious(g), *l = FillNext(g);
        const double a = FillTurn(g, h, l);
        return a == 0 || (a <= 1.999999 && FillLocalCone(h, l));
    };
    // A tip's key changes only with its score, and every score change takes the old key
    // out first: a tip already ready stays where it is.
    auto restate = [&](MtlFillPoint* x) {
        if (localOk(x))
            ready.insert(FillKeyOf(x));
        else
            ready.erase(FillKeyOf(x));
    };
    {
        MtlFillPoint* p = c.head;
        for (uint32_t i = 0; i < c.pointCount; ++i, p = FillNext(p)) {
            // A tip is scored by the diagonal its cut would leave, from its previous point to its
            // next, so the score changes only when one of these neighbours does.
            p->data.score = Score(*FillPrevious(p), *FillNext(p));
            p->data.witness = nullptr;
            p->data.edgeVersion = 0;
            candidates.insert(FillKeyOf(p));
            if (localOk(p))
                ready.insert(FillKeyOf(p));
        }
    }
    // The first edge of the contour that the diagonal h-l crosses (none at h or l).
    auto witnessOf = [&](const MtlFillPoint* h, const MtlFillPoint* l) {
        MtlFillPoint* found = nullptr;
        index.Query(h->x, h->y, l->x, l->y, [&](MtlFillPoint* e) {
            const MtlFillPoint* en = FillNext(e);
            if (FillSameXY(e, h) || FillSameXY(e, l) || FillSameXY(en, h) || FillSameXY(en, l))
                return false;
            if (!FillClosedCross(h, l, e, en))
                return false;
            // An edge is named by its first point, so a witness and its edgeVersion speak for the
            // edge from that point to the next.
            found = e;
            return true;
        });
        return found;
    };
    auto crosses = [&](MtlFillPoint* g) {
        const MtlFillPoint* w = static_cast<const MtlFillPoint*>(g->data.witness);
        // With the version unchanged the edge still stands where it did, and a change of the tip's
        // own neighbours clears its witness, so the earlier crossing still holds without a query.
        if (w && w->data.edgeVersion == g->data.witnessVersion)
            return true;
        MtlFillPoint* found = witnessOf(FillPrevious(g), FillNext(g));
        g->data.witness = found;
        g->data.witnessVersion = found ? found->data.edgeVersion : 0;
        return found != nullptr;
    };
    // Each turn emits one triangle and takes one point out, so a contour of 9 points is cut in 7
    // turns.
    while (c.pointCount > 2) {
        const uint32_t n = c.pointCount;
        MtlFillPoint* g = nullptr;
        for (auto it = ready.begin(); it != ready.end();) {
            MtlFillPoint* x = it->point;
            if (FillTurn(x, FillPrevious(x), FillNext(x)) == 0 || !crosses(x)) {
                g = x;
                break;
            }
            // Out of the way until its witness edge changes.
            blocked[x->data.witness].push_back(x);
            it = ready.erase(it);
        }
        if (!g) {
            // No tip passes: the walk round the ring with the tests dropped in turn. The
            // first n steps of it would only repeat the tests that just failed.
            MtlFillPoint* tried = candidates.rbegin()->point;
            // Every n steps make one round. With n = 10, f starts at 20; crossings are tested up
            // to 29, the cones up to 39 and the turn up to 49. At 50 any tip is taken, so the walk
            // ends.
            for (uint32_t f = 2 * n;; ++f) {
                MtlFillPoint* x = FillNext(tried);
                tried = x;
                MtlFillPoint *h = FillPrevious(x), *l = FillNext(x);
                const double a = FillTurn(x, h, l);
                if (a == 0 ||
                    !((f < 4 * n && !FillLocalCone(h, l)) || (f < 5 * n && a > 2) || (f < 3 * n && witnessOf(h, l)))) {
                    g = x;
                    break;
                }
            }
        }
        MtlFillPoint *h = FillPrevious(g), *l = FillNext(g);
        EmitTriangle(*targetSurface, h->data, g->data, l->data, true);
        ReleasePoint(*g);
        // The keys must go while the scores they were built from still stand; after a rescore the
        // old entries could no longer be found.
        for (MtlFillPoint* x : {g, h, l}) {
            candidates.erase(FillKeyOf(x));
            ready.erase(FillKeyOf(x));
        }
        // No point is made while a contour is cut, so a cut point's slot keeps its version.
        index.Remove(g);
        ++g->data.edgeVersion;
        g->data.witness = nullptr;
        c.RemovePoint(g);
        // h's edge now runs to l, so it is refreshed only after g is unlinked. Its raised version
        // voids the witnesses that relied on the old edge.
        index.Touch(h);
        ++h->data.edgeVersion;
        // The tips that the two changed edges blocked are tried again.
        for (const MtlFillPoint* w : {static_cast<const MtlFillPoint*>(g), static_cast<const MtlFillPoint*>(h)}) {
            // h and l cannot turn up in these lists: a witness has no end at either end of its
            // tip's diagonal, and both old edges end at g, where the diagonals of h and l end too.
            // Restating them here, before their rescore, would leave a stale key in the ready set.
            auto node = blocked.extract(w);
            if (node.empty())
                continue;
            for (MtlFillPoint* x : node.mapped())
                if (x->data.witness == w) {
                    x->data.witness = nullptr;
                    restate(x);
                }
        }
        for (MtlFillPoint* x : {h, l}) {
            x->data.score = Score(*FillPrevious(x), *FillNext(x));
            x->data.witness = nullptr;
            candidates.insert(FillKeyOf(x));
        }
        if (c.pointCount <= 2)
            break;
        // The tips whose own tests read the changed link h-l: those at and around the runs
        // of points at h's and at l's place.
        MtlFillPoint* b = h;
        // The cone test looks past points at the same place, so the new link can matter to tips
        // beyond h and l. Each widening stops before the other end, which keeps it from circling a
        // ring whose points all coincide.
        while (FillPrevious(b) != l && FillSameXY(FillPrevious(b), h))
            b = FillPrevious(b);
        MtlFillPoint* e = l;
        while (FillNext(e) != h && FillSameXY(FillNext(e), l))
            e = FillNext(e);
        for (MtlFillPoint* x = FillPrevious(b);; x = FillNext(x)) {
            restate(x);
            if (x == FillNext(e))
                break;
        }
    }
    MtlFillPoint* p = c.head;
    for (uint32_t i = 0; i < c.pointCount; ++i, p = FillNext(p))
        ReleasePoint(*p);
}

void MtlOperatorFillMaxDelta::JoinHoles()
{
    contourtri::ComputeContourOrientation(border);
    std::vector<MtlFillPoint*> all;
    for (MtlFillContour* c = border.head; c; c = c->next) {
        const std::vector<MtlFillPoint*> ring = FillRing(*c);
        all.insert(all.end(), ring.begin(), ring.end());
    }
    FillEdgeIndex index;
    // One index covers all contours, so a bridge is also tested against the other holes and not
    // just the two contours it joins.
    index.Build(all);
    auto crossesAny = [&](const MtlFillPoint* s, const MtlFillPoint* q) {
        return index.Query(s->x, s->y, q->x, q->y, [&](MtlFillPoint* e) {
            if (e == s || e == FillPrevious(s) || e == q || e == FillPrevious(q))
                return false;
            return FillStrictCross(s, q, e, FillNext(e));
        });
    };
    auto bridge = [&](MtlFillContour& O, MtlFillContour& H) {
        if (O.pointCount == 0)
            return false;
        // The samples are spread round the ring: 12 points give a step of 3 and samples 0, 3, 6, 9
        // and 0 again. A repeat does no harm, since only a better score replaces the best.
        const uint32_t step = O.pointCount / 5 + 1;
        std::vector<MtlFillPoint*> samples;
        MtlFillPoint* s = O.head;
        for (int k = 0; k < 5; ++k) {
            samples.push_back(s);
            for (uint32_t j = 0; j < step; ++j)
                s = FillNext(s);
        }
        float best = -kFillLargest;
        MtlFillPoint *bestS = nullptr, *bestQ = nullptr;
        auto tryFrom = [&](MtlFillPoint* sp) {
            const double inner = FillTurn(sp, FillPrevious(sp), FillNext(sp));
            MtlFillPoint* q = H.head;
            for (uint32_t j = 0; j < H.pointCount; ++j, q = FillNext(q)) {
                // The chord has to leave sp within its corner, and the next test asks the same at
                // q; both are cheaper than the crossing query, which comes last.
                if (inner < FillTurn(sp, FillPrevious(sp), q))
                    continue;
                if (FillTurn(q, FillPrevious(q), FillNext(q)) < FillTurn(q, FillPrevious(q), sp))
                    continue;
                // Only a better pair needs the crossing test: the choice is the same.
                const float score = Score(*sp, *q);
                if (!(score > best) || crossesAny(sp, q))
                    continue;
                best = score;
                bestS = sp;
                bestQ = q;
            }
        };
        for (MtlFillPoint* sp : samples)
            tryFrom(sp);
        // When none of the five samples sees the hole (other holes in the way), the points
        // of the contour nearest to the hole, in ever larger rings of them until one sees
        // it: a hole left unbridged would be triangulated on its own, over the contour.
        if (!bestS) {
            std::vector<std::pair<double, MtlFillPoint*>> near;
            near.reserve(O.pointCount);
            const double hx = H.head->x, hy = H.head->y;
            MtlFillPoint* sp = O.head;
            for (uint32_t j = 0; j < O.pointCount; ++j, sp = FillNext(sp)) {
                const double dx = sp->x - hx, dy = sp->y - hy;
                near.emplace_back(dx * dx + dy * dy, sp);
            }
            const auto closer = [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first < b.first : a.second->data.serial < b.second->data.serial;
            };
            // With 100 points the batches are 0 to 15, 16 to 63 and 64 to 99. Each sorts only what
            // the earlier ones left, and the search stops after the first batch with a usable
            // pair, keeping the best-scored pair of that batch.
            for (size_t done = 0, k = 16; done < near.size() && !bestS; done = k, k *= 4) {
                k = std::min(k, near.size());
                std::partial_sort(near.begin() + long(done), near.begin() + long(k), near.end(), closer);
                for (size_t j = done; j < k; ++j)
                    tryFrom(near[j].second);
            }
        }
        if (!bestS)
            return false;
        // O: ... s, q, ..., q', s', ...; every point of H moves over (as a copy that keeps
        // its data and creation number); the moved originals lose their contour marks.
        MtlFillPoint* sCopy = CopyPoint(O, *bestS, bestS);
        // The copy goes in just before bestQ, so the walk from bestQ round H meets it last and the
        // hole closes at the place where it was entered.
        MtlFillPoint* qCopy = CopyPoint(H, *bestQ, FillPrevious(bestQ));
        std::vector<MtlFillPoint*> moved;
        moved.reserve(H.pointCount);
        MtlFillPoint* after = bestS;
        MtlFillPoint* q = bestQ;
        MtlFillPoint* qCopyMoved = nullptr;
        // An outer contour of 4 points and a hole of 3 become one ring of 9: the hole's points,
        // the copy of q and the copy of s are added. Cutting that ring gives 7 triangles.
        for (uint32_t j = 0, count = H.pointCount; j < count; ++j, q = FillNext(q)) {
            index.Remove(q);
            MtlFillPoint* m = O.InsertPointAfter(*q, after);
            if (q == qCopy) {
                qCopyMoved = m;
            } else {
                m->data.mark = FILL_MARK_NONE;
                m->data.contourNumber = MtlFillPointData::NO_CONTOUR;
            }
            moved.push_back(m);
            after = m;
        }
        // Edges are indexed again only when all links are in place, since each one is read from
        // its point and the point after it.
        index.Touch(bestS);
        for (MtlFillPoint* m : moved)
            index.Append(m);
        index.Append(sCopy);
        PreparePoint(*sCopy, nullptr);
        PreparePoint(*qCopyMoved, nullptr);
        border.RemoveContour(&H, true);
        return true;
    };
    for (MtlFillContour* O = border.head; O; O = O->next) {
        if (!O->outer)
            continue;
        for (MtlFillContour* H = border.head; H;) {
            if (H != O && !H->outer && H->group == O->group && H->pointCount > 0 && bridge(*O, *H))
                H = border.head;
            else
                H = H->next;
        }
    }
}

// ---- scores ----

float MtlOperatorFillZ::Score(const MtlFillPoint& a, const MtlFillPoint& b) const
{
    // The steepest diagonal wins: heights 10 and 40 over a length of 10 score 3. Coincident ends
    // score highest, which also avoids the division by zero.
    const double dx = b.x - a.x, dy = b.y - a.y, d = std::sqrt(dx * dx + dy * dy);
    if (d == 0)
        return kFillLargest;
    return float(std::fabs(double(b.data.height) - double(a.data.height)) / d);
}

float MtlOperatorFillMaxDeltaDirectional::Score(const MtlFillPoint& a, const MtlFillPoint& b) const
{
    double u[2];
    Direction(u);
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The score is the chord's extent along the direction over its extent across it: for direction
    // (1, 0) the chord (6, 2) scores 3. A parallel chord has e = 0 and scores highest; a zero
    // direction gives that to every chord, leaving the order to the serials.
    const double e = u[1] * dx - u[0] * dy;
    if (e == 0)
        return kFillLargest;
    return float(std::fabs((u[0] * dx + u[1] * dy) / e));
}

const double* MtlOperatorFillX::Direction(double out[2]) const
{
    out[0] = 1;
    out[1] = 0;
    return out;
}

const double* MtlOperatorFillY::Direction(double out[2]) const
{
    out[0] = 0;
    out[1] = 1;
    return out;
}

const double* MtlOperatorFillUserDirectional::Direction(double out[2]) const
{
    // The two components are used without normalising, since a ratio of extents does not depend on
    // the direction's length.
    out[0] = surface->projectionDirection[0];
    out[1] = surface->projectionDirection[1];
    return out;
}

MtlOperatorFillOffset::MtlOperatorFillOffset(MtlPartingSurface& s)
    : MtlOperatorFillMaxDelta(s), width(int32_t(std::trunc(std::clamp(s.width, -2147483648.0, 2147483647.0))))
{
}

float MtlOperatorFillOffset::Score(const MtlFillPoint& a, const MtlFillPoint& b) const
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // A chord within one contour counts as 1e20 long and so ranks behind ordinary chords between
    // contours. Among those the length nearest the width wins: for width 10, a length of 9 scores
    // -1 and one of 12 scores -2.
    const double d = a.data.contourNumber == b.data.contourNumber ? 1e20 : std::sqrt(dx * dx + dy * dy);
    return float(-std::fabs(d - surface->width));
}

void MtlOperatorFillNormals::PreparePoint(MtlFillPoint& p, const MtlFillPoint* source)
{
    if (CopyFillDirection(p, source))
        return;
    // Neighbours at the point's own place are passed over, as they would give an edge of no
    // length.
    const MtlFillPoint *a = PreviousDistinct(&p), *b = NextDistinct(&p);
    double ux = p.x - a->x, uy = p.y - a->y, vx = b->x - p.x, vy = b->y - p.y;
    const double lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
    if (!(lu < kFillTiny)) {
        ux /= lu;
        uy /= lu;
    }
    if (!(lv < kFillTiny)) {
        vx /= lv;
        vy /= lv;
    }
    // The two unit edge directions are added and turned a quarter to the right: edges (1, 0) and
    // (0, 1) give (1, -1), normalised afterwards. Where the contour doubles straight back the sum
    // is zero and the point has no preferred direction.
    SetFillDirection(p, vy + uy, -(vx + ux));
}

void MtlOperatorFillNormals::ReleasePoint(MtlFillPoint& p)
{
    ClearFillDirection(p);
}

float MtlOperatorFillNormals::Score(const MtlFillPoint& a, const MtlFillPoint& b) const
{
    return NormalScore(a, b, width);
}

MtlOperatorFillCenter::MtlOperatorFillCenter(MtlPartingSurface& s) : MtlOperatorFillOffset(s)
{
    M2dFieldBox box;
    if (field && GetMouldBox(field->Root(), box)) {
        // Halved in integers, truncating towards zero.
        centreX = double((int64_t(box.minX) + box.maxX) / 2);
        centreY = double((int64_t(box.minY) + box.maxY) / 2);
    }
}

void MtlOperatorFillCenter::PreparePoint(MtlFillPoint& p, const MtlFillPoint* source)
{
    // Without a source to copy from, the direction points from the box centre outwards through the
    // point; a point on the centre itself gets a zero vector.
    if (!CopyFillDirection(p, source))
        SetFillDirection(p, p.x - centreX, p.y - centreY);
}

void MtlOperatorFillCenter::ReleasePoint(MtlFillPoint& p)
{
    ClearFillDirection(p);
}

float MtlOperatorFillCenter::Score(const MtlFillPoint& a, const MtlFillPoint& b) const
{
    return NormalScore(a, b, width);
}

// ---- turning-point splits ----

void MtlOperatorFillMaxDeltaDirectional::PrepareContours()
{
    JoinHoles();
    // A split-off part is linked right after its contour, so this loop reaches it too and splits
    // it further where needed.
    for (MtlFillContour* c = border.head; c; c = c->next)
        while (SplitAtTurningPoint(*c)) {}
}

bool MtlOperatorFillMaxDeltaDirectional::SplitAtTurningPoint(MtlFillContour& c)
{
    // A split needs a Q that is neither P nor its neighbour, hence four points at least. Both
    // results are smaller than the contour, 4 points giving 3 and 3, so the repeated splitting
    // ends.
    if (c.pointCount < 4)
        return false;
    double u[2];
    Direction(u);
    std::vector<MtlFillPoint*> ring = FillRing(c);
    // The score field holds each point's position across the fill direction for now; for direction
    // (1, 0) that is -y. CutContour sets its own scores afterwards.
    for (MtlFillPoint* p : ring)
        p->data.score = float(u[1] * p->x - u[0] * p->y);
    std::vector<MtlFillPoint*> turning;
    for (MtlFillPoint* p : ring) {
        const MtlFillPoint *L = FillPrevious(p), *N = FillNext(p);
        if (!(FillTurn(p, L, N) > 2))
            continue;
        const float m = p->data.score - L->data.score, f = N->data.score - p->data.score;
        // The contour turns back across the direction here: for direction (1, 0) and y running 0,
        // 5, 1, m is -5 and f is 4. A level edge arriving at the point also counts if the next one
        // is not level.
        if ((m < 0 && f > 0) || (m > 0 && f < 0) || (m == 0 && f != 0))
            turning.push_back(p);
    }
    if (turning.empty())
        return false;
    std::sort(turning.begin(), turning.end(),
              [](const MtlFillPoint* a, const MtlFillPoint* b) { return a->data.serial < b->data.serial; });
    FillEdgeIndex index;
    index.Build(ring);
    std::vector<MtlFillPoint*> others;
    for (MtlFillPoint* P : turning) {
        others.clear();
        for (MtlFillPoint* q : ring)
            if (q != P && q != FillPrevious(P) && q != FillNext(P))
                others.push_back(q);
        const float ps = P->data.score;
        // Partners nearest to P across the direction come first, so the splitting diagonal runs as
        // closely along the fill direction as the contour allows; the serial settles ties.
        std::sort(others.begin(), others.end(), [ps](const MtlFillPoint* a, const MtlFillPoint* b) {
            const float da = std::fabs(a->data.score - ps), db = std::fabs(b->data.score - ps);
            return da != db ? da < db : a->data.serial < b->data.serial;
        });
        MtlFillPoint* Q = nullptr;
        for (MtlFillPoint* q : others)
            if (FillLocalCone(P, q) && !FillDiagonalCrosses(index, P, q)) {
                Q = q;
                break;
            }
        if (!Q)
            continue;
        // The part from P to Q becomes a contour of its own, right after this one; this
        // one keeps P and Q as neighbours.
        MtlFillContour* part = border.NewContour();
        if (!part)
            throw std::bad_alloc();
        LinkContourAfter(border, &c, part);
        part->outer = 1;
        part->group = c.group;
        MtlFillPoint* pCopy = CopyPoint(*part, *P, nullptr);
        PreparePoint(*pCopy, P);
        // The points between P and Q move over and keep their serials, while P and Q stay and are
        // copied. The next point is fetched before x is removed from its ring.
        for (MtlFillPoint* x = FillNext(P); x != Q;) {
            MtlFillPoint* next = FillNext(x);
            part->AppendCopy(*x);
            c.RemovePoint(x);
            x = next;
        }
        MtlFillPoint* qCopy = CopyPoint(*part, *Q, nullptr);
        // The copy takes over Q's direction instead of deriving one from its neighbours in the
        // part, where it has no point after it but the copy of P.
        PreparePoint(*qCopy, Q);
        return true;
    }
    return false;
}
