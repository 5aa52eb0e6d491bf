/*
 * Boxes the sampled points of a fin or a loop in 3D and in UV at once. The Set methods reset both
 * boxes and feed the points through AddPoint, while Extend merges a box that is already filled.
 * The inherited IsEmpty guards the UV rectangle too, so the queries do not read its inverted
 * limits.
 */
#include "cad/loops/MCADBoundingBox3D2D.h"

#include "cad/loops/MCADFin.h"
#include "cad/loops/MCADLoop.h"

int MCADBoundingBox3D2D::SetFromFin(const MCADFin& fin)
{
    Reset();
    for (const MCADUVLoopPoint& p : fin.Points())
        AddPoint(p);
    return 0;
}

int MCADBoundingBox3D2D::SetFromLoop(const MCADLoop& loop)
{
    Reset();
    for (const AHandle<MCADFin>& fin : loop.Fins())
        if (fin)
            for (const MCADUVLoopPoint& p : fin->Points())
                AddPoint(p);
    return 0;
}

void MCADBoundingBox3D2D::Reset()
{
    MCADBoundingBox3D::Reset();
    m_rectangle.ResetInverted();
}

void MCADBoundingBox3D2D::AddPoint(const MCADUVLoopPoint& point)
{
    MBoundingBox3DDouble::Extend(MMPoint3d<double>{point.m_x, point.m_y, point.m_z});
    m_rectangle.Extend(MCADUV(point.m_u, point.m_v));
}

void MCADBoundingBox3D2D::Extend(const MCADBoundingBox3D2D& other)
{
    // The empty box still holds inverted UV limits, and folding those in below would stretch this
    // rectangle.
    if (other.IsEmpty())
        return;
    MBoundingBox3DDouble::Extend(static_cast<const MBoundingBox3DDouble&>(other));
    for (int a = 0; a < 2; ++a) {
        m_rectangle.Limits(a).Extend(other.m_rectangle.Limits(a).GetLower());
        m_rectangle.Limits(a).Extend(other.m_rectangle.Limits(a).GetUpper());
    }
}

double MCADBoundingBox3D2D::UVLength(int axis) const
{
    return IsEmpty() ? 0.0 : m_rectangle.Length(axis);
}

bool MCADBoundingBox3D2D::FitsWithin(double size, double maxU, double maxV) const
{
    if (IsEmpty())
        return true;
    // Limits are inclusive: 3D extents 1, 0.5 and 0.2 pass a size of 1.
    return m_maxX - m_minX <= size && m_maxY - m_minY <= size && m_maxZ - m_minZ <= size &&
           m_rectangle.Length(0) <= maxU && m_rectangle.Length(1) <= maxV;
}
