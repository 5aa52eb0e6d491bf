/*
 * Keeps the intersection edges and edge chains found so far, and passes point and label lookups on
 * to the exact mesh and the per-operand masks. The edge records are held by raw pointer: inserting
 * one takes ownership and the destructor deletes them. Both containers are ordered by the points
 * they refer to, so an edge's end points and a chain's ends must not change while stored.
 */
#include "kernel/boolean/arrangement/MrtIntersectionContext.h"

#include <stdexcept>

#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/boolean/numbers/MrtRationalStl.h"

MrtIntersectionEdge::MrtIntersectionEdge(MrtRationalStlPoint* first_, MrtRationalStlPoint* second_,
                                         uint8_t lowOperand_, uint8_t highOperand_)
    : first(first_), second(second_), lowOperand(lowOperand_), highOperand(highOperand_)
{
    points.insert(first);
    points.insert(second);
}

bool MrtEdgeChainLess::operator()(const MrtEdgeChain& a, const MrtEdgeChain& b) const
{
    // An empty chain sorts before a filled one and equals another empty one, which keeps the order
    // strict and keeps front() and back() off empty vectors.
    if (a.empty() || b.empty())
        return a.empty() && !b.empty();
    if (const int c = ComparePoints(*a.front(), *b.front()))
        return c < 0;
    return a.back()->IsLess(*b.back());
}

MrtIntersectionContext::MrtIntersectionContext(MrtRationalStl& exactMesh, MrtTriangleLabelMask* const* groupLabels,
                                               unsigned operandCount, int8_t groupLimit)
    : m_exact(exactMesh), m_labels(groupLabels), m_operandCount(operandCount), m_groupLimit(groupLimit)
{
}

MrtIntersectionContext::~MrtIntersectionContext()
{
    // Clearing the set afterwards runs no comparisons, so the dangling pointers in it are not
    // read.
    for (MrtIntersectionEdge* r : m_edges)
        delete r;
    m_edges.clear();
    m_chains.clear();
}

MrtRationalStlIntegerPoint* MrtIntersectionContext::GetVertexPoint(const MStlPoint& p) const
{
    return m_exact.GetIntegerPoint(p);
}

MrtRationalStlPoint* MrtIntersectionContext::StorePoint(std::unique_ptr<MrtRationalStlPoint> p) const
{
    return m_exact.AddPoint(std::move(p));
}

MrtRationalStlPoint* MrtIntersectionContext::StorePoint(std::unique_ptr<MrtRationalStlPoint> p,
                                                        MrtPointSet::const_iterator place,
                                                        const MrtRationalStlPoint* before) const
{
    return m_exact.AddPoint(std::move(p), place, before);
}

uint8_t MrtIntersectionContext::GetGroupLabel(const MStlTriangle& t) const
{
    const unsigned operand = GetOperand(t);
    if (!m_labels || operand >= m_operandCount || !m_labels[operand])
        throw std::logic_error("triangle of no operand");
    return m_labels[operand]->GetInfo(t);
}

std::pair<MrtIntersectionEdge*, bool> MrtIntersectionContext::InsertIntersectionEdge(
    std::unique_ptr<MrtIntersectionEdge> r)
{
    // The unique_ptr gives up ownership only after a successful insert, so a duplicate is freed on
    // return.
    const auto [it, inserted] = m_edges.insert(r.get());
    if (inserted)
        return {r.release(), true};
    return {*it, false};
}

bool MrtIntersectionContext::InsertEdgeChain(MrtEdgeChain chain, MStlTriangle* triangle)
{
    return m_chains.emplace(std::move(chain), triangle).second;
}
