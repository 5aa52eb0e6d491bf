/*
 * Keeps a running count of the triangles that pass a corner-state test and mirrors each result in
 * the triangle's attribute byte. SetActive subscribes to add and remove events and forces a full
 * Refresh; from then on Notify adjusts the count one triangle at a time, and the cache slot tells
 * Refresh whether a new pass is needed.
 */
#include "kernel/mesh/regions/MStlTrianglesInView.h"
#include "kernel/mesh/core/MStlBase.h"

namespace {

bool AllCornersInView(const MStlTriangle* t)
{
    // A triangle lacking a corner never counts.
    if (!t->points[0] || !t->points[1] || !t->points[2])
        return false;
    return (t->points[0]->state | t->points[1]->state | t->points[2]->state) == 15;
}

} // namespace

MStlTrianglesInView::MStlTrianglesInView(MStlBase* mesh)
    : m_mesh(mesh), m_slot(mesh ? &mesh->GetTracker(TrackGeometry) : nullptr, L"MStlTrianglesInView")
{
}

MStlTrianglesInView::~MStlTrianglesInView()
{
    m_slot.UnregisterCacheSlot();
}

void MStlTrianglesInView::Notify(int event, void* data)
{
    if ((event != STL_EVENT_TRIANGLE_ADDED && event != STL_EVENT_TRIANGLE_REMOVED) || !data)
        return;
    MStlTriangle* t = static_cast<MStlEventTriangle*>(data)->triangle;
    if (t) {
        if (event == STL_EVENT_TRIANGLE_ADDED) {
            // Old subset bits go first, so a mark the triangle brought along does not survive; the
            // other bits of the byte stay.
            t->attributes[1] = uint8_t(t->attributes[1] & ~STL_TRI_ATTR_BITS);
            if (AllCornersInView(t)) {
                ++m_inViewCount;
                t->attributes[1] = uint8_t(t->attributes[1] | 0x01);
            }
            m_mesh->GetTracker(TrackTriangleKinds).MarkChanged();
        } else if (AllCornersInView(t)) {
            --m_inViewCount;
        }
    }
    m_slot.Validate();
}

void MStlTrianglesInView::SetActive(bool active)
{
    if (active == m_active || !m_mesh)
        return;
    m_active = active;
    if (active) {
        Attach(m_mesh);
        Subscribe(STL_EVENT_TRIANGLE_ADDED);
        Subscribe(STL_EVENT_TRIANGLE_REMOVED);
        // Refresh returns at once on a valid slot, so this forces a recount that takes in changes
        // missed while unsubscribed.
        m_slot.Invalidate();
        Refresh();
    } else {
        UnsubscribeAll();
    }
}

void MStlTrianglesInView::Refresh()
{
    if (!m_mesh || m_slot.IsValid())
        return;
    m_inViewCount = 0;
    m_mesh->ForEachTriangle([this](MStlTriangle* t) {
        t->attributes[1] = uint8_t(t->attributes[1] & ~STL_TRI_ATTR_BITS);
        if (AllCornersInView(t)) {
            ++m_inViewCount;
            t->attributes[1] = uint8_t(t->attributes[1] | 0x01);
        }
    });
    m_mesh->GetTracker(TrackTriangleKinds).MarkChanged();
    m_slot.Validate();
}
