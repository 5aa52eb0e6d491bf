#include "kernel/reduction/MTriangulatorBetweenChains.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"

namespace {

constexpr double kFar = std::numeric_limits<double>::infinity();
// Points a leaf of the nearest-point index holds.
constexpr int64_t kLeafPoints = 16;

using Coord = std::array<int32_t, 3>;

double Distance2(const Coord& a, const Coord& b)
{
    const double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1], dz = double(a[2]) - b[2];
    return dx * dx + dy * dy + dz * dz;
}

struct Nearest {
    double d2 = kFar;
    int64_t index = -1;
    // Equal distances go to the lower index, so that every search order finds the same point.
    void Offer(double d, int64_t i)
    {
        if (d < d2 || (d == d2 && i < index)) {
            d2 = d;
            index = i;
        }
    }
};

// The points of one chain in order, their running lengths and a tree of boxes over index
// ranges for the nearest point of a range. A closed chain is addressed in a doubled index
// space [0, 2n): index i is point i mod n, and the running length goes round twice, so that
// any stretch of the ring is one index range.
class ChainData {
public:
    ChainData(std::vector<MStlPoint*> points, bool closed) : m_points(std::move(points)), m_closed(closed)
    {
        const int64_t n = Count();
        m_coords.resize(size_t(n));
        for (int64_t i = 0; i < n; ++i)
            m_coords[size_t(i)] = {m_points[size_t(i)]->x, m_points[size_t(i)]->y, m_points[size_t(i)]->z};
        const int64_t stretch = m_closed ? 2 * n : n;
        m_cum.assign(size_t(std::max<int64_t>(stretch + (m_closed ? 1 : 0), 1)), 0.0);
        for (int64_t i = 1; i < int64_t(m_cum.size()); ++i)
            m_cum[size_t(i)] = m_cum[size_t(i - 1)] + std::sqrt(Distance2(At(i - 1), At(i)));
        if (n > 0) {
            m_boxes.resize(size_t(4 * (n / kLeafPoints + 1)));
            BuildBoxes(0, 0, n - 1);
        }
    }

    int64_t Count() const { return int64_t(m_points.size()); }
    bool IsClosed() const { return m_closed; }
    MStlPoint* PointAt(int64_t i) const { return m_points[size_t(Wrap(i))]; }
    const Coord& At(int64_t i) const { return m_coords[size_t(Wrap(i))]; }
    double Cumulative(int64_t i) const { return m_cum[size_t(i)]; }
    // With the closing segment for a closed chain.
    double TotalLength() const { return m_closed ? m_cum[size_t(Count())] : m_cum.back(); }

    // The point of [lo, hi] (fewer than n indices) nearest to q.
    Nearest Find(int64_t lo, int64_t hi, const Coord& q, bool indexed) const
    {
        Nearest best;
        const int64_t n = Count();
        if (lo > hi || n == 0)
            return best;
        // Split a range of the doubled space at n; the second half keeps its doubled indices.
        const int64_t cut = std::min(hi, n - 1);
        if (lo <= cut)
            Search(lo, cut, 0, q, indexed, best);
        if (hi >= n)
            Search(std::max(lo, n) - n, hi - n, n, q, indexed, best);
        return best;
    }

private:
    struct Box {
        int32_t lo[3], hi[3];
    };

    int64_t Wrap(int64_t i) const { return m_closed && i >= Count() ? i % Count() : i; }

    void BuildBoxes(size_t node, int64_t lo, int64_t hi)
    {
        Box& b = m_boxes[node];
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = std::numeric_limits<int32_t>::max();
            b.hi[k] = std::numeric_limits<int32_t>::min();
        }
        if (hi - lo < kLeafPoints) {
            for (int64_t i = lo; i <= hi; ++i)
                for (int k = 0; k < 3; ++k) {
                    b.lo[k] = std::min(b.lo[k], m_coords[size_t(i)][k]);
                    b.hi[k] = std::max(b.hi[k], m_coords[size_t(i)][k]);
                }
            return;
        }
        const int64_t mid = lo + (hi - lo) / 2;
        BuildBoxes(2 * node + 1, lo, mid);
        BuildBoxes(2 * node + 2, mid + 1, hi);
        const Box& l = m_boxes[2 * node + 1];
        const Box& r = m_boxes[2 * node + 2];
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = std::min(l.lo[k], r.lo[k]);
            b.hi[k] = std::max(l.hi[k], r.hi[k]);
        }
    }

    // Never more than the distance of any point inside (the same rounded operations on
    // smaller or equal gaps), so pruning by it loses no point.
    static double BoxDistance2(const Box& b, const Coord& q)
    {
        double s = 0;
        for (int k = 0; k < 3; ++k) {
            double gap = 0;
            if (q[k] < b.lo[k])
                gap = double(b.lo[k]) - q[k];
            else if (q[k] > b.hi[k])
                gap = double(q[k]) - b.hi[k];
            s += gap * gap;
        }
        return s;
    }

    void Search(int64_t lo, int64_t hi, int64_t shift, const Coord& q, bool indexed, Nearest& best) const
    {
        if (!indexed) {
            for (int64_t i = lo; i <= hi; ++i)
                best.Offer(Distance2(m_coords[size_t(i)], q), i + shift);
            return;
        }
        Descend(0, 0, Count() - 1, lo, hi, shift, q, best);
    }

    void Descend(size_t node, int64_t nlo, int64_t nhi, int64_t lo, int64_t hi, int64_t shift, const Coord& q,
                 Nearest& best) const
    {
        if (nhi < lo || nlo > hi || BoxDistance2(m_boxes[node], q) > best.d2)
            return;
        if (nhi - nlo < kLeafPoints) {
            for (int64_t i = std::max(lo, nlo), e = std::min(hi, nhi); i <= e; ++i)
                best.Offer(Distance2(m_coords[size_t(i)], q), i + shift);
            return;
        }
        const int64_t mid = nlo + (nhi - nlo) / 2;
        const size_t l = 2 * node + 1, r = 2 * node + 2;
        // The nearer box first finds a good bound sooner; ties are settled by index anyway.
        if (BoxDistance2(m_boxes[r], q) < BoxDistance2(m_boxes[l], q)) {
            Descend(r, mid + 1, nhi, lo, hi, shift, q, best);
            Descend(l, nlo, mid, lo, hi, shift, q, best);
        } else {
            Descend(l, nlo, mid, lo, hi, shift, q, best);
            Descend(r, mid + 1, nhi, lo, hi, shift, q, best);
        }
    }

    std::vector<MStlPoint*> m_points;
    std::vector<Coord> m_coords;
    std::vector<double> m_cum;
    std::vector<Box> m_boxes;
    bool m_closed;
};

// A chain as one advance walks it: offsets 0 to `last` from a start point; a closed chain
// ends at its start point again.
struct ChainView {
    const ChainData* chain = nullptr;
    int64_t start = 0;
    int64_t last = 0;

    ChainView() = default;
    ChainView(const ChainData& c, int64_t from) : chain(&c), start(c.IsClosed() ? from : 0)
    {
        last = c.IsClosed() ? c.Count() : c.Count() - 1;
    }
    const Coord& At(int64_t offset) const { return chain->At(start + offset); }
    MStlPoint* PointAt(int64_t offset) const { return chain->PointAt(start + offset); }
    double Cumulative(int64_t offset) const { return chain->Cumulative(start + offset); }
    double Length() const { return Cumulative(last) - Cumulative(0); }
};

struct Candidate {
    int64_t offset = -1;
    double d2 = kFar;
};

// The point after `position` nearest to q among those reached while the length walked
// from `position` stays below the window; the walk reaches at least the next point and
// stops at the first point where the length reaches the window.
Candidate LookAhead(const ChainView& v, int64_t position, double window, const Coord& q, bool indexed)
{
    Candidate c;
    if (position >= v.last)
        return c;
    const double base = v.Cumulative(position);
    int64_t lo = position + 1, hi = v.last;
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (v.Cumulative(mid) - base < window)
            lo = mid + 1;
        else
            hi = mid;
    }
    const Nearest n = v.chain->Find(v.start + position + 1, v.start + lo, q, indexed);
    c.offset = n.index - v.start;
    c.d2 = n.d2;
    return c;
}

// The greedy advance over two views: at each turn the chain whose look-ahead point lies
// nearer to the other chain's current point (the first chain on a tie) steps up to it one
// point at a time, `step(chain, from, other)` told of each step. Stops when both chains are
// at their ends (true) or when the step count reaches `maxSteps` (false), also inside a run
// of steps, so that trials of one budget make as many steps.
template <class Step>
bool Advance(const ChainView (&v)[2], const double (&window)[2], int64_t (&position)[2], int64_t& steps,
             int64_t maxSteps, bool indexed, Step&& step)
{
    while (steps < maxSteps) {
        const Candidate c0 = LookAhead(v[0], position[0], window[0], v[1].At(position[1]), indexed);
        const Candidate c1 = LookAhead(v[1], position[1], window[1], v[0].At(position[0]), indexed);
        if (c0.offset < 0 && c1.offset < 0)
            return true;
        const int k = c1.d2 < c0.d2 ? 1 : 0;
        const int64_t target = k ? c1.offset : c0.offset;
        while (position[k] < target && steps < maxSteps) {
            step(k, position[k], position[1 - k]);
            ++position[k];
            ++steps;
        }
    }
    return false;
}

// One simulated alignment, for ranking only: the lengths of the connecting edges it makes.
struct Trial {
    ChainView v[2];
    double window[2] = {0, 0};
    int64_t position[2] = {0, 0};
    int64_t steps = 0;
    double length = 0;
    bool finished = false;

    // `fraction` of each chain's length: the window the advance will use.
    Trial(const ChainView& a, const ChainView& b, double fraction)
    {
        v[0] = a;
        v[1] = b;
        window[0] = a.Length() * fraction;
        window[1] = b.Length() * fraction;
    }
    // The mean connecting length: trials that ran out of points early compare fairly.
    double Mean() const { return steps ? length / double(steps) : kFar; }
    void Run(int64_t until, bool indexed)
    {
        if (finished)
            return;
        finished = Advance(v, window, position, steps, until, indexed, [this](int k, int64_t from, int64_t other) {
            length += std::sqrt(Distance2(v[k].At(from + 1), v[1 - k].At(other)));
        });
    }
};

// Runs both trials `steps` at a time until their lengths differ or neither can go on.
void RunUntilDifferent(Trial& a, Trial& b, int64_t steps, bool indexed)
{
    int64_t until = 0;
    do {
        until += steps;
        a.Run(until, indexed);
        b.Run(until, indexed);
    } while (steps > 0 && a.Mean() == b.Mean() && !(a.finished && b.finished));
}

struct Alignment {
    int64_t startA = 0;
    int64_t startB = 0; // in the reversed chain when `reversed`
    bool reversed = false;
    double length = kFar; // the winning trial's mean connecting length
};

std::vector<MStlPoint*> ChainPoints(const MStlSurfaceBorderContour& c, MStlBase* target, bool& complete)
{
    std::vector<MStlPoint*> out;
    out.reserve(size_t(c.GetCount()));
    const bool foreign = c.GetMesh() != target;
    const MStlContourPoint* r = c.GetFirst();
    for (int32_t i = 0; i < c.GetCount() && r; ++i, r = r->next) {
        MStlPoint* p = r->point;
        if (!p) {
            complete = false;
            return {};
        }
        out.push_back(foreign ? target->AddPoint(p->x, p->y, p->z) : p);
    }
    complete = complete && int32_t(out.size()) == c.GetCount();
    return out;
}

// Index of the point on the chain, walking from its first point; -1 when it is not met.
int64_t IndexOnChain(const MStlSurfaceBorderContour& c, const MStlPoint* p)
{
    const MStlContourPoint* r = c.GetFirst();
    for (int32_t i = 0; i < c.GetCount() && r; ++i, r = r->next)
        if (r->point == p)
            return i;
    return -1;
}

// 0 or 1 when the first edge of the chain that already has a triangle has it running with
// the chain (0) or against it (1); -1 when no edge of the chain has one.
int EdgeSide(const MStlSurfaceBorderContour& c)
{
    const int32_t segments = c.GetSegmentCount();
    const MStlContourPoint* r = c.GetFirst();
    for (int32_t i = 0; i < segments && r && r->next; ++i, r = r->next) {
        MStlPoint* a = r->point;
        MStlPoint* b = r->next->point;
        if (!a || !b || a == b)
            continue;
        MStlTriangle* backwardSingle = nullptr;
        MStlTriangle* forwardSingle = nullptr;
        int32_t forward = 0, backward = 0;
        GetEdgeTriangleCounts(a, b, backwardSingle, forwardSingle, forward, backward);
        if (forward > 0)
            return 0;
        if (backward > 0)
            return 1;
    }
    return -1;
}

std::vector<MStlPoint*> Reversed(std::vector<MStlPoint*> points)
{
    std::reverse(points.begin(), points.end());
    return points;
}

} // namespace

bool MTriangulatorBetweenChains::TriangulateBetweenChains()
{
    m_created.clear();
    const MStlSurfaceBorderContour* chains[2] = {m_chains[0], m_chains[1]};
    if (!chains[0] || !chains[1])
        return false;
    if (chains[0]->IsClosed() != chains[1]->IsClosed())
        return false;
    const int32_t nA = chains[0]->GetCount(), nB = chains[1]->GetCount();
    if (nA <= 0 || nB <= 0 || (nA == 1 && nB == 1))
        return true;
    const bool closed = chains[0]->IsClosed();

    int64_t knownStart[2] = {-1, -1};
    if (closed && startPoints[0] && startPoints[1]) {
        for (int k = 0; k < 2; ++k) {
            knownStart[k] = IndexOnChain(*chains[k], startPoints[k]);
            if (knownStart[k] < 0)
                return false;
        }
    }
    MStlBase* mesh = chains[0]->GetMesh() ? chains[0]->GetMesh() : chains[1]->GetMesh();
    if (!mesh)
        return false;

    // Whether the triangles already along the chains run with the first chain (flag 0) or
    // against it, read from the first chain edge that has one.
    int orientation = 0;
    int decidingChain = 2;
    for (int k = 0; k < 2 && decidingChain == 2; ++k) {
        const int side = EdgeSide(*chains[k]);
        if (side >= 0) {
            orientation = k ^ side;
            decidingChain = k;
        }
    }

    bool complete = true;
    std::vector<MStlPoint*> pointsA = ChainPoints(*chains[0], mesh, complete);
    std::vector<MStlPoint*> pointsB = ChainPoints(*chains[1], mesh, complete);
    if (!complete)
        return false;

    // A target surface of another mesh cannot take this mesh's triangles.
    MStlSurface* target = targetSurface && targetSurface->GetMesh() == mesh ? targetSurface : nullptr;
    MStlSurface* output = mesh->GetSurfaceList().NewSurface();
    if (output)
        output->SetName(L"Output_triangles");
    MStlSurface* into = output ? output : target ? target : mesh->GetDefaultSurface();
    if (!into)
        return false;

    const ChainData a(std::move(pointsA), closed);
    const ChainData b(pointsB, closed);
    const ChainData br(Reversed(std::move(pointsB)), closed);
    const bool indexed = indexedLookAhead;
    // The trials simulate the advance, so they look as far ahead as it will.
    const double fraction = std::clamp(lookAheadPercent > 0 ? lookAheadPercent : 0.0, 0.0, 50.0) / 100.0;
    const int mode = directionMode == 1 || directionMode == 2 ? directionMode : 0;

    Alignment best;
    if (!closed) {
        best.reversed = mode == 2;
        if (mode == 0) {
            const int64_t steps = std::min<int64_t>({trialSteps, a.Count() - 1, b.Count() - 1});
            if (steps > 0) {
                Trial forward(ChainView(a, 0), ChainView(b, 0), fraction);
                Trial backward(ChainView(a, 0), ChainView(br, 0), fraction);
                RunUntilDifferent(forward, backward, steps, indexed);
                best.reversed = backward.Mean() < forward.Mean();
            }
        }
    } else {
        const int64_t count = std::clamp<int64_t>(startSamples, 1, a.Count());
        const int64_t steps = std::max<int64_t>(0, std::min<int64_t>({trialSteps, a.Count(), b.Count()}));
        const auto evaluate = [&](int64_t ia, int64_t ib) {
            Trial forward(ChainView(a, ia), ChainView(b, ib), fraction);
            Trial backward(ChainView(a, ia), ChainView(br, b.Count() - 1 - ib), fraction);
            if (mode == 0)
                RunUntilDifferent(forward, backward, steps, indexed);
            else
                (mode == 1 ? forward : backward).Run(steps, indexed);
            if (mode != 2 && forward.Mean() < best.length)
                best = {ia, ib, false, forward.Mean()};
            if (mode != 1 && backward.Mean() < best.length)
                best = {ia, b.Count() - 1 - ib, true, backward.Mean()};
        };
        if (knownStart[0] >= 0) {
            evaluate(knownStart[0], knownStart[1]);
        } else {
            for (int64_t k = 0; k < count; ++k) {
                const int64_t ia = k * (a.Count() / count);
                const int64_t ib = b.Find(0, b.Count() - 1, a.At(ia), indexed).index;
                const int64_t ia2 = a.Find(0, a.Count() - 1, b.At(ib), indexed).index;
                evaluate(ia2, ib);
            }
        }
        // Trials that all ran no step leave the chains as given.
        if (best.length == kFar)
            best = {knownStart[0] >= 0 ? knownStart[0] : 0, knownStart[1] >= 0 ? knownStart[1] : 0, mode == 2, 0};
    }
    if (best.reversed && decidingChain == 1)
        orientation ^= 1;

    const ChainView views[2] = {ChainView(a, best.startA), ChainView(best.reversed ? br : b, best.startB)};
    const double windows[2] = {views[0].Length() * fraction, views[1].Length() * fraction};
    int64_t position[2] = {0, 0};
    int64_t steps = 0;
    Advance(views, windows, position, steps, std::numeric_limits<int64_t>::max(), indexed,
            [&](int k, int64_t from, int64_t other) {
                MStlPoint* p = views[k].PointAt(from);
                MStlPoint* q = views[k].PointAt(from + 1);
                MStlPoint* o = views[1 - k].PointAt(other);
                // With the first chain the triangle runs q to p when the mesh runs p to q;
                // along the second chain the other way round.
                const bool againstStep = (k == 0) == (orientation == 0);
                MStlTriangle* t = againstStep ? mesh->AddTriangle(q, p, o, into) : mesh->AddTriangle(p, q, o, into);
                if (t)
                    m_created.push_back(t);
            });

    if (output) {
        if (target && output->GetTriangles().GetCount()) {
            MStlTriangleList& list = target->GetTriangles();
            output->GetTracker().MarkChanged();
            while (MStlTriangle* t = output->GetTriangles().GetHead())
                list.Splice(t);
        }
        if (output->GetTriangles().GetCount() == 0) {
            mesh->GetSurfaceList().Surfaces().Remove(output);
            delete output;
            output = nullptr;
        }
        if (!targetSurface)
            targetSurface = output;
    }
    return true;
}

MStlCurveOperatorTriangulationBetweenCurves::MStlCurveOperatorTriangulationBetweenCurves()
{
    startSamples = 3;
    trialSteps = 20;
    directionMode = 0;
}

void MStlCurveOperatorTriangulationBetweenCurves::SetSettings(const Settings& settings)
{
    lookAheadPercent = settings.lookAheadPercent;
    startSamples = settings.alignmentSamples;
    trialSteps = settings.alignmentWindow;
    directionMode = settings.orientationMode;
}
