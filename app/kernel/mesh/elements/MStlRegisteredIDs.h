#pragma once
// Registered identities of the mesh elements that carry no entry pointer of their own:
// points and triangles keep theirs in process-wide tables.
#include "kernel/mesh/tracking/MRegisteredID.h"
#include "kernel/mesh/elements/MStlElements.h"

using PointEntryTable = MElementEntryTable<MStlPoint>;
using TriangleEntryTable = MElementEntryTable<MStlTriangle>;

template <>
struct MRegisteredEntryAccess<MStlPoint> {
    static MRegisteredEntry<MStlPoint>* Get(const MStlPoint* p) { return PointEntryTable::Instance().Find(p); }
    static void Set(MStlPoint* p, MRegisteredEntry<MStlPoint>* e) { PointEntryTable::Instance().Set(p, e); }
};

template <>
struct MRegisteredEntryAccess<MStlTriangle> {
    static MRegisteredEntry<MStlTriangle>* Get(const MStlTriangle* t)
    {
        return TriangleEntryTable::Instance().Find(t);
    }
    static void Set(MStlTriangle* t, MRegisteredEntry<MStlTriangle>* e) { TriangleEntryTable::Instance().Set(t, e); }
};

using MStlPointHandle = MRegisteredHandle<MRegisteredID<MStlPoint>, MStlPoint>;
using MStlTriangleHandle = MRegisteredHandle<MRegisteredID<MStlTriangle>, MStlTriangle>;

// Called when a slot goes back to its store: the element's identity dies with it.
inline void ReleaseElementEntry(MStlPoint* p)
{
    if (!PointEntryTable::Instance().IsEmpty())
        ReleaseRegisteredEntry(p);
}
inline void ReleaseElementEntry(MStlTriangle* t)
{
    if (!TriangleEntryTable::Instance().IsEmpty())
        ReleaseRegisteredEntry(t);
}
