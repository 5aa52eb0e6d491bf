/*
 * Lets correctors use the periodic image and seam functions without fetching the surface
 * themselves: each call takes the surface from the corrector and passes on its limits or the
 * surface itself. The variants that start from model points first project both points onto the
 * surface and differ only in the projection method they use.
 */
#include "cad/correction/MCADCorrectorSeams.h"

#include "cad/correction/MCADLoopCorrector.h"

void ShiftToPeriodicImage(const MCADLoopCorrectorBase& corrector, const MCADUV& point, MCADUV& out, int32_t code)
{
    if (const MCADUVSurface* surface = corrector.GetUVSurface())
        ShiftToPeriodicImage(surface->GetUVLimits(), point, out, code);
    else
        out = point;
}

void FindNearestPeriodicImage(const MCADLoopCorrectorBase& corrector, MCADUV& out, const MCADUV& p, const MCADUV& r)
{
    if (const MCADUVSurface* surface = corrector.GetUVSurface())
        FindNearestPeriodicImage(surface->GetUVLimits(), out, p, r);
    else
        out = p;
}

bool FindSeamCrossing(MCADSeamCrossing& record, const MCADUV& a, const MCADLoopCorrectorBase& corrector,
                      const MCADUV& b, const MCADPoint3& a3, const MCADPoint3& b3)
{
    return FindSeamCrossing(record, a, corrector.GetUVSurface(), b, a3, b3);
}

namespace {

using CorrectorSeamProjection = void (MCADUVSurface::*)(MCADPoint3&, const MCADPoint3&) const;

bool FindSeamCrossingProjected(MCADSeamCrossing& record, const MCADUV& a, const MCADLoopCorrectorBase& corrector,
                               const MCADUV& b, const MCADPoint3& a3, const MCADPoint3& b3,
                               CorrectorSeamProjection project)
{
    const MCADUVSurface* surface = corrector.GetUVSurface();
    // The check has to come first, as the projection is called on the surface; on this path the
    // record is left unchanged.
    if (!surface)
        return false;
    MCADPoint3 onA, onB;
    (surface->*project)(onA, a3);
    (surface->*project)(onB, b3);
    // The UV points are passed on as given; only the 3D points are replaced by their projections.
    return FindSeamCrossing(record, a, surface, b, onA, onB);
}

} // namespace

bool FindSeamCrossingFromModel(MCADSeamCrossing& record, const MCADUV& a, const MCADLoopCorrectorBase& corrector,
                               const MCADUV& b, const MCADPoint3& a3, const MCADPoint3& b3)
{
    return FindSeamCrossingProjected(record, a, corrector, b, a3, b3, &MCADUVSurface::ProjectPoint);
}

bool FindSeamCrossingForCheck(MCADSeamCrossing& record, const MCADUV& a, const MCADLoopCorrectorBase& corrector,
                              const MCADUV& b, const MCADPoint3& a3, const MCADPoint3& b3)
{
    return FindSeamCrossingProjected(record, a, corrector, b, a3, b3, &MCADUVSurface::ProjectPointForCheck);
}
