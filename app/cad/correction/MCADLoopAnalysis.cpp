#include "cad/correction/MCADLoopAnalysis.h"

#include <cmath>

#include "cad/face/MCADFace.h"
#include "cad/loops/MCADLoop.h"
#include "cad/loops/MCADLoopMeasures.h"
#include "cad/loops/MCADLoopPointEditing.h"
#include "cad/surfaces/MCADSurface.h"
#include "cad/surfaces/MCADUVSurfacePoles.h"

namespace {

constexpr int32_t kPassed = 1;
constexpr int32_t kFailed = 2;

// Records the state; the answer is whether it passed.
bool Record(int32_t& state, bool passed)
{
    state = passed ? kPassed : kFailed;
    return passed;
}

MCADUV UVOf(const MCADUVLoopPoint& p)
{
    return MCADUV(p.m_u, p.m_v);
}

} // namespace

void MCADLoopSetProperties::Reset()
{
    clear();
    m_intersections = m_closePoints = m_containment = m_loopDirections = m_loopErrors = m_degenerate = 0;
}

MCADLoopAnalysis::MCADLoopAnalysis() : m_parameters(std::make_unique<MCADLoopCorrectorParameters>()) {}

MCADLoopAnalysis::MCADLoopAnalysis(MCADLoop* loop) : m_parameters(std::make_unique<MCADLoopCorrectorParameters>(loop))
{
}

MCADLoopAnalysis::MCADLoopAnalysis(MCADLoopList* list)
    : m_parameters(std::make_unique<MCADLoopCorrectorParameters>(list))
{
}

MCADLoopAnalysis::MCADLoopAnalysis(const MCADLoopCorrectorParameters& parameters)
    : m_parameters(std::make_unique<MCADLoopCorrectorParameters>(parameters))
{
}

void MCADLoopAnalysis::SelectLoop(MCADLoop* loop)
{
    m_parameters->m_loop = loop;
    if (!loop)
        return;
    m_parameters->m_face = loop->GetFace();
    m_parameters->m_surface =
        m_parameters->m_face ? dynamic_cast<MCADUVSurface*>(m_parameters->m_face->GetSurface()) : nullptr;
}

template <class Visit>
void MCADLoopAnalysis::ForEachPointAndSuccessor(Visit visit) const
{
    MCADLoop* loop = m_parameters->m_loop;
    if (!loop)
        return;
    // A closed loop's last point would pair with its second point and visit the first
    // segment twice: the parity of the seam crossings would be lost.
    MCADLoopPointIterator first(loop), last(loop);
    last.Last();
    const bool closed = !first.IsEnd() && !IsSameLoopIterator(first, last) && first->SamePosition(*last);
    for (MCADLoopPointIterator p(loop); !p.IsEnd(); p.Advance()) {
        if (closed && p->SamePosition(*last) && !IsSameLoopIterator(p, first))
            return;
        MCADLoopPointIterator q = p;
        q.NextCyclic(false);
        if (!q.IsEnd() && !visit(*p, *q))
            return;
    }
}

bool MCADLoopAnalysis::IsClosed() const
{
    MCADLoop* loop = m_parameters->m_loop;
    if (!loop || loop->IsDegenerate())
        return true;
    MCADLoopPointIterator first(loop), last(loop);
    last.Last();
    return first->SameStrict(*last);
}

bool MCADLoopAnalysis::HasEnoughPoints() const
{
    return m_parameters->m_loop && !m_parameters->m_loop->IsDegenerate();
}

bool MCADLoopAnalysis::AreFinsConnected() const
{
    MCADLoop* loop = m_parameters->m_loop;
    if (!loop)
        return false;
    if (loop->IsDegenerate())
        return true;
    std::vector<const MCADFin*> fins;
    for (const AHandle<MCADFin>& fin : loop->Fins())
        if (fin && fin->HasPoints())
            fins.push_back(fin.Get());
    for (size_t i = 0; i < fins.size(); ++i)
        if (!fins[i]->EndsAtStartOf(fins[(i + 1) % fins.size()]))
            return false;
    return true;
}

bool MCADLoopAnalysis::IsInDomain() const
{
    MCADLoop* loop = m_parameters->m_loop;
    const MCADUVSurface* surface = m_parameters->m_surface;
    if (!loop || !surface)
        return false;
    for (MCADLoopPointIterator p(loop); !p.IsEnd(); p.Advance())
        if (!surface->GetUVLimits().Contains(UVOf(*p)))
            return false;
    return true;
}

bool MCADLoopAnalysis::IsInPeriodicDomain() const
{
    MCADLoop* loop = m_parameters->m_loop;
    const MCADUVSurface* surface = m_parameters->m_surface;
    if (!loop || !surface)
        return false;
    for (MCADLoopPointIterator p(loop); !p.IsEnd(); p.Advance())
        if (!surface->GetUVLimits().ContainsPeriodic(UVOf(*p)))
            return false;
    return true;
}

bool MCADLoopAnalysis::AreCrossingsMarked() const
{
    const MCADUVSurface* surface = m_parameters->m_surface;
    if (!m_parameters->m_loop)
        return false;
    if (!surface || !surface->GetUVLimits().IsClosedAny())
        return true;
    bool marked = true;
    ForEachPointAndSuccessor([&](const MCADUVLoopPoint& p, const MCADUVLoopPoint& q) {
        if (surface->IsPeriodJump(UVOf(p), UVOf(q), 0.51) &&
            !(p.HasPointFlags(MCADUVLoopPoint::kSeamMark) && q.HasPointFlags(MCADUVLoopPoint::kSeamMark)))
            marked = false;
        return marked;
    });
    return marked;
}

int MCADLoopAnalysis::CountCrossings(double fraction) const
{
    const MCADUVSurface* surface = m_parameters->m_surface;
    if (!surface || !surface->GetUVLimits().IsClosedAny())
        return 0;
    int count = 0;
    ForEachPointAndSuccessor([&](const MCADUVLoopPoint& p, const MCADUVLoopPoint& q) {
        count += surface->IsPeriodJump(UVOf(p), UVOf(q), fraction) ? 1 : 0;
        return true;
    });
    return count;
}

int MCADLoopAnalysis::CountCrossingsWithPoles(int& atPoles, double fraction) const
{
    atPoles = 0;
    MCADUVSurface* surface = m_parameters->m_surface;
    if (!surface || !surface->GetUVLimits().IsPeriodicFlagAny())
        return 0;
    MCADUVSurfacePoles poles(surface);
    poles.Detect();
    constexpr double kOnPole = 2.220446049250313e-16;
    int count = 0;
    ForEachPointAndSuccessor([&](const MCADUVLoopPoint& p, const MCADUVLoopPoint& q) {
        if (surface->IsPeriodJump(UVOf(p), UVOf(q), fraction)) {
            ++count;
            if (poles.IsOnPole(UVOf(p), kOnPole) || poles.IsOnPole(UVOf(q), kOnPole))
                ++atPoles;
        }
        return true;
    });
    return count;
}

bool MCADLoopAnalysis::CheckLoop(MCADLoopProperties& properties)
{
    properties.Reset();
    return Record(properties.m_degenerate, HasEnoughPoints()) && Record(properties.m_closed, IsClosed()) &&
           Record(properties.m_finConnection, AreFinsConnected()) && Record(properties.m_inDomain, IsInDomain()) &&
           Record(properties.m_uvBoundaryCrossing, AreCrossingsMarked()) &&
           // The small-fin search is not available: never passed unseen.
           Record(properties.m_smallFinTest, false);
}

bool MCADLoopAnalysis::CheckLoopAcceptable(MCADLoopProperties& properties)
{
    properties.Reset();
    if (!(Record(properties.m_closed, IsClosed()) && Record(properties.m_finConnection, AreFinsConnected()) &&
          Record(properties.m_inDomain, IsInPeriodicDomain()) &&
          Record(properties.m_uvBoundaryCrossing, AreCrossingsMarked())))
        return false;
    // The loop must span the minimum extents of the domain and the minimum area.
    bool large = true;
    const MCADUVSurface* surface = m_parameters->m_surface;
    MCADLoop* loop = m_parameters->m_loop;
    if (surface && loop && !MCADLoopPointIterator(loop).IsEnd()) {
        const double t = m_parameters->GetAnalysisTolerance();
        const MCADUVSurfaceLimits& limits = surface->GetUVLimits();
        const bool unbounded = limits.IsUnboundedAny();
        const double su = unbounded ? t : t * limits.GetLengthU();
        const double sv = unbounded ? t : t * limits.GetLengthV();
        MCADUVRectangle box;
        GetLoopBounds(loop, box);
        large = !(box.Length(0) < su || box.Length(1) < sv || std::fabs(GetLoopArea(loop)) < su * sv);
    }
    return Record(properties.m_areaTest, large);
}

bool MCADLoopAnalysis::CheckLoopSet(MCADLoopSetProperties& properties)
{
    properties.Reset();
    MCADLoopList* list = m_parameters->m_loopList;
    if (!Record(properties.m_degenerate, list && !list->empty()))
        return false;
    for (AHandle<MCADLoop>& loop : *list) {
        if (!loop || MCADLoopPointIterator(loop.Get()).IsEnd())
            continue;
        SelectLoop(loop.Get());
        MCADLoopProperties record;
        const bool passed = CheckLoop(record);
        properties.push_back(record);
        if (!passed)
            return Record(properties.m_loopErrors, false);
    }
    properties.m_loopErrors = kPassed;
    // The set's close-point, crossing, nesting and direction tests are not available.
    return Record(properties.m_closePoints, false);
}

bool MCADLoopAnalysis::CheckLoopSetAcceptable(MCADLoopSetProperties& properties)
{
    properties.Reset();
    MCADLoopList* list = m_parameters->m_loopList;
    if (!Record(properties.m_degenerate, list && !list->empty()))
        return false;
    for (AHandle<MCADLoop>& loop : *list) {
        if (!loop)
            continue;
        SelectLoop(loop.Get());
        MCADLoopProperties record;
        const bool passed = CheckLoopAcceptable(record);
        properties.push_back(record);
        if (!passed)
            return Record(properties.m_loopErrors, false);
    }
    properties.m_loopErrors = kPassed;
    return Record(properties.m_intersections, false);
}
