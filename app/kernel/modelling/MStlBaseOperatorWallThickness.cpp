/*
 * Measures wall thickness in two stages that share one calculator, m_thickness. Prepare checks the
 * inputs, may simplify the mesh, then creates the calculator and measures the whole mesh; Run
 * refuses to work until that has happened. A pass of Run marks thin triangles by their edge
 * lengths, lets the subdivider split them, and measures what the notifier entered in the compute
 * mask meanwhile. Between passes the result mask may hold internal units, and m_inUnits records
 * this so that the next pass can turn them back into fractions.
 */
#include "kernel/modelling/MStlBaseOperatorWallThickness.h"
#include <cmath>
#include "common/progress/IStatusCallback.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"
#include "kernel/repair/sharp/MStlOperatorSmallTrianglesFilter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Aborted()
{
    return IStatusCallback::STATUS_GET_ABORT();
}

void ReduceWholeMesh(MStlBase* mesh, double tolerance)
{
    MStlReduceParams set;
    MStlBaseOperatorReduceExBase::MParams& p = set.Params();
    p.m_eps = tolerance;
    p.m_iterations_count = 2;
    p.m_fl_store_quadrics = false;
    p.m_threshold_angle = 15.0;
    p.m_special_edge_penalty = 10.0;
    p.m_threshold_normal_dif = 180.0;
    // The octants are independent, so the result is the same with any thread count.
    p.dpgn_fl_parallel_mode = true;
    p.m_listener = nullptr;
    set.Find(ReduceParamNames::kInput)->SetValue(MakeReduceInput(mesh));
    MStlBaseOperatorReduceEx<MStlBaseContainer>(set).Run();
}

void FilterSharpTriangles(MStlBase* mesh, double tolerance)
{
    MStlOperatorSmallTrianglesFilter filter;
    filter.SetOperand(MStlOperand(mesh, MStlOperand::KIND_MESH));
    filter.mode = MStlOperatorSmallTrianglesFilter::MODE_REPAIR;
    filter.distance = tolerance;
    filter.Run();
}

} // namespace

// Called by the subdivider while it works, so the compute mask must exist by then; without a
// calculator or mask the new triangle goes unrecorded.
void MStlSubdivideNotifierForWallThickness::TriangleCreated(MStlTriangle* t)
{
    if (m_thickness && m_thickness->GetComputeMask())
        m_thickness->GetComputeMask()->SetInfo(*t, true);
}

MStlBaseOperatorWallThickness::~MStlBaseOperatorWallThickness() = default;

int MStlBaseOperatorWallThickness::Prepare()
{
    if (!mesh)
        return NO_MESH;
    // Masks are tied to the mesh that owns them, so comparing owners tells whether this one can be
    // indexed with the mesh's triangles.
    if (!resultMask || resultMask->GetOwner() != &mesh->GetMasks())
        return NO_RESULT_MASK;
    int32_t top, bottom;
    if (!TruncateToInt32(maximum, top) || !TruncateToInt32(minimum, bottom) || !std::isfinite(oppositeAngle) ||
        !std::isfinite(connectionAngle))
        return BAD_BAND;
    if (reduce) {
        ReduceWholeMesh(mesh, reductionTolerance);
        if (Aborted())
            return CANCELLED;
    }
    if (filterSharpTriangles) {
        FilterSharpTriangles(mesh, filterTolerance);
        if (Aborted())
            return CANCELLED;
    }
    m_thickness = std::make_unique<CWallThickness>();
    // Taking the cosine and back folds the angle into 0 to 180 degrees: 200 becomes 160, and -70
    // becomes 70.
    m_thickness->connectionAngle = std::acos(std::cos(connectionAngle * kPi / 180.0)) * 180.0 / kPi;
    return m_thickness->ComputeAll(resultMask, mesh, top, float(oppositeAngle), bottom);
}

bool MStlBaseOperatorWallThickness::Run()
{
    if (!mesh || !resultMask || !m_thickness || Aborted())
        return false;
    // A pass works on fractions: values the last pass gave in internal units go back first.
    if (m_inUnits) {
        ConvertToFractions();
        m_inUnits = false;
    }
    // The masks have to be there before Subdivide, whose notifier writes each new triangle into
    // the compute mask.
    m_thickness->CreateMasks();
    m_thickness->ExcludeThick();
    {
        // The refinement marks live in the triangle byte from here into the subdivision,
        // which claims it under the same owner.
        MStlScratchClaim claim(mesh, MStlScratch::TriangleByte, "wall thickness", this);
        if (!MarkForRefinement())
            return false;
        if (refine) {
            Subdivide();
            if (Aborted())
                return false;
        }
    }
    mesh->RemoveUnusedPointsAndUpdate(false);
    if (m_thickness->ComputeMarked() != WallThicknessCalculator::DONE)
        return false;
    if (!keepFractions && mappingMesh)
        ConvertToUnits();
    return true;
}

bool MStlBaseOperatorWallThickness::MarkForRefinement()
{
    // Triangles with a very short edge are not split. With maximumEdge 20000 the limit is 2000:
    // edges of 25000, 24000 and 3000 are selected, while 25000, 24000 and 1500 are excluded.
    const double shortest = maximumEdge / 10.0;
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        // Written to every triangle first, so that no value left in this byte by earlier work is
        // taken for a mark.
        t->attributes[3] = SUBDIVIDE_MARK_NONE;
        // The negated test skips triangles at or above the maximum, and also a NaN, which compares
        // false with everything.
        if (!(resultMask->GetInfo(*t) < 1.0f))
            return;
        const bool split = t->GetLongestEdgeLength() > maximumEdge && t->GetShortestEdgeLength() > shortest;
        t->attributes[3] = split ? SUBDIVIDE_MARK_SELECTED : SUBDIVIDE_MARK_EXCLUDED;
    });
    return !Aborted();
}

void MStlBaseOperatorWallThickness::Subdivide()
{
    MStlSubdivider subdivide(mesh, true, false, true, 30.0, 0.0);
    subdivide.adaptive = true;
    subdivide.similarityRatio = 1.2;
    MStlSubdivideNotifierForWallThickness notifier(m_thickness.get());
    subdivide.notifier = &notifier;
    // Must be the same owner as in the claim made by Run, because the subdivider reads the marks
    // from the byte claimed there.
    subdivide.scratchOwner = this;
    subdivide.Run();
}

void MStlBaseOperatorWallThickness::ConvertToUnits()
{
    // A mask of another mesh has no entries for the mapping mesh's triangles.
    if (resultMask->GetOwner() != &mappingMesh->GetMasks())
        return;
    // Linear mapping of the band: with limits 5000 and 15000 a fraction of 0.5 becomes 10000. The
    // limits come from the calculator, not from the public fields, which the caller may have
    // changed since Prepare.
    const double low = m_thickness->minimum, band = m_thickness->maximum - m_thickness->minimum;
    mappingMesh->ForEachTriangle([&](MStlTriangle* t) {
        const float f = resultMask->GetInfo(*t);
        resultMask->SetInfo(*t, float(low + f * band));
    });
    m_inUnits = true;
}

void MStlBaseOperatorWallThickness::ConvertToFractions()
{
    // Units were written only into a mask of the mapping mesh, which is the mask's own mesh:
    // going back over that mesh needs no mapping mesh still set.
    const double low = m_thickness->minimum, band = m_thickness->maximum - m_thickness->minimum;
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        const float v = resultMask->GetInfo(*t);
        // A band of zero width would divide by zero; its triangles get 1, which MarkForRefinement
        // leaves unsplit.
        resultMask->SetInfo(*t, band > 0 ? float((v - low) / band) : 1.0f);
    });
}
