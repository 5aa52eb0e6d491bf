#pragma once
// The exact mesh of one boolean run: every exact point once, in the point order, and every
// piece. All of it lives in the run's pool and must be destroyed while that pool is current.
#include <memory>
#include <set>

#include "stdbase/MDataMask.h"
#include "kernel/boolean/numbers/HvnRationalMemory.h"
#include "kernel/boolean/numbers/MrtRationalStlPoint.h"
#include "kernel/boolean/numbers/MrtRationalStlTriangle.h"
#include "kernel/boolean/numbers/SingleList.h"

struct MStlPoint;
struct MStlTriangle;
class MrtOperatorBoolean;

// Per operand: the exact integer point of each of the operand's mesh points.
using MrtPointMask = MDataMask<MStlPoint, MrtRationalStlIntegerPoint*>;

class MrtRationalStl {
public:
    using PointSet = MrtPointSet;

    // `pointMasks` (one per operand, indexed by a mesh point's operand-position byte) serve
    // AddMeshTriangle; they belong to the operator.
    explicit MrtRationalStl(MrtOperatorBoolean* op, MrtPointMask* const* pointMasks = nullptr,
                            unsigned operandCount = 0);
    MrtRationalStl(const MrtRationalStl&) = delete;
    MrtRationalStl& operator=(const MrtRationalStl&) = delete;
    // Every point, then every piece, then the set's nodes (nothing once abandoned).
    ~MrtRationalStl();
    // Lets go of every point, piece and set node without destroying them one by one, for a
    // run whose pools are released right after: a walk of every exact point and piece
    // through cold memory only to hand back blocks the release frees in one go. Nothing
    // of the mesh may be used after it but its destructor.
    void Abandon() noexcept;

    // The stored point at p's position: p itself when it is new (it gets the next serial);
    // otherwise p is destroyed.
    MrtRationalStlPoint* AddPoint(std::unique_ptr<MrtRationalStlPoint> p);
    // The same with the place p was looked up at (PointSet::lower_bound) while `before` (null
    // for none) was the point in front of it. Points stored since then in front of the place
    // are passed over from there, so the search costs a few comparisons, not the whole set's
    // depth; the result does not depend on it.
    MrtRationalStlPoint* AddPoint(std::unique_ptr<MrtRationalStlPoint> p, PointSet::const_iterator place,
                                  const MrtRationalStlPoint* before);
    // The stored point at p's position, or null.
    MrtRationalStlPoint* FindPoint(const MrtRationalStlPoint& p) const;

    // A copy of t at the head of the pieces, entered in its vertices' incident lists.
    MrtRationalStlTriangle* AddPiece(const MrtRationalStlTriangle& t);
    // A piece made ahead with its three incident-list nodes (each holding the piece), as
    // AddPiece enters it; the mesh owns them from here.
    using PieceElement = SingleListElement<MrtRationalStlTriangle>;
    using IncidentElement = SingleListElement<MrtRationalStlTriangle*>;
    void LinkPiece(PieceElement* piece, IncidentElement* const incident[3]) noexcept;
    // A whole input triangle as a piece (side code 0).
    MrtRationalStlTriangle* AddMeshTriangle(MStlTriangle* t);

    // The exact integer point of an operand's mesh point (its operand-position byte selects
    // the operand's point mask); throws std::logic_error for a point of no operand or one
    // that has none.
    MrtRationalStlIntegerPoint* GetIntegerPoint(const MStlPoint& p) const;

    MrtOperatorBoolean* GetOperator() const { return m_operator; }
    const PointSet& GetPoints() const { return m_points; }
    // The serial the last stored point got (0 before any).
    uint32_t GetLastSerial() const { return m_lastSerial; }
    const SingleList<MrtRationalStlTriangle>& GetPieces() const { return m_pieces; }

private:
    // p at its position, searched from `place` (std::set's hint).
    MrtRationalStlPoint* Insert(std::unique_ptr<MrtRationalStlPoint> p, PointSet::const_iterator place);

    MrtOperatorBoolean* m_operator;
    MrtPointMask* const* m_pointMasks;
    unsigned m_operandCount;
    // In a union so that an abandoned set is never destroyed (its nodes are pool blocks).
    union {
        PointSet m_points;
    };
    uint32_t m_lastSerial = 0;
    SingleList<MrtRationalStlTriangle> m_pieces;
    bool m_abandoned = false;
};
