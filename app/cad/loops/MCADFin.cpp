#include "cad/loops/MCADFin.h"

#include <algorithm>
#include <new>

#include "cad/face/MCADFace.h"
#include "cad/loops/MCADLoop.h"
#include "cad/surfaces/MCADSurface.h"

namespace {
AnObject* CreateCadFin()
{
    return new (std::nothrow) MCADFin();
}
} // namespace

AClass& MCADFin::Class()
{
    static AClass cls(L"CAD Fin", 523, int32_t(sizeof(MCADFin)), &CreateCadFin, {&MCADEntity::Class()});
    return cls;
}

MCADFin::MCADFin() : _AnObject(Class()) {}

MCADFin::~MCADFin() = default;

int MCADFin::CheckCurve(MCADLoopList&)
{
    return 0;
}

bool MCADFin::IsCurveSurfaceValid() const
{
    return false;
}

void MCADFin::SetSurfaceFromFace(MCADFace*) {}

bool MCADFin::AddToBoundingBox(MCADBoundingBox3D& box, const bool& keep) const
{
    if (!keep)
        box.Reset();
    return false;
}

void MCADFin::SetScale(const double&, const bool&) {}

int MCADFin::GetCurveKind() const
{
    return 0;
}

MCADUVSurface* MCADFin::GetUVSurface() const
{
    const auto* loop = dynamic_cast<const MCADLoop*>(m_loop);
    if (!loop || !loop->GetFace())
        return nullptr;
    return dynamic_cast<MCADUVSurface*>(loop->GetFace()->GetSurface());
}

bool MCADFin::IsOnSurfaceOf(const MCADFace&) const
{
    return false;
}

size_t MCADFin::AppendPoint(const MCADUVLoopPoint& point)
{
    m_points.push_back(point);
    Touch();
    return m_points.size() - 1;
}

void MCADFin::Reverse()
{
    m_sameSense = !m_sameSense;
    std::reverse(m_points.begin(), m_points.end());
    Touch();
}

int MCADFin::CollectPointsExceptLast(MCADPoint2dDoubleList& list) const
{
    if (m_points.empty())
        return 0;
    for (size_t i = 0; i + 1 < m_points.size(); ++i)
        list.emplace_back(m_points[i].m_u, m_points[i].m_v);
    return int(m_points.size()) - 1;
}

int MCADFin::Segment(const MCADSegmentationParameters&, const MCADFin*)
{
    // The sampling of a curve lands with the curves; until then the points stay as given.
    return 1;
}
