#pragma once
// The surface pass as the plain scan of every triangle of every item, kept as the reference
// that the tree-backed pass must match (by the tests and the picking benchmark).
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlHandle.h"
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
            int classes = 0;
            for (int k = 0; k < 3; ++k) {
                placement.Transform(corners[k], MMPoint(t->points[k]->x, t->points[k]->y, t->points[k]->z), false);
                MMPoint w;
                view.Transform(w, corners[k], false);
                classes |= (w.x <= picker.GetCursorX() ? 1 : 2) | (w.y <= picker.GetCursorY() ? 4 : 8);
            }
            MSPicker::HitRecord record;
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

} // namespace pickerscans
