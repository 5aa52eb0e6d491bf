#include "cad/surfaces/MCADSurface.h"

#include <cmath>

#include "cad/curves/MCAD2DCurve.h"

int MCADSurface::Triangulate(MCADTriangulationResult&, const MCADTriangulationParameters&)
{
    return 0;
}

bool MCADSurface::AddToBoundingBox(MCADBoundingBox3D& box, const bool& keep)
{
    if (!keep)
        box.Reset();
    return false;
}

AClass& MCADUVSurface::Class()
{
    static AClass cls(L"Abstract uv surface", 575, int32_t(sizeof(MCADUVSurface)), nullptr,
                      {&MCADEntityTransformable::Class()});
    return cls;
}

bool MCADUVSurface::TriangulateRectangle(MCADTriangulationResult&, MCADUVField&, const MCADUVRectangle&,
                                         const MCADTriangulationParameters&)
{
    return false;
}

bool MCADUVSurface::TriangulateDomain(MCADTriangulationResult&, MCADUVField&, const MCADTriangulationParameters&)
{
    return false;
}

bool MCADUVSurface::GetUVSteps(double& du, double& dv, const MCADTriangulationParameters&) const
{
    du = m_limits.GetLengthU();
    dv = m_limits.GetLengthV();
    return false;
}

void MCADUVSurface::TessellateUVCurve(MCADParameterList_1d& parameters, MCADPoint2dDoubleList& uv,
                                      MCADPoint3dDoubleList& points, double lo, double hi, const MCAD2DVCurve& curve,
                                      const MCADSegmentationParameters& segmentation)
{
    // The curve's own samples in UV; the surface curve refines them by 3D chord afterwards.
    curve.SampleAdaptive(parameters, uv, lo, hi, segmentation.GetSegmentLength());
    points.clear();
    MCADPoint3 p;
    for (const MCADUV& q : uv) {
        Evaluate(p, q);
        points.push_back(p);
    }
}

void MCADUVSurface::EvaluatePoints(std::vector<MCADPoint3>& out, const std::vector<MCADUV>& uv) const
{
    out.resize(uv.size());
    for (size_t i = 0; i < uv.size(); ++i)
        Evaluate(out[i], uv[i]);
}

bool MCADUVSurface::MapPoint(MCADPoint3& point, int) const
{
    try {
        MCADPoint3 out;
        Evaluate(out, MCADUV(point.x, point.y));
        point = out;
        return true;
    } catch (...) {
        return false;
    }
}

bool MCADUVSurface::IsPeriodJump(const MCADUV& p, const MCADUV& q, double fraction) const
{
    const double d[2] = {q.x - p.x, q.y - p.y};
    for (int a = 0; a < 2; ++a) {
        const MCADDomainLimits& l = m_limits.Limits(a);
        if (l.HasUsablePeriod() && std::fabs(d[a]) > fraction * l.Period())
            return true;
    }
    return false;
}

MCADUV MCADUVSurface::NearestPeriodicImage(const MCADUV& point, const MCADUV& reference) const
{
    MCADUV out = point;
    double* c[2] = {&out.x, &out.y};
    const double r[2] = {reference.x, reference.y};
    for (int a = 0; a < 2; ++a) {
        const MCADDomainLimits& l = m_limits.Limits(a);
        if (!l.HasUsablePeriod())
            continue;
        const double p = l.Period();
        *c[a] -= p * std::round((*c[a] - r[a]) / p);
    }
    return out;
}
