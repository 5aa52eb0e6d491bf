#include "kernel/reduction/subdivision/MStlBaseOperatorSubdivide.h"
#include <algorithm>
#include <cmath>
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Point state byte: the smoothing flag or, with creases, the crease count (capped at 3).
constexpr uint8_t kPointFlagBits = 0x03;
// Room kept in the fans of the corners of split triangles: a fan shrinks when six places
// are free, so seven keep it still while it swings by one or two.
constexpr uint32_t kFanSlack = 7;

uint8_t PointFlag(const MStlPoint* p)
{
    return uint8_t(p->state & kPointFlagBits);
}

struct Vec {
    double x, y, z;
};

Vec Position(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

// The end points of an edge in registered-index order, so that both triangles of the edge
// compute its values from the same operands.
std::pair<MStlPoint*, MStlPoint*> Ordered(MStlPoint* a, MStlPoint* b)
{
    return b->index < a->index ? std::make_pair(b, a) : std::make_pair(a, b);
}

bool RoundedPosition(const double v[3], int32_t out[3])
{
    return RoundToInt32(v[0], out[0]) && RoundToInt32(v[1], out[1]) && RoundToInt32(v[2], out[2]);
}

// The rounded midpoint of a-b; false when it cannot be represented.
bool Midpoint(MStlPoint* a, MStlPoint* b, int32_t out[3], double exact[3])
{
    const auto [lo, hi] = Ordered(a, b);
    exact[0] = (double(lo->x) + double(hi->x)) / 2;
    exact[1] = (double(lo->y) + double(hi->y)) / 2;
    exact[2] = (double(lo->z) + double(hi->z)) / 2;
    return RoundedPosition(exact, out);
}

bool At(const MStlPoint* p, const int32_t c[3])
{
    return p->x == c[0] && p->y == c[1] && p->z == c[2];
}

float FloatLength(const MStlPoint* a, const MStlPoint* b)
{
    const float dx = float(int64_t(b->x) - a->x), dy = float(int64_t(b->y) - a->y), dz = float(int64_t(b->z) - a->z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double Length(const MStlPoint* a, const MStlPoint* b)
{
    const double dx = double(b->x) - a->x, dy = double(b->y) - a->y, dz = double(b->z) - a->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int CornerOtherThan(const MStlTriangle* t, const MStlPoint* a, const MStlPoint* b)
{
    for (int k = 0; k < 3; ++k)
        if (t->points[k] != a && t->points[k] != b)
            return k;
    return -1;
}

double NormalDot(const MStlTriangle* a, const MStlTriangle* b)
{
    return double(a->normal[0]) * b->normal[0] + double(a->normal[1]) * b->normal[1] +
           double(a->normal[2]) * b->normal[2];
}

// One edge around a point: the neighbour, the first triangle running point -> neighbour
// and, of those running back, the one whose normal is closest to it.
struct PointEdge {
    MStlPoint* neighbour;
    MStlTriangle* forward;
    MStlTriangle* backward;
    double backwardDot;
};

PointEdge* FindEdge(std::vector<PointEdge>& edges, const MStlPoint* q)
{
    for (PointEdge& e : edges)
        if (e.neighbour == q)
            return &e;
    return nullptr;
}

// In an ordered list coincident points stand side by side.
bool HasCoincidentNeighbours(MStlPointContainer& list)
{
    const MStlPoint* previous = nullptr;
    for (const MStlPoint* p = list.GetHead(); p; previous = p, p = p->Next())
        if (previous && previous->x == p->x && previous->y == p->y && previous->z == p->z)
            return true;
    return false;
}

} // namespace

MStlBaseOperatorSubdivide<MStlBaseContainer>::MStlBaseOperatorSubdivide(MStlBase* mesh_, bool markedOnly_,
                                                                        bool creases_, bool interiorOnly_,
                                                                        double creaseAngle, double smoothingFactor_)
    : mesh(mesh_), markedOnly(markedOnly_), creases(creases_), creaseCosine(std::cos(creaseAngle * kPi / 180.0)),
      smoothingFactor(smoothingFactor_), interiorOnly(interiorOnly_),
      maximumEdgeThreshold(StdBase::MInternalUnits::Get())
{
}

bool MStlBaseOperatorSubdivide<MStlBaseContainer>::Run()
{
    if (!mesh || iterations == 0)
        return true;
    const void* who = scratchOwner ? scratchOwner : this;
    MStlScratchClaim triangles(mesh, MStlScratch::TriangleByte, "subdivision", who);
    MStlPointContainer& list = mesh->GetPointContainer();
    const int mode = list.GetMode();
    for (unsigned pass = 0; pass < iterations; ++pass) {
        {
            // Fans go back to the caller's setting before the list is ordered, so that the
            // merge does not take them down and build them again.
            MStlFansForWalk fans(mesh);
            MStlScratchClaim points(mesh, MStlScratch::PointByte, "subdivision", this);
            // New points are appended without a search; each edge point is shared through the
            // triangle on its other side. The list is ordered once at the end of the pass, and
            // points that ended at the same coordinates merge then, as a point added where one
            // stands is that point.
            list.SetIndexMode(0, false);
            Pass();
            // The merge parks points by a bit of this byte.
            for (MStlPoint* p = list.GetHead(); p; p = p->Next())
                p->state = 0;
        }
        if (mode != 0) {
            // Coincident points are rare (a move onto another's place): ordering without the
            // merge keeps the fans up, and the merge runs only when there is one.
            list.SetIndexMode(mode, false);
            if (HasCoincidentNeighbours(list))
                mesh->MergeCoincidentPoints();
        }
    }
    return true;
}

void MStlBaseOperatorSubdivide<MStlBaseContainer>::Pass()
{
    Select();
    SmoothOldPoints();

    std::vector<MStlTriangle*> selected;
    uint32_t slots = 0;
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (WillSplit(t)) {
            selected.push_back(t);
            slots = std::max(slots, t->index + 1);
        }
    });
    m_edgePoints.assign(size_t(slots) * 3, nullptr);
    // A corner's fan gains a triangle before it loses the split one; with room to spare it
    // neither grows nor shrinks on every split.
    for (MStlTriangle* t : selected)
        for (MStlPoint* p : t->points)
            if (p->fanCount < MStlBase::LARGE_FAN && p->fanCapacity < p->fanCount + kFanSlack)
                mesh->ReserveFan(p, p->fanCount + kFanSlack);
    if (adaptive)
        for (MStlTriangle* t : selected)
            SetSplitFlags(t);
    // Known before any neighbour splits beside it, a triangle that cannot split is halved
    // along its neighbours' new points like one not selected: no edge gets a point on one
    // side only.
    m_refused.clear();
    std::erase_if(selected, [this](MStlTriangle* t) { return !CanSplit(t) && m_refused.insert(t).second; });
    // Only triangles not selected are removed while splitting (the halves of neighbours),
    // so every selected one is still there when its turn comes.
    for (MStlTriangle* t : selected)
        Split(t);

    m_refused.clear();
    MovePoints();
    m_oldTargets.clear();
    m_newTargets.clear();
    std::vector<MStlPoint*>().swap(m_edgePoints);
    if (adaptive)
        mesh->ForEachTriangle([](MStlTriangle* t) { t->attributes[3] &= uint8_t(~SUBDIVIDE_EDGE_BITS); });
}

bool MStlBaseOperatorSubdivide<MStlBaseContainer>::WillSplit(const MStlTriangle* t) const
{
    const uint8_t mark = SubdivideMark(t);
    return mark != SUBDIVIDE_MARK_CREATED && (!markedOnly || mark == SUBDIVIDE_MARK_SELECTED);
}

void MStlBaseOperatorSubdivide<MStlBaseContainer>::Select()
{
    MStlPointContainer& list = mesh->GetPointContainer();
    if (lengthSelection) {
        const double longest = maximumEdgeThreshold, shortest = minimumEdgeThreshold;
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            const float l0 = FloatLength(t->points[0], t->points[1]);
            const float l1 = FloatLength(t->points[1], t->points[2]);
            const float l2 = FloatLength(t->points[2], t->points[0]);
            const bool selected = std::max({l0, l1, l2}) > longest && std::min({l0, l1, l2}) > shortest;
            t->attributes[3] = selected ? SUBDIVIDE_MARK_SELECTED : SUBDIVIDE_MARK_NONE;
        });
        markedOnly = true;
    } else if (!markedOnly) {
        for (MStlPoint* p = list.GetHead(); p; p = p->Next())
            p->state = 1;
        mesh->ForEachTriangle([](MStlTriangle* t) { t->attributes[3] = 0; });
        return;
    }
    for (MStlPoint* p = list.GetHead(); p; p = p->Next())
        p->state = 0;
    mesh->ForEachTriangle([](MStlTriangle* t) {
        if (t->attributes[3] == SUBDIVIDE_MARK_SELECTED)
            for (MStlPoint* p : t->points)
                p->state = 1;
    });
}

void MStlBaseOperatorSubdivide<MStlBaseContainer>::SmoothOldPoints()
{
    // Without smoothing and without creases nothing of this step is used.
    if (smoothingFactor == 0 && !creases)
        return;
    std::vector<PointEdge> edges;
    for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next()) {
        if (p->state != 1 || !p->fan)
            continue;
        edges.clear();
        uint32_t triangles = 0;
        for (MStlTriangle* t : PointTriangleRing(p, targetSurface)) {
            const int j = t->CornerOf(p);
            if (j < 0)
                continue;
            ++triangles;
            MStlPoint* ahead = t->points[(j + 1) % 3];
            MStlPoint* behind = t->points[(j + 2) % 3];
            if (PointEdge* e = FindEdge(edges, ahead)) {
                if (!e->forward)
                    e->forward = t;
            } else {
                edges.push_back({ahead, t, nullptr, 0});
            }
            if (!FindEdge(edges, behind))
                edges.push_back({behind, nullptr, nullptr, 0});
        }
        // The triangles running back along each edge, once every forward one is known.
        for (MStlTriangle* t : PointTriangleRing(p, targetSurface)) {
            const int j = t->CornerOf(p);
            if (j < 0)
                continue;
            PointEdge* e = FindEdge(edges, t->points[(j + 2) % 3]);
            if (!e->forward)
                continue;
            const double dot = NormalDot(e->forward, t);
            if (!e->backward || dot > e->backwardDot) {
                e->backward = t;
                e->backwardDot = dot;
            }
        }
        const Vec v = Position(p);
        const size_t n = edges.size();
        Vec sum{0, 0, 0}, creaseSum{0, 0, 0};
        int k = 0;
        for (const PointEdge& e : edges) {
            const Vec q = Position(e.neighbour);
            sum = {sum.x + q.x, sum.y + q.y, sum.z + q.z};
            if (creases && e.forward && e.backward && e.backwardDot < creaseCosine) {
                ++k;
                creaseSum = {creaseSum.x + q.x, creaseSum.y + q.y, creaseSum.z + q.z};
            }
        }
        if (creases)
            p->state = uint8_t(std::min(k, 3));
        if (smoothingFactor == 0 || n == 0 || (interiorOnly && n != triangles))
            continue;
        Vec loop;
        if (!creases || k < 2) {
            const double b = n == 3 ? 3.0 / 16.0 : 3.0 / (8.0 * double(n));
            const double w = 1.0 - double(n) * b;
            loop = {w * v.x + b * sum.x, w * v.y + b * sum.y, w * v.z + b * sum.z};
        } else if (k == 2) {
            loop = {(6 * v.x + creaseSum.x) / 8, (6 * v.y + creaseSum.y) / 8, (6 * v.z + creaseSum.z) / 8};
        } else {
            loop = v;
        }
        const double f = smoothingFactor;
        m_oldTargets.push_back({p, {v.x + f * (loop.x - v.x), v.y + f * (loop.y - v.y), v.z + f * (loop.z - v.z)}});
    }
}

void MStlBaseOperatorSubdivide<MStlBaseContainer>::SetSplitFlags(MStlTriangle* t) const
{
    const double r = similarityRatio;
    auto similar = [r](double a, double b) {
        const double lo = std::min(a, b), hi = std::max(a, b);
        return hi / lo < r;
    };
    const double l[3] = {Length(t->points[0], t->points[1]), Length(t->points[1], t->points[2]),
                         Length(t->points[2], t->points[0])};
    uint8_t flags = 0;
    if (similar(l[0], l[1]) && similar(l[1], l[2])) {
        flags = 7;
    } else {
        double s[3] = {l[0], l[1], l[2]};
        std::sort(s, s + 3);
        if (similar(s[2], s[1]) && !similar(s[1], s[0])) {
            for (int i = 0; i < 3 && !flags; ++i)
                if (similar(l[i], l[(i + 1) % 3]))
                    flags = uint8_t((1 << i) | (1 << ((i + 1) % 3)));
        }
        if (!flags) {
            int64_t e[3][3];
            for (int i = 0; i < 3; ++i) {
                const MStlPoint* a = t->points[i];
                const MStlPoint* b = t->points[(i + 1) % 3];
                e[i][0] = int64_t(b->x) - a->x;
                e[i][1] = int64_t(b->y) - a->y;
                e[i][2] = int64_t(b->z) - a->z;
            }
            for (int i = 0; i < 3 && !flags; ++i) {
                const int64_t* in = e[(i + 2) % 3];
                const int64_t* out = e[i];
                // Exact for coordinates within 32 bits: each product stays below 2^64 / 3.
                const __int128 dot = __int128(in[0]) * out[0] + __int128(in[1]) * out[1] + __int128(in[2]) * out[2];
                if (dot > 0)
                    flags = uint8_t(1 << ((i + 1) % 3));
            }
        }
        if (!flags)
            flags = 7;
    }
    t->attributes[3] = uint8_t((t->attributes[3] & SUBDIVIDE_MARK_BITS) | (flags << 5));
}

bool MStlBaseOperatorSubdivide<MStlBaseContainer>::CanSplit(const MStlTriangle* t) const
{
    uint8_t flags = 7;
    if (adaptive) {
        flags = uint8_t(t->attributes[3] >> 5);
        if (flags == 0)
            flags = 7;
    }
    // An edge too short to split makes its point fall on a corner: the triangle stays.
    for (int k = 0; k < 3; ++k) {
        if (!(flags & (1 << k)))
            continue;
        int32_t at[3];
        double exact[3];
        if (!Midpoint(t->points[k], t->points[(k + 1) % 3], at, exact))
            return false;
        for (const MStlPoint* c : t->points)
            if (At(c, at))
                return false;
    }
    return true;
}

bool MStlBaseOperatorSubdivide<MStlBaseContainer>::Split(MStlTriangle* t)
{
    if (!CanSplit(t))
        return false;
    uint8_t flags = 7;
    if (adaptive) {
        flags = uint8_t(t->attributes[3] >> 5);
        if (flags == 0)
            flags = 7;
    }
    MStlPoint* p[3] = {t->points[0], t->points[1], t->points[2]};
    MStlPoint* m[3] = {nullptr, nullptr, nullptr};
    MStlTriangle* across[3] = {nullptr, nullptr, nullptr};
    for (int k = 0; k < 3; ++k)
        if (flags & (1 << k)) {
            across[k] = t->GetNeighbourAcrossEdge(k, false);
            m[k] = EdgePoint(t, k, across[k]);
        }
    const int count = (flags & 1) + ((flags >> 1) & 1) + ((flags >> 2) & 1);
    const uint8_t made = SUBDIVIDE_MARK_CREATED;
    if (count == 3) {
        Create(m[0], m[1], m[2], t, made);
        Create(p[0], m[0], m[2], t, made);
        Create(p[1], m[1], m[0], t, made);
        Create(p[2], m[2], m[1], t, made);
    } else if (count == 1) {
        const int i = (flags & 1) ? 0 : (flags & 2) ? 1 : 2;
        Create(p[(i + 1) % 3], p[(i + 2) % 3], m[i], t, made);
        Create(m[i], p[(i + 2) % 3], p[i], t, made);
    } else {
        // Edges i and i + 1 share corner i + 1.
        const int i = !(flags & 4) ? 0 : !(flags & 1) ? 1 : 2;
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        Create(m[i], p[j], m[j], t, made);
        if (Length(p[i], p[j]) > Length(p[j], p[k])) {
            Create(p[i], m[i], p[k], t, made);
            Create(m[i], m[j], p[k], t, made);
        } else {
            Create(p[i], m[i], m[j], t, made);
            Create(p[i], m[j], p[k], t, made);
        }
    }
    for (int k = 0; k < 3; ++k)
        if (m[k])
            CloseNeighbour(t, k, m[k], across[k]);
    Remove(t);
    return true;
}

MStlPoint* MStlBaseOperatorSubdivide<MStlBaseContainer>::EdgePoint(MStlTriangle* t, int k, MStlTriangle* other)
{
    const size_t slot = size_t(t->index) * 3 + size_t(k);
    if (slot < m_edgePoints.size() && m_edgePoints[slot])
        return m_edgePoints[slot];
    MStlPoint* a = t->points[k];
    MStlPoint* b = t->points[(k + 1) % 3];
    int32_t at[3];
    double mid[3];
    Midpoint(a, b, at, mid);
    MStlPoint* m = mesh->AddPoint(at[0], at[1], at[2]);
    if (!m)
        return nullptr;
    const double f = smoothingFactor;
    const bool plain = f == 0 || (interiorOnly && !other) ||
                       (markedOnly && (!other || SubdivideMark(other) != SUBDIVIDE_MARK_SELECTED)) ||
                       (creases && PointFlag(a) >= 2 && PointFlag(b) >= 2);
    Target target{m, {mid[0], mid[1], mid[2]}};
    if (!plain) {
        const auto [lo, hi] = Ordered(a, b);
        const Vec l = Position(lo), h = Position(hi);
        const Vec own = Position(t->points[(k + 2) % 3]);
        Vec e;
        if (other) {
            const Vec far = Position(other->points[CornerOtherThan(other, a, b)]);
            // c is the third point of the triangle running lo -> hi, d of the one running back.
            const Vec c = lo == a ? own : far, d = lo == a ? far : own;
            e = {(3 * l.x + 3 * h.x + c.x + d.x) / 8, (3 * l.y + 3 * h.y + c.y + d.y) / 8,
                 (3 * l.z + 3 * h.z + c.z + d.z) / 8};
        } else {
            e = {(3 * l.x + 3 * h.x + own.x) / 7, (3 * l.y + 3 * h.y + own.y) / 7, (3 * l.z + 3 * h.z + own.z) / 7};
        }
        target.position[0] = (1 - f) * mid[0] + f * e.x;
        target.position[1] = (1 - f) * mid[1] + f * e.y;
        target.position[2] = (1 - f) * mid[2] + f * e.z;
    }
    m_newTargets.push_back(target);
    return m;
}

void MStlBaseOperatorSubdivide<MStlBaseContainer>::CloseNeighbour(MStlTriangle* t, int k, MStlPoint* m, MStlTriangle* n)
{
    if (!n)
        return;
    MStlPoint* a = t->points[k];
    MStlPoint* b = t->points[(k + 1) % 3];
    const uint8_t mark = SubdivideMark(n);
    // Triangles made in this pass (pieces and halves) and refused ones never split in it.
    const bool splitsLater = mark != SUBDIVIDE_MARK_CREATED && mark != SUBDIVIDE_MARK_NEIGHBOUR_HALF &&
                             (!markedOnly || mark == SUBDIVIDE_MARK_SELECTED) &&
                             (m_refused.empty() || !m_refused.count(n));
    if (splitsLater) {
        // It splits the same edge in its own turn, through the same point.
        for (int j = 0; j < 3; ++j) {
            if (n->points[j] != b || n->points[(j + 1) % 3] != a)
                continue;
            if (adaptive)
                n->attributes[3] |= uint8_t(1 << (5 + j));
            const size_t slot = size_t(n->index) * 3 + size_t(j);
            if (slot < m_edgePoints.size())
                m_edgePoints[slot] = m;
        }
        return;
    }
    const int c = CornerOtherThan(n, a, b);
    MStlPoint* third = n->points[c];
    if (third == m)
        return;
    // The neighbour runs b -> a -> third.
    const uint8_t half =
        (mark == SUBDIVIDE_MARK_SELECTED || mark == SUBDIVIDE_MARK_CREATED || mark == SUBDIVIDE_MARK_EXCLUDED)
            ? SUBDIVIDE_MARK_CREATED
            : SUBDIVIDE_MARK_NEIGHBOUR_HALF;
    Create(b, m, third, n, half);
    Create(m, a, third, n, half);
    Remove(n);
}

MStlTriangle* MStlBaseOperatorSubdivide<MStlBaseContainer>::Create(MStlPoint* a, MStlPoint* b, MStlPoint* c,
                                                                   MStlTriangle* source, uint8_t mark)
{
    MStlTriangle* t = mesh->AddTriangle(a, b, c, targetSurface ? targetSurface : SurfaceOfTriangle(source));
    if (!t)
        return nullptr;
    t->CopyAttributesFrom(source, true, true);
    t->attributes[3] = mark;
    if (notifier)
        notifier->TriangleCreated(t);
    return t;
}

void MStlBaseOperatorSubdivide<MStlBaseContainer>::Remove(MStlTriangle* t)
{
    if (notifier)
        notifier->TriangleRemoved(t);
    if (!m_refused.empty())
        m_refused.erase(t); // its memory may come back as a new triangle
    mesh->RemoveTriangle(t);
}

void MStlBaseOperatorSubdivide<MStlBaseContainer>::MovePoints()
{
    // All at once: a point's new place never meets another's old one. Points that end at
    // the same coordinates merge when the list is ordered after the pass.
    for (const std::vector<Target>* targets : {&m_oldTargets, &m_newTargets})
        for (const Target& target : *targets) {
            int32_t at[3];
            if (RoundedPosition(target.position, at) && !At(target.point, at))
                mesh->MovePoint(target.point, at[0], at[1], at[2], false);
        }
}
