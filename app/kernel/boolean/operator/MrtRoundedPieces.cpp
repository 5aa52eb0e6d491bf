#include "kernel/boolean/operator/MrtRoundedPieces.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "kernel/boolean/numbers/MrtLongInteger.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/boolean/numbers/MrtRationalStlPoint.h"
#include "kernel/boolean/numbers/MrtRationalStlTriangle.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

using Position = std::array<int32_t, 3>;
using Corner = const MrtRationalStlPoint*;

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

// (b - a) x (c - a) . (d - a) on grid positions, exactly.
int Orientation(const Position& a, const Position& b, const Position& c, const Position& d)
{
    __int128 u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = int64_t(b[k]) - a[k];
        v[k] = int64_t(c[k]) - a[k];
        w[k] = int64_t(d[k]) - a[k];
    }
    return Sign(w[0] * (u[1] * v[2] - u[2] * v[1]) + w[1] * (u[2] * v[0] - u[0] * v[2]) +
                w[2] * (u[0] * v[1] - u[1] * v[0]));
}

// How a piece fares on the grid: how many of its edges fold the two sheets meeting there
// through each other, and its least height (negative when it does not stand right). Fewer
// folds first, then the greater height.
struct Score {
    int folds = 0;
    double height = 1e300;
    bool Upright() const { return height > 0; }
    bool Better(const Score& o) const { return folds != o.folds ? folds < o.folds : height > o.height; }
};

class Mender {
public:
    Mender(std::vector<MrtRationalStlTriangle*>& pieces, MrtRoundedPieces::Grid& grid) : m_pieces(pieces), m_grid(grid)
    {
    }

    unsigned GridAxesOf(Corner p) const
    {
        const auto it = m_gridAxes.find(p);
        if (it != m_gridAxes.end())
            return it->second;
        const unsigned axes = GridAxes(p);
        m_gridAxes.emplace(p, axes);
        return axes;
    }
    bool OnGrid(Corner p, int a) const { return (GridAxesOf(p) >> a) & 1u; }

    // Whether the rounding moved a corner off its exact position.
    bool Moved(Corner p, const Position& at) const
    {
        if (p->IsInteger())
            return false;
        for (int a = 0; a < 3; ++a) {
            if (!OnGrid(p, a) || std::nearbyint(p->GetCoordinate(a)) != at[a])
                return true;
        }
        return false;
    }

    // Whether p may be written at `at` without leaving the grid lines it lies on exactly: a
    // point in a face along the grid stays in that face.
    bool KeepsGridLines(Corner p, const Position& at) const
    {
        for (int a = 0; a < 3; ++a) {
            if (OnGrid(p, a) && std::nearbyint(p->GetCoordinate(a)) != at[a])
                return false;
        }
        return true;
    }

    // Whether the rounding moved any corner at all; without that nothing can be spoilt.
    bool AnyMoved()
    {
        for (const MrtRationalStlTriangle* p : m_pieces) {
            for (Corner c : p->vertices) {
                if (!c->IsInteger() && Moved(c, m_grid.Position(c)))
                    return true;
            }
        }
        return false;
    }

    void Load()
    {
        const size_t n = m_pieces.size();
        m_corners.resize(n);
        m_positions.resize(n);
        m_normals.resize(n);
        m_alive.assign(n, true);
        m_changed.assign(n, false);
        m_around.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const MrtRationalStlTriangle& p = *m_pieces[i];
            MrtTriangleNormal(*p.source, m_normals[i][0], m_normals[i][1], m_normals[i][2]);
            for (int k = 0; k < 3; ++k) {
                m_corners[i][k] = p.vertices[k];
                m_positions[i][k] = m_grid.Position(p.vertices[k]);
                m_around[p.vertices[k]].push_back(i);
            }
        }
    }

    size_t Count() const { return m_pieces.size(); }
    bool IsAlive(size_t i) const { return m_alive[i]; }

    double HeightOf(size_t i) const
    {
        return MrtRoundedPieces::Height(m_normals[i].data(), m_positions[i][0], m_positions[i][1], m_positions[i][2]);
    }
    // Standing the wrong way round, or folding two sheets through each other.
    bool IsSpoilt(size_t i) const { return HeightOf(i) <= 0 || FoldsOf(i) > 0; }
    // Spoilt, or thin with a corner the rounding moved: a thin piece is the next to be
    // spoilt, and a thin neighbour keeps a spoilt piece from being mended.
    bool IsWanting(size_t i) const
    {
        if (IsSpoilt(i))
            return true;
        if (HeightOf(i) >= MrtRoundedPieces::kThinHeight)
            return false;
        for (int k = 0; k < 3; ++k) {
            if (Moved(m_corners[i][k], m_positions[i][k]))
                return true;
        }
        return false;
    }
    bool IsUpright(size_t i) const { return HeightOf(i) > 0; }

    // The turn, move or collapse at piece i that scores best over the pieces it touches,
    // when that beats their score now; false when there is none.
    bool Mend(size_t i)
    {
        std::vector<Candidate> candidates;
        for (int k = 0; k < 3; ++k) {
            size_t j;
            int jq;
            if (FindTurn(i, k, j, jq))
                candidates.push_back({Candidate::Turn, i, k, {}, nullptr, nullptr});
        }
        // Points move only where the rounding spoilt a piece: a corner to a free grid
        // position next to its exact one, or into the other end of a short edge.
        const bool spoilt = IsSpoilt(i);
        if (spoilt) {
            for (Corner c : m_corners[i]) {
                if (c->IsInteger() || !m_grid.CanMove(c))
                    continue;
                int32_t r[3];
                c->GetRoundedCoordinates(r[0], r[1], r[2]);
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dz = -1; dz <= 1; ++dz) {
                            const Position at{r[0] + dx, r[1] + dy, r[2] + dz};
                            if (at != PositionOf(c) && KeepsGridLines(c, at) && m_grid.IsFree(at))
                                candidates.push_back({Candidate::Move, i, 0, at, c, nullptr});
                        }
                    }
                }
            }
        }
        // Computed points next to each other on the grid are one cluster the rounding
        // scattered where a piece between them has less than a unit's height, whether or
        // not it is spoilt yet.
        for (int k = 0; k < 3 && (spoilt || HeightOf(i) < 1); ++k) {
            Corner x = m_corners[i][k], y = m_corners[i][(k + 1) % 3];
            const double reach = spoilt ? MrtRoundedPieces::kCollapseReach : MrtRoundedPieces::kClusterReach;
            if (CanCollapse(x, y, reach))
                candidates.push_back({Candidate::Collapse, i, 0, {}, x, y});
            if (CanCollapse(y, x, reach))
                candidates.push_back({Candidate::Collapse, i, 0, {}, y, x});
        }
        const Candidate* best = nullptr;
        Score bestScore;
        for (const Candidate& c : candidates) {
            Score s;
            if (Evaluate(c, s) && (!best || s.Better(bestScore))) {
                best = &c;
                bestScore = s;
            }
        }
        if (!best)
            return false;
        Apply(*best);
        return true;
    }

    void Store(std::deque<MrtRationalStlTriangle>& copies, std::vector<std::pair<Corner, Corner>>& collapses,
               MrtRoundedPiecesResult& result)
    {
        std::vector<MrtRationalStlTriangle*> kept;
        kept.reserve(m_pieces.size());
        for (size_t i = 0; i < m_pieces.size(); ++i) {
            if (!m_alive[i])
                continue;
            if (!m_changed[i]) {
                kept.push_back(m_pieces[i]);
                continue;
            }
            copies.push_back(*m_pieces[i]);
            MrtRationalStlTriangle& c = copies.back();
            for (int k = 0; k < 3; ++k)
                c.vertices[k] = const_cast<MrtRationalStlPoint*>(m_corners[i][k]);
            kept.push_back(&c);
        }
        m_pieces.swap(kept);
        collapses.insert(collapses.end(), m_collapses.begin(), m_collapses.end());
        result.turned += m_counts[Candidate::Turn];
        result.moved += m_counts[Candidate::Move];
        result.collapsed += m_counts[Candidate::Collapse];
    }

private:
    struct Candidate {
        enum Kind { Turn, Move, Collapse } kind;
        size_t piece;
        int edge;       // a turn: the edge of the piece
        Position at;    // a move: where to
        Corner from;    // a move: the corner; a collapse: the corner that goes
        Corner into;    // a collapse: the corner it goes into
    };

    int CornerIndex(size_t piece, Corner p) const
    {
        for (int k = 0; k < 3; ++k) {
            if (m_corners[piece][k] == p)
                return k;
        }
        return -1;
    }

    const std::vector<size_t>& Around(Corner p) const
    {
        static const std::vector<size_t> none;
        const auto it = m_around.find(p);
        return it == m_around.end() ? none : it->second;
    }

    Position PositionOf(Corner p) const
    {
        const std::vector<size_t>& a = Around(p);
        return a.empty() ? m_grid.Position(p) : m_positions[a[0]][CornerIndex(a[0], p)];
    }

    // The live pieces with both corners.
    void PiecesAt(Corner x, Corner y, std::vector<size_t>& out) const
    {
        out.clear();
        for (size_t j : Around(x)) {
            if (CornerIndex(j, y) >= 0)
                out.push_back(j);
        }
    }

    static void Drop(std::vector<size_t>& v, size_t i)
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
        Corner x = m_corners[i][k], y = m_corners[i][(k + 1) % 3];
        std::vector<size_t> at;
        PiecesAt(x, y, at);
        if (at.size() != 2)
            return false;
        const size_t j = at[0] == i ? at[1] : at[0];
        const MStlTriangle* source = m_pieces[i]->source;
        if (m_pieces[j]->source == source)
            return false;
        const int64_t* a = m_normals[i].data();
        const int64_t* b = m_normals[j].data();
        if (double(a[0]) * double(b[0]) + double(a[1]) * double(b[1]) + double(a[2]) * double(b[2]) >= 0)
            return false;
        const int jx = CornerIndex(j, x), jy = CornerIndex(j, y);
        const int jq = 3 - jx - jy;
        const int exact = SideOf(*source, m_corners[j][jq]);
        if (exact == 0)
            return false;
        return Orientation(m_positions[i][k], m_positions[i][(k + 1) % 3], m_positions[i][(k + 2) % 3],
                           m_positions[j][jq]) != exact;
    }

    int FoldsOf(size_t i) const
    {
        int folds = 0;
        for (int k = 0; k < 3; ++k)
            folds += Folds(i, k);
        return folds;
    }

    int SideOf(const MStlTriangle& source, Corner q) const
    {
        const auto key = std::make_pair(&source, q);
        const auto it = m_sides.find(key);
        if (it != m_sides.end())
            return it->second;
        const int side = ExactSide(source, q);
        m_sides.emplace(key, side);
        return side;
    }

    // The folds over the touched pieces (an edge between two of them counts once per piece)
    // and the least height of the changed ones.
    Score ScoreOf(const std::vector<size_t>& changed, const std::vector<size_t>& touched) const
    {
        Score s;
        for (size_t j : touched) {
            if (m_alive[j])
                s.folds += FoldsOf(j);
        }
        for (size_t j : changed) {
            if (m_alive[j])
                s.height = std::min(s.height, HeightOf(j));
        }
        return s;
    }

    // Piece i runs x -> y along its edge k and its partner j runs y -> x, both of one source
    // face and alike in what the result gives them. The diagonal x-y gives way to p-q (p
    // opposite in i, q opposite in j): i becomes (x, q, p) and j becomes (y, p, q).
    bool FindTurn(size_t i, int k, size_t& j, int& jq) const
    {
        Corner x = m_corners[i][k], y = m_corners[i][(k + 1) % 3], p = m_corners[i][(k + 2) % 3];
        std::vector<size_t> at;
        PiecesAt(x, y, at);
        if (at.size() != 2)
            return false;
        j = at[0] == i ? at[1] : at[0];
        const MrtRationalStlTriangle& a = *m_pieces[i];
        const MrtRationalStlTriangle& b = *m_pieces[j];
        if (a.source != b.source || a.winding != b.winding || a.colour != b.colour || a.attribute != b.attribute)
            return false;
        const int jy = CornerIndex(j, y);
        if (jy < 0 || m_corners[j][(jy + 1) % 3] != x)
            return false;
        jq = (jy + 2) % 3;
        Corner q = m_corners[j][jq];
        if (p == q)
            return false;
        std::vector<size_t> pq;
        PiecesAt(p, q, pq);
        return pq.empty();
    }

    // x may collapse into y: computed points a short way apart, whose edge exactly two pieces
    // hold, with no other common neighbour (so that the sheet stays a sheet).
    bool CanCollapse(Corner x, Corner y, double reach) const
    {
        if (x->IsInteger() || y->IsInteger() || !m_grid.CanMove(x))
            return false;
        std::vector<size_t> gone;
        PiecesAt(x, y, gone);
        if (gone.size() != 2)
            return false;
        const Position px = PositionOf(x), py = PositionOf(y);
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
        Corner opposite[2];
        for (int g = 0; g < 2; ++g) {
            const int ix = CornerIndex(gone[g], x), iy = CornerIndex(gone[g], y);
            opposite[g] = m_corners[gone[g]][3 - ix - iy];
        }
        if (opposite[0] == opposite[1])
            return false;
        std::vector<Corner> ny;
        for (size_t j : Around(y)) {
            for (Corner c : m_corners[j]) {
                if (c != y)
                    ny.push_back(c);
            }
        }
        for (size_t j : Around(x)) {
            for (Corner c : m_corners[j]) {
                if (c != x && c != y && c != opposite[0] && c != opposite[1] &&
                    std::find(ny.begin(), ny.end(), c) != ny.end())
                    return false;
            }
        }
        return true;
    }

    // Every piece the candidate changes, and the pieces across their edges (whose folds
    // change with them).
    std::vector<size_t> Touched(const Candidate& c, std::vector<size_t>& core) const
    {
        core.clear();
        if (c.kind == Candidate::Turn) {
            size_t j;
            int jq;
            FindTurn(c.piece, c.edge, j, jq);
            core = {c.piece, j};
        } else {
            core = Around(c.from);
            if (c.kind == Candidate::Collapse) {
                for (size_t j : Around(c.into))
                    core.push_back(j);
            }
        }
        std::vector<size_t> all = core, at;
        for (size_t j : core) {
            for (int k = 0; k < 3; ++k) {
                PiecesAt(m_corners[j][k], m_corners[j][(k + 1) % 3], at);
                all.insert(all.end(), at.begin(), at.end());
            }
        }
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    }

    // Tries the candidate and takes it back; true when every changed piece stands right and
    // the touched pieces score better than before.
    bool Evaluate(const Candidate& c, Score& after)
    {
        std::vector<size_t> changed;
        const std::vector<size_t> touched = Touched(c, changed);
        const Score before = ScoreOf(changed, touched);
        Saved saved = Save(c, touched);
        Apply(c, false);
        after = ScoreOf(changed, touched);
        Restore(saved);
        return after.Upright() && after.Better(before);
    }

    struct Saved {
        std::vector<size_t> pieces;
        std::vector<std::array<Corner, 3>> corners;
        std::vector<std::array<Position, 3>> positions;
        std::vector<bool> alive, changed;
        std::vector<std::pair<Corner, std::vector<size_t>>> around;
        std::array<size_t, 3> counts;
        size_t collapses;
    };

    Saved Save(const Candidate& c, const std::vector<size_t>& touched) const
    {
        Saved s;
        s.pieces = touched;
        for (size_t j : touched) {
            s.corners.push_back(m_corners[j]);
            s.positions.push_back(m_positions[j]);
            s.alive.push_back(m_alive[j]);
            s.changed.push_back(m_changed[j]);
        }
        std::vector<Corner> corners;
        for (size_t j : touched)
            corners.insert(corners.end(), m_corners[j].begin(), m_corners[j].end());
        std::sort(corners.begin(), corners.end());
        corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
        for (Corner p : corners)
            s.around.emplace_back(p, Around(p));
        (void)c;
        s.counts = m_counts;
        s.collapses = m_collapses.size();
        return s;
    }

    void Restore(const Saved& s)
    {
        for (size_t n = 0; n < s.pieces.size(); ++n) {
            const size_t j = s.pieces[n];
            m_corners[j] = s.corners[n];
            m_positions[j] = s.positions[n];
            m_alive[j] = s.alive[n];
            m_changed[j] = s.changed[n];
        }
        for (const auto& [p, list] : s.around) {
            if (list.empty())
                m_around.erase(p);
            else
                m_around[p] = list;
        }
        m_counts = s.counts;
        m_collapses.resize(s.collapses);
    }

    // Carries the candidate out; `record` tells the grid and the collapse list about it.
    void Apply(const Candidate& c, bool record = true)
    {
        ++m_counts[c.kind];
        switch (c.kind) {
        case Candidate::Turn: {
            size_t j;
            int jq;
            FindTurn(c.piece, c.edge, j, jq);
            const size_t i = c.piece;
            const int k = c.edge;
            Corner x = m_corners[i][k], y = m_corners[i][(k + 1) % 3], p = m_corners[i][(k + 2) % 3];
            Corner q = m_corners[j][jq];
            const Position px = m_positions[i][k], py = m_positions[i][(k + 1) % 3], pp = m_positions[i][(k + 2) % 3];
            const Position pq = m_positions[j][jq];
            Drop(m_around[x], j);
            Drop(m_around[y], i);
            m_around[p].push_back(j);
            m_around[q].push_back(i);
            m_corners[i] = {x, q, p};
            m_positions[i] = {px, pq, pp};
            m_corners[j] = {y, p, q};
            m_positions[j] = {py, pp, pq};
            m_changed[i] = m_changed[j] = true;
            break;
        }
        case Candidate::Move:
            for (size_t j : Around(c.from))
                m_positions[j][CornerIndex(j, c.from)] = c.at;
            if (record)
                m_grid.Move(c.from, c.at);
            break;
        case Candidate::Collapse: {
            std::vector<size_t> gone;
            PiecesAt(c.from, c.into, gone);
            for (size_t g : gone) {
                m_alive[g] = false;
                for (Corner p : m_corners[g])
                    Drop(m_around[p], g);
            }
            const Position py = PositionOf(c.into);
            const std::vector<size_t> moving = Around(c.from);
            m_around.erase(c.from);
            for (size_t j : moving) {
                const int k = CornerIndex(j, c.from);
                m_corners[j][k] = c.into;
                m_positions[j][k] = py;
                m_changed[j] = true;
                m_around[c.into].push_back(j);
            }
            if (record)
                m_collapses.emplace_back(c.from, c.into);
            break;
        }
        }
    }

    struct SideKeyHash {
        size_t operator()(const std::pair<const MStlTriangle*, Corner>& k) const
        {
            return std::hash<const void*>()(k.first) * 31 + std::hash<const void*>()(k.second);
        }
    };

    std::vector<MrtRationalStlTriangle*>& m_pieces;
    MrtRoundedPieces::Grid& m_grid;
    std::vector<std::array<Corner, 3>> m_corners;
    std::vector<std::array<Position, 3>> m_positions;
    std::vector<std::array<int64_t, 3>> m_normals;
    std::vector<bool> m_alive, m_changed;
    std::unordered_map<Corner, std::vector<size_t>> m_around;
    std::vector<std::pair<Corner, Corner>> m_collapses;
    std::array<size_t, 3> m_counts{};
    mutable std::unordered_map<std::pair<const MStlTriangle*, Corner>, int, SideKeyHash> m_sides;
    mutable std::unordered_map<Corner, unsigned> m_gridAxes;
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

MrtRoundedPiecesResult MrtRoundedPieces::Mend(std::vector<MrtRationalStlTriangle*>& pieces, Grid& grid,
                                              std::deque<MrtRationalStlTriangle>& copies,
                                              std::vector<std::pair<Corner, Corner>>& collapses)
{
    MrtRoundedPiecesResult result;
    Mender mender(pieces, grid);
    if (!mender.AnyMoved())
        return result;
    mender.Load();
    std::vector<size_t> wanting;
    for (size_t i = 0; i < mender.Count(); ++i) {
        if (mender.IsWanting(i))
            wanting.push_back(i);
    }
    // Every step makes the score of the pieces it touches better, fewer folds first, so the
    // mending comes to an end; a piece that nothing mends now may be mended after its
    // neighbours were. The passes are bounded all the same.
    for (int pass = 0; pass < 64 && !wanting.empty(); ++pass) {
        bool progress = false;
        std::vector<size_t> still;
        for (size_t i : wanting) {
            for (int steps = 0; steps < 64 && mender.IsAlive(i) && mender.IsWanting(i) && mender.Mend(i); ++steps)
                progress = true;
            if (mender.IsAlive(i) && mender.IsWanting(i))
                still.push_back(i);
        }
        wanting.swap(still);
        if (!progress)
            break;
    }
    for (size_t i : wanting)
        result.left += mender.IsAlive(i) && mender.IsSpoilt(i);
    mender.Store(copies, collapses, result);
    return result;
}
