#include "kernel/boolean/operator/MrtRoundedPieces.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <optional>

#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/boolean/numbers/MrtLongInteger.h"
#include "kernel/boolean/numbers/MrtRationalStlPoint.h"
#include "kernel/boolean/numbers/MrtRationalStlTriangle.h"
#include "kernel/geometry/predicates/GridTriangleCrossing.h"
#include "kernel/geometry/predicates/GridTriangleSeparation.h"
#include "kernel/geometry/trees/BoxTree.h"
#include "kernel/boolean/sweep/MrtOperandThreads.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

using Position = std::array<int32_t, 3>;
using Corner = const MrtRationalStlPoint*;
using Box = BoxTreeCore::Box;
// A kept triangle's corner: where, and which triangle.
using FixedCorner = std::pair<Position, uint32_t>;

// Per axis, whether an exact point lies on the grid (as a cut point in an axis-parallel face
// does across it): bit a for axis a.
unsigned GridAxes(Corner p)
{
    if (p->IsInteger())
        return 7;
    const auto& r = static_cast<const MrtRationalStlRationalPoint&>(*p);
    unsigned axes = 0;
    for (int a = 0; a < 3; ++a) {
        const double k = std::nearbyint(r.GetCoordinate(a));
        if (k < r.GetLowerBound(a) - 1 || k > r.GetUpperBound(a) + 1)
            continue;
        const MrtLongIntegerPtr off = MrtLongInteger::Difference(
            r.GetNumerator(a), *MrtLongInteger::Product(*MrtLongInteger::FromInt64(int64_t(k)), r.GetDenominator()));
        if (off->sign == 0)
            axes |= 1u << a;
    }
    return axes;
}

int Sign(__int128 v)
{
    return (v > 0) - (v < 0);
}

// The side of exact point q of the plane of source triangle s (its normal's way positive).
int ExactSide(const MStlTriangle& s, Corner q)
{
    int64_t n[3];
    MrtTriangleNormal(s, n[0], n[1], n[2]);
    const MStlPoint& v0 = *s.points[0];
    const int32_t o[3] = {v0.x, v0.y, v0.z};
    if (q->IsInteger()) {
        const auto& iq = static_cast<const MrtRationalStlIntegerPoint&>(*q);
        __int128 v = 0;
        for (int k = 0; k < 3; ++k)
            v += __int128(n[k]) * (int64_t(iq.Get(k)) - o[k]);
        return Sign(v);
    }
    // The coordinate intervals settle most points; the homogeneous form the rest.
    double lo = 0, hi = 0;
    for (int k = 0; k < 3; ++k) {
        const double a = double(n[k]) * (q->GetLowerBound(k) - o[k]), b = double(n[k]) * (q->GetUpperBound(k) - o[k]);
        lo += std::min(a, b);
        hi += std::max(a, b);
    }
    const double slack = (std::fabs(lo) + std::fabs(hi)) * 1e-12;
    if (lo - slack > 0)
        return 1;
    if (hi + slack < 0)
        return -1;
    const auto& r = static_cast<const MrtRationalStlRationalPoint&>(*q);
    MrtLongIntegerPtr sum = MrtLongInteger::FromInt64(0);
    for (int k = 0; k < 3; ++k) {
        MrtLongIntegerPtr shifted =
            MrtLongInteger::Difference(r.GetNumerator(k), *MrtLongInteger::Product(*MrtLongInteger::FromInt32(o[k]),
                                                                                   r.GetDenominator()));
        sum = MrtLongInteger::Sum(*sum, *MrtLongInteger::Product(*MrtLongInteger::FromInt64(n[k]), *shifted));
    }
    return sum->sign;
}

Box BoxOf(const Position& a, const Position& b, const Position& c)
{
    Box box;
    for (int k = 0; k < 3; ++k) {
        box.v[2 * k] = std::min({a[k], b[k], c[k]});
        box.v[2 * k + 1] = std::max({a[k], b[k], c[k]});
    }
    return box;
}

Box BoxOf(const std::array<Position, 3>& t)
{
    return BoxOf(t[0], t[1], t[2]);
}

Box Grown(Box b, int32_t by)
{
    for (int a = 0; a < 3; ++a) {
        b.v[2 * a] = int32_t(std::max<int64_t>(INT32_MIN, int64_t(b.v[2 * a]) - by));
        b.v[2 * a + 1] = int32_t(std::min<int64_t>(INT32_MAX, int64_t(b.v[2 * a + 1]) + by));
    }
    return b;
}

void Unite(Box& b, const Box& o)
{
    for (int a = 0; a < 3; ++a) {
        b.v[2 * a] = std::min(b.v[2 * a], o.v[2 * a]);
        b.v[2 * a + 1] = std::max(b.v[2 * a + 1], o.v[2 * a + 1]);
    }
}

bool Within(const Box& inner, const Box& outer)
{
    for (int a = 0; a < 3; ++a) {
        if (inner.v[2 * a] < outer.v[2 * a] || inner.v[2 * a + 1] > outer.v[2 * a + 1])
            return false;
    }
    return true;
}

// A piece as the check of every piece reads it: its box, whether it is alive with area (1) and
// on its exact corners (2), its corners and the plane of one with area. They sit side by side,
// so that a candidate's tests read one record, not four lists.
struct Judged {
    Box box;
    uint8_t kind = 0;
    std::array<Position, 3> corners;
    GridSidePlane plane;
};

bool Collinear(const Position& a, const Position& b, const Position& c)
{
    // Doubles settle every clearly turning triangle: a cross product component whose two
    // products differ by more than their rounding is not zero.
    double d[2][3];
    for (int k = 0; k < 3; ++k) {
        d[0][k] = double(b[k]) - a[k];
        d[1][k] = double(c[k]) - a[k];
    }
    for (int k = 0; k < 3; ++k) {
        const double p = d[0][(k + 1) % 3] * d[1][(k + 2) % 3], q = d[0][(k + 2) % 3] * d[1][(k + 1) % 3];
        if (std::fabs(p - q) > 1e-15 * (std::fabs(p) + std::fabs(q)))
            return false;
    }
    __int128 e[2][3];
    for (int k = 0; k < 3; ++k) {
        e[0][k] = int64_t(b[k]) - a[k];
        e[1][k] = int64_t(c[k]) - a[k];
    }
    return e[0][1] * e[1][2] == e[0][2] * e[1][1] && e[0][2] * e[1][0] == e[0][0] * e[1][2] &&
           e[0][0] * e[1][1] == e[0][1] * e[1][0];
}

// The cells of a coarse grid that lie near the pieces: a triangle that meets none of them is
// too far from every piece to be met by one. About 64 cells a piece, so that the grid costs
// little beside small results and stays fine beside large ones.
class Region {
public:
    void Reset(const Box& bounds, size_t pieces)
    {
        int64_t extent[3];
        double volume = 1;
        for (int a = 0; a < 3; ++a) {
            m_low[a] = bounds.v[2 * a];
            extent[a] = int64_t(bounds.v[2 * a + 1]) - bounds.v[2 * a] + 1;
            volume *= double(extent[a]);
        }
        const double cells = std::clamp(64.0 * double(pieces), 4096.0, double(1 << 24));
        m_cell = std::max<int64_t>(1, int64_t(std::ceil(std::cbrt(volume / cells))));
        // A flat region has few cells across: the cell keeps every count within the cap.
        while (double((extent[0] + m_cell - 1) / m_cell) * double((extent[1] + m_cell - 1) / m_cell) *
                   double((extent[2] + m_cell - 1) / m_cell) >
               double(1 << 24))
            m_cell *= 2;
        for (int a = 0; a < 3; ++a)
            m_count[a] = int((extent[a] + m_cell - 1) / m_cell);
        m_bits.assign((size_t(m_count[0]) * m_count[1] * m_count[2] + 63) / 64, 0);
    }
    void Mark(const Box& b)
    {
        Visit(b, [&](size_t c) {
            m_bits[c / 64] |= uint64_t(1) << (c % 64);
            return true;
        });
    }
    // Whether any cell the box meets is marked; whether the box lies in marked cells only.
    bool AnyMarked(const Box& b) const
    {
        return !Visit(b, [&](size_t c) { return !((m_bits[c / 64] >> (c % 64)) & 1u); });
    }
    bool AllMarked(const Box& b) const
    {
        for (int a = 0; a < 3; ++a) {
            if (b.v[2 * a] < m_low[a] || (int64_t(b.v[2 * a + 1]) - m_low[a]) / m_cell >= m_count[a])
                return false;
        }
        return Visit(b, [&](size_t c) { return bool((m_bits[c / 64] >> (c % 64)) & 1u); });
    }

private:
    // Calls f(cell) for the cells of the box within the grid while f returns true; false
    // when it stopped.
    template <class F>
    bool Visit(const Box& b, F&& f) const
    {
        int lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            const int64_t l = int64_t(b.v[2 * a]) - m_low[a], h = int64_t(b.v[2 * a + 1]) - m_low[a];
            if (h < 0 || l / m_cell >= m_count[a])
                return true;
            lo[a] = int(std::max<int64_t>(0, l / m_cell));
            hi[a] = int(std::min<int64_t>(m_count[a] - 1, h / m_cell));
        }
        for (int z = lo[2]; z <= hi[2]; ++z) {
            for (int y = lo[1]; y <= hi[1]; ++y) {
                for (int x = lo[0]; x <= hi[0]; ++x) {
                    if (!f((size_t(z) * m_count[1] + y) * m_count[0] + x))
                        return false;
                }
            }
        }
        return true;
    }

    int32_t m_low[3] = {0, 0, 0};
    int64_t m_cell = 1;
    int m_count[3] = {1, 1, 1};
    std::vector<uint64_t> m_bits;
};

// The numbers of a target's corners by their exact points: an open table with room for
// every corner at most half full, as the corners are numbered once per target.
class CornerIds {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    explicit CornerIds(size_t corners)
    {
        size_t size = 16;
        while (size < 2 * corners)
            size *= 2;
        m_mask = size - 1;
        m_slots.assign(size, {nullptr, kNone});
    }
    // The number of p, kNone until it is set.
    uint32_t& Find(Corner p)
    {
        size_t at = size_t((reinterpret_cast<uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull >> 17) & m_mask;
        while (m_slots[at].first && m_slots[at].first != p)
            at = (at + 1) & m_mask;
        m_slots[at].first = p;
        return m_slots[at].second;
    }

private:
    size_t m_mask = 0;
    std::vector<std::pair<Corner, uint32_t>> m_slots;
};

// How a piece fares on the grid: how many of its edges fold the two sheets meeting there
// through each other, and its least height (negative when it does not stand right). Fewer
// folds first, then the greater height.
struct Score {
    int folds = 0;
    double height = 1e300;
    bool Upright() const { return height > 0; }
    bool Better(const Score& o) const { return folds != o.folds ? folds < o.folds : height > o.height; }
};

// The pieces of one target with their corners numbered: a corner's grid position is held
// once, so a move changes one value, and every step can be taken back from a short log.
class Mender {
public:
    Mender(std::vector<MrtRationalStlTriangle*>& pieces, MrtRoundedPieces::Grid& grid) : m_pieces(pieces), m_grid(grid)
    {
    }

    // Numbers the corners and reads their positions; false when the rounding moved none, so
    // that nothing can be spoilt.
    bool Load()
    {
        const size_t n = m_pieces.size();
        m_piece.resize(n);
        m_normals.resize(n);
        m_source.resize(n);
        CornerIds ids(3 * n);
        m_corner.reserve(n);
        m_around.reserve(n);
        bool moved = false;
        for (size_t i = 0; i < n; ++i) {
            const MrtRationalStlTriangle& p = *m_pieces[i];
            MrtTriangleNormal(*p.source, m_normals[i][0], m_normals[i][1], m_normals[i][2]);
            m_source[i] = p.source;
            for (int k = 0; k < 3; ++k) {
                uint32_t& id = ids.Find(p.vertices[k]);
                const bool made = id == CornerIds::kNone;
                if (made) {
                    id = uint32_t(m_corner.size());
                    CornerData c;
                    c.exact = p.vertices[k];
                    c.at = m_grid.Position(c.exact);
                    c.integer = c.exact->IsInteger();
                    c.movable = !c.integer && m_grid.CanMove(c.exact);
                    m_corner.push_back(c);
                    m_around.emplace_back();
                    m_corner.back().moved = IsMoved(id, m_corner.back().at);
                    moved = moved || m_corner.back().moved;
                }
                m_piece[i].c[k] = id;
            }
        }
        // Each corner's list sized once, then filled in piece order.
        std::vector<uint32_t> counts(m_corner.size(), 0);
        for (const PieceData& piece : m_piece) {
            for (uint32_t x : piece.c)
                ++counts[x];
        }
        for (size_t x = 0; x < m_corner.size(); ++x)
            m_around[x].reserve(counts[x]);
        for (size_t i = 0; i < n; ++i) {
            for (uint32_t x : m_piece[i].c)
                m_around[x].push_back(uint32_t(i));
        }
        m_sharp.resize(m_corner.size());
        for (size_t x = 0; x < m_corner.size(); ++x)
            m_sharp[x] = SharpAt(uint32_t(x));
        m_cornerStamp.assign(m_corner.size(), 0);
        m_foldsAt.assign(n, 0);
        m_folds.assign(n, 0);
        m_seen.assign(n, 0);
        m_sideHead.assign(m_corner.size(), kNoSide);
        m_triedAt.assign(n, 0);
        return moved;
    }

    size_t Count() const { return m_pieces.size(); }
    bool IsAlive(size_t i) const { return m_piece[i].alive; }

    double HeightOf(size_t i) const
    {
        return MrtRoundedPieces::Height(m_normals[i].data(), At(i, 0), At(i, 1), At(i, 2));
    }
    // Standing the wrong way round, or folding two sheets through each other.
    bool IsSpoilt(size_t i) const { return HeightOf(i) <= 0 || SettledFolds(i) > 0; }
    // Spoilt, or thin with a corner the rounding moved: a thin piece is the next to be
    // spoilt, and a thin neighbour keeps a spoilt piece from being mended.
    bool IsWanting(size_t i) const
    {
        if (IsSpoilt(i))
            return true;
        return HeightOf(i) < MrtRoundedPieces::kThinHeight && !IsExact(i);
    }

    // The turn, move or collapse at piece i that scores best over the pieces it touches,
    // when that beats their score now; false when there is none.
    bool Mend(size_t i)
    {
        Candidate best{};
        bool found = false;
        Score bestScore;
        auto consider = [&](const Candidate& c, const Score& s) {
            if (!found || s.Better(bestScore)) {
                best = c;
                found = true;
                bestScore = s;
            }
        };
        for (int k = 0; k < 3; ++k) {
            uint32_t j;
            int jq;
            Score s;
            const Candidate c{Candidate::Turn, uint32_t(i), k, {}, 0, 0};
            if (FindTurn(i, k, j, jq) && Evaluate(c, s))
                consider(c, s);
        }
        // Points move only where the rounding spoilt a piece: a corner to a free grid
        // position next to its exact one, or into the other end of a short edge. The moves
        // of one corner change the same pieces: those are scored once before.
        const bool spoilt = IsSpoilt(i);
        if (spoilt) {
            for (uint32_t x : m_piece[i].c) {
                if (!m_corner[x].movable)
                    continue;
                std::vector<uint32_t>& core = m_moveCore;
                std::vector<uint32_t>& touched = m_moveTouched;
                TouchedByMove(x, core, touched);
                // A move that leaves a piece standing wrong is never taken: its folds, and
                // the score before, are counted only for moves that keep every piece upright.
                std::optional<Score> before;
                ForEachMove(x, false, [&](const Position& at) {
                    const Position was = m_corner[x].at;
                    SetPosition(x, at);
                    Score after;
                    after.height = LeastHeight(core);
                    if (after.Upright())
                        after.folds = FoldsAmong(touched, false);
                    SetPosition(x, was);
                    if (!after.Upright())
                        return;
                    if (!before)
                        before = Score{FoldsAmong(touched, true), LeastHeight(core)};
                    if (after.Better(*before) && (!found || after.Better(bestScore)) && m_grid.IsFree(at))
                        consider({Candidate::Move, uint32_t(i), 0, at, x, 0}, after);
                });
            }
        }
        // Computed points next to each other on the grid are one cluster the rounding
        // scattered where a piece between them has less than a unit's height, whether or
        // not it is spoilt yet.
        for (int k = 0; k < 3 && (spoilt || HeightOf(i) < 1); ++k) {
            const uint32_t x = m_piece[i].c[k], y = m_piece[i].c[(k + 1) % 3];
            const double reach = spoilt ? MrtRoundedPieces::kCollapseReach : MrtRoundedPieces::kClusterReach;
            for (const auto& [from, into] : {std::pair{x, y}, std::pair{y, x}}) {
                Score s;
                const Candidate c{Candidate::Collapse, uint32_t(i), 0, {}, from, into};
                if (CanCollapse(from, into, reach, false) && Evaluate(c, s))
                    consider(c, s);
            }
        }
        if (!found) {
            m_triedAt[i] = m_version;
            return false;
        }
        // The corners of every piece the step touches learn of it, before and after.
        std::vector<uint32_t>& core = m_core;
        std::vector<uint32_t>& touched = m_touched;
        Touched(best, core, touched);
        ++m_version;
        StampCorners(touched);
        Apply(best, nullptr);
        StampCorners(touched);
        return true;
    }

    // Whether a piece nothing could mend has had a step taken around it since.
    bool MayMend(size_t i) const
    {
        if (m_triedAt[i] == 0)
            return true;
        for (uint32_t x : m_piece[i].c) {
            if (m_cornerStamp[x] > m_triedAt[i])
                return true;
        }
        return false;
    }

    // ---- The check of every piece against everything near it ----

    // The triangles the target keeps as they are (`fixed`, written on their own corners) are
    // taken where they come near a piece, and indexed with the pieces by their boxes; a
    // piece's box is grown by a margin so that small changes stay inside.
    void LoadNeighbourhood(const std::vector<const MStlTriangle*>& fixed, int threads)
    {
        const size_t n = m_pieces.size();
        m_foldsAt.clear();
        m_folds.clear();
        Box bounds;
        m_treeBoxes.resize(n);
        for (size_t i = 0; i < n; ++i) {
            m_treeBoxes[i] = Grown(PieceBox(i), kTreeMargin);
            Unite(bounds, m_treeBoxes[i]);
        }
        m_region.Reset(bounds, n);
        for (size_t i = 0; i < n; ++i) {
            if (m_piece[i].alive)
                m_region.Mark(m_treeBoxes[i]);
        }
        GatherFixed(fixed, threads);
        m_fixedAt.clear();
        m_ids.resize(n + m_fixed.size());
        std::iota(m_ids.begin(), m_ids.begin() + n, uint32_t(0));
        for (size_t f = 0; f < m_fixed.size(); ++f)
            m_ids[n + f] = uint32_t(f) | kFixed;
        m_inOverflow.assign(n, false);
        m_stamps.assign(n, 0);
        BuildIndex();
    }

    // The index of the live pieces and the kept triangles by their boxes.
    void BuildIndex()
    {
        const size_t n = m_pieces.size();
        std::vector<const uint32_t*> items;
        items.reserve(m_ids.size());
        for (size_t k = 0; k < m_ids.size(); ++k) {
            if (k >= n || m_piece[k].alive)
                items.push_back(&m_ids[k]);
        }
        m_tree = std::make_unique<BoxTree<uint32_t>>(
            items.begin(), items.end(),
            [this](const uint32_t* id) { return *id & kFixed ? m_fixedBoxes[*id & ~kFixed] : m_treeBoxes[*id]; },
            false, true, 32);
    }

    // Pieces grown out of their boxes in the index are asked of every count of faults; once
    // there are many, they take new boxes and the index is built again. Which triangles a
    // piece meets does not change by that, only how quickly they are found.
    void ReindexOverflow()
    {
        if (m_overflow.size() <= kOverflowLimit)
            return;
        for (size_t j : m_overflow) {
            m_treeBoxes[j] = Grown(PieceBox(j), kTreeMargin);
            m_inOverflow[j] = false;
        }
        m_overflow.clear();
        BuildIndex();
    }

    // The pieces that stand wrong or meet another triangle, and the pieces they meet; each
    // pair is tested once. Positions stay as they are meanwhile, so every piece's box and
    // whether it has area are taken once.
    std::vector<size_t> Faulty(int threads) const
    {
        const size_t n = m_pieces.size();
        const std::vector<Judged>& judged = m_judged;
        // Each piece is judged on its own and reads only, so parts of the pieces go to the
        // threads; the sort below gives the same list at any thread count.
        constexpr size_t kPart = 128;
        const size_t parts = (n + kPart - 1) / kPart;
        std::vector<std::vector<size_t>> found(parts);
        MrtRunParts(parts, parts > 1 ? threads : 1, [&](size_t part, int) {
            std::vector<size_t>& faulty = found[part];
            for (size_t i = part * kPart, end = std::min(n, i + kPart); i < end; ++i)
                JudgePiece(i, judged, faulty);
        });
        std::vector<size_t> faulty;
        for (const std::vector<size_t>& f : found)
            faulty.insert(faulty.end(), f.begin(), f.end());
        std::sort(faulty.begin(), faulty.end());
        faulty.erase(std::unique(faulty.begin(), faulty.end()), faulty.end());
        return faulty;
    }

    // Lists piece i when it stands wrong or meets another triangle, and the pieces it meets.
    void JudgePiece(size_t i, const std::vector<Judged>& judged, std::vector<size_t>& faulty) const
    {
        if (!m_piece[i].alive)
            return;
        if (HeightOf(i) <= 0)
            faulty.push_back(i);
        // A piece on its exact corners meets the others as the exact pieces do; one
        // without area stands wrong already.
        const Judged& mine = judged[i];
        if (mine.kind != 1)
            return;
        const Position* a = mine.corners.data();
        VisitNear(i, mine.box, [&](uint32_t id) {
            const Position* other;
            const GridSidePlane* plane;
            if (id & kFixed) {
                const uint32_t f = id & ~kFixed;
                if (m_fixedFlat[f] || !BoxTreeCore::BoxesOverlap(mine.box.v, m_fixedBoxes[f].v))
                    return;
                other = m_fixed[f].data();
                plane = &m_fixedPlanes[f];
            } else {
                // A pair of two moved pieces is taken from the lower one.
                const Judged& theirs = judged[id];
                if (id == i || !(theirs.kind & 1) || (id < i && theirs.kind == 1) ||
                    !BoxTreeCore::BoxesOverlap(mine.box.v, theirs.box.v))
                    return;
                other = theirs.corners.data();
                plane = &theirs.plane;
            }
            // Most pairs are neighbours clearly bent apart or passing beside each other; the
            // exact test takes the rest.
            if (GridTrianglesClearlyApart(a, mine.plane, other, *plane))
                return;
            if (GridTrianglesCross(a, other)) {
                faulty.push_back(i);
                if (!(id & kFixed))
                    faulty.push_back(id);
            }
        });
    }

    // Standing wrong, and every triangle the piece meets.
    int FaultsOf(size_t i) const
    {
        return OwnFaults(uint32_t(i), StarShot(uint32_t(i)), false);
    }

    // The live pieces that piece i meets.
    void MetPieces(size_t i, std::vector<size_t>& out) const
    {
        VisitMet(uint32_t(i), StarShot(uint32_t(i)), false, [&out](uint32_t id) {
            if (!(id & kFixed))
                out.push_back(id);
        });
    }

    // The turn, move or collapse at piece i that leaves the fewest faults, when that is
    // fewer than now; false when there is none. Every step changes only pieces around the
    // corners of piece i, so their faults, against each other and against what is near,
    // are the change of the whole target's faults: each step lowers those, and the mending
    // ends. The pieces it changed go to `changed`.
    bool MendFaults(size_t i, std::vector<size_t>& changed)
    {
        // The pieces around the corners of piece i.
        std::vector<uint32_t> star;
        for (uint32_t x : m_piece[i].c)
            star.insert(star.end(), m_around[x].begin(), m_around[x].end());
        std::sort(star.begin(), star.end());
        star.erase(std::unique(star.begin(), star.end()), star.end());
        // Every step moves corners of these pieces alone, so a trial's faults are the faults
        // before, less what the pieces it changed had, plus what they have now: each changed
        // piece is asked of the triangles near its own box, the rest as they were.
        ++m_stamp;
        for (uint32_t j : star)
            m_stamps[j] = m_stamp;
        const size_t s = star.size();
        std::vector<Shot>& pre = m_preShots;
        std::vector<Shot>& now = m_nowShots;
        std::vector<int>& preOwn = m_preOwn;
        std::vector<uint8_t>& prePairs = m_prePairs;
        pre.resize(s);
        now.resize(s);
        preOwn.resize(s);
        prePairs.assign(s * s, 0);
        int before = 0;
        for (size_t n = 0; n < s; ++n) {
            pre[n] = StarShot(star[n]);
            preOwn[n] = OwnFaults(star[n], pre[n]);
            before += preOwn[n];
        }
        for (size_t n = 0; n < s; ++n) {
            for (size_t k = n + 1; k < s; ++k)
                before += prePairs[n * s + k] = PiecesMeet(pre[n], pre[k]);
        }
        std::vector<uint8_t>& moved = m_movedShots;
        auto faultsNow = [&] {
            int faults = before;
            moved.assign(s, 0);
            for (size_t n = 0; n < s; ++n) {
                now[n] = StarShot(star[n]);
                if (SameShot(now[n], pre[n]))
                    continue;
                moved[n] = 1;
                faults += OwnFaults(star[n], now[n]) - preOwn[n];
            }
            for (size_t n = 0; n < s; ++n) {
                for (size_t k = n + 1; k < s; ++k) {
                    if (moved[n] || moved[k])
                        faults += int(PiecesMeet(now[n], now[k])) - prePairs[n * s + k];
                }
            }
            return faults;
        };

        Candidate best{};
        bool found = false;
        int bestFaults = before;
        double bestHeight = 0;
        auto consider = [&](const Candidate& c) {
            bool inside = true;
            double height = 1e300;
            for (uint32_t j : star) {
                if (m_piece[j].alive) {
                    inside = inside && m_region.AllMarked(PieceBox(j));
                    height = std::min(height, HeightOf(j));
                }
            }
            if (!inside)
                return;
            const int faults = faultsNow();
            if ((faults < bestFaults || (found && faults == bestFaults && height > bestHeight)) &&
                (c.kind != Candidate::Move || m_grid.IsFree(c.at))) {
                best = c;
                found = true;
                bestFaults = faults;
                bestHeight = height;
            }
        };
        auto trial = [&](const Candidate& c) {
            Undo& undo = m_undo;
            undo.Clear();
            Apply(c, &undo);
            consider(c);
            Restore(undo);
        };
        for (int k = 0; k < 3; ++k) {
            uint32_t j;
            int jq;
            if (FindTurn(i, k, j, jq))
                trial({Candidate::Turn, uint32_t(i), k, {}, 0, 0});
        }
        for (uint32_t x : m_piece[i].c) {
            if (!m_corner[x].movable)
                continue;
            ForEachMove(x, true, [&](const Position& at) {
                const Position was = m_corner[x].at;
                SetPosition(x, at);
                consider({Candidate::Move, uint32_t(i), 0, at, x, 0});
                SetPosition(x, was);
            });
            // Into any corner it shares an edge with: a cut point next to a corner of the
            // operands, or next to another cut point, becomes that corner.
            std::vector<uint32_t> ends;
            for (uint32_t j : m_around[x]) {
                for (uint32_t y : m_piece[j].c) {
                    if (y != x && std::find(ends.begin(), ends.end(), y) == ends.end())
                        ends.push_back(y);
                }
            }
            for (uint32_t y : ends) {
                if (CanCollapse(x, y, MrtRoundedPieces::kCollapseReach, true))
                    trial({Candidate::Collapse, uint32_t(i), 0, {}, x, y});
            }
        }
        if (!found || bestFaults >= before)
            return false;
        Apply(best, nullptr);
        for (uint32_t j : star) {
            if (m_piece[j].alive && !m_inOverflow[j] && !Within(PieceBox(j), m_treeBoxes[j])) {
                m_inOverflow[j] = true;
                m_overflow.push_back(j);
            }
        }
        changed.insert(changed.end(), star.begin(), star.end());
        ReindexOverflow();
        return true;
    }

    void Store(std::deque<MrtRationalStlTriangle>& copies, std::vector<std::pair<Corner, Corner>>& collapses,
               MrtRoundedPiecesResult& result)
    {
        std::vector<MrtRationalStlTriangle*> kept;
        kept.reserve(m_pieces.size());
        for (size_t i = 0; i < m_pieces.size(); ++i) {
            if (!m_piece[i].alive)
                continue;
            if (!m_piece[i].changed) {
                kept.push_back(m_pieces[i]);
                continue;
            }
            copies.push_back(*m_pieces[i]);
            MrtRationalStlTriangle& c = copies.back();
            for (int k = 0; k < 3; ++k)
                c.vertices[k] = const_cast<MrtRationalStlPoint*>(m_corner[m_piece[i].c[k]].exact);
            kept.push_back(&c);
        }
        m_pieces.swap(kept);
        collapses.insert(collapses.end(), m_collapses.begin(), m_collapses.end());
        result.turned += m_counts[Candidate::Turn];
        result.moved += m_counts[Candidate::Move];
        result.collapsed += m_counts[Candidate::Collapse];
    }

private:
    struct CornerData {
        Corner exact = nullptr;
        Position at{};          // where it is written
        bool integer = false;   // a corner of the operands
        bool movable = false;   // a computed point whose position may still change
        bool moved = false;     // not where it lies exactly
        mutable int8_t axes = -1; // GridAxes, once asked
    };
    struct PieceData {
        uint32_t c[3];
        bool alive = true;
        bool changed = false;
    };
    struct Candidate {
        enum Kind { Turn, Move, Collapse } kind;
        uint32_t piece;
        int edge;      // a turn: the edge of the piece
        Position at;   // a move: where to
        uint32_t from; // a move: the corner; a collapse: the corner that goes
        uint32_t into; // a collapse: the corner it goes into
    };
    // What a step changed, to take it back.
    struct Undo {
        std::vector<std::pair<uint32_t, PieceData>> pieces;
        std::vector<std::pair<uint32_t, Position>> positions;
        // A corner's list as it was: its stretch of `lists`, and its flag.
        struct Around {
            uint32_t corner;
            uint32_t begin, end;
            bool sharp;
        };
        std::vector<Around> around;
        std::vector<uint32_t> lists;
        void Clear()
        {
            pieces.clear();
            positions.clear();
            around.clear();
            lists.clear();
        }
    };

    void StampCorners(const std::vector<uint32_t>& pieces)
    {
        for (uint32_t j : pieces) {
            for (uint32_t x : m_piece[j].c)
                m_cornerStamp[x] = m_version;
        }
    }

    static constexpr uint32_t kFixed = 0x80000000u;
    // Grid units a piece's box is grown by in the index: a corner moved to a neighbouring
    // position keeps its pieces inside.
    static constexpr int32_t kTreeMargin = 2;
    // Pieces grown out of their boxes in the index before it is built again.
    static constexpr size_t kOverflowLimit = 64;

    const Position& At(size_t i, int k) const { return m_corner[m_piece[i].c[k]].at; }
    Box PieceBox(size_t i) const { return BoxOf(At(i, 0), At(i, 1), At(i, 2)); }

    bool OnGrid(uint32_t x, int a) const
    {
        const CornerData& c = m_corner[x];
        if (c.axes < 0)
            c.axes = int8_t(GridAxes(c.exact));
        return (c.axes >> a) & 1;
    }

    // Whether a corner written at `at` is off its exact position. A coordinate outside the
    // exact point's interval is off without asking the exact form.
    bool IsMoved(uint32_t x, const Position& at) const
    {
        const CornerData& c = m_corner[x];
        if (c.integer)
            return false;
        for (int a = 0; a < 3; ++a) {
            if (at[a] < c.exact->GetLowerBound(a) || at[a] > c.exact->GetUpperBound(a))
                return true;
        }
        for (int a = 0; a < 3; ++a) {
            if (!OnGrid(x, a) || std::nearbyint(c.exact->GetCoordinate(a)) != at[a])
                return true;
        }
        return false;
    }

    bool IsExact(size_t i) const
    {
        const PieceData& p = m_piece[i];
        return !m_corner[p.c[0]].moved && !m_corner[p.c[1]].moved && !m_corner[p.c[2]].moved;
    }

    // Whether x may be written at `at` without leaving the grid lines it lies on exactly: a
    // point in a face along the grid stays in that face.
    bool KeepsGridLines(uint32_t x, const Position& at) const
    {
        for (int a = 0; a < 3; ++a) {
            if (OnGrid(x, a) && std::nearbyint(m_corner[x].exact->GetCoordinate(a)) != at[a])
                return false;
        }
        return true;
    }

    Position Rounded(uint32_t x) const
    {
        Position r;
        m_corner[x].exact->GetRoundedCoordinates(r[0], r[1], r[2]);
        return r;
    }

    void SetPosition(uint32_t x, const Position& at)
    {
        m_corner[x].at = at;
        m_corner[x].moved = IsMoved(x, at);
    }

    // Calls f(at) for the grid positions where x may go, if free: with `wide` every position
    // next to its rounded one, else the corners of the grid cell that holds its exact one.
    // Whether a position is free is asked of the meshes only for the candidates that win.
    template <class F>
    void ForEachMove(uint32_t x, bool wide, F&& f)
    {
        Position low;
        int span;
        if (wide) {
            low = Rounded(x);
            for (int32_t& c : low)
                --c;
            span = 2;
        } else {
            for (int a = 0; a < 3; ++a)
                low[a] = int32_t(std::floor(m_corner[x].exact->GetCoordinate(a)));
            span = 1;
        }
        for (int dx = 0; dx <= span; ++dx) {
            for (int dy = 0; dy <= span; ++dy) {
                for (int dz = 0; dz <= span; ++dz) {
                    const Position at{low[0] + dx, low[1] + dy, low[2] + dz};
                    if (at != m_corner[x].at && KeepsGridLines(x, at))
                        f(at);
                }
            }
        }
    }

    int CornerIndex(size_t piece, uint32_t x) const
    {
        for (int k = 0; k < 3; ++k) {
            if (m_piece[piece].c[k] == x)
                return k;
        }
        return -1;
    }

    // The live pieces with both corners: how many, the first three in `out`.
    int PiecesAt(uint32_t x, uint32_t y, uint32_t out[3]) const
    {
        int n = 0;
        for (uint32_t j : m_around[x]) {
            if (CornerIndex(j, y) >= 0) {
                if (n < 3)
                    out[n] = j;
                ++n;
            }
        }
        return n;
    }

    static void Drop(std::vector<uint32_t>& v, uint32_t i)
    {
        const auto it = std::find(v.begin(), v.end(), i);
        if (it != v.end())
            v.erase(it);
    }

    // Whether edge k of piece i folds: where two sheets meet in a sharp wedge (their sources
    // face more than a right angle apart), the other piece's far corner must lie on the same
    // side of this piece on the grid as it lies of this piece's source plane exactly, or the
    // sheets pass through each other. Where they meet nearly flat a turned side is only a
    // slight kink.
    bool Folds(size_t i, int k) const
    {
        const uint32_t x = m_piece[i].c[k], y = m_piece[i].c[(k + 1) % 3];
        // Most corners have no two pieces facing apart around them: no edge at them folds.
        if (!m_sharp[x])
            return false;
        uint32_t at[3];
        if (PiecesAt(x, y, at) != 2)
            return false;
        const size_t j = at[0] == i ? at[1] : at[0];
        const MStlTriangle* source = m_source[i];
        if (m_source[j] == source)
            return false;
        if (!FacingApart(i, j))
            return false;
        const int jq = 3 - CornerIndex(j, x) - CornerIndex(j, y);
        // On their exact places the four corners lie as they do exactly.
        if (IsExact(i) && !m_corner[m_piece[j].c[jq]].moved)
            return false;
        const int exact = SideOf(*source, m_piece[j].c[jq]);
        if (exact == 0)
            return false;
        return GridOrientation(At(i, k), At(i, (k + 1) % 3), At(i, (k + 2) % 3), At(j, jq)) != exact;
    }

    // Whether the sources of two pieces face more than a right angle apart (never two of
    // one source).
    bool FacingApart(size_t i, size_t j) const
    {
        const int64_t* a = m_normals[i].data();
        const int64_t* b = m_normals[j].data();
        return double(a[0]) * double(b[0]) + double(a[1]) * double(b[1]) + double(a[2]) * double(b[2]) < 0;
    }

    // Whether two of the pieces at corner x face apart.
    bool SharpAt(uint32_t x) const
    {
        const std::vector<uint32_t>& around = m_around[x];
        for (size_t a = 0; a < around.size(); ++a) {
            for (size_t b = a + 1; b < around.size(); ++b) {
                if (FacingApart(around[a], around[b]))
                    return true;
            }
        }
        return false;
    }

    int FoldsOf(size_t i) const
    {
        return Folds(i, 0) + Folds(i, 1) + Folds(i, 2);
    }

    // Asked again and again while moves are scored: kept per corner, a corner's few sources
    // in a short chain.
    int SideOf(const MStlTriangle& source, uint32_t x) const
    {
        for (uint32_t e = m_sideHead[x]; e != kNoSide; e = m_sides[e].next) {
            if (m_sides[e].source == &source)
                return m_sides[e].side;
        }
        const int side = ExactSide(source, m_corner[x].exact);
        m_sides.push_back({&source, m_sideHead[x], int8_t(side)});
        m_sideHead[x] = uint32_t(m_sides.size() - 1);
        return side;
    }

    // The folds over the touched pieces (an edge between two of them counts once per piece);
    // `settled` when no trial is under way, so that the pieces' counts kept since the last
    // step around them hold.
    int FoldsAmong(const std::vector<uint32_t>& touched, bool settled) const
    {
        int folds = 0;
        for (uint32_t j : touched) {
            if (m_piece[j].alive)
                folds += settled ? SettledFolds(j) : FoldsOf(j);
        }
        return folds;
    }

    // The least height of the changed pieces.
    double LeastHeight(const std::vector<uint32_t>& changed) const
    {
        double height = 1e300;
        for (uint32_t j : changed) {
            if (m_piece[j].alive)
                height = std::min(height, HeightOf(j));
        }
        return height;
    }

    // FoldsOf outside a trial. A piece's folds change only with a step that touches it,
    // and such a step marks its corners: the count is kept until then. The mending of
    // faults changes pieces without marking them, so the counts are dropped before it.
    int SettledFolds(size_t i) const
    {
        if (m_foldsAt.empty())
            return FoldsOf(i);
        const uint32_t at = m_foldsAt[i];
        const uint32_t* c = m_piece[i].c;
        if (at != 0 && m_cornerStamp[c[0]] <= at && m_cornerStamp[c[1]] <= at && m_cornerStamp[c[2]] <= at)
            return m_folds[i];
        m_folds[i] = int8_t(FoldsOf(i));
        m_foldsAt[i] = m_version;
        return m_folds[i];
    }

    // Piece i runs x -> y along its edge k and its partner j runs y -> x, both of one source
    // face and alike in what the result gives them. The diagonal x-y gives way to p-q (p
    // opposite in i, q opposite in j): i becomes (x, q, p) and j becomes (y, p, q).
    bool FindTurn(size_t i, int k, uint32_t& j, int& jq) const
    {
        const uint32_t x = m_piece[i].c[k], y = m_piece[i].c[(k + 1) % 3], p = m_piece[i].c[(k + 2) % 3];
        uint32_t at[3];
        if (PiecesAt(x, y, at) != 2)
            return false;
        j = at[0] == i ? at[1] : at[0];
        const MrtRationalStlTriangle& a = *m_pieces[i];
        const MrtRationalStlTriangle& b = *m_pieces[j];
        if (a.source != b.source || a.winding != b.winding || a.colour != b.colour || a.attribute != b.attribute)
            return false;
        const int jy = CornerIndex(j, y);
        if (jy < 0 || m_piece[j].c[(jy + 1) % 3] != x)
            return false;
        jq = (jy + 2) % 3;
        const uint32_t q = m_piece[j].c[jq];
        return p != q && PiecesAt(p, q, at) == 0;
    }

    // x may collapse into y: computed points (or, with `intoCorner`, a computed point and any
    // corner) a short way apart, whose edge exactly two pieces hold, with no other common
    // neighbour (so that the sheet stays a sheet).
    bool CanCollapse(uint32_t x, uint32_t y, double reach, bool intoCorner) const
    {
        if (!m_corner[x].movable || (m_corner[y].integer && !intoCorner))
            return false;
        uint32_t gone[3];
        if (PiecesAt(x, y, gone) != 2)
            return false;
        const Position& px = m_corner[x].at;
        const Position& py = m_corner[y].at;
        if (!KeepsGridLines(x, py))
            return false;
        // A cluster is collapsed only where it lies in no face along the grid: there the
        // rounding keeps the points in their faces and the pieces in their planes.
        if (reach <= MrtRoundedPieces::kClusterReach) {
            for (int a = 0; a < 3; ++a) {
                if (OnGrid(x, a) || OnGrid(y, a))
                    return false;
            }
        }
        double d2 = 0;
        for (int a = 0; a < 3; ++a)
            d2 += (double(px[a]) - py[a]) * (double(px[a]) - py[a]);
        if (d2 > reach * reach)
            return false;
        uint32_t opposite[2];
        for (int g = 0; g < 2; ++g)
            opposite[g] = m_piece[gone[g]].c[3 - CornerIndex(gone[g], x) - CornerIndex(gone[g], y)];
        if (opposite[0] == opposite[1])
            return false;
        std::vector<uint32_t> ny;
        for (uint32_t j : m_around[y]) {
            for (uint32_t c : m_piece[j].c) {
                if (c != y)
                    ny.push_back(c);
            }
        }
        // A corner of the operands has kept triangles around it too.
        std::vector<Position> fixedAround;
        const auto [first, last] = FixedAt(py);
        for (auto it = first; it != last; ++it) {
            for (const Position& p : m_fixed[it->second]) {
                if (p != py)
                    fixedAround.push_back(p);
            }
        }
        for (uint32_t j : m_around[x]) {
            for (uint32_t c : m_piece[j].c) {
                if (c == x || c == y || c == opposite[0] || c == opposite[1])
                    continue;
                if (std::find(ny.begin(), ny.end(), c) != ny.end() ||
                    std::find(fixedAround.begin(), fixedAround.end(), m_corner[c].at) != fixedAround.end())
                    return false;
            }
        }
        return true;
    }

    // The pieces a move of corner x changes, and with them the pieces across their edges
    // (whose folds change with them).
    void TouchedByMove(uint32_t x, std::vector<uint32_t>& core, std::vector<uint32_t>& touched) const
    {
        core.assign(m_around[x].begin(), m_around[x].end());
        AddAcross(core, touched);
    }

    // The touched pieces are only summed over and marked, so they are gathered in no
    // particular order, each once.
    void AddAcross(const std::vector<uint32_t>& core, std::vector<uint32_t>& touched) const
    {
        touched.clear();
        if (++m_epoch == 0) {
            std::fill(m_seen.begin(), m_seen.end(), 0);
            m_epoch = 1;
        }
        const auto add = [&](uint32_t j) {
            if (m_seen[j] != m_epoch) {
                m_seen[j] = m_epoch;
                touched.push_back(j);
            }
        };
        for (uint32_t j : core)
            add(j);
        uint32_t at[3];
        for (uint32_t j : core) {
            for (int k = 0; k < 3; ++k) {
                const int n = std::min(3, PiecesAt(m_piece[j].c[k], m_piece[j].c[(k + 1) % 3], at));
                for (int g = 0; g < n; ++g)
                    add(at[g]);
            }
        }
    }

    // Every piece the candidate changes, and the pieces across their edges.
    void Touched(const Candidate& c, std::vector<uint32_t>& core, std::vector<uint32_t>& touched) const
    {
        if (c.kind == Candidate::Turn) {
            uint32_t j;
            int jq;
            FindTurn(c.piece, c.edge, j, jq);
            core.assign({c.piece, j});
        } else {
            core.assign(m_around[c.from].begin(), m_around[c.from].end());
            if (c.kind == Candidate::Collapse)
                core.insert(core.end(), m_around[c.into].begin(), m_around[c.into].end());
        }
        AddAcross(core, touched);
    }

    // Tries the candidate and takes it back; true when every changed piece stands right and
    // the touched pieces score better than before.
    bool Evaluate(const Candidate& c, Score& after)
    {
        if (c.kind == Candidate::Turn && !TurnStandsUp(c))
            return false;
        std::vector<uint32_t>& core = m_core;
        std::vector<uint32_t>& touched = m_touched;
        Touched(c, core, touched);
        Undo& undo = m_undo;
        undo.Clear();
        Apply(c, &undo);
        after.height = LeastHeight(core);
        if (!after.Upright()) {
            Restore(undo);
            return false;
        }
        after.folds = FoldsAmong(touched, false);
        Restore(undo);
        const Score before{FoldsAmong(touched, true), LeastHeight(core)};
        return after.Better(before);
    }

    // Whether both pieces of a turn stand right on their new corners, asked before the
    // turn is tried: a quarter of the turns tried fail here.
    bool TurnStandsUp(const Candidate& c) const
    {
        uint32_t j;
        int jq;
        FindTurn(c.piece, c.edge, j, jq);
        const uint32_t* v = m_piece[c.piece].c;
        const Position& x = m_corner[v[c.edge]].at;
        const Position& y = m_corner[v[(c.edge + 1) % 3]].at;
        const Position& p = m_corner[v[(c.edge + 2) % 3]].at;
        const Position& q = m_corner[m_piece[j].c[jq]].at;
        return MrtRoundedPieces::Height(m_normals[c.piece].data(), x, q, p) > 0 &&
               MrtRoundedPieces::Height(m_normals[j].data(), y, p, q) > 0;
    }

    void SavePiece(Undo* undo, uint32_t i) const
    {
        if (undo)
            undo->pieces.emplace_back(i, m_piece[i]);
    }
    void SaveAround(Undo* undo, uint32_t x) const
    {
        if (undo) {
            const uint32_t begin = uint32_t(undo->lists.size());
            undo->lists.insert(undo->lists.end(), m_around[x].begin(), m_around[x].end());
            undo->around.push_back({x, begin, uint32_t(undo->lists.size()), bool(m_sharp[x])});
        }
    }

    // Carries the candidate out; with `undo` as a trial that is logged to be taken back,
    // else for good (the grid and the collapse list learn of it).
    void Apply(const Candidate& c, Undo* undo)
    {
        switch (c.kind) {
        case Candidate::Turn: {
            uint32_t j;
            int jq;
            FindTurn(c.piece, c.edge, j, jq);
            const uint32_t i = c.piece;
            const int k = c.edge;
            const uint32_t x = m_piece[i].c[k], y = m_piece[i].c[(k + 1) % 3], p = m_piece[i].c[(k + 2) % 3];
            const uint32_t q = m_piece[j].c[jq];
            for (uint32_t v : {x, y, p, q})
                SaveAround(undo, v);
            SavePiece(undo, i);
            SavePiece(undo, j);
            Drop(m_around[x], j);
            Drop(m_around[y], i);
            m_around[p].push_back(j);
            m_around[q].push_back(i);
            m_piece[i].c[0] = x, m_piece[i].c[1] = q, m_piece[i].c[2] = p;
            m_piece[j].c[0] = y, m_piece[j].c[1] = p, m_piece[j].c[2] = q;
            m_piece[i].changed = m_piece[j].changed = true;
            break;
        }
        case Candidate::Move:
            if (undo)
                undo->positions.emplace_back(c.from, m_corner[c.from].at);
            SetPosition(c.from, c.at);
            if (!undo)
                m_grid.Move(m_corner[c.from].exact, c.at);
            break;
        case Candidate::Collapse: {
            uint32_t gone[3];
            PiecesAt(c.from, c.into, gone);
            for (uint32_t g : {gone[0], gone[1]}) {
                SavePiece(undo, g);
                m_piece[g].alive = false;
                for (uint32_t v : m_piece[g].c) {
                    SaveAround(undo, v);
                    Drop(m_around[v], g);
                }
            }
            SaveAround(undo, c.from);
            SaveAround(undo, c.into);
            for (uint32_t j : m_around[c.from]) {
                SavePiece(undo, j);
                m_piece[j].c[CornerIndex(j, c.from)] = c.into;
                m_piece[j].changed = true;
                m_around[c.into].push_back(j);
            }
            m_around[c.from].clear();
            m_sharp[c.into] = SharpAt(c.into);
            if (!undo)
                m_collapses.emplace_back(m_corner[c.from].exact, m_corner[c.into].exact);
            break;
        }
        }
        if (!undo)
            ++m_counts[c.kind];
    }

    // Takes a trial back, latest change first.
    void Restore(Undo& undo)
    {
        for (auto it = undo.around.rbegin(); it != undo.around.rend(); ++it) {
            m_around[it->corner].assign(undo.lists.begin() + it->begin, undo.lists.begin() + it->end);
            m_sharp[it->corner] = it->sharp;
        }
        for (auto it = undo.pieces.rbegin(); it != undo.pieces.rend(); ++it)
            m_piece[it->first] = it->second;
        for (auto it = undo.positions.rbegin(); it != undo.positions.rend(); ++it)
            SetPosition(it->first, it->second);
    }

    // The kept triangles with a corner at p, as (p, triangle) entries. Most targets need it
    // for none, so the table is made at the first call.
    std::pair<const FixedCorner*, const FixedCorner*> FixedAt(const Position& p) const
    {
        if (m_fixedAt.empty() && !m_fixed.empty()) {
            m_fixedAt.reserve(3 * m_fixed.size());
            for (uint32_t f = 0; f < m_fixed.size(); ++f) {
                for (const Position& q : m_fixed[f])
                    m_fixedAt.push_back({q, f});
            }
            std::sort(m_fixedAt.begin(), m_fixedAt.end());
        }
        const auto [first, last] = std::equal_range(m_fixedAt.begin(), m_fixedAt.end(), FixedCorner{p, 0},
                                                    [](const auto& a, const auto& b) { return a.first < b.first; });
        return {m_fixedAt.data() + (first - m_fixedAt.begin()), m_fixedAt.data() + (last - m_fixedAt.begin())};
    }

    // Takes the fixed triangles near the pieces, in the order given.
    static std::array<Position, 3> CornersOf(const MStlTriangle& t)
    {
        std::array<Position, 3> p;
        for (int k = 0; k < 3; ++k)
            p[k] = {t.points[k]->x, t.points[k]->y, t.points[k]->z};
        return p;
    }

    // What the check of every piece reads of each: taken once, as the positions stay.
    void JudgeData(size_t i)
    {
        if (!m_piece[i].alive)
            return;
        Judged& j = m_judged[i];
        j.box = PieceBox(i);
        j.corners = {At(i, 0), At(i, 1), At(i, 2)};
        const Position* t = j.corners.data();
        j.kind = uint8_t((Collinear(t[0], t[1], t[2]) ? 0 : 1) | (IsExact(i) ? 2 : 0));
        if (j.kind & 1)
            j.plane = GridPlaneOf(t);
    }

    void GatherFixed(const std::vector<const MStlTriangle*>& fixed, int threads)
    {
        // Most kept triangles lie far from every piece. Which lie near is asked in parts on
        // the threads; they are taken in their order. The same threads take what the check
        // of the pieces reads of them, in parts of their own.
        constexpr size_t kPart = 4096, kPiecePart = 512;
        const size_t n = m_pieces.size();
        const size_t parts = (fixed.size() + kPart - 1) / kPart;
        const size_t pieceParts = (n + kPiecePart - 1) / kPiecePart;
        m_judged.assign(n, Judged{});
        std::vector<uint8_t> near(fixed.size(), 0);
        MrtRunParts(parts + pieceParts, parts + pieceParts > 1 ? threads : 1, [&](size_t part, int) {
            if (part >= parts) {
                for (size_t i = (part - parts) * kPiecePart, end = std::min(n, i + kPiecePart); i < end; ++i)
                    JudgeData(i);
                return;
            }
            for (size_t f = part * kPart, end = std::min(fixed.size(), f + kPart); f < end; ++f)
                near[f] = m_region.AnyMarked(BoxOf(CornersOf(*fixed[f])));
        });
        for (size_t f = 0; f < fixed.size(); ++f) {
            if (!near[f])
                continue;
            const std::array<Position, 3> p = CornersOf(*fixed[f]);
            m_fixed.push_back(p);
            m_fixedBoxes.push_back(BoxOf(p));
            m_fixedFlat.push_back(Collinear(p[0], p[1], p[2]));
            m_fixedPlanes.push_back(m_fixedFlat.back() ? GridSidePlane{} : GridPlaneOf(p.data()));
        }
    }

    // Calls f(id) for every indexed triangle whose box may meet piece i's now.
    template <class F>
    void VisitNear(size_t i, F&& f) const
    {
        VisitNear(i, PieceBox(i), f);
    }
    template <class F>
    void VisitNear(size_t, const Box& box, F&& f) const
    {
        m_tree->Query(m_tree->GetRoot(), box, [&](const uint32_t* id) { f(*id); });
        for (size_t j : m_overflow) {
            if (!BoxTreeCore::BoxesOverlap(m_treeBoxes[j].v, box.v))
                f(uint32_t(j));
        }
    }

    // What a count of faults reads of a piece while the trials of one step run: each
    // trial's pieces are read once for all the pairs they are in, instead of once a pair.
    struct Shot {
        std::array<Position, 3> corners;
        Box box;
        GridSidePlane plane; // of one with area
        bool alive;
        bool flat;  // no area
        bool exact; // on its exact corners
    };

    Shot StarShot(uint32_t i) const
    {
        Shot s{};
        s.alive = m_piece[i].alive;
        if (!s.alive)
            return s;
        s.corners = {At(i, 0), At(i, 1), At(i, 2)};
        s.box = BoxOf(s.corners);
        s.flat = Collinear(s.corners[0], s.corners[1], s.corners[2]);
        s.exact = IsExact(i);
        if (!s.flat)
            s.plane = GridPlaneOf(s.corners.data());
        return s;
    }

    static bool SameShot(const Shot& a, const Shot& b)
    {
        return a.alive == b.alive && (!a.alive || (a.exact == b.exact && a.corners == b.corners));
    }

    // Meet, of two pieces of the step.
    static bool PiecesMeet(const Shot& a, const Shot& b)
    {
        if (!a.alive || !b.alive || a.flat || b.flat || (a.exact && b.exact) ||
            !BoxTreeCore::BoxesOverlap(a.box.v, b.box.v))
            return false;
        if (GridTrianglesClearlyApart(a.corners.data(), a.plane, b.corners.data(), b.plane))
            return false;
        return GridTrianglesCross(a.corners.data(), b.corners.data());
    }

    // Piece i (as `s` shows it) standing wrong, and the triangles it meets; with `outside`
    // only those that are not the step's (the stamped pieces).
    int OwnFaults(uint32_t i, const Shot& s, bool outside = true) const
    {
        if (!s.alive)
            return 0;
        int faults = HeightOf(i) <= 0;
        VisitMet(i, s, outside, [&faults](uint32_t) { ++faults; });
        return faults;
    }

    // Calls f(id) for every triangle that piece i (as `s` shows it) meets; with `outside`
    // not for the stamped pieces.
    template <class F>
    void VisitMet(uint32_t i, const Shot& s, bool outside, F&& f) const
    {
        if (!s.alive || s.flat)
            return;
        VisitNear(i, s.box, [&](uint32_t id) {
            if (id & kFixed) {
                const uint32_t fx = id & ~kFixed;
                if (s.exact || m_fixedFlat[fx] || !BoxTreeCore::BoxesOverlap(s.box.v, m_fixedBoxes[fx].v) ||
                    GridTrianglesClearlyApart(s.corners.data(), s.plane, m_fixed[fx].data(), m_fixedPlanes[fx]))
                    return;
                if (GridTrianglesCross(s.corners.data(), m_fixed[fx].data()))
                    f(id);
                return;
            }
            if (id == i || (outside && m_stamps[id] == m_stamp) || !m_piece[id].alive || (s.exact && IsExact(id)))
                return;
            const Position other[3] = {At(id, 0), At(id, 1), At(id, 2)};
            if (!BoxTreeCore::BoxesOverlap(s.box.v, BoxOf(other[0], other[1], other[2]).v) ||
                Collinear(other[0], other[1], other[2]))
                return;
            if (GridTrianglesClearlyApart(s.corners.data(), s.plane, other, GridPlaneOf(other)))
                return;
            if (GridTrianglesCross(s.corners.data(), other))
                f(id);
        });
    }

    struct KnownSide {
        const MStlTriangle* source;
        uint32_t next; // the corner's previous entry
        int8_t side;
    };
    static constexpr uint32_t kNoSide = UINT32_MAX;

    std::vector<MrtRationalStlTriangle*>& m_pieces;
    MrtRoundedPieces::Grid& m_grid;
    std::vector<CornerData> m_corner;
    std::vector<std::vector<uint32_t>> m_around; // the live pieces at each corner
    std::vector<PieceData> m_piece;
    std::vector<std::array<int64_t, 3>> m_normals; // of each piece's source
    std::vector<const MStlTriangle*> m_source;     // each piece's source, side by side
    // Per corner, whether two pieces around it may face apart: counted again when a
    // collapse brings pieces to it, left as it is when pieces leave (a turn brings a piece
    // of the source one already there has, which faces alike).
    std::vector<uint8_t> m_sharp;
    std::vector<std::pair<Corner, Corner>> m_collapses;
    std::array<size_t, 3> m_counts{};
    // Steps taken so far; per corner the step that last changed a piece near it, per piece
    // the step count when nothing could mend it.
    uint32_t m_version = 1;
    std::vector<uint32_t> m_cornerStamp;
    std::vector<uint32_t> m_triedAt;
    // Per piece, its folds and the step count when they were counted (0: not counted).
    mutable std::vector<uint32_t> m_foldsAt;
    mutable std::vector<int8_t> m_folds;
    // Per piece, the last gathering that took it; scratch lists reused from step to step.
    mutable std::vector<uint32_t> m_seen;
    mutable uint32_t m_epoch = 0;
    std::vector<uint32_t> m_core, m_touched, m_moveCore, m_moveTouched;
    Undo m_undo; // a trial's log
    // A step's pieces before and in a trial, what each had before, and their pairs.
    std::vector<Shot> m_preShots, m_nowShots;
    std::vector<int> m_preOwn;
    std::vector<uint8_t> m_prePairs, m_movedShots;
    mutable std::vector<KnownSide> m_sides;
    mutable std::vector<uint32_t> m_sideHead; // per corner, its last entry in m_sides
    // The check against everything near: kept triangles near the pieces with their boxes
    // and the triangles at each corner position (sorted by position), the index of both
    // (ids of kept triangles marked by kFixed), the pieces' boxes in it, the pieces that have
    // grown out of them, and the cells near the pieces.
    std::vector<std::array<Position, 3>> m_fixed;
    std::vector<Box> m_fixedBoxes;
    std::vector<bool> m_fixedFlat;
    std::vector<GridSidePlane> m_fixedPlanes; // of those with area
    mutable std::vector<FixedCorner> m_fixedAt; // sorted, made when first asked
    std::vector<uint32_t> m_ids;
    std::vector<Judged> m_judged;
    std::unique_ptr<BoxTree<uint32_t>> m_tree;
    std::vector<Box> m_treeBoxes;
    std::vector<size_t> m_overflow;
    std::vector<bool> m_inOverflow;
    Region m_region;
    std::vector<uint64_t> m_stamps;
    uint64_t m_stamp = 0;
};

// Whether a-b-c turns the way its source does in the source's dominant projection (the
// source's normal on the dropped axis is its corners' cross product on the other two).
bool TurnsLikeSource(const int64_t n[3], const Position& a, const Position& b, const Position& c)
{
    int w = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::llabs(n[k]) > std::llabs(n[w]))
            w = k;
    }
    const int u = (w + 1) % 3, v = (w + 2) % 3;
    const __int128 cross = __int128(int64_t(b[u]) - a[u]) * (int64_t(c[v]) - a[v]) -
                           __int128(int64_t(b[v]) - a[v]) * (int64_t(c[u]) - a[u]);
    return cross != 0 && (cross > 0) == (n[w] > 0);
}

void NormalOf(const Position& a, const Position& b, const Position& c, double n[3])
{
    const double e[2][3] = {{double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]},
                            {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]}};
    n[0] = e[0][1] * e[1][2] - e[0][2] * e[1][1];
    n[1] = e[0][2] * e[1][0] - e[0][0] * e[1][2];
    n[2] = e[0][0] * e[1][1] - e[0][1] * e[1][0];
}

} // namespace

double MrtRoundedPieces::Height(const int64_t sourceNormal[3], const Position& a, const Position& b,
                                const Position& c)
{
    if (!TurnsLikeSource(sourceNormal, a, b, c))
        return -1;
    double n[3];
    NormalOf(a, b, c, n);
    double longest = 0;
    const Position* ends[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    for (const auto& e : ends) {
        double d = 0;
        for (int k = 0; k < 3; ++k)
            d += (double((*e[1])[k]) - (*e[0])[k]) * (double((*e[1])[k]) - (*e[0])[k]);
        longest = std::max(longest, d);
    }
    return std::sqrt((n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / longest);
}

MrtRoundedPiecesResult MrtRoundedPieces::Mend(std::vector<MrtRationalStlTriangle*>& pieces,
                                              const std::vector<const MStlTriangle*>& fixed, Grid& grid,
                                              std::deque<MrtRationalStlTriangle>& copies,
                                              std::vector<std::pair<Corner, Corner>>& collapses, int threads,
                                              size_t faultWork)
{
    MrtRoundedPiecesResult result;
    Mender mender(pieces, grid);
    if (!mender.Load())
        return result;
    std::vector<size_t> wanting;
    for (size_t i = 0; i < mender.Count(); ++i) {
        if (mender.IsWanting(i))
            wanting.push_back(i);
    }
    // Every step makes the score of the pieces it touches better, fewer folds first, so the
    // mending comes to an end; a piece that nothing mends now is tried again once a step was
    // taken around it. The passes are bounded all the same.
    for (int pass = 0; pass < 64 && !wanting.empty(); ++pass) {
        bool progress = false;
        std::vector<size_t> still;
        for (size_t i : wanting) {
            for (int steps = 0; steps < 64 && mender.IsAlive(i) && mender.MayMend(i) && mender.IsWanting(i) &&
                                mender.Mend(i);
                 ++steps)
                progress = true;
            if (mender.IsAlive(i) && mender.IsWanting(i))
                still.push_back(i);
        }
        wanting.swap(still);
        if (!progress)
            break;
    }
    // Then every piece is checked against every triangle near it, and what still meets
    // another or stands wrong is mended until nothing does or no step helps. Each step
    // lowers the count of faults, so this ends too; the rounds, and the pieces tried when the
    // caller bounds them, are bounded all the same.
    mender.LoadNeighbourhood(fixed, threads);
    std::vector<size_t> faulty = mender.Faulty(threads);
    size_t tried = 0;
    const auto mayTry = [&] { return faultWork == 0 || tried < faultWork; };
    int round = 0;
    for (; !faulty.empty() && round < kFaultRounds && mayTry(); ++round) {
        std::vector<size_t> changed, still;
        for (size_t i : faulty) {
            while (mayTry() && mender.IsAlive(i) && mender.FaultsOf(i) > 0 && (++tried, mender.MendFaults(i, changed))) {
            }
        }
        if (changed.empty())
            break;
        // What the steps changed may have faults of its own now, and so may what it meets.
        changed.insert(changed.end(), faulty.begin(), faulty.end());
        for (size_t i : changed) {
            if (mender.IsAlive(i) && mender.FaultsOf(i) > 0) {
                still.push_back(i);
                mender.MetPieces(i, still);
            }
        }
        std::sort(still.begin(), still.end());
        still.erase(std::unique(still.begin(), still.end()), still.end());
        faulty.swap(still);
    }
    for (size_t i : faulty)
        result.left += mender.IsAlive(i) && mender.FaultsOf(i) > 0;
    result.bounded = result.left > 0 && (round == kFaultRounds || !mayTry());
    mender.Store(copies, collapses, result);
    return result;
}
