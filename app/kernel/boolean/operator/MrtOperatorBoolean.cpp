#include "kernel/boolean/operator/MrtOperatorBoolean.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "common/progress/ProgressReporter.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/boolean/operator/MrtCoincidentStacks.h"
#include "kernel/boolean/arrangement/MrtConstraintTriangulator.h"
#include "kernel/boolean/arrangement/MrtPlanarGraph.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/boolean/numbers/MrtRationalStlTriangle.h"
#include "kernel/boolean/arrangement/MrtTrianglePair.h"
#include "kernel/boolean/sweep/MrtOperandThreads.h"
#include "kernel/boolean/sweep/MrtTriangleSweep.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/geometry/predicates/RobustPredicates.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/elements/MStlPointRuns.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/features/MStlSurfaceMap.h"

namespace {

// Per thread: one operator runs at a time on a thread.
thread_local MrtOperatorBoolean* t_current = nullptr;

std::atomic<bool> s_copyFeatures{true};

// Candidate pairs a thread takes at least: cutting one is a microsecond or less.
constexpr size_t kPairsPerThread = 1024;
// A flush goes onto threads only from this many events each: waking a team and meeting at its
// barrier costs tens of microseconds on a quiet machine and far more on a busy one, which a
// small part's few thousand pairs do not repay.
constexpr size_t kEventsPerThread = 4096;

MMPoint3d<double> AsDouble(const MStlPoint* p)
{
    return MMPoint3d<double>(p->x, p->y, p->z);
}

} // namespace

MrtOperatorBoolean::MrtOperatorBoolean()
    : m_copyFeatures(s_copyFeatures.load()), m_memory(std::make_shared<HvnRational::MemoryManager>())
{
    t_current = this;
}

MrtOperatorBoolean::~MrtOperatorBoolean()
{
    if (t_current == this)
        t_current = nullptr;
    {
        HvnRational::CurrentScope scope(m_memory.get());
        m_cuts.clear();
        m_resultSources.clear();
        m_triangulators.clear();
        m_context.reset();
        m_exact.reset();
    }
    m_pointMasks.clear();
    m_fans.clear();
    m_progress.reset();
    m_delegate.reset();
    m_targets.clear();
    m_createdFeatures.clear();
    ClearSurfaceMaps();
}

MrtOperatorBoolean* MrtOperatorBoolean::GetCurrent()
{
    return t_current;
}

bool MrtOperatorBoolean::GetDefaultCopyFeatures()
{
    return s_copyFeatures.load();
}

void MrtOperatorBoolean::SetDefaultCopyFeatures(bool copy)
{
    s_copyFeatures.store(copy);
}

int MrtOperatorBoolean::GetThreadCount() const
{
    return m_threads > 0 ? m_threads : std::max(1, ProcessorCount());
}

bool MrtOperatorBoolean::ParallelFor(size_t n, size_t perThread, const std::function<void(size_t)>& body)
{
    // Parts of a few hundred items: small enough that the threads finish together, large
    // enough that taking one costs nothing beside it.
    return ParallelFor(n, perThread, 256, [&body](size_t i, int) { body(i); });
}

bool MrtOperatorBoolean::ParallelFor(size_t n, size_t perThread, size_t part,
                                     const std::function<void(size_t, int)>& body)
{
    // A thread is worth its start only with enough work of its own.
    const size_t wanted = perThread ? n / perThread : n;
    const int threads = int(std::clamp<size_t>(wanted, 1, size_t(GetThreadCount())));
    if (threads <= 1) {
        for (size_t i = 0; i < n; ++i) {
            if (i % 64 == 0 && IsCancelled())
                return false;
            body(i, 0);
        }
        return !IsCancelled();
    }
    while (m_threadMemory.size() + 1 < size_t(threads))
        m_threadMemory.push_back(std::make_unique<HvnRational::MemoryManager>());
    part = std::max<size_t>(part, 1);
    std::atomic<bool> stop{false};
    MrtRunParts((n + part - 1) / part, threads, [&](size_t k, int slot) {
        if (stop.load(std::memory_order_relaxed))
            return;
        HvnRational::CurrentScope scope(slot == 0 ? m_memory.get() : m_threadMemory[size_t(slot) - 1].get());
        const size_t end = std::min(n, (k + 1) * part);
        for (size_t i = k * part; i < end; ++i) {
            // Only the calling thread asks the progress stage.
            if (slot == 0 && i % 64 == 0 && IsCancelled()) {
                stop.store(true, std::memory_order_relaxed);
                return;
            }
            body(i, slot);
        }
    });
    return !IsCancelled();
}

void MrtOperatorBoolean::AddTarget(MStlBase* mesh)
{
    if (mesh && std::find(m_targets.begin(), m_targets.end(), mesh) == m_targets.end())
        m_targets.push_back(mesh);
}

void MrtOperatorBoolean::SetProgressDelegate(boost::shared_ptr<IProgressDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

// ---- progress and cancellation ----

bool MrtOperatorBoolean::IsCancelled()
{
    if (!m_cancelled && m_progress && m_progress->IsCanceled())
        m_cancelled = true;
    return m_cancelled;
}

void MrtOperatorBoolean::BeginProgressStage(uint64_t total, const std::string& text)
{
    if (!m_progressEnabled)
        return;
    m_progress.reset();
    m_progress = std::make_unique<IncrementalProgressReporter>(text, total, true, m_delegate);
}

void MrtOperatorBoolean::StepProgressStage()
{
    if (m_progress)
        ++*m_progress;
}

void MrtOperatorBoolean::EndProgressStage()
{
    m_progress.reset();
}

// ---- the run ----

int MrtOperatorBoolean::Execute(int* result)
{
    t_current = this;
    // Every operand point's state byte holds its operand position for the whole run.
#ifndef NDEBUG
    std::vector<std::unique_ptr<MStlScratchClaim>> claims;
    if (m_operandSet && m_operandSet->GetCount() <= kMaxOperands)
        for (size_t i = 0; i < m_operandSet->GetCount(); ++i)
            claims.push_back(std::make_unique<MStlScratchClaim>(m_operandSet->GetOperand(i).mesh, MStlScratch::PointByte,
                                                                "boolean operation", this));
#endif
    HvnRational::CurrentScope scope(m_memory.get());
    m_cancelled = false;
    m_written = false;
    m_roundingStopped = false;
    int code;
    try {
        code = Run();
    } catch (const std::bad_alloc&) {
        code = kOutOfMemory;
    }
    try {
        Cleanup();
    } catch (const std::bad_alloc&) {
        code = kOutOfMemory;
    }
    if (result)
        *result = code;
    return code;
}

int MrtOperatorBoolean::Run()
{
    if (IsCancelled())
        return kCancelled;
    BeforeRun();
    if (IsCancelled())
        return kCancelled;
    // Operand positions are bytes: a larger set is refused before anything changes.
    if (!m_operandSet || m_operandSet->GetCount() > kMaxOperands)
        return kNoOperands;
    if (!CheckCoordinates())
        return kOutOfRange;
    if (IsCancelled())
        return kCancelled;
    CollectOperands();
    if (IsCancelled())
        return kCancelled;
    if (!Prepare() || IsCancelled())
        return kCancelled;
    MergeBesideSweepOrder();
    if (IsCancelled())
        return kCancelled;
    if (!ComputeIntersections())
        return kIntersectionFailed;
    if (IsCancelled())
        return kCancelled;
    const bool ok = AssembleResult();
    // Once the targets are written the run has done its work: a late cancel changes nothing.
    if (!m_written && IsCancelled())
        return kCancelled;
    if (ok)
        UpdateCurves();
    return ok ? kDone : kAssemblyFailed;
}

int MrtOperatorBoolean::GetOperandThreadCount() const
{
    size_t triangles = 0;
    for (size_t i = 0; i < m_operandSet->GetCount(); ++i)
        triangles += size_t(m_operandSet->GetOperand(i).mesh->CountTriangles());
    return triangles < kMrtTrianglesForOperandThreads ? 1 : GetThreadCount();
}

bool MrtOperatorBoolean::CheckCoordinates() const
{
    const size_t n = m_operandSet->GetCount();
    std::vector<uint8_t> inside(n, 1);
    MrtForEachOperand(n, GetOperandThreadCount(), [&](size_t i) {
        MStlTriangleCursor cursor(m_operandSet->GetOperand(i).mesh);
        while (const MStlTriangle* t = cursor.Take()) {
            for (const MStlPoint* p : t->points) {
                if (p->x < -kCoordinateLimit || p->x > kCoordinateLimit || p->y < -kCoordinateLimit ||
                    p->y > kCoordinateLimit || p->z < -kCoordinateLimit || p->z > kCoordinateLimit) {
                    inside[i] = 0;
                    return;
                }
            }
        }
    });
    return std::find(inside.begin(), inside.end(), 0) == inside.end();
}

std::vector<uint8_t> MrtOperatorBoolean::TidyOperandPoints()
{
    // Whether each operand's points are tidy (as PointsAreTidy tells), and its box from the
    // same walk: a list is a chain of cold nodes, a cache miss per point, so every operand's
    // list is cut into stretches and all of them are one job for the team.
    struct Stretch {
        unsigned operand;
        MStlPointRun run;
        bool tidy = true;
        MStlPointBox box;
        MStlPointNode* after = nullptr;
    };
    std::vector<uint8_t> tidy(m_count, kTidyWalked);
    std::vector<Stretch> stretches;
    for (unsigned i = 0; i < m_count; ++i) {
        const MStlPointContainer& c = m_meshes[i]->GetPointContainer();
        if (m_meshes[i]->GetStorageState() != MStlStorageState::Standard) {
            tidy[i] = m_meshes[i]->PointsAreTidy(false) ? kTidyUpdate : 0;
            continue;
        }
        // An unsorted indexed list is sorted again by the merge, which is a change.
        if (!c.IsSorted() && c.GetMode() != 0) {
            tidy[i] = 0;
            continue;
        }
        constexpr int32_t kStretch = 4096;
        for (const MStlPointRun& run : c.Runs(kStretch))
            stretches.push_back({i, run, true, {}, nullptr});
    }
    MrtRunParts(stretches.size(), GetOperandThreadCount(), [&](size_t k, int) {
        Stretch& s = stretches[k];
        const MStlBase& mesh = *m_meshes[s.operand];
        MStlPointNode* node = s.run.first;
        const MStlPoint* previous = nullptr;
        for (int32_t n = 0; n < s.run.count && node; ++n, node = node->next) {
            const MStlPoint& p = node->value;
            if (!mesh.IsTidyAfter(previous, p, false))
                s.tidy = false;
            s.box.Widen(p.x, p.y, p.z);
            previous = &p;
            s.run.last = node;
        }
        s.after = node;
    });
    // Stretches join where one ends at the node the next begins with; a list whose index
    // is out of step with it is walked again on its own.
    std::vector<MStlPointBox> boxes(m_count);
    for (size_t k = 0; k < stretches.size(); ++k) {
        const Stretch& s = stretches[k];
        const bool last = k + 1 == stretches.size() || stretches[k + 1].operand != s.operand;
        const MStlPointNode* next = last ? nullptr : stretches[k + 1].run.first;
        if (s.after != next) {
            if (tidy[s.operand] == kTidyWalked)
                tidy[s.operand] = m_meshes[s.operand]->PointsAreTidy(false) ? kTidyUpdate : 0;
            continue;
        }
        if (tidy[s.operand] != kTidyWalked)
            continue;
        boxes[s.operand].Widen(s.box);
        const MStlPoint* end = s.run.last ? &s.run.last->value : nullptr;
        if (!s.tidy || (!last && end && end->x == next->value.x && end->y == next->value.y && end->z == next->value.z))
            tidy[s.operand] = 0;
    }
    for (unsigned i = 0; i < m_count; ++i) {
        if (tidy[i] == kTidyWalked)
            m_meshes[i]->GetProperties().TakeBoundingBox(boxes[i].v);
    }
    return tidy;
}

void MrtOperatorBoolean::CollectOperands()
{
    m_count = unsigned(m_operandSet->GetCount());
    m_meshes.assign(m_count, nullptr);
    m_labels.assign(m_count, nullptr);
    m_flags.assign(m_count, nullptr);
    m_winding.assign(m_count, nullptr);
    m_fans.clear();
    for (unsigned i = 0; i < m_count; ++i) {
        MrtOperandSet::Operand& o = m_operandSet->GetOperand(i);
        m_meshes[i] = o.mesh;
        m_labels[i] = o.labels.get();
        m_flags[i] = o.flags.get();
        m_winding[i] = o.winding.get();
    }
    // Operands usually come without unused or coincident points. Finding that out is a walk
    // of each point list, which reads only, so the operands are asked side by side; only the
    // edits, where there are any, stay serial.
    for (MStlBase* mesh : m_meshes)
        mesh->DropOutdatedCaches();
    std::vector<uint8_t> tidy = TidyOperandPoints();
    // Their walks of a long list run on the team: OpenMP's threads would go on spinning, after
    // each, on the cores the team takes next.
    const PartsRunner team = MrtTeamRunner(GetOperandThreadCount());
    for (unsigned i = 0; i < m_count; ++i) {
        if (tidy[i]) {
            if (tidy[i] == kTidyUpdate)
                m_meshes[i]->GetProperties().UpdateBoundingBox(false, &team);
        } else {
            m_meshes[i]->RemoveUnusedPointsAndUpdate(false, &team);
            m_meshes[i]->MergeCoincidentPoints(&team);
        }
    }
    // The edits above post notifications and stay on this thread. What follows touches only
    // the operand's own mesh (an operand set holds a mesh once), so each operand has a
    // thread: the point fans, which the pair tests and the sweep order walk; one walk of the
    // point list for the order of the point merge and the sweep, and every point's operand
    // position.
    m_fans.resize(m_count);
    m_orderedPoints.assign(m_count, {});
    MrtForEachOperand(m_count, GetOperandThreadCount(), [this](size_t i) {
        m_fans[i] = std::make_unique<MStlFansForWalk>(m_meshes[i]);
        m_orderedPoints[i] = MrtOrderedPoints(m_meshes[i], false, GetOperandThreadCount());
        for (MStlPoint* p : m_orderedPoints[i])
            p->state = uint8_t(i);
    });
}

bool MrtOperatorBoolean::Prepare()
{
    m_pointMasks.clear();
    m_pointMaskList.clear();
    for (unsigned i = 0; i < m_count; ++i) {
        m_pointMasks.push_back(std::make_unique<MrtPointMask>(&m_meshes[i]->GetMasks(), nullptr));
        m_pointMaskList.push_back(m_pointMasks.back().get());
    }
    m_exact = std::make_unique<MrtRationalStl>(this, m_pointMaskList.data(), m_count);
    m_context = std::make_unique<MrtIntersectionContext>(*m_exact, m_labels.data(), m_count,
                                                         m_operandSet->GetHighestLabel());
    return true;
}

void MrtOperatorBoolean::MergeOperandPoints()
{
    m_sharedPoints.clear();
    MrtRationalStlIntegerPoint* group = nullptr;
    // Equal positions of several operands become one exact point.
    MrtMergePointLists(m_orderedPoints, [&](MStlPoint* p, unsigned operand) {
        const MStlPoint* first = group ? group->GetMeshPoint(0) : nullptr;
        if (first && first->x == p->x && first->y == p->y && first->z == p->z) {
            if (group->GetMeshPointCount() == 1)
                m_sharedPoints.push_back(group);
            group->AddMeshPoint(p);
        } else {
            auto created = std::make_unique<MrtRationalStlIntegerPoint>(p);
            group = created.get();
            m_exact->AddPoint(std::move(created));
        }
        group->SetOwner(operand, p, m_count);
        m_pointMasks[operand]->SetInfo(*p, group);
    });
}

void MrtOperatorBoolean::PrepareSweep(MrtGridSetup& setup)
{
    setup.groupLimit = m_operandSet->GetHighestLabel();
    MrtSweepPrepare(setup, m_meshes.data(), m_count, m_labels.data(), m_winding.data(), &m_orderedPoints,
                    GetOperandThreadCount());
}

void MrtOperatorBoolean::MergeBesideSweepOrder()
{
    // The merge writes the exact points and the point masks; the sweep order reads the
    // points, labels and fans and writes only its records and the winding bytes. So the
    // order is made by a helper while this thread merges (the exact points must come from
    // this thread's pools); with no helper free, one after the other here. Both give what
    // they give alone.
    m_sweepSetup = MrtGridSetup{};
    m_sweepReady = false;
    if (GetOperandThreadCount() <= 1) {
        MergeOperandPoints();
        return;
    }
    bool merged = false;
    std::atomic<bool> ordered{false};
    MrtRunParts(2, 2, [&](size_t, int slot) {
        if (slot == 0 && !merged) {
            MergeOperandPoints();
            merged = true;
        }
        if ((slot != 0 || merged) && !ordered.exchange(true))
            PrepareSweep(m_sweepSetup);
    });
    if (!merged)
        MergeOperandPoints();
    m_sweepReady = ordered.load();
}

// ---- the intersection step ----

bool MrtOperatorBoolean::AcceptAnySource(MrtTriangleRecord& r)
{
    // Known after the first pass: later passes need not read the corners.
    if (!(r.known & MRT_RECORD_COLLINEAR_KNOWN)) {
        const MStlTriangle& t = *r.triangle;
        r.known |= MRT_RECORD_COLLINEAR_KNOWN;
        if (MrtCollinear(t.points[0], t.points[1], t.points[2]))
            r.known |= MRT_RECORD_COLLINEAR;
    }
    return !(r.known & MRT_RECORD_COLLINEAR);
}

bool MrtOperatorBoolean::AcceptChangedSource(MrtTriangleRecord& r)
{
    return AcceptAnySource(r) && (!r.graph || (r.graph->GetStateBits() & MRT_GRAPH_CHANGED));
}

bool MrtOperatorBoolean::IsSweptGraph(MrtTriangleRecord& r)
{
    return r.graph && (r.graph->GetStateBits() & MRT_GRAPH_SWEPT);
}

void MrtOperatorBoolean::VisitLeavingRecord(MrtTriangleRecord& r)
{
    MrtPlanarGraph* g = r.graph;
    if (!g)
        return;
    if (g->GetStateBits() & MRT_GRAPH_SWEPT)
        g->SetStateBit(MRT_GRAPH_CHANGED, false);
    g->SetStateBit(MRT_GRAPH_SWEPT, true);
    if (!g->GetConstraints().IsEmpty() || !g->GetCoincidentGraphs().empty()) {
        if (g->GetStateBits() & MRT_GRAPH_CHANGED)
            m_again = true;
    } else {
        delete g;
        r.graph = nullptr;
    }
}

MrtOperatorBoolean::PairWork MrtOperatorBoolean::CutPair(MrtTriangleRecord& s, MrtTriangleRecord& o,
                                                           MrtPairCut& cut) const
{
    // The filters of IntersectPair, which here only read: a pair of one triangle's twins and a
    // coplanar pair change their graphs at once and go to IntersectPair in their turn.
    const MStlTriangle& ts = *s.triangle;
    const MStlTriangle& to = *o.triangle;
    if (s.box[1] < o.box[0] || o.box[1] < s.box[0] || s.box[3] < o.box[2] || o.box[3] < s.box[2])
        return PairWork::kSkip;
    bool shared = false;
    for (const MStlPoint* p : ts.points)
        shared = shared || p == to.points[0] || p == to.points[1] || p == to.points[2];
    if (shared) {
        if (MrtSharedVertexCount(ts, to) == 3)
            return PairWork::kSerial;
        if (MrtIsTrivialContact(*m_context, *s.graph, *o.graph))
            return PairWork::kSkip;
    }
    if (!TrianglesMayOverlap(AsDouble(ts.points[0]), AsDouble(ts.points[1]), AsDouble(ts.points[2]),
                             AsDouble(to.points[0]), AsDouble(to.points[1]), AsDouble(to.points[2])))
        return PairWork::kSkip;
    MrtCutTrianglePair(*m_context, *s.graph, *o.graph, cut);
    switch (cut.kind) {
    case MrtPairCut::kSegment:
        // Looking up where the new points belong, the dearest part of storing them, is done
        // here on the team; the serial recording then starts its search there.
        MrtPlaceCutPoints(*m_context, cut);
        return PairWork::kRecord;
    case MrtPairCut::kCoplanar: return PairWork::kSerial;
    default: return PairWork::kSkip;
    }
}

bool MrtOperatorBoolean::FlushSweepEvents()
{
    const size_t n = m_events.size();
    m_cuts.clear();
    m_cuts.resize(n);
    m_work.assign(n, PairWork::kSkip);
    bool ok = ParallelFor(n, kEventsPerThread, [this](size_t i) {
        const SweepEvent& e = m_events[i];
        if (e.other)
            m_work[i] = CutPair(*e.source, *e.other, m_cuts[i]);
    });
    for (size_t i = 0; ok && i < n; ++i) {
        const SweepEvent& e = m_events[i];
        if (!e.other) {
            VisitLeavingRecord(*e.source);
            continue;
        }
        if (m_work[i] == PairWork::kRecord) {
            int coplanar = 0;
            MrtRecordTrianglePair(*m_context, *e.source->graph, m_cuts[i], coplanar, nullptr, *e.other->graph);
        } else if (m_work[i] == PairWork::kSerial) {
            IntersectPair(*e.source, *e.other);
        }
        if (m_counter % 16 == 0 && IsCancelled())
            ok = false;
        ++m_counter;
    }
    m_events.clear();
    m_cuts.clear();
    return ok;
}

void MrtOperatorBoolean::IntersectPair(MrtTriangleRecord& s, MrtTriangleRecord& o, MrtTriangleCollector* collector)
{
    MrtPlanarGraph& gs = *s.graph;
    MrtPlanarGraph& go = *o.graph;
    const MStlTriangle& ts = *s.triangle;
    const MStlTriangle& to = *o.triangle;
    // x-y boxes (kept by the sweep from the vertices); touching counts as overlap.
    if (s.box[1] < o.box[0] || o.box[1] < s.box[0] || s.box[3] < o.box[2] || o.box[3] < s.box[2])
        return;
    // Triangles without a common vertex are never a trivial contact: no need to ask.
    bool shared = false;
    for (const MStlPoint* p : ts.points)
        shared = shared || p == to.points[0] || p == to.points[1] || p == to.points[2];
    if (shared && MrtIsTrivialContact(*m_context, gs, go))
        return;
    if (!TrianglesMayOverlap(AsDouble(ts.points[0]), AsDouble(ts.points[1]), AsDouble(ts.points[2]),
                             AsDouble(to.points[0]), AsDouble(to.points[1]), AsDouble(to.points[2])))
        return;
    int coplanar = 0;
    MrtIntersectTrianglePair(*m_context, gs, coplanar, collector, go);
}

bool MrtOperatorBoolean::LearnRecords(std::vector<MrtTriangleRecord>& records)
{
    // Reading a record's corners is a few cache misses: a thread is worth it for thousands.
    return ParallelFor(records.size(), 8192, [&records](size_t i) {
        if (i + 8 < records.size())
            __builtin_prefetch(records[i + 8].triangle);
        MrtTriangleRecord& r = records[i];
        const MStlTriangle& t = *r.triangle;
        const MStlPoint *a = t.points[0], *b = t.points[1], *c = t.points[2];
        if (!(r.known & MRT_RECORD_BOX_KNOWN)) {
            r.box[0] = std::min({a->x, b->x, c->x});
            r.box[1] = std::max({a->x, b->x, c->x});
            r.box[2] = std::min({a->y, b->y, c->y});
            r.box[3] = std::max({a->y, b->y, c->y});
            r.lowZ = std::min({a->z, b->z, c->z});
            r.highZ = std::max({a->z, b->z, c->z});
            r.known |= MRT_RECORD_BOX_KNOWN;
        }
        if (!(r.known & MRT_RECORD_COLLINEAR_KNOWN)) {
            r.known |= MRT_RECORD_COLLINEAR_KNOWN;
            if (MrtCollinear(a, b, c))
                r.known |= MRT_RECORD_COLLINEAR;
        }
    });
}

MrtOperatorBoolean::RecordRelease::~RecordRelease()
{
    for (MrtTriangleRecord& r : records) {
        delete r.graph;
        r.graph = nullptr;
    }
    records.clear();
}

bool MrtOperatorBoolean::SweepPairs(MrtGridSetup& setup, const PairVisitor& pair, MrtTriangleSweep::Filter list)
{
    m_again = false;
    BeginProgressStage(16, "Performing boolean operation");
    if (m_sweepReady) {
        setup = std::move(m_sweepSetup);
        m_sweepSetup = MrtGridSetup{};
        m_sweepReady = false;
    } else {
        PrepareSweep(setup);
    }
    m_counter = 1;
    // What the sweep learns of each record by reading its corners (box, z range, whether it
    // is degenerate) does not depend on the sweep: learnt on all threads beforehand, the
    // serial sweep only meets records whose corners it need not fetch.
    if (!LearnRecords(setup.records))
        return false;

    auto step = [this] { StepProgressStage(); };
    // Batched, the sweep only lists what it meets; the flushes cut and record it. A source's
    // filters read only what its own leaving changed in earlier passes, which are flushed
    // before the next starts, so the batches see what the serial sweep sees.
    const bool batched = m_batchSweep;
    bool flushed = true;
    auto visit = [this, batched](MrtTriangleRecord& r) {
        if (batched)
            m_events.push_back({&r, nullptr});
        else
            VisitLeavingRecord(r);
    };
    // Enough pairs per batch for every thread's share to outweigh its start and the barrier
    // (on a busy machine a late thread holds the whole team up), few enough to cancel
    // within a batch's time.
    const size_t batch = 16 * kPairsPerThread * size_t(std::max(2, GetThreadCount()));
    // Neighbours of one surface meet at every shared edge and corner; most only touch there,
    // and most other pairs of overlapping boxes lie plainly apart. Both kinds are skipped by
    // every pair handler; dropped in the sweep already (on the band threads), they are never
    // listed, cut or recorded, and a triangle that meets nothing else gets no graph at all.
    // One triangle twice stays: the pair records the twins as coincident.
    const MrtIntersectionContext& context = *m_context;
    auto plainContact = [&context](const MrtTriangleRecord& s, const MrtTriangleRecord& o) {
        const MStlTriangle& ts = *s.triangle;
        const MStlTriangle& to = *o.triangle;
        const int shared = MrtSharedVertexCount(ts, to);
        if (shared == 3)
            return true;
        if (shared != 0 && MrtIsPlainNeighbourContact(context, ts, to, shared))
            return false;
        return TrianglesMayOverlap(AsDouble(ts.points[0]), AsDouble(ts.points[1]), AsDouble(ts.points[2]),
                                   AsDouble(to.points[0]), AsDouble(to.points[1]), AsDouble(to.points[2]));
    };
    auto pass = [&](bool same, bool cross, MrtTriangleSweep::Filter source, MrtTriangleSweep::Filter lists) {
        {
            MrtTriangleSweep sweep(setup, same, cross, visit, std::move(source), std::move(lists), step, 0, 0,
                                   GetThreadCount(), plainContact);
            while (!sweep.AtEnd()) {
                if (batched) {
                    m_events.push_back({&sweep.GetSource(), &sweep.GetOther()});
                    if (m_events.size() >= batch && !(flushed = FlushSweepEvents()))
                        break;
                } else {
                    pair(sweep.GetSource(), sweep.GetOther());
                    if (m_counter % 16 == 0 && IsCancelled())
                        return;
                    ++m_counter;
                }
                sweep.Next();
            }
        }
        // The sweep's end hands over the records still in it.
        if (batched && flushed)
            flushed = FlushSweepEvents();
        m_events.clear();
    };
    const int8_t g = setup.groupLimit;
    if (int8_t(g + 1) <= 2) {
        pass(true, false, AcceptAnySource, std::move(list));
    } else {
        pass(false, true, AcceptAnySource, std::move(list));
        while (m_again && flushed && !IsCancelled()) {
            m_again = false;
            pass(true, false, AcceptChangedSource, IsSweptGraph);
        }
    }
    StepProgressStage();
    EndProgressStage();
    return !IsCancelled();
}

bool MrtOperatorBoolean::ComputeIntersections()
{
    MrtGridSetup setup;
    RecordRelease release{setup.records};
    {
        m_batchSweep = true;
        struct Unbatch {
            bool& flag;
            ~Unbatch() { flag = false; }
        } unbatch{m_batchSweep};
        if (!SweepPairs(setup, [this](MrtTriangleRecord& s, MrtTriangleRecord& o) { IntersectPair(s, o); }, nullptr))
            return false;
    }

    // The batches' buffers are not needed again.
    std::vector<SweepEvent>().swap(m_events);
    std::vector<MrtPairCut>().swap(m_cuts);
    std::vector<PairWork>().swap(m_work);

    OnCandidatePairs(setup.records);

    BeginProgressStage(uint64_t(double(setup.records.size()) * 0.0625), "Performing boolean operation...");
    const bool done = TriangulateRecords(setup.records);
    m_triangulators.clear();
    // Polled while the stage still exists, so that a cancel asked during it is seen.
    const bool cancelled = !done || IsCancelled();
    EndProgressStage();
    return !cancelled;
}

void MrtOperatorBoolean::OnCandidatePairs(std::vector<MrtTriangleRecord>&) {}

bool MrtOperatorBoolean::TriangulateRecords(std::vector<MrtTriangleRecord>& records)
{
    m_triangulators.clear();
    for (int i = 0; i < GetThreadCount(); ++i)
        m_triangulators.push_back(std::make_unique<MrtConstraintTriangulator>(*m_context));
    // Graphs that share a plane change one another while they are cut (diagonals are copied
    // over, marks set): those are cut here in record order. So is everything on one thread
    // (straight into the exact mesh, which ends the same), and once the exact mesh's numbers
    // come near those an output gives its points.
    std::vector<uint32_t> apart;
    // Most records met nothing and hold no graph; under threads, those that hold one are
    // listed in the first walk, and only they are visited again.
    std::vector<uint32_t> holding;
    bool walked = false;
    const bool threads = GetThreadCount() > 1 && records.size() < UINT32_MAX;
    if (threads && m_exact->GetLastSerial() < kMrtOutputSerialBase / 2) {
        walked = true;
        std::vector<const MrtPlanarGraph*> sharing;
        for (size_t i = 0; i < records.size(); ++i) {
            if (const MrtPlanarGraph* g = records[i].graph) {
                holding.push_back(uint32_t(i));
                sharing.insert(sharing.end(), g->GetCoincidentGraphs().begin(), g->GetCoincidentGraphs().end());
            }
        }
        std::sort(sharing.begin(), sharing.end());
        for (const uint32_t i : holding) {
            const MrtPlanarGraph* g = records[i].graph;
            if (g && !g->GetConstraints().IsEmpty() && g->GetCoincidentGraphs().empty() &&
                !(g->GetStateBits() & MRT_GRAPH_COINCIDENT_MARK) &&
                (GetTriangleFlags(*records[i].triangle) & MRT_TRI_TAKE_PART) &&
                !std::binary_search(sharing.begin(), sharing.end(), g))
                apart.push_back(uint32_t(i));
        }
    }
    // A cut triangle takes microseconds: a thread is worth it from a few hundred.
    constexpr size_t kCutsPerThread = 256;
    if (apart.size() < 2 * kCutsPerThread)
        apart.clear();
    std::vector<MrtTriangulationOutput> outputs(apart.size());
    const bool cut = ParallelFor(apart.size(), kCutsPerThread, 32, [&](size_t k, int slot) {
        MrtConstraintTriangulator& t = *m_triangulators[size_t(slot)];
        t.SetGraph(records[apart[k]].graph);
        t.SetOutput(&outputs[k]);
        t.Run();
        t.SetOutput(nullptr);
        // What only this cut used lies in this core's cache now: given back here, not by the
        // hand-over below, where every block returned to its pool would wait for its line.
        t.SetGraph(nullptr);
        delete records[apart[k]].graph;
        records[apart[k]].graph = nullptr;
        outputs[k].pointIndex.clear();
    });
    if (!cut)
        return false;
    // Every record counts for the progress and the cancel polls, listed or not.
    auto pass = [this](size_t count) {
        while (count) {
            const size_t quiet = size_t((16 - m_counter % 16) % 16);
            if (quiet >= count) {
                m_counter += count;
                return true;
            }
            m_counter += quiet;
            count -= quiet;
            StepProgressStage();
            if (IsCancelled())
                return false;
            ++m_counter;
            --count;
        }
        return true;
    };
    size_t next = 0, done = 0;
    const size_t visits = walked ? holding.size() : records.size();
    for (size_t v = 0; v < visits; ++v) {
        const size_t i = walked ? holding[v] : v;
        if (!pass(i - done + 1))
            return false;
        done = i + 1;
        MrtTriangleRecord& r = records[i];
        if (next < apart.size() && apart[next] == i) {
            MStlTriangle& t = *r.triangle;
            SetTriangleFlags(t, uint8_t(GetTriangleFlags(t) | MRT_TRI_REPLACED));
            // The outputs were made on other cores: what the hand-overs read and write is
            // asked for a few outputs ahead.
            constexpr size_t kOutputAhead = 6, kListsAhead = 3, kPiecesAhead = 1;
            if (next + kOutputAhead < outputs.size())
                MrtPrefetchHandOver(outputs[next + kOutputAhead], 0);
            if (next + kListsAhead < outputs.size())
                MrtPrefetchHandOver(outputs[next + kListsAhead], 1);
            if (next + kPiecesAhead < outputs.size())
                MrtPrefetchHandOver(outputs[next + kPiecesAhead], 2);
            MrtHandOverTriangulation(*m_context, outputs[next++]);
        } else {
            ProcessTriangleRecord(r);
        }
    }
    return pass(records.size() - done);
}

void MrtOperatorBoolean::ProcessTriangleRecord(MrtTriangleRecord& r)
{
    MrtPlanarGraph* g = r.graph;
    if (!g)
        return;
    MStlTriangle* t = r.triangle;
    const uint8_t flags = GetTriangleFlags(*t);
    if (!(flags & MRT_TRI_TAKE_PART))
        return;
    if (!g->GetConstraints().IsEmpty()) {
        SetTriangleFlags(*t, uint8_t(flags | MRT_TRI_REPLACED));
        m_triangulators.front()->SetGraph(g);
        m_triangulators.front()->Run();
    } else if (!g->GetCoincidentGraphs().empty() || (g->GetStateBits() & MRT_GRAPH_COINCIDENT_MARK)) {
        SetTriangleFlags(*t, uint8_t(flags | MRT_TRI_REPLACED));
        m_exact->AddMeshTriangle(t);
    } else {
        delete g;
        r.graph = nullptr;
        return;
    }
    g->RemoveCoincidentGraph(g);
    for (MrtPlanarGraph* partner : g->GetCoincidentGraphs()) {
        partner->SetStateBit(MRT_GRAPH_COINCIDENT_MARK, true);
        partner->RemoveCoincidentGraph(g);
    }
    delete g;
    r.graph = nullptr;
}

// ---- result ----


bool MrtOperatorBoolean::ChooseLevel()
{
    if (!Classify())
        return false;
    if (m_keepMode == 0)
        return true;
    const int wanted = m_keepMode == 2 ? 2 : 1;
    uint64_t counts[256] = {};
    for (auto* e = m_exact->GetPieces().GetHead(); e; e = e->next) {
        if (e->value.GetSideCode() == wanted)
            ++counts[uint8_t(int(e->value.winding) + 128)];
    }
    int best = m_keepMode == 2 ? 129 : 128;
    for (int i = 0; i < 256; ++i) {
        if (counts[i] > counts[best])
            best = i;
    }
    if (counts[best] == 0)
        return false;
    m_keepLabel = best - 128;
    return true;
}

bool MrtOperatorBoolean::KeepMeshTriangle(MStlTriangle* t, MStlBase*)
{
    if (MrtCollinear(t->points[0], t->points[1], t->points[2]))
        return false;
    return m_keepMode == 1 || int(int8_t(m_winding[OperandOf(*t)]->GetInfo(*t))) == m_keepLabel;
}

bool MrtOperatorBoolean::KeepPiece(MrtRationalStlTriangle* piece, MStlBase*)
{
    if (m_keepMode == 1)
        return true;
    if (piece->flags & MRT_PIECE_STACKED)
        return (piece->flags & MRT_PIECE_STACK_KEPT) != 0;
    return piece->winding == m_keepLabel;
}

bool MrtOperatorBoolean::AssembleResult()
{
    if (m_keepMode != 1 && !ChooseLevel())
        return false;
    if (IsCancelled())
        return true;
    // Pieces lying on one another are kept or dropped as one.
    if (m_keepMode != 1)
        MrtDecideCoincidentStacks(*this, m_keepLabel);
    if (!m_targets.empty()) {
        WriteResult();
        m_written = true;
    }
    return true;
}

bool MrtOperatorBoolean::Cleanup()
{
    m_events.clear();
    m_cuts.clear();
    m_triangulators.clear();
    m_context.reset();
    // What the run left in its pools is the exact mesh alone: the pools are released whole
    // instead of each point and piece going back on its own.
    if (m_exact) {
        m_exact->Abandon();
        m_exact.reset();
        m_memory->ReleaseAll();
        for (const auto& memory : m_threadMemory)
            memory->ReleaseAll();
    }
    m_pointMasks.clear();
    m_pointMaskList.clear();
    m_fans.clear();
    m_orderedPoints.clear();
    m_sweepSetup = MrtGridSetup{};
    m_sweepReady = false;
    m_sharedPoints.clear();
    m_meshes.clear();
    m_labels.clear();
    m_flags.clear();
    m_winding.clear();
    m_count = 0;
    EndProgressStage();
    return true;
}
