/*
 * Queues the sharp triangles of a container and repairs them in order of size. Run makes one pass
 * that puts the triangles through Consider; WorkQueue then takes the first entry, tests it afresh
 * and hands it to Repair until the queue is empty or the progress is aborted. The queue and the
 * mask of queue positions must agree throughout: Consider and Dequeue keep them in step, and
 * QueueGuard does so when an edit removes a triangle. Both masks exist only while Run works, so
 * Consider and Dequeue need a run in progress.
 */
#include "kernel/repair/sharp/MSharpTriangleFilter.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>
#include "common/progress/ProgressReporter.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/textures/MStlTextureCornerPause.h"
#include "kernel/mesh/tracking/MStlCallback.h"

namespace {

MMPoint3d<double> PositionOf(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

double Dot(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

MMPoint3d<double> Cross(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

using DirectedEdge = std::pair<const MStlPoint*, const MStlPoint*>;

// True when every edge is used once each way.
bool EdgesPaired(std::vector<DirectedEdge>& edges)
{
    // Sorting puts equal directed edges side by side and lets the reverse be found by binary
    // search. An edge used twice the same way fails, and so does one whose reverse is absent; an
    // empty list passes.
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i < edges.size(); ++i) {
        if (i + 1 < edges.size() && edges[i] == edges[i + 1])
            return false;
        if (!std::binary_search(edges.begin(), edges.end(), DirectedEdge{edges[i].second, edges[i].first}))
            return false;
    }
    return true;
}

} // namespace

bool MergeKeepsClosed(const MStlPoint* target, const MStlPoint* p)
{
    if (!target || !p || target == p || !target->fanCount || !p->fanCount)
        return true;
    // Every triangle with an edge at either point is in one of the two fans.
    std::vector<const MStlTriangle*> around(target->fan, target->fan + target->fanCount);
    around.insert(around.end(), p->fan, p->fan + p->fanCount);
    // A triangle with both points as corners is in both fans. Without this step its edges would
    // count twice and a closed surface would look unpaired.
    std::sort(around.begin(), around.end());
    around.erase(std::unique(around.begin(), around.end()), around.end());
    std::vector<DirectedEdge> before, after;
    std::vector<std::array<const MStlPoint*, 3>> corners;
    for (const MStlTriangle* t : around) {
        const MStlPoint* moved[3];
        for (int k = 0; k < 3; ++k)
            moved[k] = t->points[k] == p ? target : t->points[k];
        // A triangle with both points as corners degenerates in the merge and adds nothing to the
        // state after it. The edges it shared with its neighbours must then pair up among the
        // triangles that remain.
        const bool collapses = moved[0] == moved[1] || moved[1] == moved[2] || moved[0] == moved[2];
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* a = t->points[k];
            const MStlPoint* b = t->points[(k + 1) % 3];
            if (a == p || b == p || a == target || b == target)
                before.emplace_back(a, b);
            if (!collapses && (moved[k] == target || moved[(k + 1) % 3] == target))
                after.emplace_back(moved[k], moved[(k + 1) % 3]);
        }
        if (!collapses) {
            std::array<const MStlPoint*, 3> key = {moved[0], moved[1], moved[2]};
            // Two triangles back to back on the same corners would pass the edge test, as their
            // edges run opposite ways. The sorted key ignores starting corner and orientation, so
            // the duplicate check finds them.
            std::sort(key.begin(), key.end());
            corners.push_back(key);
        }
    }
    // Where the surface is open already, a merge may be what closes it.
    if (!EdgesPaired(before))
        return true;
    std::sort(corners.begin(), corners.end());
    if (std::adjacent_find(corners.begin(), corners.end()) != corners.end())
        return false;
    return EdgesPaired(after);
}

MSharpTriangleClassification ClassifySharpTriangle(const MMPoint3d<double> p[3], double d)
{
    MSharpTriangleClassification c;
    MMPoint3d<double> e[3];
    double length[3];
    double smallest = 619925120.0;
    for (int k = 0; k < 3; ++k) {
        const MMPoint3d<double>& a = p[k];
        const MMPoint3d<double>& b = p[(k + 1) % 3];
        e[k] = {b.x - a.x, b.y - a.y, b.z - a.z};
        length[k] = std::sqrt(Dot(e[k], e[k]));
        if (length[k] < d) {
            c.shortFlags[k] = true;
            ++c.shortCount;
            c.shortEdge = k;
        }
        smallest = std::min(smallest, length[k]);
        // A shorter edge keeps its raw, near-zero vector, so nothing is divided by zero and the
        // cosines at its two ends come out near 0.
        if (length[k] >= 1.4901161193847656e-08)
            e[k] = {e[k].x / length[k], e[k].y / length[k], e[k].z / length[k]};
    }
    c.size = float(smallest);
    // Edge k+2 runs into corner k and edge k runs out of it, hence the minus sign: a right angle
    // gives 0, an angle of 120 degrees gives -0.5.
    for (int k = 0; k < 3; ++k) {
        // Compared as stored, so that equal angles stay equal and the first one wins.
        const float cosine = float(-Dot(e[(k + 2) % 3], e[k]));
        if (c.apexCosine > cosine) {
            c.apexCosine = cosine;
            c.apex = k;
        }
    }
    // Exactly two short edges match neither of the first two cases and are left to the cap test.
    // With d = 1, sides 0.6, 0.6 and 1.1 have an obtuse apex about 0.24 high and become a cap,
    // while 0.9, 0.9 and 1.0 have no obtuse angle and stay SHARP_NONE.
    if (c.shortCount == 3) {
        c.kind = SHARP_TINY;
    } else if (c.shortCount == 1) {
        c.kind = SHARP_SHORT_EDGE;
    } else if (c.apexCosine < 0.0f) {
        const int a = c.apex;
        const MMPoint3d<double>& pa = p[a];
        const MMPoint3d<double> u{p[(a + 1) % 3].x - pa.x, p[(a + 1) % 3].y - pa.y, p[(a + 1) % 3].z - pa.z};
        const MMPoint3d<double> v{p[(a + 2) % 3].x - pa.x, p[(a + 2) % 3].y - pa.y, p[(a + 2) % 3].z - pa.z};
        const MMPoint3d<double> n = Cross(u, v);
        // The cross product's length is twice the area, and edge a+1 lies opposite the apex. For
        // corners (0,0,0), (10,0,0) and (5,0.1,0) the apex is 2 and the opposite edge is 0, so h =
        // 1.0 / 10 = 0.1. An obtuse apex faces the longest edge, so the divisor is not zero.
        const double h = std::sqrt(Dot(n, n)) / length[(a + 1) % 3];
        if (h < d) {
            c.kind = SHARP_CAP;
            c.size = float(h);
        }
    }
    return c;
}

// Drops the queue entry of every triangle that leaves the mesh, before it is freed.
class MSharpTriangleFilterBase::QueueGuard : public MStlCallback {
public:
    QueueGuard(MStlBase* mesh, Queue& queue, QueueMask& mask) : m_queue(queue), m_mask(mask)
    {
        Attach(mesh);
        Subscribe(STL_EVENT_TRIANGLE_REMOVED);
    }
    ~QueueGuard() override { UnsubscribeAll(); }
    void Notify(int event, void* data) override
    {
        if (event != STL_EVENT_TRIANGLE_REMOVED || !data)
            return;
        MStlTriangle* t = static_cast<MStlEventTriangle*>(data)->triangle;
        Queue::const_iterator& position = m_mask.GetInfo(*t);
        if (position != m_queue.end()) {
            m_queue.erase(position);
            // Resetting the stored position keeps a later look at this triangle from using an
            // erased iterator.
            position = m_queue.end();
        }
    }

private:
    Queue& m_queue;
    QueueMask& m_mask;
};

MSharpTriangleFilterBase::MSharpTriangleFilterBase(bool deleteMode, double distance)
    : m_distance(distance), m_deleteMode(deleteMode)
{
}

MSharpTriangleFilterBase::~MSharpTriangleFilterBase() = default;

MSharpTriangleClassification MSharpTriangleFilterBase::SharpTest(MStlTriangle* t) const
{
    const MMPoint3d<double> corners[3] = {PositionOf(t->points[0]), PositionOf(t->points[1]),
                                          PositionOf(t->points[2])};
    MSharpTriangleClassification c = ClassifySharpTriangle(corners, m_distance);
    c.triangle = t;
    if (c.kind == SHARP_NONE)
        return c;
    // An edge counts as a crease until one neighbour across it has a normal within the crease
    // angle, so an edge with no other triangle stays a crease. The test reads the stored normals,
    // so its answer is only as current as they are.
    bool crease[3] = {true, true, true};
    const MStlBase* mesh = t->GetMesh();
    for (int k = 0; k < 3; ++k) {
        MStlPoint* a = t->points[k];
        MStlPoint* b = t->points[(k + 1) % 3];
        for (MStlTriangle* u : EdgeTrianglesBegin(mesh, a, b)) {
            if (u == t)
                continue;
            const double dot = double(t->normal[0]) * u->normal[0] + double(t->normal[1]) * u->normal[1] +
                               double(t->normal[2]) * u->normal[2];
            if (m_creaseCosine < dot) {
                crease[k] = false;
                break;
            }
        }
    }
    if (c.kind == SHARP_CAP) {
        // A cap stays sharp when the edge opposite its apex is a crease or when both other edges
        // are; for the other kinds one crease edge is enough.
        const int opposite = (c.apex + 1) % 3;
        if (!crease[opposite] && (!crease[(opposite + 1) % 3] || !crease[(opposite + 2) % 3]))
            c.kind = SHARP_NONE;
    } else if (!crease[0] && !crease[1] && !crease[2]) {
        c.kind = SHARP_NONE;
    }
    return c;
}

void MSharpTriangleFilterBase::Dequeue(MStlTriangle* t)
{
    // Erasing by the stored iterator finds the entry even if the triangle's size has changed since
    // it was queued; a search by key could miss it.
    Queue::const_iterator& position = m_queuePosition->GetInfo(*t);
    if (position != m_queue.end()) {
        m_queue.erase(position);
        position = m_queue.end();
    }
}

void MSharpTriangleFilterBase::Consider(MStlTriangle* t)
{
    if (!t || !Holds(t))
        return;
    const MSharpTriangleClassification c = SharpTest(t);
    if (c.kind == SHARP_NONE)
        return;
    // Counted before the notifier and the queue are asked, so the total holds classifications, not
    // distinct triangles: one considered again after an edit counts again.
    ++m_sharpCount;
    // A notifier that answers false keeps the triangle out of the queue, which lets a run look at
    // triangles without editing them.
    if (m_notifier && !m_notifier->OnSharpTriangle(c))
        return;
    if (IsQueued(t))
        return;
    // Bounds how often triangles at one point can be queued over a run.
    for (MStlPoint* p : t->points) {
        // A corner may be visited 20 times per triangle in its current fan, so 6 triangles allow
        // 120 visits. When a later corner is over its limit, the corners before it keep their
        // raised counts.
        uint32_t& visits = m_visits->GetInfo(*p);
        if (uint64_t(visits) + 1 > uint64_t(VISITS_PER_TRIANGLE) * p->fanCount)
            return;
        ++visits;
    }
    m_queuePosition->SetInfo(*t, m_queue.insert(MTriangleInfo{t, c.kind, c.size, t->index}).first);
    m_largestQueue = std::max(m_largestQueue, m_queue.size());
}

void MSharpTriangleFilterBase::ConsiderFan(MStlPoint* p)
{
    if (!p)
        return;
    // Considering never edits, but the fan is copied so that no walk spans a change.
    const std::vector<MStlTriangle*> fan(p->fan, p->fan + p->fanCount);
    for (MStlTriangle* t : fan)
        Consider(t);
}

bool MSharpTriangleFilterBase::Run()
{
    m_sharpCount = 0;
    m_largestQueue = 0;
    m_queue.clear();
    m_edited = false;
    m_mesh = GetFilterMesh();
    if (!m_mesh)
        return true;

    MStlTextureCornerPause pause(m_mesh);
    m_processor = std::make_shared<Processor>(HvnMesh::StlBase::Handle::StlHandle(m_mesh), true);
    m_processor->AttachObserver(&m_textureUpdater);
    m_processor->AttachObserver(&m_initializer);

    bool aborted = false;
    {
        // The end iterator stands for "not queued". A std::set keeps its end iterator and the
        // positions of its other entries valid through inserts and single erases, so the mask can
        // hold them.
        m_queuePosition = std::make_unique<QueueMask>(&m_mesh->GetMasks(), m_queue.end());
        m_visits = std::make_unique<VisitMask>(&m_mesh->GetMasks(), 0u);
        QueueGuard guard(m_mesh, m_queue, *m_queuePosition);
        // Clears the per-run state however the block is left, an exception included, so that no
        // queue entry or mask outlasts the run.
        struct Teardown {
            MSharpTriangleFilterBase& f;
            ~Teardown()
            {
                f.m_queue.clear();
                f.m_queuePosition.reset();
                f.m_visits.reset();
                f.m_nestedDelegate.reset();
            }
        } teardown{*this};

        IncrementalProgress progress(m_progressDelegate, "Performing Sharp triangle filter...", 1024, true);
        VisitContainer([&](MStlTriangle* t) {
            if (progress.IsAborted()) {
                aborted = true;
                return false;
            }
            Consider(t);
            return true;
        });
        if (!aborted) {
            // WorkQueue reports through this delegate, so it has to be set before the call.
            m_nestedDelegate = progress.CreateNestedReporter(1.0);
            aborted = !WorkQueue(progress);
        }
    }
    // Nothing to tidy when nothing was edited: counting and marking leave the mesh as it was.
    if (m_edited)
        m_mesh->RemoveUnusedPointsAndUpdate(false);
    pause.Resume();
    return !aborted;
}

bool MSharpTriangleFilterBase::MeetsNoSharpTriangle() const
{
    if (!GetFilterMesh())
        return true;
    // The test the first pass puts every triangle to before it counts or queues one. Nearly
    // every triangle fails its first half, the classification of the corners alone, which
    // reads nothing but them: that half is put on all threads. Membership (which may ask a
    // mask) and the crease check (which walks the edges' triangles) stay on this thread, the
    // latter for the few that pass the first half, in container order.
    std::vector<MStlTriangle*> triangles;
    VisitContainer([&](MStlTriangle* t) {
        if (t && Holds(t))
            triangles.push_back(t);
        return true;
    });
    const int64_t n = int64_t(triangles.size());
    // One byte per triangle lets threads write neighbouring entries without a race; the packed
    // bits of a vector of bool would share bytes.
    std::vector<uint8_t> candidate(triangles.size(), 0);
    // A few chunks are not worth waking the threads for.
    constexpr int64_t kParallelFrom = int64_t(1) << 15;
#pragma omp parallel for schedule(static, 4096) if (n >= kParallelFrom)
    for (int64_t i = 0; i < n; ++i) {
        const MStlTriangle* t = triangles[size_t(i)];
        const MMPoint3d<double> corners[3] = {PositionOf(t->points[0]), PositionOf(t->points[1]),
                                              PositionOf(t->points[2])};
        candidate[size_t(i)] = ClassifySharpTriangle(corners, m_distance).kind != SHARP_NONE;
    }
    for (size_t i = 0; i < triangles.size(); ++i)
        if (candidate[i] && SharpTest(triangles[i]).kind != SHARP_NONE)
            return false;
    return true;
}

bool MSharpTriangleFilterBase::WorkQueue(IncrementalProgress&)
{
    IncrementalProgress progress(m_nestedDelegate, "", m_queue.size(), true);
    size_t reported = m_queue.size();
    while (!m_queue.empty()) {
        // Repairs can make the queue grow, so progress advances only when the size falls below the
        // lowest one reported. After 10 and then 7 entries, 3 steps are added; growth back to 9
        // adds none, and the unsigned difference cannot wrap.
        if (m_queue.size() < reported) {
            progress.AddValue(reported - m_queue.size());
            reported = m_queue.size();
        }
        MStlTriangle* t = m_queue.begin()->triangle;
        // Taken off before the repair, so that the repair can queue the triangle again, and its
        // removal finds no entry left to erase.
        Dequeue(t);
        // Earlier repairs may have changed the triangle or its neighbours, so it is classified
        // again. If it is SHARP_NONE by now, Repair does nothing outside delete mode.
        Repair(SharpTest(t));
        if (progress.IsAborted())
            return false;
    }
    return true;
}

void MSharpTriangleFilterBase::Repair(const MSharpTriangleClassification& c)
{
    if (m_deleteMode) {
        DeleteTriangle(c.triangle);
        return;
    }
    switch (c.kind) {
    case SHARP_TINY:
        CollapseTinyTriangle(c);
        break;
    case SHARP_SHORT_EDGE:
    case SHARP_CAP:
        RepairByLocalOperation(c);
        break;
    default:
        break;
    }
}

void MSharpTriangleFilterBase::DeleteTriangle(MStlTriangle* t)
{
    // The flag makes Run drop unused points at the end. The triangle must not be used after its
    // removal.
    m_edited = true;
    m_mesh->RemoveTriangle(t);
}

bool MSharpTriangleFilterBase::Merge(MStlPoint* target, MStlPoint* p)
{
    // Having nothing to merge counts as success; false is kept for a refused merge, which leaves
    // the mesh untouched.
    if (!p || p == target)
        return true;
    if (!MergeKeepsClosed(target, p))
        return false;
    m_edited = true;
    m_processor->MergePoints(target, p, target);
    return true;
}
