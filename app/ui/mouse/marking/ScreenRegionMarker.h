#pragma once
// The triangles of a set of items that lie inside a region drawn on the screen (a closed
// polygon, or a polyline of a given width), marked in a marking of each item's own and
// remembered per item. Computed once per region, on the first question.
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "model/scene/parts/StlMarking.h"
#include "ui/mouse/ItemProviders.h"

struct MStlTriangle;

// A marking of a mesh that also keeps the triangles it marked, in the order marked.
class StlMarkingRememberTriangles : public CorvanCore::StlMarking {
public:
    using CorvanCore::StlMarking::StlMarking;
    void Mark(MStlTriangle* triangle) override;
    const std::vector<MStlTriangle*>& GetRemembered() const { return m_remembered; }

private:
    std::vector<MStlTriangle*> m_remembered;
};

class ScreenRegionTriangleMarker {
public:
    using RegionPoint = std::array<double, 2>; // window pixels

    explicit ScreenRegionTriangleMarker(std::unique_ptr<IItemsProvider> provider);
    ~ScreenRegionTriangleMarker();
    ScreenRegionTriangleMarker(const ScreenRegionTriangleMarker&) = delete;
    ScreenRegionTriangleMarker& operator=(const ScreenRegionTriangleMarker&) = delete;

    // A polyline takes the triangles within half its width (whole pixels: a width of 1
    // adds nothing around the line); a polygon those inside it. The next question computes.
    void SetRegion(std::vector<RegionPoint> points, bool polyline, unsigned lineWidth);

    // The items with at least one marked triangle, in the provider's order. An item whose
    // mesh could not be made markable has no marking; one with no triangle inside has an
    // empty one.
    void MarkedItems(std::vector<CorvanCore::IPickable*>& items);
    // The same items as the parts that own them.
    void MarkedParts(std::vector<CorvanCore::Part*>& parts);
    // The triangles the item's marking took; the vector is left alone for an item without
    // a marking.
    void RememberedTriangles(CorvanCore::IPickable* item, std::vector<MStlTriangle*>& triangles);
    bool HasMarking(CorvanCore::IPickable* item) const { return m_markings.count(item) != 0; }
    void ClearMarkings();

private:
    void ComputeWhenNeeded();
    void Compute();

    std::unique_ptr<IItemsProvider> m_provider;
    std::vector<RegionPoint> m_points;
    bool m_polyline = false;
    unsigned m_lineWidth = 0;
    std::map<CorvanCore::IPickable*, std::unique_ptr<StlMarkingRememberTriangles>> m_markings;
    std::vector<CorvanCore::IPickable*> m_order;
    bool m_computed = false;
};
