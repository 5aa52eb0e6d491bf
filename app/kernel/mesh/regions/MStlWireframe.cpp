/*
 * Traces two kinds of contour on a mesh: the wireframe, made of open or sharply bent edges, and
 * the borders of marked areas. Both hand the tracer a test that tells whether a side is a contour
 * edge and which triangle, if any, continues across it. Results sit behind cache slots and the
 * Refresh methods rebuild them when outdated; the wireframe is also patched triangle by triangle
 * while m_inStep holds. The mesh owns the wireframe but keeps only plain pointers to the
 * marked-triangle infos.
 */
#include "kernel/mesh/regions/MStlWireframe.h"
#include <atomic>
#include <cmath>
#include <mutex>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlNeighbourCache.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlProgress.h"
#include "kernel/mesh/regions/MStlContourTrace.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/storage/MStlHybrid.h"

// ---- wireframe ----

namespace {
std::atomic<float> g_meshWireframeAngle{MStlDataWireFrame::DEFAULT_ANGLE};
} // namespace

float MeshWireframeAngle()
{
    return g_meshWireframeAngle.load(std::memory_order_relaxed);
}

void SetMeshWireframeAngle(float degrees)
{
    g_meshWireframeAngle.store(degrees, std::memory_order_relaxed);
}

// The shared angle is copied here; SetMeshWireframeAngle only stores the global and does not
// itself touch a wireframe already made.
MStlDataWireFrame::MStlDataWireFrame(MStlBase* mesh)
    : MStlSurfaceBorder(mesh, false, false), m_wireMesh(mesh), m_angle(MeshWireframeAngle())
{
    if (!mesh)
        return;
    GetCacheSlot().RegisterCacheSlot(&mesh->GetTracker(TrackTopology), L"Wireframe");
    // Besides insertions and removals, every change the contours cannot follow one by one.
    for (int e : {STL_EVENT_TRIANGLE_ADDED, STL_EVENT_TRIANGLE_REMOVED, STL_EVENT_CORNER_REPLACED,
                  STL_EVENT_TRIANGLE_INVERTED, STL_EVENT_CLEARED, STL_EVENT_STORAGE_BEGIN, STL_EVENT_POINT_MOVED,
                  STL_EVENT_POINT_REPLACED, STL_EVENT_NORMALS_INVERTED})
        Subscribe(e);
}

MStlDataWireFrame::~MStlDataWireFrame()
{
    m_progress.reset();
}

void MStlDataWireFrame::Reset()
{
    Clear();
    // Without this the next triangle event would patch contours that were just emptied.
    m_inStep = false;
}

namespace {

// An edge without a neighbour, or between normals further apart than the wireframe angle.
bool IsSharpBetween(const MStlTriangle* t, const MStlTriangle* neighbour, float cosine)
{
    if (!neighbour)
        return true;
    const float* a = t->normal;
    const float* b = neighbour->normal;
    const float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    // For unit normals the dot product is the cosine of the angle between them. A limit of 60
    // degrees gives 0.5: normals 90 degrees apart give 0 and are sharp, 30 degrees apart give
    // about 0.87 and are not. The negated test makes equality, and a NaN, count as sharp.
    return !(dot > cosine);
}

} // namespace

// The neighbour is handed out even when the edge is sharp. The cosine comes from the cache, where
// Calculate stores it.
bool MStlDataWireFrame::IsContourEdge(MStlTriangle* t, int e, MStlTriangle*& continuation)
{
    MStlNeighbourCache& cache = m_wireMesh->GetNeighbourCache();
    continuation = cache.FindNeighbour(t, e);
    return IsSharpBetween(t, continuation, cache.wireframeCosine);
}

void MStlDataWireFrame::Calculate()
{
    MStlBase* m = m_wireMesh;
    if (!m)
        return;
    MStlNeighbourCache& cache = m->GetNeighbourCache();
    if (cache.wireframeAngle != m_angle) {
        cache.wireframeAngle = m_angle;
        cache.wireframeCosine = float(std::cos(double(m_angle) * 3.141592653589793 / 180.0));
    }
    cache.Refresh();
    Clear();
    m_inStep = false;
    if (!m_enabled)
        return;
    MStlProgressSteps progress(m_progress, "Calculating wireframe ...", m->CountTriangles());
    const auto isContour = [this](MStlTriangle* t, int e, MStlTriangle*& n) { return IsContourEdge(t, e, n); };
    const auto step = [&progress] { progress.Step(); };
    if (cache.IsBuilt()) {
        TraceContours(*m, *this, isContour, step);
    } else {
        // Without stored answers the cache asks the fans each time, which any thread may
        // do: the edges are judged on all threads first.
        const float cosine = cache.wireframeCosine;
        // The test run on several threads holds its own copy of the cosine and bypasses the
        // neighbour cache; the trace itself still gets isContour.
        TraceContoursJudgedFirst(
            *m, *this, isContour,
            [cosine](const MStlTriangle* t, int e) {
                return IsSharpBetween(t, FindLonePartnerAcrossEdge(t, e), cosine);
            },
            step);
    }
    GetCacheSlot().Validate();
    m_inStep = true;
}

void MStlDataWireFrame::Refresh()
{
    if (!GetCacheSlot().IsValid())
        Calculate();
}

void MStlDataWireFrame::Notify(int event, void* data)
{
    switch (event) {
    case STL_EVENT_TRIANGLE_ADDED:
    case STL_EVENT_TRIANGLE_REMOVED:
        if (data && static_cast<MStlEventTriangle*>(data)->triangle)
            Update(static_cast<MStlEventTriangle*>(data)->triangle, event == STL_EVENT_TRIANGLE_ADDED);
        break;
    case STL_EVENT_POINT_MOVED:
        // Moved points turn the normals: sharpness is to be judged again.
        m_inStep = false;
        GetCacheSlot().Invalidate();
        break;
    case STL_EVENT_CORNER_REPLACED:
    case STL_EVENT_TRIANGLE_INVERTED:
    case STL_EVENT_CLEARED:
    case STL_EVENT_STORAGE_BEGIN:
    case STL_EVENT_POINT_REPLACED:
    case STL_EVENT_NORMALS_INVERTED:
        // These changes are not patched; with m_inStep clear, later additions and removals are
        // ignored until Calculate has traced anew.
        m_inStep = false;
        break;
    default:
        break;
    }
}

void MStlDataWireFrame::OnTriangleAdded(MStlTriangle* t)
{
    Update(t, true);
}

void MStlDataWireFrame::OnTriangleRemoving(MStlTriangle* t)
{
    Update(t, false);
}

void MStlDataWireFrame::Update(MStlTriangle* t, bool added)
{
    // Contours that already miss a change would be patched into something no Calculate
    // gives; they wait for the next one instead (the cache slot is not valid meanwhile).
    if (!m_inStep || !m_wireMesh)
        return;
    bool sharp[3];
    for (int k = 0; k < 3; ++k) {
        MStlTriangle* N;
        sharp[k] = IsContourEdge(t, k, N);
    }
    if (!PatchContours(t, sharp, added))
        m_inStep = false;
}

// ---- marked triangles ----

MStlMarkedTrianglesInfo::MStlMarkedTrianglesInfo(MStlBase* mesh, IStlMarkTriangles* marking)
    : m_marking(marking ? marking : &mesh->GetMarking()), m_mesh(mesh)
{
    // Each slot set watches both the marking and the topology, so a change to either outdates it.
    // With separate sets, the triangle list and the border can be rebuilt independently.
    m_infoSlots.AddSlot(&m_marking->GetTracker(), L"Marked Triangles Info");
    m_infoSlots.AddSlot(&mesh->GetTracker(TrackTopology), L"Marked Triangles Info");
    m_borderSlots.AddSlot(&m_marking->GetTracker(), L"Border of Marked Triangles");
    m_borderSlots.AddSlot(&mesh->GetTracker(TrackTopology), L"Border of Marked Triangles");
    m_border = std::make_unique<MStlSurfaceBorder>(mesh);
    mesh->AddMarkedTrianglesInfo(this);
}

MStlMarkedTrianglesInfo::~MStlMarkedTrianglesInfo()
{
    // Leaves the mesh's list first: the list holds a plain pointer, and ReleaseTracedContours
    // could otherwise reach an object being torn down.
    m_mesh->RemoveMarkedTrianglesInfo(this);
    m_border.reset();
    m_marked.Free();
    m_infoSlots.Clear();
    m_borderSlots.Clear();
}

void MStlMarkedTrianglesInfo::CollectMarkedTriangles()
{
    m_markedCount = 0;
    m_marked.clear();
    IStlMarkTriangles& marking = *m_marking;
    m_mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (marking.IsMarked(t)) {
            m_marked.push_back(t);
            ++m_markedCount;
        }
    });
    m_marked.FitBlocksToSize();
    m_infoSlots.ValidateAll();
}

void MStlMarkedTrianglesInfo::CalculateBorder()
{
    if (!m_border)
        return;
    // IsMarkedBorderEdge asks this cache about the sides of marked triangles, so it is brought up
    // to date before the trace starts.
    m_mesh->GetNeighbourCache().Refresh();
    m_border->Clear();
    TraceContours(
        *m_mesh, *m_border,
        [this](MStlTriangle* t, int e, MStlTriangle*& n) { return IsMarkedBorderEdge(*this, t, e, n); }, [] {});
    m_border->GetCacheSlot().Validate();
    m_borderSlots.ValidateAll();
}

void MStlMarkedTrianglesInfo::RefreshMarkedTriangles()
{
    if (!m_infoSlots.CheckEntriesUpToDate())
        CollectMarkedTriangles();
}

void MStlMarkedTrianglesInfo::RefreshBorder()
{
    if (!m_borderSlots.CheckEntriesUpToDate())
        CalculateBorder();
}

void MStlMarkedTrianglesInfo::ReleaseContours()
{
    if (m_border)
        m_border->Clear();
    m_markedCount = 0;
    m_marked.Free();
    m_infoSlots.InvalidateAll();
    m_borderSlots.InvalidateAll();
}

// A side of a marked triangle is a border unless a triangle with the same marks and the same
// visibility continues across it. Two marked neighbours can still have a border between them, as
// when one has marks 1 and the other marks 2, or one is hidden.
bool IsMarkedBorderEdge(MStlMarkedTrianglesInfo& info, MStlTriangle* t, int e, MStlTriangle*& continuation)
{
    continuation = nullptr;
    IStlMarkTriangles& marking = *info.GetMarking();
    if (!marking.IsMarked(t))
        return false;
    const uint8_t marks = marking.GetMarks(t);
    const bool visible = t->IsVisible();
    auto alike = [&](const MStlTriangle* x) { return marking.GetMarks(x) == marks && x->IsVisible() == visible; };
    MStlNeighbourCache& cache = info.GetMesh()->GetNeighbourCache();
    if (MStlTriangle* n = cache.FindNeighbour(t, e)) {
        // A single partner: the edge is manifold, no lists to consult.
        if (alike(n)) {
            continuation = n;
            return false;
        }
        return true;
    }
    MStlEdgeQuery& query = cache.GetQuery();
    std::lock_guard<std::recursive_mutex> guard(query.lock);
    const std::vector<MStlEdgeRecord>* lists[2] = {&query.forward, &query.backward};
    // No single partner, and at most one triangle in either direction, leaves nothing to pair: the
    // side is a border.
    if (lists[0]->size() < 2 && lists[1]->size() < 2)
        return true;
    // Non-manifold: pair t with the like triangle of the same rank on the other side.
    int b = -1;
    // s becomes the rank of t among the like triangles of its own list, t included, and b the
    // index of that list. If forward holds A, X, t and only A is like t, s is 2 and b is 0. The
    // count restarts for each list, so likes in forward do not raise a rank found in backward.
    size_t s = 0;
    for (int l = 0; l < 2 && b < 0; ++l) {
        s = 0;
        for (const MStlEdgeRecord& r : *lists[l]) {
            if (alike(r.triangle))
                ++s;
            if (r.triangle == t) {
                b = l;
                break;
            }
        }
    }
    if (b < 0 || s == 0)
        return true;
    for (const MStlEdgeRecord& r : *lists[1 - b]) {
        if (!alike(r.triangle))
            continue;
        // Counts down to the same rank: with s at 2 the first like triangle is passed over and the
        // second becomes the continuation. If there is only one, t stays unpaired and the side is
        // a border.
        if (--s == 0) {
            continuation = r.triangle;
            return false;
        }
    }
    return true;
}

// ---- the mesh's members ----

MStlDataWireFrame& MStlBase::EnsureWireframe()
{
    if (!m_wireframe)
        m_wireframe = std::make_unique<MStlDataWireFrame>(this);
    return *m_wireframe;
}

void MStlBase::ReleaseTracedContours()
{
    if (m_wireframe)
        m_wireframe->Reset();
    // Held through the loop so that no info can unregister while it is being emptied. The mutex is
    // not recursive, so ReleaseContours must not add or remove infos.
    std::lock_guard<std::mutex> lock(m_markedInfosLock);
    for (MStlMarkedTrianglesInfo* info : m_markedInfos)
        info->ReleaseContours();
}

void MStlBase::AddMarkedTrianglesInfo(MStlMarkedTrianglesInfo* info)
{
    std::lock_guard<std::mutex> lock(m_markedInfosLock);
    m_markedInfos.push_back(info);
}

void MStlBase::RemoveMarkedTrianglesInfo(MStlMarkedTrianglesInfo* info)
{
    std::lock_guard<std::mutex> lock(m_markedInfosLock);
    std::erase(m_markedInfos, info);
}

bool MStlHybrid::HasWireframe(bool refresh)
{
    MStlDataWireFrame* w = m_mesh->GetWireframe();
    if (!w)
        return false;
    // Outside the Standard state nothing is recalculated, and the answer is whether contours are
    // already there. In the Standard state an existing wireframe counts even when it holds no
    // contours.
    if (m_state != MStlStorageState::Standard)
        return w->GetCount() > 0;
    if (refresh)
        w->Refresh();
    return true;
}
