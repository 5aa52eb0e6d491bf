/*
 * Builds the curve items of curve sets and keeps a tag box's cache slot valid across a storage
 * switch. AddCurve goes through the overridden AddContour, so a contour made by either is also a
 * feature item.
 */
#include "kernel/mesh/features/MStlCurve.h"
#include <cstring>
#include <memory>
#include "kernel/mesh/core/MStlBase.h"

MStlFeatureItemCurve::~MStlFeatureItemCurve() = default;

MStlFeatureItemCurveSet::MStlFeatureItemCurveSet(MStlBase* mesh)
    : MStlFeatureItem(mesh), MStlSurfaceBorder(mesh, false, true)
{
    GetCacheSlot().Validate();
}

MStlFeatureItemCurveSet::~MStlFeatureItemCurveSet()
{
    // The contours are curve items: they go while this set is still whole.
    Clear();
}

MStlSurfaceBorderContour* MStlFeatureItemCurveSet::AddContour(MStlSurfaceBorderContour* source)
{
    auto item = std::make_unique<MStlFeatureItemCurve>(MStlFeatureItem::GetMesh());
    if (source) {
        item->CopyFrom(*source);
        // Only a border that is also a feature item has a parent to pass on; otherwise the copy's
        // parent stays null.
        if (auto* holder = dynamic_cast<MStlFeatureItem*>(source->GetBorder()))
            item->SetParentOnly(holder->GetParent());
    }
    MStlSurfaceBorderContour* contour = item.release();
    return MStlSurfaceBorder::AddContour(contour);
}

MStlFeatureItemCurve* MStlFeatureItemCurveSet::AddCurve()
{
    // The cast holds because AddContour above makes only MStlFeatureItemCurve objects.
    return static_cast<MStlFeatureItemCurve*>(AddContour(nullptr));
}

// ---- tag box ----

MStlBaseTagBox::MStlBaseTagBox(MStlBase* mesh) : m_mesh(mesh)
{
    std::memset(m_data, 0, sizeof m_data);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_orientation[r][c] = r == c ? 1.0 : 0.0;
    if (!mesh)
        return;
    Attach(mesh);
    m_slot.RegisterCacheSlot(&mesh->GetTracker(TrackPoints));
    Subscribe(STL_EVENT_STORAGE_BEGIN);
    Subscribe(STL_EVENT_STORAGE_END);
}

MStlBaseTagBox::~MStlBaseTagBox()
{
    m_slot.UnregisterCacheSlot();
}

void MStlBaseTagBox::Notify(int event, void*)
{
    // Point changes between the two events may invalidate the slot, so its state is remembered
    // here and put back at the end; a slot that was invalid is left alone.
    if (event == STL_EVENT_STORAGE_BEGIN)
        m_wasValid = m_slot.IsValid();
    else if (event == STL_EVENT_STORAGE_END && m_wasValid)
        m_slot.Validate();
}
