/*
 * Moves a mesh's geometry between linked standard elements, flat arrays in memory and files on
 * disk, so that one representation holds it at a time. MStlHybrid keeps the current state, runs
 * the conversions and sends edits and accessor calls to the storage in use, while
 * MStlCompactHybrid adds to the flat arrays the ranges that tell which surface, graph or contour a
 * run of records belongs to. Surface, graph and contour objects outlive their geometry, and their
 * addresses are the keys by which it finds its way back. Masks follow by index: each element takes
 * the mask index of its stored position before the masks are parked and again after it is
 * re-created. A conversion announces its begin, builds the target, announces the move, then frees
 * the source, so a failure before the move leaves the source in use.
 */
#include "kernel/mesh/storage/MStlHybrid.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlProgress.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/elements/MStlElementStores.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/mesh/features/MStlTriangleColors.h"

namespace {
// The borders whose contours travel with the geometry between the storage states (null
// entries for the ones the mesh does not have).
std::array<MStlSurfaceBorder*, 2> CarriedBorders(MStlBase& m)
{
    // The first entry is the address of a reference and so is never null; the callers still test
    // both, because the wireframe may be missing.
    return {&m.GetSurfaceList().GetBadEdges(), m.GetWireframe()};
}

// Curve items and the contours of curve sets anywhere in the feature tree: their points
// travel with the geometry too.
template <class F>
void VisitCarriedCurves(MStlFeature* f, F&& visit)
{
    // The null test ends the recursion and also serves the callers below, which hand over the
    // curve list and the graph feature without looking at them.
    if (!f)
        return;
    for (size_t i = 0, n = f->CurveSets().Count(); i < n; ++i)
        for (MStlSurfaceBorderContour* c = f->CurveSets().Get(i)->GetFirst(); c; c = c->next)
            visit(c);
    // Curve items are handed on as contours, so one visitor can clear, store or refill both kinds.
    for (size_t i = 0, n = f->Curves().Count(); i < n; ++i)
        visit(static_cast<MStlSurfaceBorderContour*>(f->Curves().Get(i)));
    for (size_t i = 0, n = f->Features().Count(); i < n; ++i)
        VisitCarriedCurves(f->Features().Get(i), visit);
}

// Starts from all three feature roots. Storing, releasing and loading must visit the same set: a
// curve that is cleared but was not stored first would lose its points.
template <class F>
void VisitCarriedCurves(MStlBase& m, F&& visit)
{
    VisitCarriedCurves(&m.GetSurfaceList(), visit);
    VisitCarriedCurves(m.GetCurveList(), visit);
    VisitCarriedCurves(m.GetGraphFeature(), visit);
}

// Every graph of the mesh: those a feature record put under the main or the curves
// feature, then the graph feature's.
template <class F>
void VisitAllGraphs(MStlBase& m, F&& f)
{
    // The same three roots as for the curves. The order decides how the edges are numbered when
    // they are stored, and mask indices follow that numbering.
    VisitStlGraphs(&m.GetSurfaceList(), f);
    VisitStlGraphs(m.GetCurveList(), f);
    VisitStlGraphs(m.GetGraphFeature(), f);
}

// Summed in 64 bits, since the result is added to the point and triangle counts as a progress
// total that could pass 32 bits.
uint64_t CountGraphEdgesOf(MStlBase& m)
{
    uint64_t n = 0;
    VisitAllGraphs(m, [&n](MStlGraph* g) { n += g->GetEdges().GetCount(); });
    return n;
}
} // namespace

// ---- compact hybrid ----

MStlCompactHybrid::MStlCompactHybrid(MStlBase* mesh) : m_mesh(mesh)
{
    // The base class keeps a pointer to the first of a run of trackers, one per kind, as its own
    // array shows. The mesh's trackers must therefore exist by now and lie side by side in the
    // order of the kinds.
    SetTrackers(&mesh->GetTracker(MStlChangeKind(0)));
    // The parked masks stand in for the mesh's point masks while there are no point objects, so
    // they have to grow along with the records.
    pointListeners.connect(
        [this](MStlCompact& c, unsigned int) { m_mesh->GetMasks().ParkedPoints().EnsureCount(c.GetPointCount()); });
}

MStlCompactHybrid::~MStlCompactHybrid()
{
    MStlCompact::Clear();
    DropRanges();
}

// Records and ranges go together: a range holds positions in the record arrays and would point at
// nothing, or at later records, if it stayed behind.
void MStlCompactHybrid::Clear()
{
    MStlCompact::Clear();
    DropRanges();
}

void MStlCompactHybrid::DropRanges()
{
    m_ranges.clear();
    m_rangeOf.clear();
    // This points into m_ranges, so it must not outlive the clear above. SIZE_MAX plays the same
    // part for the selections that are kept as an index.
    m_current = nullptr;
    m_currentIndex = SIZE_MAX;
    // Without their ranges the recorded indices are unreachable: free them too.
    m_contourIndices.clear();
    m_contourRanges.clear();
    m_contourRangeOf.clear();
    m_currentContour = SIZE_MAX;
    m_graphRanges.clear();
    m_graphRangeOf.clear();
    m_currentGraph = SIZE_MAX;
}

// Opens an empty range at the end of the index array. With five indices recorded the new range is
// {5, 0}, and three calls of AddContourIndex make it {5, 3}. Starting the same contour again maps
// it to the new range; the older indices remain but FindContour no longer leads to them.
void MStlCompactHybrid::StartContour(const MStlSurfaceBorderContour* c)
{
    m_contourRanges.push_back(MStlCompactContourRange{uint32_t(m_contourIndices.size()), 0});
    m_currentContour = m_contourRanges.size() - 1;
    m_contourRangeOf[c] = m_currentContour;
}

// Adds to the range started last. Ranges are contiguous because an index can only be appended at
// the end, so one contour has to be finished before the next is started. Without a started contour
// the index is dropped.
void MStlCompactHybrid::AddContourIndex(int32_t index)
{
    if (m_currentContour == SIZE_MAX)
        return;
    m_contourIndices.push_back(index);
    ++m_contourRanges[m_currentContour].count;
}

// The result points into a vector: it holds until the next StartContour, which may move the
// ranges, or until the ranges are dropped. Null means that nothing was recorded for the contour.
const MStlCompactContourRange* MStlCompactHybrid::FindContour(const MStlSurfaceBorderContour* c) const
{
    auto it = m_contourRangeOf.find(c);
    return it == m_contourRangeOf.end() ? nullptr : &m_contourRanges[it->second];
}

void MStlCompactHybrid::ComputeBorderContours(boost::shared_ptr<IProgressDelegate> progress)
{
    // Neighbours are found through point indices, so two triangles meeting at coinciding but
    // separate records would both look open there. Merging also puts the point records in a new
    // order, so indices taken before this call no longer hold.
    ShareVertices(std::move(progress));
    // Fans that were there before stay; those built just for this walk are freed at the end.
    const bool hadFans = HasFans();
    SetFans(true);
    // Flags left by an earlier walk would make bad edges look as if they had been taken already,
    // so all of them are wiped first.
    const uint32_t nt = GetTriangleCount();
    for (uint32_t t = 0; t < nt; ++t)
        GetTriangle(t).SetEdgeFlags(0);
    // Bit k stands for edge k, which runs from corner k to corner (k + 1) % 3.
    auto flag = [](MStlCompactTriangle& u, int k) { u.SetEdgeFlags(uint8_t(u.EdgeFlags() | (1u << k))); };
    MStlSurfaceBorder& border = m_mesh->GetSurfaceBorder(false);
    // Every edge is flagged once per visit at most, so a sound walk ends within the edge
    // count; a broken neighbourhood (several rims through one point) ends it there too.
    const uint64_t bound = uint64_t(nt) * 3 + 3;
    // The walk follows the bad edges until it comes back to one it has taken (its first): rings
    // that touch at a point are passed one after the other and parted afterwards, each bad edge
    // in one ring. Stopping at the first return to the start point instead would leave the
    // rings beyond it to a later walk that runs through the start again.
    std::vector<uint32_t> walk, path;
    std::unordered_map<uint32_t, size_t> onPath;
    // Closes the ring that begins at path[from]: its points become a contour and leave the path,
    // except the first. That one stays, both in the path and in the map, because the outer ring
    // still runs through it.
    auto emit = [&](size_t from) {
        MStlSurfaceBorderContour* contour = border.AddContour(nullptr);
        StartContour(contour);
        for (size_t i = from; i < path.size(); ++i) {
            AddContourIndex(int32_t(path[i]));
            if (i > from)
                onPath.erase(path[i]);
        }
        path.resize(from + 1);
    };
    for (uint32_t t = 0; t < nt; ++t) {
        for (int e = 0; e < 3; ++e) {
            // An edge starts a walk when no triangle lies across it and no earlier walk has
            // flagged it, so rings that were already found are not traced again.
            MStlCompactTriangle& first = GetTriangle(t);
            if ((first.EdgeFlags() & (1u << e)) || GetNeighbourAcrossEdge(first, e))
                continue;
            // `end` is the point the walk has reached. The first edge is put into the walk by
            // hand, and the search goes on with the next edge of the same triangle, which starts
            // at `end`.
            uint32_t end = first.corners[(e + 1) % 3];
            walk.assign({first.corners[e], end});
            flag(first, e);
            MStlCompactTriangle* u = &first;
            int k = (e + 1) % 3;
            // Each step looks at edge k of u, which starts at `end`. With a neighbour the walk
            // crosses over and turns around the point; without one the edge is bad and the walk
            // moves along it. A lone triangle 0, 1, 2 gives the walk 0, 1, 2, 0 and stops when
            // edge 0 turns up a second time.
            for (uint64_t steps = 0; steps < bound; ++steps) {
                // Read before the flag is set, since afterwards a first visit could not be told
                // from a second one.
                const bool taken = u->EdgeFlags() & (1u << k);
                flag(*u, k);
                const MStlCompactTriangle* n = GetNeighbourAcrossEdge(*u, k);
                if (n) {
                    // The neighbour is one of this object's own records, which are not const here;
                    // the cast only undoes the const of the lookup's return type.
                    MStlCompactTriangle& next = const_cast<MStlCompactTriangle&>(*n);
                    const uint32_t other = u->corners[(k + 1) % 3];
                    int at = 0;
                    while (at < 3 && next.corners[at] != end)
                        ++at;
                    // The neighbour does not contain the point the walk is turning around, so
                    // there is no edge to go on with.
                    if (at == 3)
                        break;
                    // In the neighbour the shared edge runs from `other` to `end`.
                    const int back = (at + 2) % 3;
                    // Two triangles with the same orientation run along their shared edge in
                    // opposite directions. When the neighbour is turned the other way, the edge
                    // before `end` is a different one, perhaps a bad edge, and flagging it would
                    // hide it from later walks.
                    if (next.corners[back] == other)
                        flag(next, back);
                    u = &next;
                    k = at;
                    continue;
                }
                // Only a bad edge that was taken before ends the walk. Inner edges may be passed
                // again, because the walk can turn around the same point more than once.
                if (taken)
                    break;
                // The bad edge leads to this point, and the next candidate is the edge of the same
                // triangle that starts there.
                const uint32_t f = u->corners[(k + 1) % 3];
                walk.push_back(f);
                end = f;
                k = (k + 1) % 3;
            }
            // A ring ends wherever the walk comes back to a point it passed since that ring began.
            path.clear();
            onPath.clear();
            // Splits the walk into rings without repeated points. For 0, 1, 2, 3, 1, 4, 0 the
            // second 1 closes the ring 1, 2, 3 and leaves the path 0, 1; then 4 is added and the
            // final 0 closes 0, 1, 4.
            for (const uint32_t p : walk) {
                const auto seen = onPath.find(p);
                if (seen != onPath.end()) {
                    emit(seen->second);
                    continue;
                }
                onPath.emplace(p, path.size());
                path.push_back(p);
            }
            // An unclosed rest (a walk cut short in a broken neighbourhood) is kept when it
            // runs along more than one edge.
            if (path.size() > 2) {
                MStlSurfaceBorderContour* contour = border.AddContour(nullptr);
                StartContour(contour);
                for (const uint32_t p : path)
                    AddContourIndex(int32_t(p));
            }
        }
    }
    if (!hadFans)
        SetFans(false);
}

// Takes the list index of each contour point as its compact index, so it has to run while the
// indexing scope of CompressFromMesh is open. The contours are emptied but not deleted, because
// their addresses are the keys for the way back.
void MStlCompactHybrid::MoveContoursIn(MStlBase& m)
{
    auto moveIn = [this](MStlSurfaceBorderContour* c) {
        StartContour(c);
        MStlContourPoint* r = c->GetFirst();
        // The count ends the loop as well as the null link, so a chain that is linked into a
        // circle would still be passed once. A contour record without a point is stored as -1.
        for (int32_t i = 0; r && i < c->GetCount(); ++i, r = r->next)
            AddContourIndex(r->point ? int32_t(r->point->GetListIndex()) : -1);
        c->Clear();
    };
    for (MStlSurfaceBorder* border : CarriedBorders(m))
        for (MStlSurfaceBorderContour* c = border ? border->GetFirst() : nullptr; c; c = c->next)
            moveIn(c);
    VisitCarriedCurves(m, moveIn);
}

// pointOf maps a compact index to the re-created mesh point. Contours without a recorded range are
// left as they are. Negative or out-of-range indices are skipped, so a contour can come back with
// fewer records than were stored.
void MStlCompactHybrid::MoveContoursOut(MStlBase& m, const std::vector<MStlPoint*>& pointOf)
{
    auto moveOut = [&](MStlSurfaceBorderContour* c) {
        const MStlCompactContourRange* r = FindContour(c);
        if (!r)
            return;
        c->Clear();
        for (uint32_t i = 0; i < r->count; ++i) {
            const int32_t n = m_contourIndices[r->start + i];
            if (n >= 0 && size_t(n) < pointOf.size())
                c->AppendPoint(pointOf[size_t(n)]);
        }
    };
    for (MStlSurfaceBorder* border : CarriedBorders(m))
        for (MStlSurfaceBorderContour* c = border ? border->GetFirst() : nullptr; c; c = c->next)
            moveOut(c);
    VisitCarriedCurves(m, moveOut);
}

void MStlCompactHybrid::UpgradeEdges(MStlBase& m, const std::vector<MStlPoint*>& pointOf)
{
    const uint32_t ne = GetEdgeCount();
    // With no edge records there is nothing to create; only the lookup by graph is dropped, as at
    // the normal end.
    if (ne == 0) {
        m_graphRangeOf.clear();
        return;
    }
    // A graph may have been deleted since its range was recorded. Its address is only compared
    // with those of the existing graphs and is not followed unless it is among them.
    std::set<const MStlGraph*> live;
    VisitAllGraphs(m, [&live](MStlGraph* g) { live.insert(g); });
    MStlGraphFeature* feature = m.GetGraphFeature();
    if (!feature)
        return;
    // Enough pooled edges with dense indices first, so that every edge can take the mask
    // index of its compact position.
    feature->GetPool().Reserve(ne);
    MStlGraphEdgeMaskContainer& masks = m.GetMasks().GraphEdges();
    // Dense indices mean that each position up to the number of slots is held by some slot, and
    // MoveToIndex needs that to place an edge at its compact position. The table built next serves
    // those moves and is freed after them.
    masks.CompactIndices();
    masks.BuildIndexTable();
    const size_t np = pointOf.size();
    for (const MStlCompactGraphRange& r : m_graphRanges) {
        if (!r.item || !live.count(r.item))
            continue;
        // Added at the front one by one: from the last, so the list keeps its order.
        for (uint32_t k = r.count; k-- > 0;) {
            if (r.first + k >= ne)
                continue;
            // For a range with first 10 and count 3 the edges are added as 12, 11, 10, each with
            // its own position as mask index. Edges with an end outside the points, or with both
            // ends in one point, are left out without shifting the index of the others.
            const MStlCompactEdge& e = GetEdge(r.first + k);
            if (e.a >= np || e.b >= np || pointOf[e.a] == pointOf[e.b])
                continue;
            if (MStlGraphEdge* made = r.item->GetEdges().AddEdge(pointOf[e.a], pointOf[e.b]))
                masks.MoveToIndex(made, r.first + k);
        }
    }
    masks.FreeIndexTable();
    // Only the lookup goes, so SelectGraph now answers 0. The ranges themselves stay until Clear.
    m_graphRangeOf.clear();
}

// Opens an empty range at the current end of the triangles; triangles added from now on are
// counted into it. The surface is kept as an address and is not touched here.
void MStlCompactHybrid::BeginSurface(MStlSurface* s)
{
    m_ranges.push_back(MStlCompactRange{s, GetTriangleCount(), 0});
    // A surface begun twice has two ranges, and SelectSurface then finds the later one. Code that
    // needs all triangles goes through the ranges instead.
    m_rangeOf[s] = m_ranges.size() - 1;
    // Taken anew after each push_back, since the vector may have moved its elements.
    m_current = &m_ranges.back();
}

void MStlCompactHybrid::BeginGraph(MStlGraph* g)
{
    m_graphRanges.push_back(MStlCompactGraphRange{g, GetEdgeCount(), 0});
    m_currentGraph = m_graphRanges.size() - 1;
    m_graphRangeOf[g] = m_currentGraph;
}

// Counts the edge into the current graph range and then appends the record. Both must agree, since
// a range is nothing but a start and a count over the edge array.
uint32_t MStlCompactHybrid::AddEdge(uint32_t a, uint32_t b)
{
    m_mesh->GetMasks().ParkedGraphEdges().EnsureCount(GetEdgeCount() + 1);
    // SIZE_MAX, meaning no graph, also meets this test. The edges then go to the first graph of
    // the graph feature or, if there is none, to a range with a null key, which UpgradeEdges
    // passes over.
    if (m_currentGraph >= m_graphRanges.size()) {
        MStlGraphFeature* f = m_mesh->GetGraphFeature();
        BeginGraph(f && f->Graphs().Count() ? f->Graphs().Get(0) : nullptr);
    }
    ++m_graphRanges[m_currentGraph].count;
    return MStlCompact::AddEdge(a, b);
}

// Selects the range that the graph accessors read from and returns its length; an unknown graph
// selects nothing. AddEdge counts into the same selection while records are appended at the end,
// so call BeginGraph before adding edges after a selection.
uint32_t MStlCompactHybrid::SelectGraph(MStlGraph* g)
{
    auto it = m_graphRangeOf.find(g);
    if (it == m_graphRangeOf.end()) {
        m_currentGraph = SIZE_MAX;
        return 0;
    }
    m_currentGraph = it->second;
    return m_graphRanges[m_currentGraph].count;
}

// Selects the range that GetCurrentFirst refers to. For an unknown surface the result is 0 and the
// former selection stays, so the caller has to go by the count.
uint32_t MStlCompactHybrid::SelectSurface(MStlSurface* s)
{
    auto it = m_rangeOf.find(s);
    if (it == m_rangeOf.end())
        return 0;
    m_current = &m_ranges[it->second];
    return m_current->count;
}

// Runs before the base class appends the record, which is why the parked masks are brought to the
// count plus one. Triangles added with no surface begun fall into a range of the default surface,
// so they are not left outside the ranges.
void MStlCompactHybrid::CountIntoCurrent()
{
    m_mesh->GetMasks().ParkedTriangles().EnsureCount(GetTriangleCount() + 1);
    if (!m_current)
        BeginSurface(m_mesh->GetDefaultSurface());
    ++m_current->count;
}

// The same bookkeeping as for single triangles, done once for the whole batch. An empty batch
// returns first, so it does not open a range for the default surface.
void MStlCompactHybrid::AddTriangles(const uint32_t* abc, uint32_t n)
{
    if (n == 0)
        return;
    m_mesh->GetMasks().ParkedTriangles().EnsureCount(GetTriangleCount() + n);
    if (!m_current)
        BeginSurface(m_mesh->GetDefaultSurface());
    m_current->count += n;
    MStlCompact::AddTriangles(abc, n);
}

uint32_t MStlCompactHybrid::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    CountIntoCurrent();
    return MStlCompact::AddTriangle(a, b, c);
}

uint32_t MStlCompactHybrid::AddTriangle(uint32_t a, uint32_t b, uint32_t c, float nx, float ny, float nz)
{
    CountIntoCurrent();
    return MStlCompact::AddTriangle(a, b, c, nx, ny, nz);
}

std::wstring MStlCompactHybrid::GetName() const
{
    return m_mesh->GetName();
}

void MStlCompactHybrid::SetName(const std::wstring& name)
{
    m_mesh->SetName(name.c_str());
}

// Widens the mesh's box by the two corners of the compact box; it does not shrink it. Without
// points the compact box holds no real extent and is left out.
void MStlCompactHybrid::UpdateMeshBox()
{
    if (GetPointCount() == 0)
        return;
    int32_t mn[3], mx[3];
    GetBox(mn, mx);
    MStlBaseProperties& p = m_mesh->GetProperties();
    p.Widen(mn[0], mn[1], mn[2]);
    p.Widen(mx[0], mx[1], mx[2]);
}

// The base class has this as an empty hook. Points have moved but corners still name the same
// records, so geometry and points are marked and topology is not.
void MStlCompactHybrid::OnGeometryChanged()
{
    UpdateMeshBox();
    m_mesh->GetTracker(TrackGeometry).MarkChanged();
    m_mesh->GetTracker(TrackPoints).MarkChanged();
}

void MStlCompactHybrid::InvertTriangles()
{
    for (uint32_t t = 0, n = GetTriangleCount(); t < n; ++t) {
        MStlCompactTriangle& tri = GetTriangle(t);
        // Swapping two corners reverses the direction of the triangle: 4, 7, 9 becomes 7, 4, 9.
        // The normal is then computed again from the new order.
        std::swap(tri.corners[0], tri.corners[1]);
        tri.normal = PackCompactNormal(GetPoint(tri.corners[0]), GetPoint(tri.corners[1]), GetPoint(tri.corners[2])) |
                     (tri.normal & 0xFF000000u);
    }
    if (HasPointLookup()) {
        SetPointLookup(false);
        SetPointLookup(true);
    }
    m_mesh->GetTracker(TrackGeometry).MarkChanged();
    m_mesh->GetTracker(TrackTopology).MarkChanged();
}

// Counts each triangle edge with nothing across it, so a lone triangle gives 3. Unshared points
// are merged first, or each joint between triangles would count twice; that merge renumbers the
// points.
uint32_t MStlCompactHybrid::CountBorderEdges()
{
    if (!GetVerticesShared())
        ShareVertices();
    const bool hadFans = HasFans();
    SetFans(true);
    uint32_t count = 0;
    for (uint32_t t = 0, n = GetTriangleCount(); t < n; ++t)
        for (int e = 0; e < 3; ++e)
            if (!GetNeighbourAcrossEdge(GetTriangle(t), e))
                ++count;
    if (!hadFans)
        SetFans(false);
    return count;
}

// Points go first, because triangles, graph edges and contours name them by the index they receive
// here. The mesh itself keeps its elements: the caller frees them once the copy is complete, and
// until then a failure costs nothing.
void MStlCompactHybrid::CompressFromMesh(MStlBase& m, boost::shared_ptr<IProgressDelegate> delegate)
{
    MStlProgressSteps progress(std::move(delegate), "Compressing STL",
                               uint64_t(m.CountPoints()) + m.CountTriangles() + CountGraphEdgesOf(m));
    // The byte array is created only if some triangle carries a mark. It must be there before the
    // first triangle, since the surface loop writes a byte right after each append.
    bool marked = false;
    m.ForEachTriangle([&marked](MStlTriangle* t) { marked = marked || t->attributes[0] != 0; });
    if (marked)
        SetTriangleBytes(true);
    // Forgets the old extent, so that the box covers just the points added below.
    ResetBox();
    MStlIndexing& ix = m.GetIndexing();
    MStlIndexScope scope;
    // Inside this scope a point's list index can hold its compact index, which is how triangles,
    // edges and contours find their records. The scope is ended on the error path too.
    ix.BeginStlPointIndexingScope(scope);
    MStlBaseMasks& masks = m.GetMasks();
    // Dense indices first, so that every compact position is held by some slot.
    masks.Triangles().CompactIndices();
    masks.Points().CompactIndices();
    masks.GraphEdges().CompactIndices();
    masks.Triangles().BuildIndexTable();
    masks.Points().BuildIndexTable();
    masks.GraphEdges().BuildIndexTable();
    try {
        Points().reserve(size_t(m.CountPoints()));
        Triangles().reserve(m.CountTriangles());
        for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next()) {
            // The caller has switched the point lookup on, so coinciding mesh points can get one
            // record and the same n.
            const uint32_t n = AddCompactPoint(p->x, p->y, p->z).index;
            p->SetListIndex(n);
            masks.Points().MoveToIndex(p, n);
            progress.Step();
        }
        Array<uint8_t>* bytes = GetTriangleBytes();
        m.GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
            BeginSurface(s);
            for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next()) {
                uint32_t c[3];
                for (int k = 0; k < 3; ++k)
                    c[k] = uint32_t(t->points[k]->GetListIndex());
                // The mesh's own normals are passed on rather than computed again from the rounded
                // corners. The returned position also becomes the mask index and the place of the
                // mark.
                const uint32_t n = AddTriangle(c[0], c[1], c[2], t->normal[0], t->normal[1], t->normal[2]);
                masks.Triangles().MoveToIndex(t, n);
                if (bytes)
                    (*bytes)[n] = t->attributes[0];
                progress.Step();
            }
        });
        VisitAllGraphs(m, [&](MStlGraph* g) {
            BeginGraph(g);
            for (MStlGraphEdge* e = g->GetEdges().GetFirst(); e; e = e->Next()) {
                const uint32_t n = AddEdge(uint32_t(e->first->GetListIndex()), uint32_t(e->second->GetListIndex()));
                masks.GraphEdges().MoveToIndex(e, n);
                progress.Step();
            }
        });
    } catch (...) {
        // Tables and scope belong to the mesh, which stays in use after a failed conversion, so
        // they are released before the exception goes on.
        masks.Triangles().FreeIndexTable();
        masks.Points().FreeIndexTable();
        masks.GraphEdges().FreeIndexTable();
        ix.EndStlPointIndexing(scope);
        throw;
    }
    masks.Triangles().FreeIndexTable();
    masks.Points().FreeIndexTable();
    masks.GraphEdges().FreeIndexTable();
    // Set after the points are in, because AddCompactPoint withdraws the flag whenever it appends
    // without the lookup.
    SetVerticesShared(true);
    // Has to come before the scope ends, as it reads the list indices of the contour points.
    MoveContoursIn(m);
    ix.EndStlPointIndexing(scope);
}

namespace {

// Appends points in the given order with no events; re-sorts when they came unsorted.
template <class Get>
void AppendPoints(MStlBase& m, uint32_t n, Get get, std::vector<MStlPoint*>& out)
{
    MStlPointContainer& c = m.GetPointContainer();
    // There may be no comparator, depending on the container's mode; the order of the new points
    // is then not examined.
    const MStlPointCompare cmp = MStlPointContainer::ComparatorOf(c.GetMode());
    MStlBasePoints* owner = &m.GetPoints();
    out.resize(n);
    // Points already in the container have an unknown relation to the new ones, so a container
    // that is not empty is sorted again in any case.
    bool sorted = c.GetCount() == 0;
    MStlPoint* last = nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        MStlPoint key;
        get(i, key.x, key.y, key.z);
        if (last && cmp) {
            // One step back in the order is enough to ask for a sort at the end. A point equal to
            // the one before gets a rank one higher, so coinciding neighbours stay
            // distinguishable: ranks r, r + 1, r + 2 for three in a row.
            const int order = cmp(key, *last);
            if (order < 0)
                sorted = false;
            else if (order == 0)
                key.duplicateRank = uint16_t(last->duplicateRank + 1);
        }
        MStlPoint* p = &c.PushBack(key)->value;
        // Entries of `out` are used by the callers long after the sort below, so sorting may
        // relink the points but must not move them in memory.
        p->owner = owner;
        out[i] = last = p;
    }
    if (!sorted) {
        c.SetUnsorted();
        c.Resort(false);
    }
    // Point i takes mask index i whatever place the sort gave it. The parked masks are kept by
    // stored position and would otherwise come back on the wrong points.
    MStlPointMaskContainer& masks = m.GetMasks().Points();
    masks.BuildIndexTable();
    for (uint32_t i = 0; i < n; ++i)
        masks.MoveToIndex(out[i], i);
    masks.FreeIndexTable();
}

// The surfaces the mesh holds now: a recorded surface that has gone meanwhile is not used.
std::set<const MStlSurface*> LiveSurfaces(MStlBase& m)
{
    std::set<const MStlSurface*> live;
    m.GetSurfaceList().VisitSurfaces([&live](MStlSurface* s) { live.insert(s); });
    return live;
}

// Gives each re-created triangle the mask index of its stored position.
void MoveTrianglesToIndices(MStlBase& m, const std::vector<std::pair<MStlTriangle*, uint32_t>>& made)
{
    MStlTriangleMaskContainer& masks = m.GetMasks().Triangles();
    masks.BuildIndexTable();
    for (const auto& [t, n] : made)
        masks.MoveToIndex(t, n);
    masks.FreeIndexTable();
}

// The stored graph records back into the graphs that still exist, each edge with the mask
// index of its stored position; an edge whose ends are one point is dropped.
void LoadGraphsFromStore(MStlBase& m, MStlOnDiskStore& s, const std::vector<MStlPoint*>& pointOf)
{
    MStlGraphFeature* feature = m.GetGraphFeature();
    // Without a graph feature there is no pool for the edges to come from, so the stored edges are
    // not read.
    if (!feature || s.GetEdgeCount() == 0)
        return;
    std::set<const MStlGraph*> live;
    VisitAllGraphs(m, [&live](MStlGraph* g) { live.insert(g); });
    feature->GetPool().Reserve(s.GetEdgeCount());
    MStlGraphEdgeMaskContainer& masks = m.GetMasks().GraphEdges();
    masks.CompactIndices();
    masks.BuildIndexTable();
    constexpr uint32_t BATCH = 32768;
    std::vector<uint32_t> ab(size_t(BATCH) * 2);
    uint32_t stored = 0;
    const size_t np = pointOf.size();
    // Works on a copy of the list, so the selecting and reading calls to the store cannot disturb
    // the loop. Keys of graphs that have gone are used to select their group but are not followed.
    for (const MStlOnDiskStore::Group& g : std::vector<MStlOnDiskStore::Group>(s.GetGraphGroups())) {
        auto* graph = const_cast<MStlGraph*>(static_cast<const MStlGraph*>(g.key));
        // A negative answer from the store is taken as an empty group.
        const uint32_t count = uint32_t(std::max(0, s.SelectGraph(g.key)));
        const bool known = graph && live.count(graph);
        // Added at the front one by one: from the last, so the list keeps its order.
        for (uint32_t end = count; known && end > 0;) {
            // Batches are taken from the end. For 70000 edges they start at 37232, 4464 and 0, the
            // last one holding 4464 edges, and each batch is gone through backwards as well.
            const uint32_t k = std::min(BATCH, end), i = end - k;
            s.ReadGraphEdges(i, k, ab.data());
            for (uint32_t j = k; j-- > 0;) {
                const uint32_t a = ab[2 * j], b = ab[2 * j + 1];
                // An index beyond the points means that the file does not fit itself, so the load
                // stops instead of building a graph with edges missing.
                if (a >= np || b >= np)
                    throw MStlOnDiskError("point index outside the on-disk store");
                if (pointOf[a] == pointOf[b])
                    continue;
                if (MStlGraphEdge* e = graph->GetEdges().AddEdge(pointOf[a], pointOf[b]))
                    masks.MoveToIndex(e, stored + i + j);
            }
            end = i;
        }
        // Groups of vanished graphs and dropped edges count too, so the mask index of each later
        // edge is still its position in the store.
        stored += count;
    }
    masks.FreeIndexTable();
}

} // namespace

void MStlCompactHybrid::UpgradeToMesh(MStlBase& m, boost::shared_ptr<IProgressDelegate> delegate)
{
    // Mesh triangles are joined through the points they have in common, so separate records of one
    // position are merged before a mesh point is created.
    if (!GetVerticesShared())
        ShareVertices(delegate);
    const uint32_t nt = GetTriangleCount();
    m.PreallocateTriangles(nt);
    // Fans are not maintained while the triangles are added in bulk; this is switched back on as
    // the last step.
    m.SetKeepFans(false);
    std::vector<MStlPoint*> pointOf;
    {
        MStlProgressSteps progress(delegate, "Upgrading STL", GetPointCount());
        AppendPoints(
            m, GetPointCount(),
            [this, &progress](uint32_t i, int32_t& x, int32_t& y, int32_t& z) {
                const MStlCompactPoint& p = GetPoint(i);
                x = p.x;
                y = p.y;
                z = p.z;
                progress.Step();
            },
            pointOf);
    }
    MStlProgressSteps progress(std::move(delegate), "Upgrading STL", nt);
    // Side table: the surface of every compact triangle (unranged ones go to the default).
    std::vector<MStlSurface*> surfaceOf(nt, nullptr);
    const std::set<const MStlSurface*> live = LiveSurfaces(m);
    // Ranges are cut off at the triangle count, and a range whose surface no longer exists leaves
    // null entries, which go to the default surface below. If two ranges covered one triangle, the
    // later one would win.
    for (const MStlCompactRange& r : m_ranges)
        if (live.count(r.item))
            for (uint32_t k = 0; k < r.count && r.first + k < nt; ++k)
                surfaceOf[r.first + k] = r.item;
    MStlSurface* fallback = m.GetDefaultSurface();
    std::vector<std::pair<MStlTriangle*, uint32_t>> made;
    made.reserve(nt);
    Array<uint8_t>* bytes = GetTriangleBytes();
    const uint32_t np = GetPointCount();
    for (uint32_t n = 0; n < nt; ++n) {
        progress.Step();
        const MStlCompactTriangle& rec = GetTriangle(n);
        // Triangles with a corner outside the points, or with two corners in one point, are not
        // created. Their position n is still used up, so the others keep theirs.
        if (rec.corners[0] >= np || rec.corners[1] >= np || rec.corners[2] >= np)
            continue;
        MStlPoint* a = pointOf[rec.corners[0]];
        MStlPoint* b = pointOf[rec.corners[1]];
        MStlPoint* c = pointOf[rec.corners[2]];
        if (a == b || b == c || a == c)
            continue;
        // The mesh may refuse a triangle and return null; such a triangle gets no mark and no mask
        // index.
        MStlTriangle* t = m.AddTriangle(a, b, c, surfaceOf[n] ? surfaceOf[n] : fallback);
        if (!t)
            continue;
        if (bytes)
            t->attributes[0] = (*bytes)[n];
        made.emplace_back(t, n);
    }
    // All triangles exist by now, so their mask indices can be set in one go with a single index
    // table. Graph edges and contours follow, both using pointOf.
    MoveTrianglesToIndices(m, made);
    UpgradeEdges(m, pointOf);
    MoveContoursOut(m, pointOf);
    m_rangeOf.clear();
    m.SetKeepFans(true);
}

// ---- hybrid ----

namespace {

bool IsIdentity(const double m[12])
{
    // The first nine numbers are the 3x3 part row by row, the last three the translation. The
    // comparison is exact: a scale there and back that ends at 0.9999999 still counts as a
    // transformation.
    static const double id[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    return std::equal(m, m + 12, id);
}

// a := b applied after a (rows of the 3x3 part, then the translation).
void Append(double a[12], const double b[12])
{
    // The result is built aside, because each entry of `a` is read several times. With `a` a shift
    // by 10 in x and `b` a scale by 2, r[9] becomes 2 * 10 = 20, and 1 goes to 2 * 1 + 20 = 22,
    // the same as (1 + 10) * 2.
    double r[12];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = b[3 * i] * a[j] + b[3 * i + 1] * a[3 + j] + b[3 * i + 2] * a[6 + j];
        r[9 + i] = b[3 * i] * a[9] + b[3 * i + 1] * a[10] + b[3 * i + 2] * a[11] + b[9 + i];
    }
    std::copy(r, r + 12, a);
}

} // namespace

// Both storages exist for the whole life of the object and are merely empty when unused. The
// compact one takes the mesh's trackers in its constructor, so the mesh must have them ready
// before it creates this object.
MStlHybrid::MStlHybrid(MStlBase* mesh) : m_mesh(mesh)
{
    ResetTransformation();
    m_compact = std::make_unique<MStlCompactHybrid>(mesh);
    m_store = std::make_unique<MStlOnDiskStore>(mesh);
    Attach(mesh);
    for (int e : {STL_EVENT_DESTROYED, STL_EVENT_CLEARED, STL_EVENT_TRANSLATED, STL_EVENT_TRANSFORMED, STL_EVENT_SCALED,
                  STL_EVENT_NORMALS_INVERTED})
        Subscribe(e);
}

MStlHybrid::~MStlHybrid() = default;

void MStlHybrid::ResetTransformation()
{
    static const double id[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::copy(id, id + 12, m_toWorld);
}

bool MStlHybrid::HasTransformation() const
{
    return !IsIdentity(m_toWorld);
}

void MStlHybrid::ApplyTransformation(int32_t& x, int32_t& y, int32_t& z) const
{
    if (!HasTransformation())
        return;
    // All three coordinates are copied first, since x is overwritten while y and z still need its
    // old value. Results are cut to whole numbers, so each pass through a real transformation can
    // lose a fraction.
    const double p[3] = {double(x), double(y), double(z)};
    int32_t* out[3] = {&x, &y, &z};
    for (int i = 0; i < 3; ++i)
        TruncateToInt32(m_toWorld[3 * i] * p[0] + m_toWorld[3 * i + 1] * p[1] + m_toWorld[3 * i + 2] * p[2] +
                            m_toWorld[9 + i],
                        *out[i]);
}

void MStlHybrid::Notify(int event, void* data)
{
    switch (event) {
    case STL_EVENT_DESTROYED:
    case STL_EVENT_CLEARED:
        // Both storages are emptied whatever the state is, but the state itself stays. A mesh
        // cleared on disk is thus still on disk without files, which the loading paths check with
        // HasFiles.
        m_compact->Clear();
        m_store->Clear();
        m_marks.clear();
        ResetTransformation();
        break;
    case STL_EVENT_TRANSLATED: {
        const auto* r = static_cast<MStlEventTranslated*>(data);
        if (!r)
            break;
        // Compact records are moved at once. The files on disk are left alone: the movement is
        // added to m_toWorld and applied to each point as it is read. In the standard state there
        // is nothing to do here.
        if (m_state == MStlStorageState::Compact)
            m_compact->Translate(r->dx, r->dy, r->dz);
        else if (m_state == MStlStorageState::OnDisk) {
            const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, double(r->dx), double(r->dy), double(r->dz)};
            Append(m_toWorld, t);
        }
        break;
    }
    case STL_EVENT_SCALED: {
        const auto* r = static_cast<MStlEventScaled*>(data);
        if (!r || !r->factors || !r->centre)
            break;
        const float* f = r->factors;
        if (m_state == MStlStorageState::Compact)
            m_compact->Scale(f[0], f[1], f[2], r->centre);
        else if (m_state == MStlStorageState::OnDisk) {
            const double* dummy = nullptr;
            (void)dummy;
            // The offset centre - factor * centre keeps the centre in place. With centre 100 and
            // factor 2 it is -100, so 100 stays at 100 and 110 goes to 120.
            double s[12] = {f[0], 0, 0, 0, f[1], 0, 0, 0, f[2], 0, 0, 0};
            for (int i = 0; i < 3; ++i)
                s[9 + i] = double(r->centre[i]) - double(f[i]) * double(r->centre[i]);
            Append(m_toWorld, s);
            // An odd number of negative factors mirrors the mesh and turns its triangles inside
            // out. For -1, 1, 1 the product is negative and the store's flag is switched instead
            // of rewriting the corners.
            if (double(f[0]) * double(f[1]) * double(f[2]) < 0)
                m_store->inverted = !m_store->inverted;
        }
        break;
    }
    case STL_EVENT_TRANSFORMED: {
        const auto* r = static_cast<MStlEventTransformed*>(data);
        if (!r || !r->transform)
            break;
        if (m_state == MStlStorageState::Compact)
            m_compact->Transform(*r->transform);
        else if (m_state == MStlStorageState::OnDisk && !r->transform->IsIdentity()) {
            double m16[16];
            if (r->transform->GetMatrix(m16)) {
                // Row-major 4x4 with the translation in the last column.
                const double t[12] = {m16[0], m16[1], m16[2],  m16[4], m16[5], m16[6],
                                      m16[8], m16[9], m16[10], m16[3], m16[7], m16[11]};
                Append(m_toWorld, t);
            }
        }
        break;
    }
    case STL_EVENT_NORMALS_INVERTED:
        // The compact triangles are rewritten, while on disk one flag is switched, so two
        // inversions cancel out without touching the files.
        if (m_state == MStlStorageState::Compact)
            m_compact->InvertTriangles();
        else if (m_state == MStlStorageState::OnDisk)
            m_store->inverted = !m_store->inverted;
        break;
    default:
        break;
    }
}

// Relies on the codes from TRIANGLE_ADDED to TRIANGLE_MOVED being consecutive. The watch is on
// while the geometry is stored away and off in the standard state, so re-creating a mesh does not
// report each new triangle here.
void MStlHybrid::WatchEdits(bool on)
{
    for (int e = STL_EVENT_TRIANGLE_ADDED; e <= STL_EVENT_TRIANGLE_MOVED; ++e)
        if (on)
            Subscribe(e);
        else
            Unsubscribe(e);
}

void MStlHybrid::Send(int event, MStlStorageState from, MStlStorageState to)
{
    // The record lives on the stack, so a listener must copy what it wants to keep after the call.
    MStlEventStorage record{from, to};
    m_mesh->Notify(event, &record);
}

void MStlHybrid::SetStorageState(int state, boost::shared_ptr<IProgressDelegate> progress)
{
    MStlStorageState s;
    // A number that is no storage state changes nothing and raises no error.
    if (StlStorageStateFromInt(state, s))
        SetStorageState(s, std::move(progress));
}

void MStlHybrid::SetStorageState(MStlStorageState state, boost::shared_ptr<IProgressDelegate> progress)
{
    // Released on every path, a throwing conversion included.
    struct Release {
        boost::shared_ptr<IProgressDelegate>& held;
        boost::shared_ptr<IProgressDelegate> outer;
        ~Release() { held = std::move(outer); }
    } release{m_progress, m_progress};
    // The guard above took its copy of the former delegate before this assignment, so a call made
    // from inside another conversion gives the outer one its delegate back.
    m_progress = std::move(progress);
    switch (state) {
    case MStlStorageState::Standard:
        ConvertToStandard();
        break;
    case MStlStorageState::Compact:
        ConvertToCompact();
        break;
    case MStlStorageState::OnDisk:
        ConvertToOnDisk();
        break;
    }
}

void MStlHybrid::FreeStandardData(bool keepBadEdges)
{
    MStlBase& m = *m_mesh;
    // Masks are parked before the release, which resets the mask containers. A failed load calls
    // ReleaseStandardGeometry directly, so that masks of a half-built mesh do not replace the
    // parked ones.
    m.GetMasks().ParkMasks();
    ReleaseStandardGeometry(keepBadEdges);
}

void MStlHybrid::ReleaseStandardGeometry(bool keepBadEdges)
{
    MStlBase& m = *m_mesh;
    // Fans are not kept up while the triangles are being removed; the former setting comes back at
    // the end.
    const bool keepFans = m.GetKeepFans();
    m.SetKeepFans(false);
    m.GetSurfaceList().VisitSurfaces([](MStlSurface* s) {
        s->GetBorder().Clear();
        s->ClearTriangles();
    });
    for (MStlSurfaceBorder* border : CarriedBorders(m)) {
        if (!border)
            continue;
        // With keepBadEdges the contour objects stay and lose just their points, because the
        // storage knows them by address. Otherwise the contours go altogether.
        if (keepBadEdges) {
            for (MStlSurfaceBorderContour* c = border->GetFirst(); c; c = c->next)
                c->Clear();
        } else
            border->Clear();
    }
    // The curve items stay; their points are kept by the storage and come back with it.
    VisitCarriedCurves(m, [](MStlSurfaceBorderContour* c) { c->Clear(); });
    // Traced on request only: nothing of it is carried.
    m.GetMarkedTrianglesInfo().ReleaseContours();
    // Graph edges name the points that go now.
    VisitAllGraphs(m, [](MStlGraph* g) { g->GetEdges().Clear(); });
    // The points go after the triangles, contours and graph edges that refer to them; removed
    // earlier, they would leave those with dangling pointers while they are being cleared.
    m.GetPointContainer().RemoveAll();
    m.GetContourPoints().Clear();
    m.GetElementStores().Triangles().Clear();
    m.GetElementStores().Points().Clear();
    m.GetMasks().Triangles().Reset();
    m.GetMasks().Points().Reset();
    m.SetKeepFans(keepFans);
    for (MStlChangeKind k : {TrackGeometry, TrackTopology, TrackPoints})
        m.GetTracker(k).MarkChanged();
}

// `walk` is handed a function and calls it once per triangle. The position in m_marks serves later
// as the stored triangle index, so the walk must follow the order in which the triangles are
// stored.
void MStlHybrid::KeepMarks(const std::function<void(std::function<void(uint8_t)>)>& walk)
{
    m_marks.clear();
    bool any = false;
    walk([&](uint8_t b) {
        m_marks.push_back(b);
        any = any || b != 0;
    });
    // All zeros are the same as no marks. Swapping with a temporary gives the memory back, which
    // clear alone would not do.
    if (!any)
        std::vector<uint8_t>().swap(m_marks);
}

void MStlHybrid::ConvertToCompact()
{
    if (m_state == MStlStorageState::Compact)
        return;
    MStlBase& m = *m_mesh;
    if (m_state == MStlStorageState::Standard) {
        // While the arrays are being filled the compact mesh marks its own trackers, so the
        // copying does not look like a change of the mesh.
        m_compact->SetTrackers(m_compact->GetOwnTrackers());
        Send(STL_EVENT_STORAGE_BEGIN, MStlStorageState::Standard, MStlStorageState::Compact);
        try {
            m_compact->Clear();
            // The lookup merges coinciding points during the copy and is switched off as soon as
            // the copy is done.
            m_compact->SetPointLookup(true);
            m_compact->CompressFromMesh(m, m_progress);
            m_compact->SetPointLookup(false);
        } catch (...) {
            m_compact->Clear();
            m_compact->SetTrackers(&m.GetTracker(MStlChangeKind(0)));
            // An end event with the same state twice tells the listeners that the announced
            // conversion did not take place.
            Send(STL_EVENT_STORAGE_END, MStlStorageState::Standard, MStlStorageState::Standard);
            throw;
        }
        // Sent while the old elements and the new records both exist, the one moment at which a
        // listener can carry data from one to the other. The release must stay below it.
        Send(STL_EVENT_STORAGE_MOVED, MStlStorageState::Standard, MStlStorageState::Compact);
        m_compact->SetTrackers(&m.GetTracker(MStlChangeKind(0)));
        FreeStandardData(true);
        Send(STL_EVENT_STORAGE_END, MStlStorageState::Standard, MStlStorageState::Compact);
    } else {
        // Read before the load, because building the compact records can mark the trackers on
        // which the validity of the files depends.
        const bool wasValid = m_store->IsValid();
        Send(STL_EVENT_STORAGE_BEGIN, MStlStorageState::OnDisk, MStlStorageState::Compact);
        try {
            m_compact->Clear();
            // A mesh cleared while on disk has no files left: nothing to load.
            if (m_store->HasFiles()) {
                m_store->OpenForReading();
                LoadCompactFromStore();
                m_store->CloseFiles();
            }
        } catch (...) {
            m_compact->Clear();
            // A second failure while closing must not replace the one that is being reported.
            try {
                m_store->CloseFiles();
            } catch (...) {
            }
            Send(STL_EVENT_STORAGE_END, MStlStorageState::OnDisk, MStlStorageState::OnDisk);
            throw;
        }
        // The files still match only if they were valid and no movement was pending, since a
        // pending one is now worked into the compact points but not into the files. A valid store
        // spares the next conversion to disk the writing.
        if (wasValid && !HasTransformation())
            m_store->validSlot.Validate();
        else
            m_store->validSlot.Invalidate();
        // The points were transformed while loading; left in place, the matrix would be applied a
        // second time after a later conversion to disk.
        ResetTransformation();
        Send(STL_EVENT_STORAGE_MOVED, MStlStorageState::OnDisk, MStlStorageState::Compact);
        Send(STL_EVENT_STORAGE_END, MStlStorageState::OnDisk, MStlStorageState::Compact);
    }
    m_state = MStlStorageState::Compact;
    WatchEdits(true);
}

void MStlHybrid::ConvertToOnDisk()
{
    if (m_state == MStlStorageState::OnDisk)
        return;
    const MStlStorageState from = m_state;
    Send(STL_EVENT_STORAGE_BEGIN, from, MStlStorageState::OnDisk);
    // Valid files already hold this geometry, for instance after a conversion to compact and back
    // without edits. Writing is then skipped and only the marks are collected again.
    const bool write = !m_store->IsValid();
    try {
        if (write) {
            // Standard geometry counts as shared; compact records may not be, and the flag tells a
            // later load to the standard state to merge them first.
            m_store->OpenForWriting(from == MStlStorageState::Compact ? m_compact->GetVerticesShared() : true);
            if (from == MStlStorageState::Standard)
                WriteStoreFromStandard();
            else
                WriteStoreFromCompact();
            m_store->CloseFiles();
            m_store->validSlot.Validate();
        } else if (from == MStlStorageState::Standard) {
            KeepMarks([this](const std::function<void(uint8_t)>& put) {
                m_mesh->ForEachTriangle([&put](MStlTriangle* t) { put(t->attributes[0]); });
            });
        } else {
            KeepCompactMarks();
        }
    } catch (...) {
        try {
            // Files that were cut short are thrown away. The geometry is still in the state the
            // conversion came from, as nothing has been freed yet.
            m_store->Clear();
        } catch (...) {
        }
        Send(STL_EVENT_STORAGE_END, from, from);
        throw;
    }
    Send(STL_EVENT_STORAGE_MOVED, from, MStlStorageState::OnDisk);
    // Written stores hold the bad-edge contours' points; a reused one may not know the
    // contours of now, which are then found again later.
    if (from == MStlStorageState::Standard)
        FreeStandardData(write);
    else {
        m_compact->Clear();
        if (!write)
            for (MStlSurfaceBorder* border : CarriedBorders(*m_mesh))
                if (border)
                    border->Clear();
    }
    // Validated again, because freeing the source above marks trackers as changed and the files
    // would then count as out of date although the geometry is the same.
    m_store->validSlot.Validate();
    Send(STL_EVENT_STORAGE_END, from, MStlStorageState::OnDisk);
    m_state = MStlStorageState::OnDisk;
    WatchEdits(true);
}

// The compact bytes are in triangle order already, and without a byte array the old marks are
// dropped, so none from an earlier conversion are left over.
void MStlHybrid::KeepCompactMarks()
{
    MStlCompact::Array<uint8_t>* bytes = m_compact->GetTriangleBytes();
    if (!bytes) {
        std::vector<uint8_t>().swap(m_marks);
        return;
    }
    KeepMarks([bytes](const std::function<void(uint8_t)>& put) {
        for (size_t i = 0; i < bytes->size(); ++i)
            put((*bytes)[i]);
    });
}

void MStlHybrid::ConvertToStandard()
{
    if (m_state == MStlStorageState::Standard)
        return;
    // Stored points that were not merged go through the compact state, where UpgradeToMesh merges
    // them. This changes m_state, which is why `from` is read afterwards.
    if (m_state == MStlStorageState::OnDisk && !m_store->verticesShared)
        ConvertToCompact();
    WatchEdits(false);
    MStlBase& m = *m_mesh;
    const MStlStorageState from = m_state;
    const bool wasValid = m_store->IsValid();
    Send(STL_EVENT_STORAGE_BEGIN, from, MStlStorageState::Standard);
    try {
        if (from == MStlStorageState::Compact) {
            m_compact->UpgradeToMesh(m, m_progress);
        } else if (m_store->HasFiles()) {
            m_store->OpenForReading();
            LoadStandardFromStore();
            m_store->CloseFiles();
        }
    } catch (...) {
        // Nothing of the stored geometry is lost: drop what was re-created, stay where we were.
        ReleaseStandardGeometry();
        try {
            m_store->CloseFiles();
        } catch (...) {
        }
        WatchEdits(true);
        Send(STL_EVENT_STORAGE_END, from, from);
        throw;
    }
    if (from == MStlStorageState::OnDisk) {
        // A load that left out triangles makes the positions in the files differ from those in the
        // mesh, so the files cannot be used again even without a transformation.
        if (wasValid && !HasTransformation() && !m_loadDropped)
            m_store->validSlot.Validate();
        else
            m_store->validSlot.Invalidate();
        ResetTransformation();
    }
    Send(STL_EVENT_STORAGE_MOVED, from, MStlStorageState::Standard);
    // Comes after the load, when every re-created element has been given the mask index of its
    // stored position; restored earlier, the masks would meet other indices.
    m.GetMasks().RestoreMasks();
    m.GetColourTracker().MarkChanged();
    // The compact source is dropped only after the move event and the masks. The files of a store
    // are left in place, so that a valid one can be used again.
    if (from == MStlStorageState::Compact)
        m_compact->Clear();
    std::vector<uint8_t>().swap(m_marks);
    m_state = MStlStorageState::Standard;
    Send(STL_EVENT_STORAGE_END, from, MStlStorageState::Standard);
}

void MStlHybrid::WriteStoreFromStandard()
{
    MStlBase& m = *m_mesh;
    MStlBaseMasks& masks = m.GetMasks();
    // The parked masks are sized for all elements before the first one is written.
    masks.ParkedPoints().EnsureCount(uint32_t(m.CountPoints()));
    masks.ParkedTriangles().EnsureCount(m.CountTriangles());
    masks.ParkedGraphEdges().EnsureCount(uint32_t(CountGraphEdgesOf(m)));
    masks.Triangles().CompactIndices();
    masks.Points().CompactIndices();
    masks.GraphEdges().CompactIndices();
    masks.Triangles().BuildIndexTable();
    masks.Points().BuildIndexTable();
    masks.GraphEdges().BuildIndexTable();
    MStlIndexing& ix = m.GetIndexing();
    MStlIndexScope scope;
    // Shared by the normal and the error path, because the mesh stays in use if the writing fails.
    auto done = [&] {
        masks.Triangles().FreeIndexTable();
        masks.Points().FreeIndexTable();
        masks.GraphEdges().FreeIndexTable();
        ix.EndStlPointIndexing(scope);
    };
    MStlProgressSteps progress(m_progress, "", uint64_t(m.CountPoints()) + m.CountTriangles());
    try {
        for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next()) {
            masks.Points().MoveToIndex(p, m_store->WritePoint(p->x, p->y, p->z));
            progress.Step();
        }
        // List indices are not set by hand here as in CompressFromMesh. The scope's numbering has
        // to follow the container order, in which the points were just written.
        ix.BeginStlPointIndexingScope(scope);
        m.GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
            m_store->BeginSurface(s);
            for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next()) {
                const uint32_t n = m_store->WriteTriangle(uint32_t(t->points[0]->GetListIndex()),
                                                          uint32_t(t->points[1]->GetListIndex()),
                                                          uint32_t(t->points[2]->GetListIndex()));
                masks.Triangles().MoveToIndex(t, n);
                progress.Step();
            }
        });
        VisitAllGraphs(m, [&](MStlGraph* g) {
            m_store->BeginGraph(g);
            for (MStlGraphEdge* e = g->GetEdges().GetFirst(); e; e = e->Next()) {
                const uint32_t n =
                    m_store->WriteEdge(uint32_t(e->first->GetListIndex()), uint32_t(e->second->GetListIndex()));
                masks.GraphEdges().MoveToIndex(e, n);
            }
        });
        auto writeContour = [this](MStlSurfaceBorderContour* c) {
            // The contour's address is its key in the store. Missing points are written as -1, and
            // the count limits the loop as in MoveContoursIn.
            m_store->BeginContour(c);
            MStlContourPoint* r = c->GetFirst();
            for (int32_t i = 0; r && i < c->GetCount(); ++i, r = r->next)
                m_store->WriteContourIndex(r->point ? int32_t(r->point->GetListIndex()) : -1);
        };
        for (MStlSurfaceBorder* border : CarriedBorders(m))
            for (MStlSurfaceBorderContour* c = border ? border->GetFirst() : nullptr; c; c = c->next)
                writeContour(c);
        VisitCarriedCurves(m, writeContour);
        // Bytes are matched to triangles by position alone, so this walk has to pass the triangles
        // in the same order as the surface loop above.
        KeepMarks([&m](const std::function<void(uint8_t)>& put) {
            m.ForEachTriangle([&put](MStlTriangle* t) { put(t->attributes[0]); });
        });
        // Extra bytes are written last and only when some mark is set, so an unmarked mesh adds
        // nothing to the files.
        if (!m_marks.empty()) {
            m_store->BeginExtraBytes();
            for (uint8_t b : m_marks)
                m_store->WriteExtraByte(b);
        }
    } catch (...) {
        done();
        throw;
    }
    done();
}

void MStlHybrid::WriteStoreFromCompact()
{
    MStlCompactHybrid& c = *m_compact;
    MStlProgressSteps progress(m_progress, "", uint64_t(c.GetPointCount()) + c.GetTriangleCount());
    constexpr uint32_t BATCH = 65536;
    std::vector<int32_t> xyz(size_t(BATCH) * 3);
    for (uint32_t i = 0, n = c.GetPointCount(); i < n; i += BATCH) {
        // The last batch takes the rest: 150000 points go out as 65536, 65536 and 18928.
        const uint32_t k = std::min(BATCH, n - i);
        for (uint32_t j = 0; j < k; ++j) {
            const MStlCompactPoint& p = c.GetPoint(i + j);
            xyz[3 * j] = p.x;
            xyz[3 * j + 1] = p.y;
            xyz[3 * j + 2] = p.z;
        }
        m_store->WritePoints(xyz.data(), k);
        progress.Steps(k);
    }
    // Ranges follow one another in compact order, so stored index = compact index.
    std::vector<uint32_t> abc(size_t(BATCH) * 3);
    // Going by ranges covers triangles that were added without a surface too, since those were
    // counted into a range of the default surface.
    for (const MStlCompactRange& r : c.GetSurfaceRanges()) {
        m_store->BeginSurface(r.item);
        for (uint32_t i = 0; i < r.count; i += BATCH) {
            const uint32_t k = std::min(BATCH, r.count - i);
            for (uint32_t j = 0; j < k; ++j) {
                const MStlCompactTriangle& t = c.GetTriangle(r.first + i + j);
                std::copy(t.corners, t.corners + 3, &abc[3 * j]);
            }
            m_store->WriteTriangles(abc.data(), k);
            progress.Steps(k);
        }
    }
    for (const MStlCompactGraphRange& r : c.GetGraphRanges()) {
        m_store->BeginGraph(r.item);
        for (uint32_t i = 0; i < r.count && r.first + i < c.GetEdgeCount(); ++i) {
            const MStlCompactEdge& e = c.GetEdge(r.first + i);
            m_store->WriteEdge(e.a, e.b);
        }
    }
    auto writeContour = [&](MStlSurfaceBorderContour* contour) {
        // A contour with no recorded range is not written, and LoadContours treats it later as
        // unknown to the store.
        if (const MStlCompactContourRange* r = c.FindContour(contour)) {
            m_store->BeginContour(contour);
            for (uint32_t i = 0; i < r->count; ++i)
                m_store->WriteContourIndex(c.GetContourIndex(r->start + i));
        }
    };
    for (MStlSurfaceBorder* border : CarriedBorders(*m_mesh))
        for (MStlSurfaceBorderContour* contour = border ? border->GetFirst() : nullptr; contour;
             contour = contour->next)
            writeContour(contour);
    VisitCarriedCurves(*m_mesh, writeContour);
    KeepCompactMarks();
    if (!m_marks.empty()) {
        m_store->BeginExtraBytes();
        for (uint8_t b : m_marks)
            m_store->WriteExtraByte(b);
    }
}

void MStlHybrid::LoadStandardFromStore()
{
    MStlBase& m = *m_mesh;
    MStlOnDiskStore& s = *m_store;
    const uint32_t np = s.GetPointCount();
    MStlProgressSteps progress(m_progress, "", uint64_t(np) + s.GetTriangleCount());
    m.PreallocateTriangles(s.GetTriangleCount());
    m.SetKeepFans(false);
    std::vector<MStlPoint*> pointOf;
    // A pending transformation is applied while reading. It can change the sorting order of the
    // points, for example by mirroring an axis, and AppendPoints then sorts again while pointOf
    // keeps the stored numbering.
    AppendPoints(
        m, np,
        [this, &progress](uint32_t i, int32_t& x, int32_t& y, int32_t& z) {
            m_store->ReadPoint(i, x, y, z);
            ApplyTransformation(x, y, z);
            progress.Step();
        },
        pointOf);
    std::vector<std::pair<MStlTriangle*, uint32_t>> made;
    made.reserve(s.GetTriangleCount());
    // Counts all stored triangles, dropped ones included, so that marks and mask indices keep
    // their stored positions.
    uint32_t stored = 0;
    const std::vector<MStlOnDiskStore::Group> groups = s.GetSurfaceGroups();
    const std::set<const MStlSurface*> live = LiveSurfaces(m);
    for (const MStlOnDiskStore::Group& g : groups) {
        MStlSurface* surface = const_cast<MStlSurface*>(static_cast<const MStlSurface*>(g.key));
        if (!surface || !live.count(surface))
            surface = m.GetDefaultSurface();
        // Selection uses the stored key even if that surface has gone and its triangles now go to
        // the default surface; the substitute would select a different group.
        const int32_t count = s.SelectSurface(static_cast<const MStlSurface*>(g.key));
        for (int32_t i = 0; i < count; ++i, ++stored) {
            progress.Step();
            uint32_t a, b, c;
            s.ReadSurfaceTriangle(uint32_t(i), a, b, c);
            // An index outside the points stops the load, and the caller then removes what was
            // created so far.
            if (a >= np || b >= np || c >= np)
                throw MStlOnDiskError("point index outside the on-disk store");
            if (a == b || b == c || a == c || pointOf[a] == pointOf[b] || pointOf[b] == pointOf[c] ||
                pointOf[a] == pointOf[c])
                continue;
            if (MStlTriangle* t = m.AddTriangle(pointOf[a], pointOf[b], pointOf[c], surface))
                made.emplace_back(t, stored);
        }
    }
    // Marks kept in memory take precedence, and the bytes in the files are read only when none are
    // held. They are read into a local vector first, so a failed read leaves m_marks as it was.
    if (m_marks.empty() && s.RewindExtraBytes()) {
        std::vector<uint8_t> marks(s.GetTriangleCount());
        for (uint8_t& b : marks)
            b = s.ReadNextExtraByte();
        m_marks.swap(marks);
    }
    for (const auto& [t, n] : made)
        if (n < m_marks.size())
            t->attributes[0] = m_marks[n];
    // The triangles take their mask indices from the stored positions before graph edges and
    // contours are put back through pointOf.
    MoveTrianglesToIndices(m, made);
    LoadGraphsFromStore(m, s, pointOf);
    LoadContours([&pointOf](MStlSurfaceBorderContour* c, const std::vector<int32_t>& indices) {
        c->Clear();
        for (int32_t n : indices)
            if (n >= 0 && size_t(n) < pointOf.size())
                c->AppendPoint(pointOf[size_t(n)]);
    });
    m.SetKeepFans(true);
    // Dropped triangles shift the order: the store no longer matches the mesh one to one.
    m_loadDropped = made.size() != stored;
}

void MStlHybrid::LoadCompactFromStore()
{
    MStlOnDiskStore& s = *m_store;
    MStlCompactHybrid& c = *m_compact;
    const uint32_t np = s.GetPointCount();
    MStlProgressSteps progress(m_progress, "", uint64_t(np) + s.GetTriangleCount());
    constexpr uint32_t BATCH = 65536;
    std::vector<int32_t> xyz(size_t(BATCH) * 3);
    for (uint32_t i = 0; i < np; i += BATCH) {
        const uint32_t k = std::min(BATCH, np - i);
        s.ReadPoints(i, k, xyz.data());
        progress.Steps(k);
        for (uint32_t j = 0; j < k; ++j) {
            int32_t* p = &xyz[3 * j];
            ApplyTransformation(p[0], p[1], p[2]);
            // The store's corner indices are used unchanged below, so each point has to become a
            // record of its own at its stored position. The lookup must be off here: merging one
            // point would shift all those after it.
            c.AddCompactPoint(p[0], p[1], p[2]);
        }
    }
    // Set after the points, because appending without the lookup has just withdrawn the flag.
    c.SetVerticesShared(s.verticesShared);
    std::vector<uint32_t> abc(size_t(BATCH) * 3);
    const std::vector<MStlOnDiskStore::Group> groups = s.GetSurfaceGroups();
    for (const MStlOnDiskStore::Group& g : groups) {
        // The key may belong to a surface that has gone meanwhile. It is only recorded here, and
        // UpgradeToMesh compares it with the existing surfaces before using it.
        c.BeginSurface(const_cast<MStlSurface*>(static_cast<const MStlSurface*>(g.key)));
        const uint32_t count = uint32_t(std::max(0, s.SelectSurface(static_cast<const MStlSurface*>(g.key))));
        for (uint32_t i = 0; i < count; i += BATCH) {
            const uint32_t k = std::min(BATCH, count - i);
            s.ReadSurfaceTriangles(i, k, abc.data());
            progress.Steps(k);
            // The whole batch is checked before a triangle of it is added, since AddTriangles
            // expects indices inside the point range.
            for (size_t j = 0; j < size_t(k) * 3; ++j)
                if (abc[j] >= np)
                    throw MStlOnDiskError("point index outside the on-disk store");
            c.AddTriangles(abc.data(), k);
        }
    }
    std::vector<uint32_t> ab(size_t(BATCH) * 2);
    for (const MStlOnDiskStore::Group& g : std::vector<MStlOnDiskStore::Group>(s.GetGraphGroups())) {
        c.BeginGraph(const_cast<MStlGraph*>(static_cast<const MStlGraph*>(g.key)));
        const uint32_t count = uint32_t(std::max(0, s.SelectGraph(g.key)));
        for (uint32_t i = 0; i < count; i += BATCH) {
            const uint32_t k = std::min(BATCH, count - i);
            s.ReadGraphEdges(i, k, ab.data());
            for (uint32_t j = 0; j < k; ++j) {
                if (ab[2 * j] >= np || ab[2 * j + 1] >= np)
                    throw MStlOnDiskError("point index outside the on-disk store");
                c.AddEdge(ab[2 * j], ab[2 * j + 1]);
            }
        }
    }
    if (m_marks.empty() && s.RewindExtraBytes()) {
        std::vector<uint8_t> marks(s.GetTriangleCount());
        for (uint8_t& b : marks)
            b = s.ReadNextExtraByte();
        m_marks.swap(marks);
    }
    LoadContours([&c, np](MStlSurfaceBorderContour* contour, const std::vector<int32_t>& indices) {
        c.StartContour(contour);
        // Bad indices are kept as -1 instead of being left out, so the range has as many entries
        // as the stored contour.
        for (int32_t n : indices)
            c.AddContourIndex(n >= 0 && uint32_t(n) < np ? n : -1);
    });
    // The byte array is switched on once the triangles are in, then filled as far as both arrays
    // reach.
    if (!m_marks.empty()) {
        c.SetTriangleBytes(true);
        MStlCompact::Array<uint8_t>& bytes = *c.GetTriangleBytes();
        for (size_t i = 0; i < bytes.size() && i < m_marks.size(); ++i)
            bytes[i] = m_marks[i];
    }
}

void MStlHybrid::LoadContours(const std::function<void(MStlSurfaceBorderContour*, const std::vector<int32_t>&)>& put)
{
    // One buffer serves all contours, so `put` has to use up or copy the indices before it
    // returns.
    std::vector<int32_t> indices;
    for (MStlSurfaceBorder* border : CarriedBorders(*m_mesh)) {
        if (!border)
            continue;
        // A border is taken back as a whole or not at all: a single contour unknown to the store
        // clears it, since a border with some contours empty would look complete.
        bool known = true;
        for (MStlSurfaceBorderContour* c = border->GetFirst(); c && known; c = c->next)
            known = m_store->HasContour(c);
        if (!known) {
            // A contour the store does not know has no points to get back: start afresh.
            border->Clear();
            continue;
        }
        for (MStlSurfaceBorderContour* c = border->GetFirst(); c; c = c->next)
            if (m_store->ReadContour(c, indices))
                put(c, indices);
    }
    // A curve the store does not know stays empty.
    VisitCarriedCurves(*m_mesh, [&](MStlSurfaceBorderContour* c) {
        if (m_store->ReadContour(c, indices))
            put(c, indices);
    });
}

// Marks and transformation of the former content are dropped before the files are opened for new
// data. The points count as unshared, so a later conversion to the standard state merges them on
// the way.
void MStlHybrid::BeginStoreImport()
{
    std::vector<uint8_t>().swap(m_marks);
    ResetTransformation();
    m_store->OpenForWriting(false);
}

void MStlHybrid::EndStoreImport()
{
    m_store->CloseFiles();
    // An empty store has no real box, and widening by it would spoil the one of the mesh.
    if (m_store->GetPointCount() > 0) {
        int32_t mn[3], mx[3];
        m_store->GetBox(mn, mx);
        m_mesh->GetProperties().Widen(mn[0], mn[1], mn[2]);
        m_mesh->GetProperties().Widen(mx[0], mx[1], mx[2]);
    }
    m_mesh->GetTracker(TrackGeometry).MarkChanged();
    // Comes after the tracker is marked, so that the import's own change does not make the files
    // just written count as out of date.
    m_store->validSlot.Validate();
}

// ---- accessors ----

uint32_t MStlHybrid::GetPointCount()
{
    switch (m_state) {
    case MStlStorageState::Compact:
        return m_compact->GetPointCount();
    case MStlStorageState::OnDisk:
        return m_store->GetPointCount();
    default:
        return uint32_t(m_mesh->CountPoints());
    }
}

uint32_t MStlHybrid::GetTriangleCount()
{
    switch (m_state) {
    case MStlStorageState::Compact:
        return m_compact->GetTriangleCount();
    case MStlStorageState::OnDisk:
        return m_store->GetTriangleCount();
    default:
        return m_mesh->CountTriangles();
    }
}

bool MStlHybrid::GetPoint(uint32_t i, int32_t& x, int32_t& y, int32_t& z)
{
    // An index outside the compact points ends in false. On disk the index is passed to the store
    // as it is, and the point comes back with the pending transformation applied. The standard
    // state answers false.
    if (m_state == MStlStorageState::Compact && i < m_compact->GetPointCount()) {
        const MStlCompactPoint& p = m_compact->GetPoint(i);
        x = p.x;
        y = p.y;
        z = p.z;
        return true;
    }
    if (m_state == MStlStorageState::OnDisk) {
        m_store->ReadPoint(i, x, y, z);
        ApplyTransformation(x, y, z);
        return true;
    }
    return false;
}

// Besides counting, this selects the surface from which GetSurfaceTriangle reads, so it has to be
// called first for each surface. In the standard state the answer is 0, because the triangles are
// in the surface itself.
uint32_t MStlHybrid::GetSurfaceTriangleCount(MStlSurface* s)
{
    if (m_state == MStlStorageState::Compact)
        return m_compact->SelectSurface(s);
    if (m_state == MStlStorageState::OnDisk)
        return uint32_t(std::max(0, m_store->SelectSurface(s)));
    return 0;
}

bool MStlHybrid::GetSurfaceTriangle(uint32_t i, uint32_t& a, uint32_t& b, uint32_t& c)
{
    if (m_state == MStlStorageState::Compact) {
        // i counts from the start of the selected surface: with a range starting at 100, i = 5
        // reads triangle 105. The check below is against all triangles, so staying within the
        // surface is up to the caller.
        const uint32_t k = m_compact->GetCurrentFirst() + i;
        if (k >= m_compact->GetTriangleCount())
            return false;
        const MStlCompactTriangle& t = m_compact->GetTriangle(k);
        a = t.corners[0];
        b = t.corners[1];
        c = t.corners[2];
        return true;
    }
    if (m_state == MStlStorageState::OnDisk) {
        m_store->ReadSurfaceTriangle(i, a, b, c);
        return true;
    }
    return false;
}

// Selects the graph for GetGraphEdge in the same way as the surface call does for triangles.
uint32_t MStlHybrid::GetGraphEdgeCount(MStlGraph* g)
{
    if (m_state == MStlStorageState::Compact)
        return m_compact->SelectGraph(g);
    if (m_state == MStlStorageState::OnDisk)
        return uint32_t(std::max(0, m_store->SelectGraph(g)));
    return 0;
}

bool MStlHybrid::GetGraphEdge(uint32_t i, uint32_t& a, uint32_t& b)
{
    if (m_state == MStlStorageState::Compact) {
        const uint32_t k = m_compact->GetCurrentGraphFirst() + i;
        if (k >= m_compact->GetEdgeCount())
            return false;
        const MStlCompactEdge& e = m_compact->GetEdge(k);
        a = e.a;
        b = e.b;
        return true;
    }
    if (m_state == MStlStorageState::OnDisk) {
        uint32_t ab[2];
        m_store->ReadGraphEdges(i, 1, ab);
        a = ab[0];
        b = ab[1];
        return true;
    }
    return false;
}

void MStlHybrid::BeginGraph(MStlGraph* g)
{
    if (m_state == MStlStorageState::Compact)
        m_compact->BeginGraph(g);
    else if (m_state == MStlStorageState::OnDisk)
        m_store->BeginGraph(g);
}

void MStlHybrid::AddEdge(uint32_t a, uint32_t b)
{
    // Edge ends are checked against the points stored so far, so points have to be added before
    // the edges that use them.
    const uint32_t np = GetPointCount();
    if (m_state == MStlStorageState::Standard)
        return;
    if (a >= np || b >= np)
        throw std::out_of_range("graph edge end outside the points");
    if (m_state == MStlStorageState::Compact)
        m_compact->AddEdge(a, b);
    else {
        m_store->WriteEdge(a, b);
        // The write comes first, so the store's count already includes the new edge; the compact
        // variant sizes the masks before appending and adds one instead.
        m_mesh->GetMasks().ParkedGraphEdges().EnsureCount(m_store->GetEdgeCount());
    }
}

void MStlHybrid::ResetForLoading(bool verticesShared)
{
    if (m_state == MStlStorageState::Compact) {
        // With the lookup off, each added point gets the next index even if it coincides with
        // another, so the numbering of the incoming data holds for its triangles. Existing compact
        // records are not removed here.
        m_compact->SetPointLookup(false);
        m_compact->SetVerticesShared(verticesShared);
    } else if (m_state == MStlStorageState::OnDisk) {
        std::vector<uint8_t>().swap(m_marks);
        ResetTransformation();
        m_store->OpenForWriting(verticesShared);
    }
}

void MStlHybrid::ResetStoredBoundingBox()
{
    if (m_state == MStlStorageState::OnDisk)
        m_store->ResetBox();
}

void MStlHybrid::AddPoint(int32_t x, int32_t y, int32_t z)
{
    if (m_state == MStlStorageState::Compact)
        m_compact->AddCompactPoint(x, y, z);
    else if (m_state == MStlStorageState::OnDisk) {
        m_store->WritePoint(x, y, z);
        // Called after the write, so the count takes in the new point.
        m_mesh->GetMasks().ParkedPoints().EnsureCount(m_store->GetPointCount());
    }
}

void MStlHybrid::BeginSurface(MStlSurface* s)
{
    if (m_state == MStlStorageState::Compact)
        m_compact->BeginSurface(s);
    else if (m_state == MStlStorageState::OnDisk)
        m_store->BeginSurface(s);
}

void MStlHybrid::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    if (m_state == MStlStorageState::Compact) {
        const uint32_t n = m_compact->GetPointCount();
        // The records are used through these indices without a further check. On disk, the range
        // is tested when the files are loaded.
        if (a >= n || b >= n || c >= n)
            throw std::out_of_range("triangle corner outside the compact points");
        m_compact->AddTriangle(a, b, c);
    } else if (m_state == MStlStorageState::OnDisk) {
        m_store->WriteTriangle(a, b, c);
        m_mesh->GetMasks().ParkedTriangles().EnsureCount(m_store->GetTriangleCount());
    }
}

void MStlHybrid::PrepareCompact()
{
    if (m_state == MStlStorageState::Compact && !m_compact->GetVerticesShared())
        EnsureVerticesShared();
}

bool MStlHybrid::EnsureVerticesShared()
{
    // Compact points are merged on the spot, which puts them in a new order, so indices held by
    // the caller are no longer good. On disk nothing is merged: the answer only tells whether the
    // stored points are shared.
    if (m_state == MStlStorageState::Compact) {
        m_compact->ShareVertices();
        return true;
    }
    return m_state == MStlStorageState::OnDisk ? m_store->verticesShared : true;
}

void MStlHybrid::BeginColorValues()
{
    // A colour mask that is already there is kept, so a second call does not wipe the values set
    // so far.
    if (m_state != MStlStorageState::Standard && !m_mesh->GetTriangleColors().GetMask())
        m_mesh->GetTriangleColors().CreateMask();
}

void MStlHybrid::SetTriangleColor(uint32_t value, uint32_t index)
{
    if (m_state == MStlStorageState::Standard)
        return;
    auto* mask = m_mesh->GetTriangleColors().GetMask();
    if (!mask)
        return;
    // `index` is the stored position of the triangle. The masks are made long enough before the
    // value is set, since colours may come before the triangle they belong to.
    m_mesh->GetMasks().ParkedTriangles().EnsureCount(index + 1);
    mask->SetInfoAt(index, value);
}

bool MStlHybrid::HasColorValues()
{
    return m_state != MStlStorageState::Standard && m_mesh->GetTriangleColors().GetMask() != nullptr;
}

uint32_t MStlHybrid::GetSurfaceRecordCount()
{
    switch (m_state) {
    case MStlStorageState::Compact:
        return uint32_t(m_compact->GetSurfaceRanges().size());
    case MStlStorageState::OnDisk:
        return uint32_t(m_store->GetSurfaceGroups().size());
    default:
        return uint32_t(m_mesh->GetSurfaceList().CountSurfaces(true));
    }
}

void MStlHybrid::VisitPoints(const std::function<void(int32_t, int32_t, int32_t)>& f)
{
    if (m_state == MStlStorageState::Compact) {
        for (uint32_t i = 0, n = m_compact->GetPointCount(); i < n; ++i) {
            const MStlCompactPoint& p = m_compact->GetPoint(i);
            f(p.x, p.y, p.z);
        }
    } else if (m_state == MStlStorageState::OnDisk && m_store->GetPointCount() > 0) {
        // The files are opened just for this walk and closed on both ways out, also when `f`
        // throws. `f` must therefore not call something that opens or closes the store itself.
        m_store->OpenForReading();
        try {
            for (uint32_t i = 0, n = m_store->GetPointCount(); i < n; ++i) {
                int32_t x, y, z;
                m_store->ReadPoint(i, x, y, z);
                ApplyTransformation(x, y, z);
                f(x, y, z);
            }
        } catch (...) {
            m_store->CloseFiles();
            throw;
        }
        m_store->CloseFiles();
    }
}

void MStlHybrid::VisitTriangles(const std::function<void(const int32_t c[9])>& f)
{
    // Three corners with x, y, z each, in one buffer that is filled anew for each triangle; `f`
    // has to copy what it keeps.
    int32_t c[9];
    if (m_state == MStlStorageState::Compact) {
        for (uint32_t t = 0, n = m_compact->GetTriangleCount(); t < n; ++t) {
            const MStlCompactTriangle& tri = m_compact->GetTriangle(t);
            for (int k = 0; k < 3; ++k) {
                const MStlCompactPoint& p = m_compact->GetPoint(tri.corners[k]);
                c[3 * k] = p.x;
                c[3 * k + 1] = p.y;
                c[3 * k + 2] = p.z;
            }
            f(c);
        }
        return;
    }
    if (m_state != MStlStorageState::OnDisk || m_store->GetTriangleCount() == 0)
        return;
    // The points once into memory (12 bytes each), then the triangles surface by surface.
    std::vector<int32_t> xyz;
    xyz.reserve(size_t(m_store->GetPointCount()) * 3);
    // Goes through VisitPoints, so the coordinates already have the pending transformation
    // applied. It also closes the files again, which is why they are opened once more below.
    VisitPoints([&xyz](int32_t x, int32_t y, int32_t z) { xyz.insert(xyz.end(), {x, y, z}); });
    const uint32_t np = uint32_t(xyz.size() / 3);
    m_store->OpenForReading();
    try {
        for (const MStlOnDiskStore::Group& g : std::vector<MStlOnDiskStore::Group>(m_store->GetSurfaceGroups())) {
            const int32_t count = m_store->SelectSurface(static_cast<const MStlSurface*>(g.key));
            for (int32_t i = 0; i < count; ++i) {
                uint32_t v[3];
                m_store->ReadSurfaceTriangle(uint32_t(i), v[0], v[1], v[2]);
                // Checked before the corners are used as positions in the coordinate array, where
                // a bad index would read beyond its end.
                if (v[0] >= np || v[1] >= np || v[2] >= np)
                    throw MStlOnDiskError("point index outside the on-disk store");
                for (int k = 0; k < 3; ++k)
                    std::copy(&xyz[3 * size_t(v[k])], &xyz[3 * size_t(v[k])] + 3, &c[3 * k]);
                f(c);
            }
        }
    } catch (...) {
        m_store->CloseFiles();
        throw;
    }
    m_store->CloseFiles();
}

// ---- scopes ----

void EnterStlStorageState(MStlBase* mesh, int state, MStlStorageStateScope& scope)
{
    // Entering the state the mesh is in converts nothing; without a mesh nothing is entered.
    MStlStorageState s = mesh ? mesh->GetStorageState() : MStlStorageState::Standard;
    StlStorageStateFromInt(state, s);
    EnterStlStorageState(mesh, s, scope);
}

void EnterStlStorageState(MStlBase* mesh, MStlStorageState state, MStlStorageStateScope& scope)
{
    scope.mesh = mesh;
    if (!mesh)
        return;
    scope.previousState = mesh->GetHybrid().GetState();
    scope.requestedState = state;
    mesh->GetHybrid().SetStorageState(state);
    // Set only after the conversion has succeeded. If it throws, the scope has nothing to restore,
    // and the mesh is still in its former state.
    scope.active = true;
}

void RestoreStlStorageState(MStlStorageStateScope& scope)
{
    if (!scope.active)
        return;
    // Cleared before the conversion back, so a second call does nothing, even if this one throws.
    // The scope holds a plain pointer, so the mesh has to live until the restore is done.
    scope.active = false;
    MStlBase* mesh = scope.mesh;
    scope.mesh = nullptr;
    mesh->GetHybrid().SetStorageState(scope.previousState);
}

MStlStorageStateScope::MStlStorageStateScope(MStlBase* m, MStlStorageState state)
{
    EnterStlStorageState(m, state, *this);
}

MStlStorageStateScope::MStlStorageStateScope(MStlBase* m, int state)
{
    EnterStlStorageState(m, state, *this);
}

MStlStorageStateScope::~MStlStorageStateScope()
{
    // A caller that wants to hear of a failed conversion calls RestoreStlStorageState itself
    // beforehand; the call here then finds the scope inactive.
    try {
        RestoreStlStorageState(*this);
    } catch (...) {
        // A destructor cannot report; the mesh stays in the state it is in, intact.
    }
}
