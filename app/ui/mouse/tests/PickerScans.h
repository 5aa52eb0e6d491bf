/*
 * Recomputes the picker's surface hits and the nearest-point and nearest-segment answers by brute
 * force. The surface scan puts its hits into the picker's own list and does not empty it first, so
 * view and cursor must be set beforehand and earlier hits stay in it. The two nearest searches
 * leave that list alone: they share one walk over the searched meshes, project points to the
 * window and hand back the winner and its item through references. Item, contour and point order
 * matter, because on equal distance the first candidate is kept.
 */
#pragma once
// The surface pass and the nearest-feature searches as plain scans of every triangle, border
// point and segment and free point of every item, kept as the references that the
// tree-backed searches must match (by the tests and the picking benchmark).
#include <cmath>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlHandle.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/Picker.h"

namespace pickerscans {

// Every visible triangle whose corners' classes cover the cursor and whose projection holds
// it, in item and list order.
inline void LiteralSurfaces(MSPicker& picker)
{
    using MMPoint = MMPoint3d<double>;
    IItemsProvider* provider = picker.GetProvider();
    provider->Refresh();
    const MMTransformMatrix& view = picker.GetView();
    for (size_t i = 0; i < provider->GetCount(); ++i) {
        // Items are dropped by the picker's own rules first, with no margin around the box, since
        // a surface hit has to lie exactly under the cursor.
        CorvanCore::IPickable* item = provider->GetItem(i);
        if (!picker.PicksSurfaceOf(item) || picker.RejectByBox(item, 0))
            continue;
        const MMTransformMatrix& placement = item->GetPickTransformation();
        HvnMesh::StlBase::Handle::StlConstHandle handle(item->GetPickStl());
        for (auto it = handle.TrianglesBegin(); it != handle.TrianglesEnd(); ++it) {
            MStlTriangle* t = *it;
            if (!t->IsVisible())
                continue;
            MMPoint corners[3];
            // Gathers on which sides of the cursor the corners lie: 1 and 2 for x, 4 and 8 for y.
            // With the cursor at (200, 200), corners at (100, 100), (300, 100) and (200, 300) give
            // 5, 6 and 9, together 15. Equality counts as the lower side, so a cursor exactly on
            // the corner with the largest x misses bit 2.
            int classes = 0;
            for (int k = 0; k < 3; ++k) {
                placement.Transform(corners[k], MMPoint(t->points[k]->x, t->points[k]->y, t->points[k]->z), false);
                MMPoint w;
                view.Transform(w, corners[k], false);
                classes |= (w.x <= picker.GetCursorX() ? 1 : 2) | (w.y <= picker.GetCursorY() ? 4 : 8);
            }
            MSPicker::HitRecord record;
            // The class test must stay in front: it also settles which triangles touching the
            // cursor count, and TestTriangle fills the record only for the rest.
            if (classes != 15 || !picker.TestTriangle(corners, true, record))
                continue;
            MSPicker::MIntersection hit;
            hit.kind = MSPicker::KIND_SURFACE;
            hit.item = item;
            hit.SetRecord(record);
            hit.elements[0] = t;
            picker.Insert(hit);
        }
    }
}

namespace detail {

template <class Visit>
void ForEachSearched(MSPicker& picker, Visit visit)
{
    IItemsProvider* provider = picker.GetProvider();
    provider->Refresh();
    for (size_t i = 0; i < provider->GetCount(); ++i) {
        CorvanCore::IPickable* item = provider->GetItem(i);
        // Items that cannot be selected are searched as well; the selection check applies just to
        // those that can. A null item passes through the cast as null and is dropped for want of a
        // mesh.
        auto* selectable = dynamic_cast<CorvanCore::ISelectable*>(item);
        MStlBase* mesh = item ? item->GetPickStl() : nullptr;
        if (mesh && (!selectable || selectable->IsSelected()))
            visit(item, *mesh);
    }
}

// Takes a mesh point through the item's placement into the world and from there through the view
// into window pixels.
inline MMPoint3d<double> Window(MSPicker& picker, CorvanCore::IPickable* item, const MStlPoint& p)
{
    MMPoint3d<double> world, window;
    item->GetPickTransformation().Transform(world, MMPoint3d<double>(p.x, p.y, p.z), false);
    picker.GetView().Transform(window, world, false);
    return window;
}

} // namespace detail

// Every border point, then every free point, of every item; the first of equals stays.
inline MStlPoint* LiteralNearestFreePoint(int32_t x, int32_t y, MSPicker& picker, int32_t filter,
                                          CorvanCore::IPickable*& item)
{
    MStlPoint* best = nullptr;
    float nearest = 0;
    const auto consider = [&](CorvanCore::IPickable* owner, MStlPoint* p) {
        const MMPoint3d<double> w = detail::Window(picker, owner, *p);
        // Distances are narrowed to float before they are compared, so two that differ by less
        // than a float can hold count as equal and the earlier point stays.
        const float d = float(std::hypot(w.x - x, w.y - y));
        if (!best || d < nearest) {
            best = p;
            nearest = d;
            item = owner;
        }
    };
    detail::ForEachSearched(picker, [&](CorvanCore::IPickable* owner, MStlBase& mesh) {
        if (filter & PickQueries::NEAREST_BORDER_POINTS)
            for (MStlSurfaceBorderContour* c = mesh.GetSurfaceBorder(true).GetFirst(); c; c = c->next) {
                MStlContourPoint* r = c->GetFirst();
                // Bounded by the contour's point count and also by a null link, so the walk ends
                // on a closed ring, an open run and an empty contour alike.
                for (int32_t k = 0; r && k < c->GetCount(); ++k, r = r->next)
                    consider(owner, r->point);
            }
        if (filter & (PickQueries::NEAREST_FREE_POINTS | PickQueries::NEAREST_MARKED_FREE))
            for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
                if (p->fanCount == 0 && ((filter & PickQueries::NEAREST_FREE_POINTS) || (p->flags & 0x80)))
                    consider(owner, p);
    });
    return best;
}

// Every segment of every border contour of every item; the first of equals stays.
inline bool LiteralNearestBorderSegment(int32_t x, int32_t y, MSPicker& picker, MStlPoint*& first,
                                        MStlPoint*& second, CorvanCore::IPickable*& item)
{
    // While this stays false the output references are left untouched, so the caller must check
    // the result before using them.
    bool found = false;
    double nearest = 0;
    const MMPoint3d<double> cursor(x, y, 0);
    detail::ForEachSearched(picker, [&](CorvanCore::IPickable* owner, MStlBase& mesh) {
        for (MStlSurfaceBorderContour* c = mesh.GetSurfaceBorder(true).GetFirst(); c; c = c->next) {
            MStlContourPoint* r = c->GetFirst();
            // The segment count decides whether the closing segment belongs: where it is included,
            // the last point has no successor and the segment ends at the first point.
            for (int32_t k = 0; r && k < c->GetSegmentCount(); ++k, r = r->next ? r->next : c->GetFirst()) {
                MStlContourPoint* n = r->next ? r->next : c->GetFirst();
                const double d = PickQueries::WindowSegmentDistance(
                    cursor, detail::Window(picker, owner, *r->point), detail::Window(picker, owner, *n->point));
                if (!found || d < nearest) {
                    found = true;
                    nearest = d;
                    first = r->point;
                    second = n->point;
                    item = owner;
                }
            }
        }
    });
    return found;
}

} // namespace pickerscans
