#pragma once
// Walks the segments of a trimming loop: pairs of successive points across the loop's fins,
// coinciding points once, segments whose two ends carry the seam mark passed over.
#include <cmath>

#include "cad/loops/MCADLoop.h"

template <class PointIterator, class Loop>
class MCADLoopSegmentIteratorBase {
public:
    MCADLoopSegmentIteratorBase(Loop* loop, bool atEnd) : m_loop(loop), m_start(loop), m_end(loop)
    {
        if (!loop || atEnd || !loop->HasAtLeastPoints(2))
            SetEnd();
        else
            Next();
    }
    virtual ~MCADLoopSegmentIteratorBase() = default;

    virtual bool IsAtFirst() const { return m_start.IsFirst(); }
    // Of the point from the line through the segment's start along the segment; from the
    // start itself for a segment no longer than 2^-52.
    virtual double DistanceFromLine(const MCADUVLoopPoint& p) const
    {
        const double du = m_end->m_u - m_start->m_u, dv = m_end->m_v - m_start->m_v;
        const double length = std::hypot(du, dv);
        const double pu = p.m_u - m_start->m_u, pv = p.m_v - m_start->m_v;
        if (length <= 2.220446049250313e-16)
            return std::hypot(pu, pv);
        return std::fabs(du * pv - dv * pu) / length;
    }
    virtual double AngleTo(const MCADLoopSegmentIteratorBase& other) const { return std::acos(CosineTo(other)); }
    virtual double TriangleArea3D(const MCADLoopSegmentIteratorBase& other) const
    {
        const double a[3] = {m_end->m_x - m_start->m_x, m_end->m_y - m_start->m_y, m_end->m_z - m_start->m_z};
        const double b[3] = {other.m_end->m_x - other.m_start->m_x, other.m_end->m_y - other.m_start->m_y,
                             other.m_end->m_z - other.m_start->m_z};
        const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        return 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    // 0 when the product of the lengths is below 3.140185e-16; clamped to [-1, 1].
    virtual double CosineTo(const MCADLoopSegmentIteratorBase& other) const
    {
        const double lengths = Length() * other.Length();
        if (lengths < 3.140185e-16)
            return 0.0;
        const double dot = (m_end->m_u - m_start->m_u) * (other.m_end->m_u - other.m_start->m_u) +
                           (m_end->m_v - m_start->m_v) * (other.m_end->m_v - other.m_start->m_v);
        const double c = dot / lengths;
        return c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
    }
    virtual double Length() const { return std::hypot(m_end->m_u - m_start->m_u, m_end->m_v - m_start->m_v); }
    virtual double Length3D() const
    {
        const double dx = m_end->m_x - m_start->m_x, dy = m_end->m_y - m_start->m_y, dz = m_end->m_z - m_start->m_z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    virtual bool IsAtEnd() const { return m_end.IsEnd(); }
    virtual bool IsValid() const { return !IsAtEnd(); }
    virtual bool BothHaveFlags(uint32_t mask) const
    {
        return m_start->HasPointFlags(mask) && m_end->HasPointFlags(mask);
    }
    virtual bool EitherHasFlags(uint32_t mask) const
    {
        return m_start->HasPointFlags(mask) || m_end->HasPointFlags(mask);
    }

    // The following segment; seam jumps are passed over.
    void Next()
    {
        do {
            m_start = m_end;
            m_end.Advance();
            if (m_end.IsEnd()) {
                m_start = m_end;
                return;
            }
        } while (BothHaveFlags(MCADUVLoopPoint::kSeamMark));
    }
    // The cyclic step: after the last segment the first again; at the end only when every
    // segment passed over is a seam jump.
    void Advance(bool raw)
    {
        m_start = m_end;
        m_end.NextCyclic(raw);
        if (raw || !BothHaveFlags(MCADUVLoopPoint::kSeamMark))
            return;
        const PointIterator remembered = m_start;
        while (m_end->HasPointFlags(MCADUVLoopPoint::kSeamMark) && m_end != remembered) {
            m_start = m_end;
            m_end.NextCyclic(raw);
        }
        if (m_end == remembered)
            SetEnd();
    }
    // From the end: the loop's last segment; else one segment back (coinciding points once).
    void Retreat()
    {
        if (IsAtEnd()) {
            m_end.Last();
            m_start = m_end;
        } else {
            m_end = m_start;
        }
        m_start.Retreat();
    }
    // The segment moves back by one; from the loop's first point the walk starts again.
    void StepBack(bool raw)
    {
        if (raw)
            m_end.RetreatRaw();
        else
            m_end.Retreat();
        if (m_end.IsEnd()) {
            m_start = m_end;
            return;
        }
        if (!m_end.IsFirst()) {
            m_start = m_end;
            m_start.Retreat();
        } else {
            Restart();
        }
    }
    void Restart()
    {
        if (!m_loop || !m_loop->HasAtLeastPoints(2)) {
            SetEnd();
            return;
        }
        m_start = PointIterator(m_loop);
        m_end = m_start;
        Next();
    }
    const PointIterator& Start() const { return m_start; }
    const PointIterator& End() const { return m_end; }

private:
    void SetEnd()
    {
        m_end = PointIterator(m_loop);
        m_end.SetToEnd();
        m_start = m_end;
    }

    Loop* m_loop;
    PointIterator m_start;
    PointIterator m_end;
};

using MCADLoopSegmentIterator = MCADLoopSegmentIteratorBase<MCADLoopPointIterator, MCADLoop>;
using MCADLoopSegmentIteratorConst = MCADLoopSegmentIteratorBase<MCADLoopPointIteratorConst, const MCADLoop>;
