/*
 * Keeps a fin's surface curve and its sampled points in step with the direction in which the loop
 * uses the curve. Curve queries are forwarded to the surface curve and give a neutral answer
 * without one. SetCurve2D and SetCurve3D take the surface from the loop's face, so the fin has to
 * be in a loop with a face before a plain curve is wrapped. Segment then fills the points, and the
 * joining methods compare end points with those of neighbouring fins.
 */
#include "cad/loops/MCADFin.h"

#include <algorithm>
#include <new>

#include "cad/face/MCADFace.h"
#include "cad/loops/MCADLoop.h"
#include "cad/surfaces/MCADSurface.h"

namespace {
AnObject* CreateCadFin()
{
    // Gives null instead of throwing when memory runs out, so callers have to test the result.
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
    return m_curve ? m_curve->CheckCurve() : 0;
}

bool MCADFin::IsCurveSurfaceValid() const
{
    return m_curve && m_curve->IsSurfaceValid();
}

void MCADFin::SetSurfaceFromFace(MCADFace* face)
{
    // A null face, or one whose surface is not a UV surface, leaves the curve with a null surface.
    if (m_curve)
        m_curve->SetSurface(face ? dynamic_cast<MCADUVSurface*>(face->GetSurface()) : nullptr);
}

void MCADFin::Assign(const MCADFin& other)
{
    if (&other == this)
        return;
    CopyEntityFrom(other);
    // The handle is copied, so both fins now refer to one curve and a later SetScale or
    // SetSurfaceFromFace on either shows in both; the points are separate copies.
    m_curve = other.m_curve;
    m_points = other.m_points;
}

bool MCADFin::AppendFirstPointOf(const MCADFin* other)
{
    if (!other || other->m_points.empty())
        return false;
    // Skipping an equal point avoids a doubled point at the joint. An empty fin has no end to
    // compare and takes the point.
    if (!m_points.empty() && m_points.back().SameStrict(other->m_points.front()))
        return false;
    m_points.push_back(other->m_points.front());
    return true;
}

bool MCADFin::PrependLastPointOf(const MCADFin* other)
{
    if (!other || other->m_points.empty() || m_points.empty())
        return false;
    if (other->m_points.back().SameStrict(m_points.front()))
        return false;
    // Inserting at the front moves the existing points up by one, so indices returned earlier by
    // AppendPoint no longer match.
    m_points.insert(m_points.begin(), other->m_points.back());
    return true;
}

bool MCADFin::EndsAtStartOf(const MCADFin* other) const
{
    return other && !m_points.empty() && !other->m_points.empty() &&
           m_points.back().SameStrict(other->m_points.front());
}

bool MCADFin::StartsAtEndOf(const MCADFin* other) const
{
    return other && !m_points.empty() && !other->m_points.empty() &&
           other->m_points.back().SameStrict(m_points.front());
}

bool MCADFin::AddToBoundingBox(MCADBoundingBox3D& box, const bool& keep) const
{
    if (m_curve)
        return m_curve->AddToBoundingBox(box, keep);
    // Without a curve the fin adds nothing, not even its points, but still empties the box when
    // keep is false.
    if (!keep)
        box.Reset();
    return false;
}

void MCADFin::SetScale(const double& scale, const bool&)
{
    if (m_curve)
        m_curve->SetScale(scale, true);
}

void MCADFin::GetCurveParameters(MCADParameterList_1d& params) const
{
    if (m_curve)
        m_curve->DefaultParameters(params);
}

void MCADFin::GetCurveParametersBetween(MCADParameterList_1d& params, double a, double b) const
{
    if (m_curve)
        m_curve->ParametersInRange(params, a, b);
}

int MCADFin::GetCurveKind() const
{
    return m_curve ? m_curve->GetRepresentationKind() : 0;
}

namespace {
// The registry's new object of the class, or null.
template <class Curve>
AHandle<Curve> CreateSurfaceCurve()
{
    AnObject* object = CreateCadObject(Curve::Class().GetClassId());
    auto* curve = dynamic_cast<Curve*>(object);
    // An object of another class would leak here; deleting null is harmless.
    if (!curve)
        delete object;
    return AHandle<Curve>(curve);
}
} // namespace

void MCADFin::SetCurve2D(MCADCurve* curve, bool sameSense)
{
    if (auto* onSurface = dynamic_cast<MCAD3DVUVSurfaceCurve*>(curve)) {
        m_curve = onSurface;
    } else {
        AHandle<MCAD3DVUVSurfaceCurve2DBased> wrapped;
        if (auto* uvCurve = dynamic_cast<MCAD2DVCurve*>(curve))
            if ((wrapped = CreateSurfaceCurve<MCAD3DVUVSurfaceCurve2DBased>()))
                wrapped->SetSurfaceAndUVCurve(GetUVSurface(), uvCurve);
        // The member takes its own hold before the local handle goes out of scope. If no wrapper
        // was made this stores null, which drops the former curve.
        m_curve = wrapped.Get();
    }
    m_sameSense = sameSense;
    Touch();
}

void MCADFin::SetCurve3D(MCADCurve* curve, bool sameSense)
{
    if (auto* onSurface = dynamic_cast<MCAD3DVUVSurfaceCurve*>(curve)) {
        m_curve = onSurface;
    } else {
        AHandle<MCAD3DVUVSurfaceCurve3DBased> wrapped;
        if (auto* spaceCurve = dynamic_cast<MCAD3DVCurve*>(curve))
            if ((wrapped = CreateSurfaceCurve<MCAD3DVUVSurfaceCurve3DBased>()))
                wrapped->SetSurfaceAndCurve3D(GetUVSurface(), spaceCurve);
        m_curve = wrapped.Get();
    }
    m_sameSense = sameSense;
    Touch();
}

MCADUVSurface* MCADFin::GetUVSurface() const
{
    // The back pointer has the base type, and the face is reached through MCADLoop, so any other
    // kind of loop yields no surface.
    const auto* loop = dynamic_cast<const MCADLoop*>(m_loop);
    if (!loop || !loop->GetFace())
        return nullptr;
    return dynamic_cast<MCADUVSurface*>(loop->GetFace()->GetSurface());
}

bool MCADFin::IsOnSurfaceOf(const MCADFace& face) const
{
    // The surface is compared by address and the scale exactly, so an equal copy of the surface
    // does not count.
    return m_curve && m_curve->GetSurface() == dynamic_cast<MCADUVSurface*>(face.GetSurface()) &&
           m_curve->GetScale() == face.GetScale();
}

size_t MCADFin::AppendPoint(const MCADUVLoopPoint& point)
{
    m_points.push_back(point);
    Touch();
    return m_points.size() - 1;
}

void MCADFin::Reverse()
{
    // Sense and point order flip together; otherwise the next Segment would bring back the old
    // direction.
    m_sameSense = !m_sameSense;
    std::reverse(m_points.begin(), m_points.end());
    Touch();
}

int MCADFin::CollectPointsExceptLast(MCADPoint2dDoubleList& list) const
{
    if (m_points.empty())
        return 0;
    // Writing i + 1 keeps the unsigned bound from wrapping. Four points give three entries, and a
    // single point gives none.
    for (size_t i = 0; i + 1 < m_points.size(); ++i)
        list.emplace_back(m_points[i].m_u, m_points[i].m_v);
    return int(m_points.size()) - 1;
}

int MCADFin::Segment(const MCADSegmentationParameters& parameters, const MCADFin* previous)
{
    if (!m_curve)
        return 1;
    m_points.clear();
    MCADSegmentationParameters copy(parameters);
    if (previous && !previous->m_points.empty()) {
        const MCADUVLoopPoint& last = previous->m_points.back();
        // The start is handed over in UV. With opposite sense the fin begins at the curve's far
        // end, because the samples are reversed below, so the flag tells which end the point
        // belongs to.
        copy.SetStartPoint(last.m_u, last.m_v);
        copy.SetStartAtFirst(m_sameSense);
    }
    MCADParameterList_1d params;
    MCADPoint2dDoubleList uv;
    MCADPoint3dDoubleList points;
    MCADSegmentationResult result;
    m_curve->TessellateWithResult(params, uv, points, result, copy);
    const MCADUVSurfaceProjectionResultList& distances = result.GetResults();
    // Distances are matched by index, so they are used only when there is exactly one for each 3D
    // point.
    const bool withDistances = distances.size() == points.size();
    auto q = uv.begin();
    size_t i = 0;
    for (auto p = points.begin(); p != points.end() && q != uv.end(); ++p, ++q, ++i) {
        MCADUVLoopPoint point(q->x, q->y, p->x, p->y, p->z);
        if (withDistances)
            point.SetParameter(distances[i].m_distance);
        m_points.push_back(point);
    }
    // The samples arrive in curve direction while m_points runs in loop direction: a, b, c is
    // stored as c, b, a.
    if (!m_sameSense)
        std::reverse(m_points.begin(), m_points.end());
    Touch();
    return 1;
}
