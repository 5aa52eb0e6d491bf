/*
 * Manages a surface's triangles and border, keeps contours in step with edits to mesh points, and
 * splits surfaces by angle. Contour records are listed with their mesh point, so merging points or
 * splitting an edge starts from the point's users and finds the records to change. Splitting
 * empties each surface into new ones, with GrowSurfaceByAngle filling one connected piece per
 * call. UpdateSurfaceBorders brings the borders up to date through their trackers.
 */
#include "kernel/mesh/features/MStlSurface.h"
#include <cmath>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"

MStlSurface::MStlSurface(MStlBase* mesh) : MStlFeatureItem(mesh), m_triangles(mesh), m_border(mesh, true, true)
{
    m_border.SetSurface(this);
    m_border.GetCacheSlot().RegisterCacheSlot(&m_tracker, L"Surface Border");
    m_triangles.SetItem(this);
    m_triangles.SetLive(true);
    m_maskIndex = mesh->GetMasks().Surfaces().TakeIndex();
}

MStlSurface::~MStlSurface()
{
    m_mesh->GetMasks().Surfaces().ReleaseIndex(m_maskIndex);
    delete m_userData;
    m_userData = nullptr;
    ClearTriangles();
    ReleaseRegisteredEntry(this);
}

void MStlSurface::SetUserData(IStlSurfaceUserData* data, bool take)
{
    if (data == m_userData)
        return;
    // With take, the surface owns the data from here on and deletes it; otherwise it keeps a clone
    // and the caller's object stays the caller's.
    delete m_userData;
    m_userData = nullptr;
    if (take)
        m_userData = data;
    else if (data)
        m_userData = data->Clone(0);
}

void MStlSurface::ClearTriangles()
{
    while (MStlTriangle* t = m_triangles.GetHead()) {
        // The list item names the surface; a triangle parked in another list goes by
        // the mesh's removal.
        if (t->owner != &m_triangles) {
            m_mesh->RemoveTriangle(t);
            continue;
        }
        if (m_mesh->GetRemovalMode() == 1 && m_mesh->GetRemovedTriangles())
            m_mesh->GetRemovedTriangles()->Splice(t);
        else {
            m_triangles.Remove(t);
            m_triangles.ReleaseTriangle(t);
        }
    }
    m_border.Clear();
}

void MStlSurface::MarkTriangles()
{
    IStlMarkTriangles& marking = m_mesh->GetMarking();
    for (MStlTriangle* t = m_triangles.GetHead(); t; t = t->Next())
        marking.Mark(t);
}

MStlSurfaceList::MStlSurfaceList(MStlBase* mesh)
    : MStlFeature(mesh, true, true, false, false), m_badEdges(new MStlSurfaceBorderBadEdges(mesh))
{
}

MStlSurfaceList::~MStlSurfaceList()
{
    ClearSurfaces();
    ClearCurveSets();
    ClearFeatures();
    ClearCurves();
    ClearGraphs();
    m_badEdges->Clear();
}

void MStlSurfaceList::PointMerged(MStlPoint* from, MStlPoint* to, bool dropDegenerate)
{
    if (!from->users)
        return;
    if (!to->users)
        to->users = new MStlContourRefList();
    if (from->users == to->users)
        return;
    while (from->users && from->users->GetCount()) {
        MStlContourPoint* r = (*from->users)[0];
        MStlContourPoint* prev = r->prev;
        // A contour a, from, to, b would become a, to, to, b; with dropDegenerate the record at
        // from is removed, leaving a, to, b.
        if (dropDegenerate && ((r->next && r->next->point == to) || (prev && prev->point == to))) {
            r->contour->RemovePoint(r, true);
            continue;
        }
        r->DetachFromPoint();
        r->point = to;
        to->users->Add(r);
        // Moving r changes the stretch to its next and the one from prev, so neither cached
        // partner holds.
        r->partnerValid = false;
        if (prev)
            prev->partnerValid = false;
    }
    if (to->users && to->users->GetCount() == 0) {
        delete to->users;
        to->users = nullptr;
    }
}

void MStlSurfaceList::PointInsertedOnEdge(MStlPoint* point, MStlPoint* a, MStlPoint* b)
{
    if (!a->users || !b->users || point == a || point == b || a->users == b->users)
        return;
    std::vector<MStlContourPoint*> after;
    // A contour may run from a to b or from b to a, so both lists are searched. The records are
    // gathered before any insertion, since inserting changes the contours that the test reads.
    for (MStlPoint* x : {b, a}) {
        MStlPoint* y = x == a ? b : a;
        for (uint32_t i = 0; i < x->users->GetCount(); ++i) {
            MStlContourPoint* r = (*x->users)[i];
            if (r->next && r->next->point == y && !r->contour->IsLastPointOfOpenContour(r))
                after.push_back(r);
        }
    }
    for (MStlContourPoint* r : after)
        r->contour->InsertPointAfter(point, r);
}

void UpdateSurfaceBorders(MStlFeature* feature)
{
    feature->VisitSurfaces([](MStlSurface* s) {
        MCacheSlot& slot = s->GetBorder().GetCacheSlot();
        if (slot.GetTracker() && !slot.GetTracker()->IsClean())
            slot.GetTracker()->PropagateChangeToCaches();
        s->GetBorder().Calculate();
    });
}

void GrowSurfaceByAngle(MStlSurface* target, MStlSurface* source, double degrees)
{
    target->ClearTriangles();
    // The cosine falls as the angle grows: at 30 degrees c is about 0.866, so normals 20 degrees
    // apart (0.940) join and 40 apart (0.766) do not. Normals are taken to have length one.
    const float c = float(std::cos(degrees * 3.141592653589793 / 180));
    MStlTriangle* first = source->GetTriangles().GetHead();
    if (!first)
        return;
    MStlTriangleList& into = target->GetTriangles();
    MStlTriangleList* from = &source->GetTriangles();
    source->GetTracker().MarkChanged();
    into.Splice(first);
    std::vector<MStlTriangle*> stack;
    stack.push_back(first);
    while (!stack.empty()) {
        MStlTriangle* t = stack.back();
        stack.pop_back();
        for (int i = 0; i < 3; ++i) {
            MStlTriangle* n = nullptr;
            MStlTriangle* consistent = nullptr;
            if (CountEdgeNeighbours(t, i, n, false) != 1 || CountEdgeNeighbours(t, i, consistent, true) != 1)
                continue;
            // The owner doubles as the visited mark: a spliced triangle belongs to the target's
            // list and is not pushed again.
            if (n->owner != from)
                continue;
            // The comparison is with the triangle it was reached from, not with the first one, so
            // a gently curved face can stay in one piece through a large total turn.
            const float dot = float(double(n->normal[0]) * t->normal[0] + double(n->normal[1]) * t->normal[1] +
                                    double(n->normal[2]) * t->normal[2]);
            if (dot < c)
                continue;
            source->GetTracker().MarkChanged();
            into.Splice(n);
            stack.push_back(n);
        }
    }
}

void SplitSurfacesByAngle(MStlBase* mesh, double degrees)
{
    MStlSurfaceList& list = mesh->GetSurfaceList();
    std::vector<MStlSurface*> originals;
    for (size_t i = 0, n = list.GetCount(); i < n; ++i)
        originals.push_back(list.GetSurface(i));
    for (MStlSurface* s : originals) {
        // Each call takes at least the head triangle, so the loop ends. A cube of 12 triangles
        // split at 30 degrees gives six pieces of two.
        while (s->GetTriangles().GetCount()) {
            MStlSurface* piece = list.NewSurface(nullptr);
            piece->SetName(s->GetName());
            GrowSurfaceByAngle(piece, s, degrees);
        }
    }
    for (MStlSurface* s : originals) {
        if (s->GetTriangles().GetCount())
            continue;
        // Taken off the list before the delete, so that the list holds no dead pointer. Pointers
        // to the original surfaces are void after the split.
        list.Surfaces().Remove(s);
        delete s;
    }
    mesh->Update(0);
}
