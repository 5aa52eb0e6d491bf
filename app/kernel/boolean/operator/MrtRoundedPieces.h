#pragma once
// The computed corners of the boolean's pieces go onto the integer grid when the pieces are
// written. A piece spanned by nearly collinear points of a cut curve can turn over on the
// way, or tilt far out of its plane, and fold through the sheet it meets at the cut curve;
// computed points a unit apart take neighbouring grid positions in no useful order. Before
// writing, every kept piece of a target is judged on its grid corners. A piece is spoilt
// when it stands the wrong way round in its source's plane, or when, where two sheets meet
// in a sharp wedge, the far corner of the piece across an edge lies on the other side of it
// than it lies exactly. Spoilt pieces, thin pieces with a moved corner and clusters of
// computed points are mended, each step only when it leaves fewer folds (or as many, and
// the changed pieces higher): by turning the diagonal a piece shares with a kept piece of
// the same source, by moving a spoilt piece's computed corner to another free grid position
// next to its exact one, or by letting the short edge between two computed corners collapse
// into one of its ends where the sheet around stays a sheet. Then every piece is checked,
// exactly on the grid, against every triangle near it, the target's kept ones included: a
// piece that meets another beyond their shared corners, or stands the wrong way round, is
// mended by the step around its corners that leaves the fewest such faults, until none is
// left or no step lowers them. The exact mesh is not changed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

class MrtRationalStlPoint;
class MrtRationalStlTriangle;
struct MStlTriangle;

struct MrtRoundedPiecesResult {
    size_t turned = 0;    // diagonals turned
    size_t moved = 0;     // computed points moved to a neighbouring grid position
    size_t collapsed = 0; // short edges collapsed (two pieces gone each)
    size_t left = 0;      // pieces still standing the wrong way round or meeting another triangle
    bool bounded = false; // the mending of faults stopped at its bound with faults left
};

class MrtRoundedPieces {
public:
    // The grid the corners are written on.
    class Grid {
    public:
        virtual ~Grid() = default;
        // Where a corner is written.
        virtual std::array<int32_t, 3> Position(const MrtRationalStlPoint* p) = 0;
        // Whether a corner's position may still change (a computed point that holds only a
        // position kept for it), and whether a position is free for it.
        virtual bool CanMove(const MrtRationalStlPoint* p) = 0;
        virtual bool IsFree(const std::array<int32_t, 3>& position) = 0;
        virtual void Move(const MrtRationalStlPoint* p, const std::array<int32_t, 3>& position) = 0;
    };

    // A piece less high than this many grid units, with a corner the rounding moved, is the
    // next to be spoilt (each corner moves by up to 0.87 units): its diagonals are turned.
    static constexpr double kThinHeight = 16;
    // Computed points at most this many grid units apart may become one where a piece
    // between them is spoilt: they are a cluster of cut points that the rounding scattered.
    static constexpr double kCollapseReach = 8;
    // Computed points next to each other on the grid (a step on each axis) may become one
    // wherever a piece between them is thin.
    static constexpr double kClusterReach = 1.75;

    // `pieces` are the kept pieces of one target in writing order; `fixed` the triangles the
    // target holds as they are (its own kept ones, the copies of other operands' ones). A
    // piece that changes is replaced by a copy kept in `copies`; pieces that collapse leave
    // the vector. Every collapse of computed point x into point y (computed, or a corner of
    // the operands) is reported as (x, y), in order. The check against what is near runs on
    // up to `threads` threads, with the same outcome at any count. The mending of faults
    // ends after kFaultRounds rounds, or once `faultWork` pieces (when not 0) were tried:
    // a caller that would rather keep its input than wait gives that bound.
    static constexpr int kFaultRounds = 64;
    static MrtRoundedPiecesResult Mend(std::vector<MrtRationalStlTriangle*>& pieces,
                                       const std::vector<const MStlTriangle*>& fixed, Grid& grid,
                                       std::deque<MrtRationalStlTriangle>& copies,
                                       std::vector<std::pair<const MrtRationalStlPoint*, const MrtRationalStlPoint*>>& collapses,
                                       int threads = 1, size_t faultWork = 0);

    // The least height of triangle a-b-c (twice its area over its longest side), or -1 when
    // it does not turn the way its source does.
    static double Height(const int64_t sourceNormal[3], const std::array<int32_t, 3>& a,
                         const std::array<int32_t, 3>& b, const std::array<int32_t, 3>& c);
};
