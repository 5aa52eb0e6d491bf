/*
 * Owns the exact points and the triangle pieces that lie on them. The points sit in an ordered set
 * that keeps one of several equal points, and AddPiece copies a piece into a list and links it
 * from its three corners.
 */
#include "kernel/boolean/MrtRationalStl.h"

#include <stdexcept>

#include "kernel/MStlElements.h"

MrtRationalStl::MrtRationalStl(MrtOperatorBoolean* op, MrtPointMask* const* pointMasks, unsigned operandCount)
    : m_operator(op), m_pointMasks(pointMasks), m_operandCount(operandCount)
{
}

MrtRationalStl::~MrtRationalStl()
{
    for (MrtRationalStlPoint* p : m_points)
        delete p;
    m_pieces.Clear();
    m_points.clear();
}

MrtRationalStlPoint* MrtRationalStl::AddPoint(std::unique_ptr<MrtRationalStlPoint> p)
{
    // Points often arrive in order (the merged input points always do).
    const auto it = m_points.insert(m_points.end(), p.get());
    // If the set already holds an equal point, p is freed on return, so the caller must go on with
    // the returned pointer.
    if (*it == p.get())
        return p.release();
    return *it;
}

MrtRationalStlPoint* MrtRationalStl::FindPoint(const MrtRationalStlPoint& p) const
{
    const auto it = m_points.find(const_cast<MrtRationalStlPoint*>(&p));
    return it == m_points.end() ? nullptr : *it;
}

MrtRationalStlTriangle* MrtRationalStl::AddPiece(const MrtRationalStlTriangle& t)
{
    MrtRationalStlTriangle* piece = &m_pieces.Push(t)->value;
    // The corners store the address of the list element, so the piece is copied into m_pieces
    // before they are told of it.
    for (MrtRationalStlPoint* v : piece->vertices)
        v->GetIncidentPieces().Push(piece);
    return piece;
}

MrtRationalStlTriangle* MrtRationalStl::AddMeshTriangle(MStlTriangle* t)
{
    MrtRationalStlPoint* v[3];
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* p = t->points[k];
        if (!m_pointMasks || p->state >= m_operandCount)
            throw std::logic_error("mesh point of no operand");
        v[k] = m_pointMasks[p->state]->GetInfo(*p);
        if (!v[k])
            throw std::logic_error("mesh point without its exact point");
    }
    return AddPiece(MrtRationalStlTriangle(v[0], v[1], v[2], t, 0));
}
