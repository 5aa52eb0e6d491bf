/*
 * Builds and removes temporary numberings of a mesh's points, triangles, surfaces and graph edges,
 * and walks the triangles surface by surface. Each table or numbering has a depth counter: the
 * first Begin does the work, nested ones only count, and the End that brings the counter back to
 * zero undoes it. Point numbering borrows the points' `owner` field, so the last End has to put
 * the owners back. Triangle and surface numbering follow an open table of their kind, so such a
 * table must be opened and filled first if the numbers are to match it.
 */
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/mesh/elements/MStlPointRuns.h"
#include "kernel/mesh/features/MStlGraph.h"

MStlIndexing::~MStlIndexing()
{
    FreeTable(m_surfaceTable);
    FreeTable(m_pointTable);
    FreeTable(m_triangleTable);
    FreeTable(m_graphEdgeTable);
    delete m_surfaceNumbers;
}

MStlIndexTable* MStlIndexing::NewTable(uint32_t entries)
{
    MStlIndexTable* t = new MStlIndexTable();
    // Rounds up to whole blocks: no entries reserve none, one entry reserves one block, BLOCK + 1
    // entries reserve two.
    t->Reserve((entries + MStlIndexTable::BLOCK - 1) / MStlIndexTable::BLOCK);
    return t;
}

void MStlIndexing::FreeTable(MStlIndexTable*& t)
{
    delete t;
    // The pointer is cleared because the numbering methods take a non-null table as an open one.
    t = nullptr;
}

// Tells whether this End is the last one. The scope is switched off first, so ending it twice
// counts once; a depth of 2 drops to 1 and gives false, a depth of 1 drops to 0 and gives true.
bool MStlIndexing::Ending(MStlIndexScope& scope, int32_t& depth)
{
    if (!scope.active)
        return false;
    scope.active = false;
    if (depth <= 0)
        return false;
    return --depth == 0;
}

bool MStlIndexing::BeginStlPointTable(bool fill)
{
    if (m_pointTableDepth == 0) {
        MStlPointContainer& points = m_mesh->GetPointContainer();
        try {
            m_pointTable = NewTable(uint32_t(points.GetCount()));
        } catch (const std::bad_alloc&) {
            // The depth has not been raised yet, so a failed Begin must not be matched by an End.
            return false;
        }
        // Without `fill` the table only has room reserved and the caller appends the points. A
        // nested Begin ignores `fill` and shares the table as it stands.
        if (fill)
            for (MStlPoint* p = points.GetHead(); p; p = p->Next())
                m_pointTable->Append(p);
    }
    ++m_pointTableDepth;
    return true;
}

void MStlIndexing::BeginStlTriangleTable(bool fill)
{
    if (m_triangleTableDepth == 0) {
        m_triangleTable = NewTable(m_mesh->CountTriangles());
        if (fill)
            m_mesh->ForEachTriangle([this](MStlTriangle* t) { m_triangleTable->Append(t); });
    }
    ++m_triangleTableDepth;
}

void MStlIndexing::BeginStlSurfaceTable()
{
    // Only room is reserved here; the entries are left to the caller.
    if (m_surfaceTableDepth == 0)
        m_surfaceTable = NewTable(uint32_t(m_mesh->GetSurfaceList().CountSurfaces(false)));
    ++m_surfaceTableDepth;
}

void MStlIndexing::BeginStlGraphEdgeTable()
{
    if (m_graphEdgeTableDepth == 0) {
        MStlFeature* graphs = m_mesh->GetGraphFeature();
        m_graphEdgeTable = NewTable(graphs ? uint32_t(graphs->CountGraphEdges()) : 0u);
    }
    ++m_graphEdgeTableDepth;
}

namespace {

// Calls visit(point, list position) for every point of the list; a long list is walked in
// stretches on all cores (a cache miss a point for one thread), each stretch numbering on
// from the counts before it.
template <class Visit>
void ForEachListPoint(const MStlPointContainer& points, Visit&& visit)
{
    // With runs of 5, 3 and 4 points `next` starts as 0, 5, 8, so each run numbers its points as a
    // single walk would. Each run has its own counter, but `visit` is called from several threads
    // at once and must touch nothing shared without protection. If the parallel walk reports
    // false, the whole list is walked again from 0.
    std::vector<MStlPointRun> runs = points.Runs(kPointRunSize);
    if (runs.size() > 1) {
        std::vector<uint32_t> next(runs.size(), 0);
        for (size_t r = 1; r < runs.size(); ++r)
            next[r] = next[r - 1] + uint32_t(runs[r - 1].count);
        if (WalkPointRuns(runs, [&next, &visit](size_t r, MStlPoint* p) { visit(p, next[r]++); }))
            return;
    }
    uint32_t k = 0;
    for (MStlPoint* p = points.GetHead(); p; p = p->Next())
        visit(p, k++);
}

} // namespace

void MStlIndexing::BeginStlPointIndexing()
{
    if (m_pointIndexingDepth == 0)
        ForEachListPoint(m_mesh->GetPointContainer(), [](MStlPoint* p, uint32_t k) { p->SetListIndex(k); });
    ++m_pointIndexingDepth;
}

void MStlIndexing::BeginStlPointIndexing(const std::function<void(const MStlPoint&, uint32_t)>& visit)
{
    const bool number = m_pointIndexingDepth == 0;
    ForEachListPoint(m_mesh->GetPointContainer(), [number, &visit](MStlPoint* p, uint32_t k) {
        // The visitor runs on nested calls too, while numbers are written only by the outermost
        // one. It comes before SetListIndex, so on the outermost call the point still has its
        // owner.
        visit(*p, k);
        if (number)
            p->SetListIndex(k);
    });
    ++m_pointIndexingDepth;
}

void MStlIndexing::BeginStlTriangleIndexing()
{
    if (m_triangleIndexingDepth == 0) {
        auto number = [](MStlTriangle* t, uint32_t i) {
            t->listIndex = i;
            t->attributes[1] = uint8_t((t->attributes[1] & ~STL_TRI_LIST_BITS) | STL_TRI_INDEXED);
        };
        // Numbers are table positions when a table is open. Null entries are skipped but keep
        // their position: a table of A, null, B numbers A 0 and B 2. Without a table the numbers
        // run on without gaps.
        if (m_triangleTable) {
            for (uint32_t i = 0, n = m_triangleTable->GetCount(); i < n; ++i)
                if (MStlTriangle* t = GetTableTriangle(i))
                    number(t, i);
        } else {
            uint32_t i = 0;
            m_mesh->ForEachTriangle([&](MStlTriangle* t) { number(t, i++); });
        }
    }
    ++m_triangleIndexingDepth;
}

void MStlIndexing::BeginStlSurfaceNumbering()
{
    if (m_surfaceNumberingDepth == 0) {
        m_surfaceNumbers = new MDataMask<MStlSurface, unsigned int>(&m_mesh->GetMasks(), 0u);
        if (!m_surfaceTable) {
            unsigned int i = 0;
            m_mesh->GetSurfaceList().VisitSurfaces([&](MStlSurface* s) { m_surfaceNumbers->SetInfo(*s, i++); });
        } else {
            for (uint32_t i = 0, n = m_surfaceTable->GetCount(); i < n; ++i)
                if (MStlSurface* s = GetTableSurface(i))
                    m_surfaceNumbers->SetInfo(*s, i);
        }
    }
    ++m_surfaceNumberingDepth;
}

void MStlIndexing::BeginStlSurfaceTableScope(MStlIndexScope& scope)
{
    if (scope.active)
        return;
    scope.mesh = m_mesh;
    BeginStlSurfaceTable();
    // Set only after the Begin has succeeded; if that throws, the scope stays inactive and its End
    // leaves the depth alone.
    scope.active = true;
}

void MStlIndexing::BeginStlPointIndexingScope(MStlIndexScope& scope)
{
    if (scope.active)
        return;
    scope.mesh = m_mesh;
    BeginStlPointIndexing();
    scope.active = true;
}

void MStlIndexing::EndStlPointTable(MStlIndexScope& scope)
{
    if (Ending(scope, m_pointTableDepth))
        FreeTable(m_pointTable);
}

void MStlIndexing::EndStlTriangleTable(MStlIndexScope& scope)
{
    if (Ending(scope, m_triangleTableDepth))
        FreeTable(m_triangleTable);
}

void MStlIndexing::EndStlSurfaceTable(MStlIndexScope& scope)
{
    if (Ending(scope, m_surfaceTableDepth))
        FreeTable(m_surfaceTable);
}

void MStlIndexing::EndStlGraphEdgeTable(MStlIndexScope& scope)
{
    if (Ending(scope, m_graphEdgeTableDepth))
        FreeTable(m_graphEdgeTable);
}

void MStlIndexing::EndStlPointIndexing(MStlIndexScope& scope)
{
    if (!Ending(scope, m_pointIndexingDepth))
        return;
    // The numbers have overwritten the owners, so every point in the list gets the mesh's point
    // list back; until then GetMesh gives null for them.
    MStlBasePoints* owner = &m_mesh->GetPoints();
    ForEachListPoint(m_mesh->GetPointContainer(), [owner](MStlPoint* p, uint32_t) {
        p->flags &= uint8_t(~STL_POINT_LIST_BITS);
        p->owner = owner;
    });
}

void MStlIndexing::EndStlTriangleIndexing(MStlIndexScope& scope)
{
    if (Ending(scope, m_triangleIndexingDepth))
        RestoreStlTriangleOwners();
}

void MStlIndexing::EndStlSurfaceNumbering(MStlIndexScope& scope)
{
    if (Ending(scope, m_surfaceNumberingDepth)) {
        delete m_surfaceNumbers;
        m_surfaceNumbers = nullptr;
    }
}

uint32_t MStlIndexing::GetSurfaceNumber(const MStlSurface& s) const
{
    // 0 is also the number of the first surface, so the result tells surfaces apart only while
    // numbering is active.
    return m_surfaceNumbers ? m_surfaceNumbers->GetInfo(s) : 0u;
}

void MStlIndexing::RestoreStlTriangleOwners()
{
    // Each triangle's owner is set afresh from the list that holds it now, which also covers
    // triangles that changed lists while indexed.
    m_mesh->GetSurfaceList().VisitSurfaces([](MStlSurface* s) {
        MStlTriangleList* list = &s->GetTriangles();
        for (MStlTriangle* t = list->GetHead(); t; t = t->Next()) {
            t->attributes[1] &= uint8_t(~STL_TRI_LIST_BITS);
            t->owner = list;
        }
    });
}

// The surfaces are collected once at the start: later additions are not visited, and a collected
// surface must stay alive until the cursor has passed it. A null `triangle` marks the end.
void MStlSurfaceTriangleCursor::BeginSurfaceTriangles(MStlBase& mesh)
{
    m_surfaces.clear();
    mesh.GetSurfaceList().VisitSurfaces([this](MStlSurface* s) { m_surfaces.push_back(s); });
    m_position = 0;
    triangle = nullptr;
    list = nullptr;
    SkipToNextSurfaceTriangle();
}

void MStlSurfaceTriangleCursor::EndSurfaceTriangles(MStlBase& mesh)
{
    m_surfaces.clear();
    m_position = size_t(mesh.GetSurfaceList().CountSurfaces(true));
    triangle = nullptr;
    list = nullptr;
}

void MStlSurfaceTriangleCursor::SkipToNextSurfaceTriangle()
{
    triangle = nullptr;
    // `m_position` is already the surface after the current one. With surfaces of 2, 0 and 3
    // triangles, the call after the second triangle passes over the empty surface and stops at the
    // third, leaving `m_position` at 3.
    while (m_position < m_surfaces.size()) {
        MStlSurface* s = m_surfaces[m_position++];
        list = &s->GetTriangles();
        triangle = list->GetHead();
        if (triangle)
            return;
    }
    list = nullptr;
}

void MStlSurfaceTriangleCursor::NextSurfaceTriangle()
{
    if (!triangle)
        return;
    // The link is read from the current triangle, so it must still be in its list when the cursor
    // moves on.
    triangle = triangle->Next();
    if (!triangle)
        SkipToNextSurfaceTriangle();
}
