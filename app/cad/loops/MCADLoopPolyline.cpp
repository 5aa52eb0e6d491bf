#include "cad/loops/MCADLoopPolyline.h"

#include "cad/curves/MCAD2DCurve.h"

#include <cmath>
#include <cstdint>
#include <new>

bool MCADLoopPolyline::BuildFromLoops(const MCADLoopList& loops)
{
    DeleteAllContours();
    MCADLoopExtremes box;
    if (MCADLoopExtremes::Compute(box, loops) == 0)
        return false;
    MCADDomainLimits target;
    target.SetRange(-kHalfSide, kHalfSide, false);
    m_uMap.SetFromRanges(box.Limits(0), target);
    m_vMap.SetFromRanges(box.Limits(1), target);
    // Inside the box the mapped values lie within the square; the clamp only guards the
    // conversion.
    const auto toInt = [](double v) { return int32_t(std::lround(std::fmax(-kHalfSide, std::fmin(kHalfSide, v)))); };
    for (const AHandle<MCADLoop>& loop : loops) {
        if (!loop || !loop->HasAtLeastPoints(1))
            continue;
        MIntBorderContour* contour = AddContour();
        MCADLoopPointIteratorConst it(loop.Get());
        for (it.Advance(); !it.IsEnd(); it.Advance())
            contour->AddPoint(const_cast<MCADUVLoopPoint*>(&*it), toInt(m_uMap.Map(it->m_u)),
                              toInt(m_vMap.Map(it->m_v)));
        contour->closed = 1;
    }
    return true;
}

bool MCADLoopPolyline::RebuildLoops(MCADLoopList& loops, MCADFace* face, const MCADUVSurface* surface, bool useNewUV)
{
    if (!surface)
        return false;
    bool made = false;
    MCADLoopList rebuilt;
    for (const MIntBorderContour* c = head; c; c = c->next) {
        AHandle<MCADLoop> loop(dynamic_cast<MCADLoop*>(CreateCadObject(521)));
        AHandle<MCADFin> fin(dynamic_cast<MCADFin*>(CreateCadObject(523)));
        if (!loop || !fin)
            throw std::bad_alloc();
        loop->SetFace(face);
        rebuilt.push_back(loop);
        loop->AddFin(fin.Get());
        const uint32_t visits = c->pointCount + (c->closed && c->pointCount > 0 ? 1 : 0);
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; p && i < visits; ++i, p = MIntBorderContour::Next(p)) {
            const MCADUV uv{m_uMap.Unmap(double(p->x)), m_vMap.Unmap(double(p->y))};
            MCADUVLoopPoint point;
            if (const auto* source = static_cast<const MCADUVLoopPoint*>(p->data)) {
                point = *source;
                if (useNewUV) {
                    point.m_u = uv.x;
                    point.m_v = uv.y;
                }
            } else {
                MCADUV inside;
                surface->GetUVLimits().NearestPeriodicValue(uv, inside);
                MCADPoint3 at;
                surface->Evaluate(at, inside);
                point = MCADUVLoopPoint(inside.x, inside.y, at.x, at.y, at.z);
                made = true;
            }
            fin->AppendPoint(point);
        }
        // The rebuilt fin's curve is the polyline through its points, so the loop stays a
        // loop of the face.
        AnObject* object = CreateCadObject(MCAD2DVPolyLine::Class().GetClassId());
        AHandle<MCAD2DVPolyLine> polyline(dynamic_cast<MCAD2DVPolyLine*>(object));
        if (!polyline) {
            delete object;
            throw std::bad_alloc();
        }
        for (const MCADUVLoopPoint& point : fin->Points())
            polyline->AddVertex(MCADUV(point.m_u, point.m_v));
        fin->SetCurve2D(polyline.Get(), true);
    }
    loops.Clear();
    for (AHandle<MCADLoop>& loop : rebuilt)
        loops.push_back(loop);
    return made;
}
