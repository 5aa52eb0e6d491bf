/*
 * Keeps two process-wide copies of the bottom-plane settings and picks the one that answers a load
 * or a store. A load writes over the caller's parameters only what was kept earlier, so before the
 * first store the caller's own tolerances survive; the positioning is forced to one fixed value
 * either way. CurrentBottomPlaneCopy asks the module's live state on each call, so its answer can
 * differ between a load and a later store.
 */
#include "machines/editions/pages/platform/BottomPlaneCopies.h"

#include "machines/editions/pages/kyvern/KyvernModule.h"

namespace Corvan::Editions {

namespace {

constexpr int32_t kKeepBottomHeight = 1;

// A tolerance belongs to the unit it was typed in: another unit's keeps its own.
void CopyTolerances(const BottomPlaneParameters& from, BottomPlaneParameters& to)
{
    if (from.unitName == to.unitName)
        to.surfaceTolerance = from.surfaceTolerance;
    // An angle does not depend on the length unit, so it is copied even when the unit names
    // differ.
    to.angleDeviation = from.angleDeviation;
}

} // namespace

void FrontEndBottomPlaneRecord::ReadBottomPlane(BottomPlaneParameters& parameters) const
{
    if (m_stored) {
        parameters.planeChoice = m_kept.planeChoice;
        CopyTolerances(m_kept, parameters);
    }
    parameters.positioning = kKeepBottomHeight;
}

void FrontEndBottomPlaneRecord::StoreBottomPlane(const BottomPlaneParameters& parameters)
{
    // The assignment below replaces the whole struct, so the record's own positioning is set aside
    // and put back.
    const int32_t positioning = m_kept.positioning;
    m_kept = parameters;
    m_kept.positioning = positioning;
    m_stored = true;
}

void KyvernBottomPlaneBlock::ReadBottomPlane(BottomPlaneParameters& parameters) const
{
    if (m_stored)
        CopyTolerances(m_kept, parameters);
    // A choice made through SetPlaneChoice counts even before the first store, while the
    // tolerances still come from the caller.
    if (m_stored || m_choiceSet)
        parameters.planeChoice = m_kept.planeChoice;
    parameters.positioning = kKeepBottomHeight;
}

void KyvernBottomPlaneBlock::StoreBottomPlane(const BottomPlaneParameters& parameters)
{
    m_kept = parameters;
    m_stored = true;
}

void KyvernBottomPlaneBlock::SetPlaneChoice(int32_t choice)
{
    m_kept.planeChoice = choice;
    m_choiceSet = true;
}

FrontEndBottomPlaneRecord& TheFrontEndBottomPlaneRecord()
{
    static FrontEndBottomPlaneRecord record;
    return record;
}

KyvernBottomPlaneBlock& TheKyvernBottomPlaneBlock()
{
    static KyvernBottomPlaneBlock block;
    return block;
}

IBottomPlaneStore* BottomPlaneCopyFor(bool toolsState, bool kyvernBottomPlane)
{
    if (kyvernBottomPlane)
        return &TheKyvernBottomPlaneBlock();
    if (toolsState)
        return &TheFrontEndBottomPlaneRecord();
    return nullptr;
}

IBottomPlaneStore* CurrentBottomPlaneCopy()
{
    const KyvernModule& module = KyvernModule::Instance();
    return BottomPlaneCopyFor(module.FrontEndInTools(), module.RunsBottomPlane());
}

} // namespace Corvan::Editions
