/*
 * Keeps the points of the mesh unique by position: a new point is offered to an ordered set, which
 * either takes it over and numbers it or hands back the one already there. Pieces go into a list
 * and are entered in the incident lists of their three vertices, so a point leads to the pieces
 * around it. Teardown frees points, pieces and set nodes in that order, or skips all three once
 * abandoned.
 */
#include "kernel/boolean/numbers/MrtRationalStl.h"

#include <stdexcept>

#include "kernel/mesh/elements/MStlElements.h"

MrtRationalStl::MrtRationalStl(MrtOperatorBoolean* op, MrtPointMask* const* pointMasks, unsigned operandCount)
    : m_operator(op), m_pointMasks(pointMasks), m_operandCount(operandCount), m_points()
{
}

MrtRationalStl::~MrtRationalStl()
{
    if (m_abandoned)
        return;
    for (MrtRationalStlPoint* p : m_points)
        delete p;
    m_pieces.Clear();
    // The set sits in a union, so its destructor runs only through this call.
    m_points.~PointSet();
}

void MrtRationalStl::Abandon() noexcept
{
    if (m_abandoned)
        return;
    m_pieces.Forget();
    m_abandoned = true;
}

MrtRationalStlPoint* MrtRationalStl::AddPoint(std::unique_ptr<MrtRationalStlPoint> p)
{
    // Points often arrive in order (the merged input points always do).
    return Insert(std::move(p), m_points.end());
}

MrtRationalStlPoint* MrtRationalStl::AddPoint(std::unique_ptr<MrtRationalStlPoint> p, PointSet::const_iterator place,
                                              const MrtRationalStlPoint* before)
{
    // Only points stored since the lookup lie between `before` and the place; a few steps
    // suffice (a cut's end is mostly found by its neighbour pair), beyond them the set searches.
    for (int steps = 0; steps < 8 && place != m_points.begin(); ++steps) {
        const auto previous = std::prev(place);
        if (*previous == before || (*previous)->IsLess(*p))
            break;
        // Neither is less than the other, so the position is taken and p is destroyed on return.
        if (!p->IsLess(**previous))
            return *previous;
        place = previous;
    }
    return Insert(std::move(p), place);
}

MrtRationalStlPoint* MrtRationalStl::Insert(std::unique_ptr<MrtRationalStlPoint> p, PointSet::const_iterator place)
{
    // p keeps ownership until the end, so it is freed when the insertion throws or an equal point
    // is already stored.
    const auto it = m_points.insert(place, p.get());
    if (*it != p.get())
        return *it;
    if (m_lastSerial == UINT32_MAX) {
        // The node must go before the throw: unwinding destroys p, and the set would keep a
        // dangling pointer.
        m_points.erase(it);
        throw std::length_error("more exact points than serials");
    }
    p->SetSerial(++m_lastSerial);
    return p.release();
}

MrtRationalStlPoint* MrtRationalStl::FindPoint(const MrtRationalStlPoint& p) const
{
    const auto it = m_points.find(const_cast<MrtRationalStlPoint*>(&p));
    return it == m_points.end() ? nullptr : *it;
}

MrtRationalStlTriangle* MrtRationalStl::AddPiece(const MrtRationalStlTriangle& t)
{
    MrtRationalStlTriangle* piece = &m_pieces.Push(t)->value;
    for (MrtRationalStlPoint* v : piece->vertices)
        v->GetIncidentPieces().Push(piece);
    return piece;
}

void MrtRationalStl::LinkPiece(PieceElement* piece, IncidentElement* const incident[3]) noexcept
{
    m_pieces.Link(piece);
    for (int i = 0; i < 3; ++i)
        piece->value.vertices[i]->GetIncidentPieces().Link(incident[i]);
}

MrtRationalStlIntegerPoint* MrtRationalStl::GetIntegerPoint(const MStlPoint& p) const
{
    if (!m_pointMasks || p.state >= m_operandCount)
        throw std::logic_error("mesh point of no operand");
    MrtRationalStlIntegerPoint* v = m_pointMasks[p.state]->GetInfo(p);
    if (!v)
        throw std::logic_error("mesh point without its exact point");
    return v;
}

MrtRationalStlTriangle* MrtRationalStl::AddMeshTriangle(MStlTriangle* t)
{
    // All three lookups finish before AddPiece starts, so a throw from them leaves the mesh
    // unchanged.
    return AddPiece(MrtRationalStlTriangle(GetIntegerPoint(*t->points[0]), GetIntegerPoint(*t->points[1]),
                                           GetIntegerPoint(*t->points[2]), t, 0));
}
