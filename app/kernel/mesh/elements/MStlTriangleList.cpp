/*
 * Links and unlinks the triangle nodes of a list and, when the list is live, carries the changes
 * on to the corners' fans, the trackers and the observers. Additions link first and tell observers
 * afterwards; removals tell them first, while the triangle is still linked. Slots come from the
 * mesh's triangle store, so the mesh must outlive a list that still holds nodes.
 */
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElementStores.h"
#include "kernel/mesh/elements/MStlTriangleList.h"

// During destruction the call in RemoveAll reaches this class's ReleaseTriangle, so a derived list
// with its own version must empty itself in its own destructor.
MStlTriangleList::~MStlTriangleList()
{
    RemoveAll();
}

MStlTriangle* MStlTriangleList::NewTriangle()
{
    return m_mesh->GetElementStores().Triangles().TakeSlot();
}

void MStlTriangleList::ReleaseTriangle(MStlTriangle* t)
{
    m_mesh->GetElementStores().Triangles().ReturnSlot(t);
}

void MStlTriangleList::Append(MStlTriangle* t)
{
    LinkTail(t);
    if (!m_live)
        return;
    const bool keepFans = m_mesh->GetKeepFans();
    // With fans switched off only the number of triangles at each point is kept. Corners must be
    // set by now: null is not checked here.
    for (MStlPoint* p : t->points) {
        if (keepFans)
            m_mesh->AddToFan(p, t);
        else
            ++p->fanCount;
    }
    for (MStlPoint* p : t->points)
        p->flags |= STL_POINT_FAN_CHANGED;
    m_mesh->GetTracker(TrackGeometry).MarkChanged();
    m_mesh->GetTracker(TrackTopology).MarkChanged();
    if (m_item)
        m_item->GetTracker().MarkChanged();
    if (m_mesh->HasObservers(STL_EVENT_TRIANGLE_ADDED)) {
        MStlEventTriangle record{t};
        m_mesh->Notify(STL_EVENT_TRIANGLE_ADDED, &record);
    }
}

void MStlTriangleList::TellRemoval(MStlTriangle* t)
{
    m_mesh->GetTracker(TrackGeometry).MarkChanged();
    m_mesh->GetTracker(TrackTopology).MarkChanged();
    if (m_item)
        m_item->GetTracker().MarkChanged();
    // The triangle-colour data keeps its own tracker; it comes with the colour data.
    if (!t->IsVisible())
        m_mesh->GetTracker(TrackVisibility).MarkChanged();
    if (m_mesh->HasObservers(STL_EVENT_TRIANGLE_REMOVED)) {
        MStlEventTriangle record{t};
        m_mesh->Notify(STL_EVENT_TRIANGLE_REMOVED, &record);
    }
}

void MStlTriangleList::LiveRemoveSteps(MStlTriangle* t)
{
    // Comes first so that observers run before the triangle leaves its corners' fans.
    TellRemoval(t);
    // Corners may be null on a triangle from GrowRaw that never got any.
    for (MStlPoint* p : t->points)
        if (p)
            m_mesh->RemoveFromFan(p, t);
    for (MStlPoint* p : t->points)
        if (p)
            p->flags |= STL_POINT_FAN_CHANGED;
}

void MStlTriangleList::Unlink(MStlTriangle* t)
{
    m_nodes.Remove(MStlTriangleNode::FromValue(t));
    t->attributes[1] &= uint8_t(~STL_TRI_LIST_BITS);
    t->owner = nullptr;
}

void MStlTriangleList::Remove(MStlTriangle* t)
{
    if (m_live)
        LiveRemoveSteps(t);
    Unlink(t);
}

void MStlTriangleList::RemoveLeavingFans(MStlTriangle* t)
{
    if (m_live)
        TellRemoval(t);
    Unlink(t);
}

void MStlTriangleList::RemoveAll()
{
    while (m_nodes.head) {
        MStlTriangle* t = &m_nodes.head->value;
        if (m_live)
            LiveRemoveSteps(t);
        Unlink(t);
        ReleaseTriangle(t);
    }
}

void MStlTriangleList::ForgetAll()
{
    if (!m_nodes.head)
        return;
    // Neither the triangles' owner nor the points' fans are touched, and observers hear nothing.
    m_nodes.head = m_nodes.tail = m_nodes.current = nullptr;
    m_nodes.count = 0;
    if (!m_live)
        return;
    for (MStlChangeKind k : {TrackGeometry, TrackTopology, TrackVisibility})
        m_mesh->GetTracker(k).MarkChanged();
    if (m_item)
        m_item->GetTracker().MarkChanged();
}

void MStlTriangleList::Splice(MStlTriangle* t, MStlTriangle* position)
{
    MStlTriangleList* from = t->owner;
    // The triangle starts or stops counting in the fans here, so the full removal and addition
    // steps run instead of a move.
    if (from && from->m_live != m_live) {
        from->Remove(t);
        Append(t);
        return;
    }
    if (m_live) {
        m_mesh->GetTracker(TrackGeometry).MarkChanged();
        m_mesh->GetTracker(TrackTopology).MarkChanged();
        if (m_item)
            m_item->GetTracker().MarkChanged();
        if (m_mesh->HasObservers(STL_EVENT_TRIANGLE_MOVED)) {
            MStlEventTriangle record{t};
            m_mesh->Notify(STL_EVENT_TRIANGLE_MOVED, &record);
        }
    }
    // Before itself means where it is.
    if (position == t)
        position = t->Next();
    // In A, B, C, moving B before B has turned `position` into C by now, so unlinking B and
    // linking it before C restores the order.
    if (from)
        from->m_nodes.Remove(MStlTriangleNode::FromValue(t));
    m_nodes.LinkBefore(MStlTriangleNode::FromValue(t), position ? MStlTriangleNode::FromValue(position) : nullptr);
    t->attributes[1] &= uint8_t(~STL_TRI_LIST_BITS);
    t->owner = this;
}

void MStlTriangleList::GrowRaw(uint32_t n)
{
    // With 7 nodes and n = 10 three are added; a list already at n or above stays as it is.
    while (m_nodes.count < n)
        LinkTail(NewTriangle());
}

void MStlTriangleList::SetCorners(MStlTriangle* t, MStlPoint* a, MStlPoint* b, MStlPoint* c)
{
    t->points[0] = a;
    t->points[1] = b;
    t->points[2] = c;
    // Earlier corners are not taken out of their fans, so on a live list this is for a triangle
    // without corners, such as one from GrowRaw.
    if (m_live) {
        const bool keepFans = m_mesh->GetKeepFans();
        for (MStlPoint* p : t->points) {
            if (keepFans)
                m_mesh->AddToFan(p, t);
            else
                ++p->fanCount;
            p->flags |= STL_POINT_FAN_CHANGED;
        }
        m_mesh->GetTracker(TrackGeometry).MarkChanged();
        m_mesh->GetTracker(TrackTopology).MarkChanged();
        if (m_item)
            m_item->GetTracker().MarkChanged();
        if (m_mesh->HasObservers(STL_EVENT_TRIANGLE_ADDED)) {
            MStlEventTriangle record{t};
            m_mesh->Notify(STL_EVENT_TRIANGLE_ADDED, &record);
        }
    }
    t->CalculateNormal();
}
