/*
 * Collects the mesh triangles inside a screen region, item by item. SetRegion stores the outline
 * and resets a flag; the next question then runs Compute, which refreshes the provider, fills one
 * marking per item and records the items in provider order. Until that question is asked, the
 * markings of the previous region stay in place.
 */
#include "ui/mouse/marking/ScreenRegionMarker.h"

#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/SubPart.h"
#include "model/scene/parts/Part.h"
#include "ui/mouse/marking/MarkRegionModes.h"

namespace {

CorvanCore::Part* OwningPart(CorvanCore::IPickable* item)
{
    if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
        return part;
    if (auto* sub = dynamic_cast<CorvanCore::SubPart*>(item))
        return sub->GetOwner();
    return nullptr;
}

} // namespace

// A triangle marked twice is also listed twice, because nothing here looks for repeats.
void StlMarkingRememberTriangles::Mark(MStlTriangle* triangle)
{
    CorvanCore::StlMarking::Mark(triangle);
    m_remembered.push_back(triangle);
}

ScreenRegionTriangleMarker::ScreenRegionTriangleMarker(std::unique_ptr<IItemsProvider> provider)
    : m_provider(std::move(provider))
{
}

ScreenRegionTriangleMarker::~ScreenRegionTriangleMarker()
{
    ClearMarkings();
}

void ScreenRegionTriangleMarker::SetRegion(std::vector<RegionPoint> points, bool polyline, unsigned lineWidth)
{
    m_points = std::move(points);
    m_polyline = polyline;
    m_lineWidth = lineWidth;
    m_computed = false;
}

void ScreenRegionTriangleMarker::ClearMarkings()
{
    m_markings.clear();
    m_order.clear();
}

void ScreenRegionTriangleMarker::ComputeWhenNeeded()
{
    if (!m_computed)
        Compute();
}

void ScreenRegionTriangleMarker::Compute()
{
    ClearMarkings();
    // Set before the provider test, so without a provider the result is empty and later questions
    // do not try again.
    m_computed = true;
    if (!m_provider)
        return;
    MMTransformMatrix view;
    m_provider->GetViewPoint().GetViewMatrix(view);
    ContourSelection selection;
    selection.points.reserve(m_points.size());
    for (const RegionPoint& p : m_points)
        selection.points.push_back(POINT{ClampRoundToInt(p[0]), ClampRoundToInt(p[1])});
    // For a polyline a width of 5 gives a band of 2 * (5 / 2) = 4, and a width of 1 gives 0.
    selection.band = m_polyline;
    // Widened by whole pixels on each side: half the width, rounded down.
    selection.bandWidth = m_polyline ? int(2 * (m_lineWidth / 2)) : 0;
    m_provider->Refresh();
    std::vector<MStlTriangle*> inside;
    for (size_t i = 0; i < m_provider->GetCount(); ++i) {
        CorvanCore::IPickable* item = m_provider->GetItem(i);
        // An item the provider lists twice is handled once, which keeps m_order free of repeats
        // and in step with the map.
        if (!item || m_markings.count(item))
            continue;
        CorvanCore::Part* part = OwningPart(item);
        // The storage state has to be settled before GetPickStl is called below. An item without
        // an owning part skips this step.
        if (part &&
            !DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(part, int32_t(MStlStorageState::Standard), true))
            continue;
        MStlBase* mesh = item->GetPickStl();
        if (!mesh)
            continue;
        auto marking = std::make_unique<StlMarkingRememberTriangles>(mesh);
        inside.clear();
        selection.SelectMesh(mesh, item->GetPickTransformation(), view, inside);
        for (MStlTriangle* t : inside)
            marking->Mark(t);
        m_order.push_back(item);
        m_markings.emplace(item, std::move(marking));
    }
}

void ScreenRegionTriangleMarker::MarkedItems(std::vector<CorvanCore::IPickable*>& items)
{
    ComputeWhenNeeded();
    for (CorvanCore::IPickable* item : m_order)
        if (m_markings.at(item)->CountMarkedTriangles() > 0)
            items.push_back(item);
}

// Appends one entry per marked item, so a part with two marked sub-parts appears twice.
void ScreenRegionTriangleMarker::MarkedParts(std::vector<CorvanCore::Part*>& parts)
{
    std::vector<CorvanCore::IPickable*> items;
    MarkedItems(items);
    for (CorvanCore::IPickable* item : items)
        if (CorvanCore::Part* part = OwningPart(item))
            parts.push_back(part);
}

void ScreenRegionTriangleMarker::RememberedTriangles(CorvanCore::IPickable* item, std::vector<MStlTriangle*>& triangles)
{
    ComputeWhenNeeded();
    const auto found = m_markings.find(item);
    // Replaces the caller's list, whereas the two functions above append to theirs.
    if (found != m_markings.end())
        triangles = found->second->GetRemembered();
}
