#pragma once
// The reduction's algorithm, one definition for the four container instances, which
// MStlBaseOperatorReduceEx.cpp instantiates. Nothing else includes this file.
#include <algorithm>
#include <cassert>
#include <cfloat>
#include <climits>
#include <cmath>
#include <mutex>
#include <thread>
#include <stdexcept>
#include <string>
#include <exception>
#include <type_traits>
#ifdef _OPENMP
#include <omp.h>
#endif
#include "common/progress/ProgressReporter.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/containers/MSpinLock.h"
#include "kernel/mesh/elements/MStlTriangleList.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/textures/MStlTextureCornerPause.h"
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"
#include "kernel/reduction/MStlReduceRestrictions.h"

namespace reduce_detail {

inline constexpr double kPi = 3.141592653589793;

// Point replacements touch the mesh's shared structures and observers: one at a time in
// the process.
MSpinLock& ReplacePointLock();

// The unit normal of t with corner `moved` at s, from doubles in t's corner order; a normal
// shorter than 2^-26 stays as it is (a degenerate result has a zero normal).
inline MMPoint3d<double> NewNormal(const MStlTriangle* t, const MStlPoint* moved, const double s[3])
{
    MMPoint3d<double> c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = t->points[k] == moved ? MMPoint3d<double>{s[0], s[1], s[2]} : PositionOf(t->points[k]);
    MMPoint3d<double> n = Cross(c[1] - c[0], c[2] - c[0]);
    NormalizeVector(n);
    return n;
}

inline bool Contains(const MStlTriangle* t, const MStlPoint* p)
{
    return t->CornerOf(p) >= 0;
}

// Every common neighbour of P and Q is the apex of a triangle on the edge: the collapse
// pinches nothing. Sorts both vectors.
inline bool CheckLinkCondition(std::vector<MStlPoint*>& neighboursQ, std::vector<MStlPoint*>& neighboursP,
                               const MStlReduceEdge& edge)
{
    std::sort(neighboursQ.begin(), neighboursQ.end());
    std::sort(neighboursP.begin(), neighboursP.end());
    size_t common = 0;
    for (auto a = neighboursQ.begin(), b = neighboursP.begin(); a != neighboursQ.end() && b != neighboursP.end();) {
        if (*a < *b) {
            ++a;
        } else if (*b < *a) {
            ++b;
        } else {
            ++common;
            ++a;
            ++b;
        }
    }
    return common == edge.SideA().size() + edge.SideB().size();
}

} // namespace reduce_detail

// ---- construction ----

template <class C>
MStlBaseOperatorReduceEx<C>::MStlBaseOperatorReduceEx(const IDynamicParams& params)
{
    const IParam* input = params.Find(ReduceParamNames::kInput);
    if (!input)
        throw std::invalid_argument("reduction parameters: no input container");
    m_container = std::make_unique<Container>(ConvertParameterToContainer<C>(input->GetValue()));
    CreateRestrictions(params);
    const auto* set = dynamic_cast<const MStlReduceParams*>(&params);
    if (!set)
        throw std::invalid_argument("reduction parameters: not a reduction parameter set");
    // The set keeps values that break their rules; a reduction refuses them.
    for (const auto& [name, param] : params)
        if (const IParamConstraint* rule = param->GetConstraint())
            if (!rule->Check(param->GetValue())) {
                const std::wstring text = name + L": " + rule->GetMessage();
                throw std::invalid_argument("reduction parameter " + std::string(text.begin(), text.end()));
            }
    const MParams& p = set->Params();
    m_epsSquared = p.m_eps * p.m_eps;
    m_iterations = p.m_iterations_count;
    m_cosThresholdAngle = std::cos(p.m_threshold_angle * reduce_detail::kPi / 180.0);
    m_penalty = p.m_special_edge_penalty;
    m_listener = p.m_listener;
    m_storeQuadrics = p.m_fl_store_quadrics;
    m_cosNormalDif = std::cos(p.m_threshold_normal_dif * reduce_detail::kPi / 180.0);
    SetParallel(p.dpgn_fl_parallel_mode);
    m_workers.push_back(std::make_unique<Worker>());
}

template <class C>
MStlBaseOperatorReduceEx<C>::~MStlBaseOperatorReduceEx() = default;

template <class C>
typename MStlBaseOperatorReduceEx<C>::Worker& MStlBaseOperatorReduceEx<C>::ThisWorker()
{
#ifdef _OPENMP
    const size_t t = size_t(omp_get_thread_num());
#else
    const size_t t = 0;
#endif
    // The slots are made for the team the run asked for; a larger team is a fault.
    assert(t < m_workers.size());
    return *m_workers[t < m_workers.size() ? t : 0];
}

template <class C>
const typename MStlBaseOperatorReduceEx<C>::Worker& MStlBaseOperatorReduceEx<C>::ThisWorker() const
{
    return const_cast<MStlBaseOperatorReduceEx*>(this)->ThisWorker();
}

template <class C>
void MStlBaseOperatorReduceEx<C>::CreateRestrictions(const IDynamicParams& params)
{
    using namespace ReduceParamNames;
    auto flag = [&params](const wchar_t* name) { return GetParamValue<bool>(params, name); };
    // Owned from the start: a parameter that is missing (it throws) or an allocation that
    // fails leaks no restriction made before it, whatever order the arguments are made in.
    auto add = [this](std::unique_ptr<IBorderRestrictionCheck> check, std::unique_ptr<IBorderRestrictionFunction> function) {
        m_restrictions.emplace_back(std::move(check), std::move(function));
    };
    using Function = std::unique_ptr<IBorderRestrictionFunction>;
    add(std::make_unique<MStlBaseOperatorReduceExNonManifoldCheck<C>>(),
        flag(kNonManifoldEdges) ? Function(std::make_unique<MStlBaseOperatorReduceExNonManifoldFunction<C>>())
                                : std::make_unique<MStlBaseOperatorReduceExSkipFunction<C>>());
    add(std::make_unique<MStlBaseOperatorReduceExBadEdgeCheck<C>>(),
        flag(kBadEdges) ? Function(std::make_unique<MStlBaseOperatorReduceExBadEdgeFunction<C>>())
                        : std::make_unique<MStlBaseOperatorReduceExSkipFunction<C>>());
    if (flag(kSharpEdges)) {
        const double angle = GetParamValue<double>(params, kSharpEdgeAngle);
        add(std::make_unique<MStlBaseOperatorReduceExSharpEdgeCheck<C>>(std::cos(angle * reduce_detail::kPi / 180.0)),
            std::make_unique<MStlBaseOperatorReduceExSharpEdgeFunction<C>>());
    }
    if (flag(kSurfaceBorder))
        add(std::make_unique<MStlBaseOperatorReduceExBorderCheck<C>>(), std::make_unique<MStlBaseOperatorReduceExBorderFunction<C>>());
    if (flag(kColorBorder))
        add(std::make_unique<MStlBaseOperatorReduceExColorCheck<C>>(), std::make_unique<MStlBaseOperatorReduceExBorderFunction<C>>());
    if (flag(kTextureBorder))
        add(std::make_unique<MStlBaseOperatorReduceExTextureCheck<C>>(), std::make_unique<MStlBaseOperatorReduceExBorderFunction<C>>());
}

// ---- run ----

template <class C>
bool MStlBaseOperatorReduceEx<C>::Run()
{
    m_cancelled = false;
    MStlBase* mesh = m_container->Mesh();
    if (!mesh)
        return true;
    // The run keeps texture coordinates right itself; the texture store must not react to
    // its corner replacements.
    MStlTextureCornerPause pause(mesh);
    // Eight octants, up to eight threads: as many as there are processors. One processor
    // makes the run the serial one.
    const int processors = ProcessorCount();
    if (IsParallel() && processors > 1) {
        m_threads = std::min(8, processors);
    } else {
        SetParallel(false);
        m_threads = 1;
    }
    m_workers.resize(1);
    while (m_workers.size() < size_t(m_threads))
        m_workers.push_back(std::make_unique<Worker>());
    struct Cleanup {
        MStlBaseOperatorReduceEx& op;
        ~Cleanup()
        {
            op.ReleaseMarks();
            op.m_container->Release();
        }
    } cleanup{*this};
    InitialiseMarks();
    Reduce();
    return true;
}

template <class C>
bool MStlBaseOperatorReduceEx<C>::DecideInPlace()
{
    MStlBase* mesh = m_container->Mesh();
    m_inPlace = IsParallel() || (mesh && m_container->Count() > uint32_t(mesh->CountPoints()) / 2);
    return m_inPlace;
}

template <class C>
void MStlBaseOperatorReduceEx<C>::TakeBox()
{
    MStlBase* mesh = m_container->Mesh();
    m_box[0] = mesh->GetBoundingBoxMinX();
    m_box[1] = mesh->GetBoundingBoxMaxX();
    m_box[2] = mesh->GetBoundingBoxMinY();
    m_box[3] = mesh->GetBoundingBoxMaxY();
    m_box[4] = mesh->GetBoundingBoxMinZ();
    m_box[5] = mesh->GetBoundingBoxMaxZ();
}

// The box grows with every collapse's position: collapses move points but a box recomputed
// for every candidate would cost the whole mesh each time.
template <class C>
void MStlBaseOperatorReduceEx<C>::Widen(const double s[3])
{
    double* box = ThisWorker().box ? ThisWorker().box : m_box;
    for (int a = 0; a < 3; ++a) {
        box[2 * a] = std::min(box[2 * a], s[a]);
        box[2 * a + 1] = std::max(box[2 * a + 1], s[a]);
    }
}

template <class C>
void MStlBaseOperatorReduceEx<C>::ReleaseMarks()
{
    for (auto& w : m_workers)
        w->kept.clear();
    m_visit.reset();
    m_class.reset();
    m_quadricOf.reset();
}

template <class C>
uint32_t MStlBaseOperatorReduceEx<C>::CountContainerTriangles(const MStlPoint* p) const
{
    uint32_t n = 0;
    const Key key = m_container->GetKey();
    for (MStlTriangle* t : PointTriangleRing(p))
        n += Container::Holds(key, t) ? 1 : 0;
    return n;
}

template <class C>
void MStlBaseOperatorReduceEx<C>::InitialiseMarks()
{
    MStlBase* mesh = m_container->Mesh();
    if (!mesh)
        return;
    m_container->Rebuild();
    TakeBox();
    for (Octant& o : m_octants)
        o.points.clear();
    // Nothing to mark, split or cache in an empty container.
    if (IsParallel() && m_container->Count() == 0)
        return;
    if (IsParallel())
        BuildOctants();
    m_class = std::make_unique<MDataMask<MStlPoint, uint8_t>>(&mesh->GetMasks(), uint8_t(0));
    {
        // Every edge of the container's triangles once: a visited bit per triangle edge,
        // set on both triangles of a manifold edge.
        MDataMaskBits<MStlTriangle> visited(uint8_t(4), uint8_t(0), &mesh->GetMasks());
        m_container->ForEachTriangle([&](MStlTriangle* t) {
            for (int i = 0; i < 3; ++i) {
                const uint8_t bits = visited.GetInfo(*t);
                if (bits & (1u << i))
                    continue;
                visited.SetInfo(*t, uint8_t(bits | (1u << i)));
                if (MStlTriangle* n = t->GetNeighbourAcrossEdge(i, false)) {
                    const int j = (n->CornerOf(t->points[i]) + 2) % 3;
                    visited.SetInfo(*n, uint8_t(visited.GetInfo(*n) | (1u << j)));
                }
                MarkEdge(t->points[i], t->points[(i + 1) % 3]);
            }
        });
    }
    if (m_storeQuadrics)
        CacheQuadrics();
}

template <class C>
int MStlBaseOperatorReduceEx<C>::OctantOf(const MStlPoint* p) const
{
    const int64_t ix = (int64_t(p->x) - m_min[0]) / m_half[0];
    const int64_t iy = (int64_t(p->y) - m_min[1]) / m_half[1];
    const int64_t iz = (int64_t(p->z) - m_min[2]) / m_half[2];
    return int(std::clamp<int64_t>(4 * ix + 2 * iy + iz, 0, 7));
}

template <class C>
void MStlBaseOperatorReduceEx<C>::BuildOctants()
{
    int64_t low[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, high[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    for (auto cursor = m_container->Begin(); !m_container->AtEnd(cursor); m_container->Advance(cursor))
        if (const MStlPoint* p = m_container->Current(cursor)) {
            const int64_t c[3] = {p->x, p->y, p->z};
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], c[a]);
                high[a] = std::max(high[a], c[a]);
            }
        }
    for (int a = 0; a < 3; ++a) {
        m_min[a] = low[a] <= high[a] ? low[a] : 0;
        m_half[a] = low[a] <= high[a] ? (high[a] - low[a]) / 2 + 1 : 1;
    }
    size_t counts[8] = {};
    for (auto cursor = m_container->Begin(); !m_container->AtEnd(cursor); m_container->Advance(cursor))
        if (const MStlPoint* p = m_container->Current(cursor))
            ++counts[OctantOf(p)];
    for (int k = 0; k < 8; ++k) {
        m_octants[size_t(k)].points.clear();
        m_octants[size_t(k)].points.reserve(counts[k]);
    }
    for (auto cursor = m_container->Begin(); !m_container->AtEnd(cursor); m_container->Advance(cursor))
        if (MStlPoint* p = m_container->Current(cursor))
            m_octants[size_t(OctantOf(p))].points.push_back(p);
}

template <class C>
void MStlBaseOperatorReduceEx<C>::CacheQuadrics()
{
    MStlBase* mesh = m_container->Mesh();
    m_quadricOf = std::make_unique<MDataMask<MStlPoint, Quadric*>>(&mesh->GetMasks(), nullptr);
    constexpr uint32_t kBlock = 1024;
    m_quadricBlocks.clear();
    auto entryAt = [this](size_t i) -> Quadric& { return m_quadricBlocks[i / kBlock][i % kBlock]; };
    if (!IsParallel()) {
        uint32_t entry = 0;
        for (auto cursor = m_container->Begin(); !m_container->AtEnd(cursor); m_container->Advance(cursor)) {
            MStlPoint* p = m_container->Current(cursor);
            if (!p)
                continue;
            if (entry % kBlock == 0)
                m_quadricBlocks.emplace_back(new Quadric[kBlock]);
            Quadric& q = entryAt(entry++);
            if (ComputePointQuadric(p, q))
                m_quadricOf->SetInfo(*p, &q);
        }
        return;
    }
    // Octant k's points take the entries from the count of the octants before it on, so
    // the octants fill disjoint ranges side by side.
    size_t offset[8], total = 0;
    for (int k = 0; k < 8; ++k) {
        offset[k] = total;
        total += m_octants[size_t(k)].points.size();
    }
    for (size_t i = 0; i < total; i += kBlock)
        m_quadricBlocks.emplace_back(new Quadric[kBlock]);
    std::exception_ptr failure;
#pragma omp parallel for schedule(static, 1) num_threads(m_threads)
    for (int k = 0; k < 8; ++k) {
        try {
            const std::vector<MStlPoint*>& points = m_octants[size_t(k)].points;
            for (size_t i = 0; i < points.size(); ++i) {
                Quadric& q = entryAt(offset[k] + i);
                if (ComputePointQuadric(points[i], q))
                    m_quadricOf->SetInfo(*points[i], &q);
            }
        } catch (...) {
#pragma omp critical(reduce_failure)
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

template <class C>
void MStlBaseOperatorReduceEx<C>::MarkEdge(MStlPoint* p, MStlPoint* q)
{
    // An edge between two octants: its end in the higher one waits for the border pass.
    if (IsParallel()) {
        const int a = OctantOf(p), b = OctantOf(q);
        if (a != b) {
            MStlPoint* higher = a > b ? p : q;
            m_class->SetInfo(*higher, uint8_t(m_class->GetInfo(*higher) | 2));
        }
    }
    ThisWorker().quadricEdge.Collect(p, q);
    const Key key = m_container->GetKey();
    for (const Restriction& r : m_restrictions)
        if (r.first->IsRestricted(p, q, ThisWorker().quadricEdge, key)) {
            m_class->SetInfo(*p, uint8_t(m_class->GetInfo(*p) | 1));
            m_class->SetInfo(*q, uint8_t(m_class->GetInfo(*q) | 1));
            return;
        }
}

template <class C>
void MStlBaseOperatorReduceEx<C>::Reduce()
{
    MStlBase* mesh = m_container->Mesh();
    MStlPointContainer& points = mesh->GetPointContainer();
    DecideInPlace();
    // In place, points move without the index's upkeep; it is rebuilt once at the end.
    struct IndexMode {
        MStlPointContainer& points;
        int mode;
        bool restore;
        ~IndexMode()
        {
            if (restore)
                points.SetIndexMode(mode, false);
        }
    } index{points, points.GetMode(), m_inPlace};
    if (m_inPlace)
        points.SetIndexMode(0, false);

    bool cancelled = false;
    if (IsParallel()) {
        ReduceOctants(cancelled);
    } else {
        m_visit = std::make_unique<MDataMaskBits<MStlPoint>>(uint8_t(1), uint8_t(1), &mesh->GetMasks());
        IncrementalProgress progress(m_progressDelegate, "Reducing STL", m_iterations, true);
        for (uint32_t pass = 0; pass < m_iterations; ++pass) {
            const bool changed = VisitPass(false);
            if (m_inPlace)
                mesh->RemoveUnusedPointsAndUpdate(false);
            if (progress.IsAborted()) {
                cancelled = true;
                break;
            }
            progress.IncValue();
            if (!changed)
                break;
        }
    }
    m_visit.reset();
    // Also after no pass at all: a run always leaves the mesh without unused points.
    mesh->RemoveUnusedPointsAndUpdate(false);
    m_cancelled = cancelled;
    if (!cancelled && IsParallel())
        ReduceBorderPoints();
}

// One pass over the container's points that the visit mask still names (the cursor is
// advanced before a point is handled, and a collapse may advance it further); with
// `borderOnly` only octant border points are reduced. True when a collapse happened.
template <class C>
bool MStlBaseOperatorReduceEx<C>::VisitPass(bool borderOnly)
{
    m_container->Rebuild();
    bool changed = false;
    for (auto cursor = m_container->Begin(); !m_container->AtEnd(cursor);) {
        MStlPoint* p = m_container->Current(cursor);
        m_container->Advance(cursor);
        if (!p || !m_visit->GetInfo(*p))
            continue;
        m_visit->SetInfo(*p, 0);
        if ((!borderOnly || IsOctantBorderPoint(p)) && ReduceAtPoint(p, &cursor))
            changed = true;
    }
    return changed;
}

template <class C>
void MStlBaseOperatorReduceEx<C>::ReduceOctants(bool& cancelled)
{
    MStlBase* mesh = m_container->Mesh();
    for (Octant& o : m_octants) {
        std::copy_n(m_box, 6, o.box);
        o.notifications = std::make_unique<MStlNotificationQueue>(mesh->GetCallbackTable());
    }
    // Triangles that collapses remove stay allocated until the observers have heard of
    // them (unless the mesh's owner keeps removed triangles itself).
    MStlTriangleList removed(mesh);
    const bool keepRemoved = mesh->GetRemovalMode() == 0;
    if (keepRemoved)
        mesh->SetRemovalMode(1, &removed);
    m_stop = false;
    m_parallelPhase = true;
    std::exception_ptr failure;
    {
        IncrementalProgress progress(m_progressDelegate, "Reducing STL", uint64_t(8) * m_iterations, true);
#pragma omp parallel for schedule(dynamic, 1) num_threads(m_threads)
        for (int k = 0; k < 8; ++k) {
            try {
                ReduceOctant(k, progress);
            } catch (...) {
#pragma omp critical(reduce_failure)
                if (!failure)
                    failure = std::current_exception();
                m_stop = true;
            }
        }
    }
    m_parallelPhase = false;
    if (keepRemoved)
        mesh->SetRemovalMode(0, nullptr);
    mesh->GetPointContainer().SetUnsorted();
    mesh->GetTracker(TrackGeometry).MarkChanged();
    mesh->GetTracker(TrackPoints).MarkChanged();
    for (auto& w : m_workers) {
        w->octant = -1;
        w->box = nullptr;
        w->kept.clear();
    }
    // The observers hear of the phase on this thread, octant by octant, each octant's
    // notifications in the order they were sent; only then do the removed triangles go.
    for (Octant& o : m_octants) {
        o.notifications->Replay();
        o.notifications.reset();
        for (int a = 0; a < 3; ++a) {
            m_box[2 * a] = std::min(m_box[2 * a], o.box[2 * a]);
            m_box[2 * a + 1] = std::max(m_box[2 * a + 1], o.box[2 * a + 1]);
        }
        o.points.clear();
    }
    // In the order of their registered indices, so that later additions take the slots in
    // an order the threads do not decide.
    std::vector<MStlTriangle*> byIndex;
    for (MStlTriangle* t = removed.GetHead(); t; t = t->Next()) {
        if (t->index >= byIndex.size())
            byIndex.resize(size_t(t->index) + 1 + byIndex.size() / 2, nullptr);
        byIndex[t->index] = t;
    }
    removed.ForgetAll();
    for (MStlTriangle* t : byIndex)
        if (t)
            removed.ReleaseTriangle(t);
    if (failure)
        std::rethrow_exception(failure);
    cancelled = m_stop.load();
}

template <class C>
void MStlBaseOperatorReduceEx<C>::ReduceOctant(int k, IncrementalProgress& progress)
{
    Worker& w = ThisWorker();
    Octant& octant = m_octants[size_t(k)];
    // Nothing of another octant's work may carry over: the kept quadrics go.
    w.kept.clear();
    w.octant = k;
    w.box = octant.box;
    std::vector<MStlPoint*>& points = octant.points;
    for (uint32_t pass = 0; pass < m_iterations; ++pass) {
        if (m_stop.load()) 
            break;
        if (progress.IsAborted()) {
            m_stop = true;
            break;
        }
        bool changed = false;
        for (size_t i = 0; i < points.size(); ++i) {
            MStlPoint* p = points[i];
            if (!p)
                continue;
            // A border point waits for the border pass (its fan changes under other workers);
            // a point that gave no collapse is not tried again.
            if (IsOctantBorderPoint(p) || !ReduceAtPoint(p, nullptr)) {
                points[i] = nullptr;
                continue;
            }
            changed = true;
        }
        progress.IncValue();
        if (!changed)
            break;
    }
    w.kept.clear();
    w.octant = -1;
    w.box = nullptr;
}

template <class C>
void MStlBaseOperatorReduceEx<C>::ReduceBorderPoints()
{
    MStlBase* mesh = m_container->Mesh();
    if (!m_class)
        return;
    m_visit = std::make_unique<MDataMaskBits<MStlPoint>>(uint8_t(1), uint8_t(1), &mesh->GetMasks());
    // Serially now: survivors are marked for another visit.
    SetParallel(false);
    ThisWorker().kept.clear();
    for (uint32_t pass = 0; pass < m_iterations; ++pass) {
        const bool changed = VisitPass(true);
        mesh->RemoveUnusedPointsAndUpdate(false);
        if (!changed)
            break;
    }
    m_visit.reset();
    SetParallel(true);
    mesh->RemoveUnusedPointsAndUpdate(false);
}

// ---- quadrics and candidates ----

template <class C>
bool MStlBaseOperatorReduceEx<C>::ComputePointQuadric(MStlPoint* p, Quadric& quadric)
{
    quadric = Quadric();
    if (!p->fanCount || !p->fan)
        return false;
    const double at[3] = {double(p->x), double(p->y), double(p->z)};
    bool any = false;
    for (MStlTriangle* t : PointTriangleRing(p))
        if (t->HasNormal()) {
            const double n[3] = {t->normal[0], t->normal[1], t->normal[2]};
            quadric.AddPlane(at, n);
            any = true;
        }
    if (!any)
        return false;
    if (!IsRestrictedPoint(p))
        return true;
    const Key key = m_container->GetKey();
    bool restricted = false;
    CollectPointNeighbours(p, ThisWorker().quadricNeighbours);
    Worker& w = ThisWorker();
    for (MStlPoint* q : w.quadricNeighbours) {
        CollectEdge(w.quadricEdge, p, q);
        for (const Restriction& r : m_restrictions)
            if (r.first->IsRestricted(p, q, w.quadricEdge, key)) {
                if (!r.second->Restrict(p, q, w.quadricEdge, key, quadric))
                    return false;
                restricted = true;
            }
    }
    if (restricted)
        quadric.Scale(m_penalty);
    return true;
}

template <class C>
bool MStlBaseOperatorReduceEx<C>::GetQuadric(MStlPoint* p, Quadric*& quadric)
{
    // Border points take part in no collapse while the octants are reduced.
    if (m_parallelPhase && IsOctantBorderPoint(p))
        return false;
    if (m_quadricOf) {
        quadric = m_quadricOf->GetInfo(*p);
        return quadric != nullptr;
    }
    if (const Quadric* kept = KeptQuadric(p)) {
        quadric = const_cast<Quadric*>(kept);
        return true;
    }
    quadric = &ThisWorker().scratch[ThisWorker().selector];
    return ComputePointQuadric(p, *quadric);
}

namespace reduce_detail {

// Points with at least this many triangles keep their quadric between uses: recomputing
// the apex of a large fan for each of its rim points would cost the fan's size every time.
inline constexpr uint32_t kKeptFan = 128;
// A kept quadric is made afresh after this many updates, before rounding can add up.
inline constexpr uint32_t kKeptUpdates = 1024;

// The plane of t through corner c, with the given weight.
inline void AddCornerPlane(Quadric& q, const MStlTriangle* t, const MStlPoint* c, double weight)
{
    Quadric plane;
    const double at[3] = {double(c->x), double(c->y), double(c->z)};
    const double n[3] = {t->normal[0], t->normal[1], t->normal[2]};
    plane.AddPlane(at, n);
    plane.Scale(weight);
    q.Add(plane);
}

} // namespace reduce_detail

template <class C>
const MStlBaseOperatorReduceExBase::Quadric* MStlBaseOperatorReduceEx<C>::KeptQuadric(MStlPoint* p)
{
    // A restricted point's planes depend on its edges' surroundings: always made afresh.
    if (p->fanCount < reduce_detail::kKeptFan || IsRestrictedPoint(p))
        return nullptr;
    auto it = ThisWorker().kept.find(p);
    if (it != ThisWorker().kept.end() && it->second.updates < reduce_detail::kKeptUpdates)
        return &it->second.quadric;
    typename Worker::Kept kept;
    if (!ComputePointQuadric(p, kept.quadric))
        return nullptr;
    return &(ThisWorker().kept[p] = kept).quadric;
}

// Before a collapse of P and Q: their kept quadrics go, and the others lose the planes of
// the triangles that are about to change.
template <class C>
void MStlBaseOperatorReduceEx<C>::TakeOutOfKept(const MStlPoint* p, const MStlPoint* q)
{
    if (ThisWorker().kept.empty())
        return;
    ThisWorker().kept.erase(p);
    ThisWorker().kept.erase(q);
    for (const MStlPoint* e : {p, q})
        for (MStlTriangle* t : PointTriangleRing(e)) {
            if (e == q && reduce_detail::Contains(t, p))
                continue; // already taken with P's triangles
            if (!t->HasNormal())
                continue;
            for (const MStlPoint* c : t->points)
                if (c != p && c != q) {
                    auto it = ThisWorker().kept.find(c);
                    if (it != ThisWorker().kept.end()) {
                        reduce_detail::AddCornerPlane(it->second.quadric, t, c, -1.0);
                        ++it->second.updates;
                    }
                }
        }
}

// After it: the survivor's triangles give their new planes back.
template <class C>
void MStlBaseOperatorReduceEx<C>::PutBackIntoKept(const MStlPoint* survivor)
{
    if (ThisWorker().kept.empty())
        return;
    ThisWorker().kept.erase(survivor);
    for (MStlTriangle* t : PointTriangleRing(survivor)) {
        if (!t->HasNormal())
            continue;
        for (const MStlPoint* c : t->points)
            if (c != survivor) {
                auto it = ThisWorker().kept.find(c);
                if (it != ThisWorker().kept.end()) {
                    reduce_detail::AddCornerPlane(it->second.quadric, t, c, 1.0);
                    ++it->second.updates;
                }
            }
    }
}

template <class C>
bool MStlBaseOperatorReduceEx<C>::EvaluateCandidate(CollapseCandidate& candidate, const Quadric& quadricP)
{
    const MStlPoint* p = candidate.p;
    const MStlPoint* q = candidate.q;
    double positions[4][3] = {{double(p->x), double(p->y), double(p->z)},
                              {double(q->x), double(q->y), double(q->z)},
                              {(double(p->x) + q->x) * 0.5, (double(p->y) + q->y) * 0.5, (double(p->z) + q->z) * 0.5},
                              {0, 0, 0}};
    Quadric* quadricQ = nullptr;
    if (!GetQuadric(candidate.q, quadricQ))
        return false;
    Quadric sum = quadricP;
    sum.Add(*quadricQ);
    int count = 3;
    if (sum.SolveMinimum(positions[3])) {
        for (double& v : positions[3])
            v = RoundCoordinate(v);
        count = 4;
    }
    int chosen = 0;
    long double best = sum.Error(positions[0][0], positions[0][1], positions[0][2]);
    for (int i = 1; i < count; ++i) {
        const long double e = sum.Error(positions[i][0], positions[i][1], positions[i][2]);
        if (e < best) {
            best = e;
            chosen = i;
        }
    }
    for (int k = 0; k < 3; ++k)
        candidate.position[k] = positions[chosen][k];
    candidate.cost = float(best);
    return true;
}

template <class C>
bool MStlBaseOperatorReduceEx<C>::CollectCandidates(MStlPoint* p, CollapseCandidate& best)
{
    best = CollapseCandidate();
    best.cost = FLT_MAX;
    if (m_parallelPhase && IsOctantBorderPoint(p))
        return false;
    Quadric* quadricP = nullptr;
    if (m_quadricOf) {
        if (!GetQuadric(p, quadricP))
            return false;
    } else {
        // P's quadric in scratch 0, the neighbours' in scratch 1.
        ThisWorker().selector = 0;
        if (const Quadric* kept = KeptQuadric(p)) {
            ThisWorker().scratch[0] = *kept;
            quadricP = &ThisWorker().scratch[0];
        } else {
            quadricP = &ThisWorker().scratch[0];
            if (!ComputePointQuadric(p, *quadricP))
                return false;
        }
        ThisWorker().selector = 1;
    }
    // Only edges of the container's triangles are candidates: an edge whose triangles all
    // lie outside would take the container's reduction into triangles it does not hold.
    if constexpr (std::is_same_v<C, MStlBaseContainer>) {
        CollectPointNeighbours(p, ThisWorker().neighbours);
    } else {
        ThisWorker().neighbours.clear();
        const Key key = m_container->GetKey();
        for (MStlTriangle* t : PointTriangleRing(p))
            if (Container::Holds(key, t))
                for (MStlPoint* q : t->points)
                    if (q != p && std::find(ThisWorker().neighbours.begin(), ThisWorker().neighbours.end(), q) == ThisWorker().neighbours.end())
                        ThisWorker().neighbours.push_back(q);
    }
    ThisWorker().alternatives.clear();
    ThisWorker().alternatives.reserve(ThisWorker().neighbours.size());
    for (MStlPoint* q : ThisWorker().neighbours) {
        CollapseCandidate c;
        c.p = p;
        c.q = q;
        if (!EvaluateCandidate(c, *quadricP))
            continue;
        if (c.cost < best.cost) {
            if (best.cost != FLT_MAX && double(best.cost) < m_epsSquared)
                ThisWorker().alternatives.push_back(best);
            best = c;
        } else if (double(c.cost) < m_epsSquared) {
            ThisWorker().alternatives.push_back(c);
        }
    }
    return best.cost != FLT_MAX;
}

template <class C>
bool MStlBaseOperatorReduceEx<C>::ReduceAtPoint(MStlPoint* p, typename Container::Cursor* cursor)
{
    if (CountContainerTriangles(p) == 0)
        return false;
    CollapseCandidate best;
    if (!CollectCandidates(p, best) || !(double(best.cost) < m_epsSquared))
        return false;
    if (Collapse(best, cursor))
        return true;
    // Equal costs keep the order in which the neighbours came.
    std::stable_sort(ThisWorker().alternatives.begin(), ThisWorker().alternatives.end(),
                     [](const CollapseCandidate& a, const CollapseCandidate& b) { return a.cost < b.cost; });
    for (const CollapseCandidate& c : ThisWorker().alternatives)
        if (Collapse(c, cursor))
            return true;
    return false;
}

// ---- collapse ----

template <class C>
bool MStlBaseOperatorReduceEx<C>::NormalRotationExceeded(const CollapseCandidate& candidate)
{
    // A limit of 180 degrees lets every rotation pass.
    if (m_cosThresholdAngle <= -1.0)
        return false;
    for (const MStlPoint* e : {candidate.p, candidate.q}) {
        const MStlPoint* other = e == candidate.p ? candidate.q : candidate.p;
        for (MStlTriangle* t : PointTriangleRing(e)) {
            if (reduce_detail::Contains(t, other))
                continue;
            const MMPoint3d<double> n = reduce_detail::NewNormal(t, e, candidate.position);
            if (DotProduct(n, reduce_detail::NormalOf(t)) < m_cosThresholdAngle)
                return true;
        }
    }
    return false;
}

template <class C>
bool MStlBaseOperatorReduceEx<C>::NormalDifferenceExceeded(const CollapseCandidate& candidate)
{
    using reduce_detail::NewNormal;
    using reduce_detail::NormalOf;
    const double limit = m_cosNormalDif;
    auto within = [limit](const MMPoint3d<double>& a, const MMPoint3d<double>& b) { return DotProduct(a, b) >= limit; };
    const double* s = candidate.position;
    MStlPoint* p = candidate.p;
    MStlPoint* q = candidate.q;
    const MStlPoint* apexes[2] = {nullptr, nullptr};
    Worker& w = ThisWorker();
    // While the octants are reduced, neighbours are found through fans of this worker's own
    // points: a border point's fan may be changing under another worker.
    auto across = [this](const MStlTriangle* t, int k, const MStlPoint* walk) {
        return m_parallelPhase ? AcrossEdge(t, k, walk) : t->GetNeighbourAcrossEdge(k, false);
    };

    // The triangles that vanish: their two other neighbours become neighbours of each other.
    for (int side = 0; side < 2; ++side) {
        const std::vector<MStlEdgeRecord>& records = side == 0 ? w.edge.SideA() : w.edge.SideB();
        if (records.size() != 1)
            continue;
        const MStlTriangle* t = records[0].triangle;
        // Side A runs P to Q: Q moves in the neighbour after Q, P in the one after the apex.
        const MStlPoint* first = side == 0 ? q : p;
        const MStlPoint* second = side == 0 ? p : q;
        const int c = t->CornerOf(first);
        if (c < 0)
            continue;
        const MStlTriangle* n1 = across(t, c, first);
        const MStlTriangle* n2 = across(t, (c + 1) % 3, second);
        if (!n1 || !n2 || !within(NormalOf(n1), NormalOf(t)) || !within(NormalOf(n2), NormalOf(t)))
            continue;
        if (!within(NewNormal(n1, first, s), NewNormal(n2, second, s)))
            return true;
        apexes[side] = records[0].third;
    }
    // The edges from each end point to its other neighbours.
    for (MStlPoint* e : {p, q}) {
        MStlPoint* other = e == p ? q : p;
        for (MStlPoint* l : e == p ? w.neighboursP : w.neighboursQ) {
            if (l == other || l == apexes[0] || l == apexes[1])
                continue;
            CollectEdge(w.sideEdge, e, l);
            if (w.sideEdge.SideA().size() != 1 || w.sideEdge.SideB().size() != 1)
                continue;
            const MStlTriangle* ta = w.sideEdge.SideA()[0].triangle;
            const MStlTriangle* tb = w.sideEdge.SideB()[0].triangle;
            if (within(NormalOf(ta), NormalOf(tb)) && !within(NewNormal(ta, e, s), NewNormal(tb, e, s)))
                return true;
        }
    }
    // The edges opposite each end point.
    for (MStlPoint* e : {p, q}) {
        const MStlPoint* other = e == p ? q : p;
        for (MStlTriangle* t : PointTriangleRing(e)) {
            if (reduce_detail::Contains(t, other))
                continue;
            const int i = t->CornerOf(e);
            const MStlTriangle* n = nullptr;
            if (m_parallelPhase) {
                // Across an edge of two border points lies another octant's triangle, which
                // its worker may be changing: the collapse waits rather than guess.
                const MStlPoint* a = t->points[(i + 1) % 3];
                const MStlPoint* b = t->points[(i + 2) % 3];
                const MStlPoint* walk = !IsOctantBorderPoint(a) ? a : !IsOctantBorderPoint(b) ? b : nullptr;
                if (!walk)
                    return true;
                n = AcrossEdge(t, (i + 1) % 3, walk);
            } else {
                n = t->GetNeighbourAcrossEdge((i + 1) % 3, false);
            }
            if (n && within(NormalOf(t), NormalOf(n)) && !within(NewNormal(t, e, s), NormalOf(n)))
                return true;
        }
    }
    return false;
}

template <class C>
const MStlTriangle* MStlBaseOperatorReduceEx<C>::AcrossEdge(const MStlTriangle* t, int k, const MStlPoint* walk) const
{
    const MStlPoint* a = t->points[k];
    const MStlPoint* b = t->points[(k + 1) % 3];
    const MStlTriangle* found = nullptr;
    for (const MStlTriangle* u : PointTriangleRing(walk)) {
        if (u == t)
            continue;
        const int ib = u->CornerOf(b);
        if (ib < 0 || u->points[(ib + 1) % 3] != a)
            continue;
        if (found)
            return nullptr; // more than one: a non-manifold edge
        found = u;
    }
    return found;
}

template <class C>
void MStlBaseOperatorReduceEx<C>::CollectEdge(MStlReduceEdge& edge, MStlPoint* p, MStlPoint* q)
{
    if (m_parallelPhase)
        edge.CollectAround(p, q);
    else
        edge.Collect(p, q);
}

template <class C>
bool MStlBaseOperatorReduceEx<C>::WithinBox(const double s[3]) const
{
    const double m = 10.0 * std::sqrt(m_epsSquared);
    const double* box = ThisWorker().box ? ThisWorker().box : m_box;
    return box[0] - m <= s[0] && box[2] - m <= s[1] && box[4] - m <= s[2] && box[1] + m >= s[0] &&
           box[3] + m >= s[1] && box[5] + m >= s[2];
}

template <class C>
void MStlBaseOperatorReduceEx<C>::InterpolateTextures(const CollapseCandidate& candidate)
{
    MStlTextureFactory* factory = m_container->Mesh()->FindTextureFactory();
    const double* s = candidate.position;
    const float at[3] = {float(s[0]), float(s[1]), float(s[2])};
    auto standsAt = [s](const MStlPoint* p) { return p->x == s[0] && p->y == s[1] && p->z == s[2]; };
    // The coordinates the texture gives point `p` in a triangle on the collapsing edge.
    auto onEdge = [this](const MStlTexture* texture, const MStlPoint* p, float& u, float& v) {
        for (const auto* side : {&ThisWorker().edge.SideA(), &ThisWorker().edge.SideB()})
            for (const MStlEdgeRecord& r : *side)
                for (const MStlTextureCoordinatesEx* l = m_container->Mesh()->FindTextureFactory()->GetChain(r.triangle); l;
                     l = l->next)
                    if (l->texture == texture) {
                        const int k = r.triangle->CornerOf(p);
                        u = l->u[k];
                        v = l->v[k];
                        return true;
                    }
        return false;
    };
    for (const MStlPoint* e : {candidate.p, candidate.q}) {
        const MStlPoint* other = e == candidate.p ? candidate.q : candidate.p;
        // A point that stays where it is keeps its coordinates exactly; one that lands on the
        // other end point takes the other end's coordinates, so the merged corner has one value.
        if (standsAt(e))
            continue;
        const bool ontoOther = standsAt(other);
        for (MStlTriangle* t : PointTriangleRing(e)) {
            if (reduce_detail::Contains(t, other))
                continue;
            const int k = t->CornerOf(e);
            // The stored coordinates are an affine image of the texture's own, so the
            // interpolation can be made on them directly.
            for (MStlTextureCoordinatesEx* link = factory->GetChain(t); link; link = link->next) {
                float u, v;
                if ((ontoOther && onEdge(link->texture, other, u, v)) || InterpolateTriangleUV(u, v, t, link, at)) {
                    link->u[k] = u;
                    link->v[k] = v;
                }
            }
        }
    }
}

template <class C>
bool MStlBaseOperatorReduceEx<C>::Collapse(const CollapseCandidate& candidate, typename Container::Cursor* cursor)
{
    MStlPoint* p = candidate.p;
    MStlPoint* q = candidate.q;
    MStlBase* mesh = m_container->Mesh();
    // A position a mesh point cannot take (a huge tolerance's optimum) is no collapse.
    for (const double v : candidate.position)
        if (!(v >= double(INT32_MIN) && v <= double(INT32_MAX)))
            return false;
    ThisWorker().edge.Collect(p, q);
    CollectPointNeighbours(p, ThisWorker().neighboursP);
    CollectPointNeighbours(q, ThisWorker().neighboursQ);
    if (!reduce_detail::CheckLinkCondition(ThisWorker().neighboursQ, ThisWorker().neighboursP, ThisWorker().edge))
        return false;
    if (NormalRotationExceeded(candidate))
        return false;
    if (m_cosNormalDif > -1.0 && ThisWorker().edge.SideA().size() <= 1 && ThisWorker().edge.SideB().size() <= 1 &&
        NormalDifferenceExceeded(candidate))
        return false;
    if (!WithinBox(candidate.position))
        return false;
    MStlPoint* r = nullptr;
    if (!m_inPlace) {
        // A new point that would land on a used point of another part of the mesh would
        // join the two there: no collapse.
        const int32_t x = int32_t(candidate.position[0]), y = int32_t(candidate.position[1]),
                      z = int32_t(candidate.position[2]);
        MStlPoint* existing = mesh->FindPoint(x, y, z);
        if (existing && existing != p && existing != q && existing->fanCount)
            return false;
    }
    if (mesh->FindTextureFactory())
        InterpolateTextures(candidate);
    if (m_inPlace) {
        ExecuteInPlace(candidate, cursor);
    } else {
        r = mesh->AddPoint(int32_t(candidate.position[0]), int32_t(candidate.position[1]),
                           int32_t(candidate.position[2]), false);
        ExecuteWithNewPoint(candidate, r, cursor);
    }
    return true;
}

template <class C>
void MStlBaseOperatorReduceEx<C>::ExecuteInPlace(const CollapseCandidate& candidate, typename Container::Cursor* cursor)
{
    MStlPoint* p = candidate.p;
    MStlPoint* q = candidate.q;
    if (m_parallelPhase) {
        ExecuteInOctant(candidate);
        return;
    }
    if (m_listener)
        m_listener->BeforeCollapse(candidate);
    TakeOutOfKept(p, q);
    p->SetPosition(candidate.position[0], candidate.position[1], candidate.position[2]);
    for (MStlTriangle* t : PointTriangleRing(p))
        t->CalculateNormal();
    if (m_class)
        m_class->SetInfo(*p, uint8_t(m_class->GetInfo(*p) | m_class->GetInfo(*q)));
    if (m_quadricOf) {
        Quadric* qp = m_quadricOf->GetInfo(*p);
        Quadric* qq = m_quadricOf->GetInfo(*q);
        if (qp && qq)
            qp->Add(*qq);
    }
    {
        std::lock_guard<MSpinLock> lock(reduce_detail::ReplacePointLock());
        m_container->Mesh()->ReplacePoint(q, p);
    }
    PutBackIntoKept(p);
    Widen(candidate.position);
    if (m_listener)
        m_listener->AfterCollapse(candidate, p);
    if (m_visit)
        m_visit->SetInfo(*p, 1);
    if (cursor && !m_container->AtEnd(*cursor)) {
        const MStlPoint* current = m_container->Current(*cursor);
        if (current == p || current == q)
            m_container->Advance(*cursor);
    }
}

// A collapse while the octants are reduced: P, Q and their triangles are this worker's, so
// they change without a lock; the mesh's shared structures change under the lock, with
// the notifications kept for the octant and removed triangles kept allocated.
template <class C>
void MStlBaseOperatorReduceEx<C>::ExecuteInOctant(const CollapseCandidate& candidate)
{
    MStlPoint* p = candidate.p;
    MStlPoint* q = candidate.q;
    MStlBase* mesh = m_container->Mesh();
    Octant& octant = m_octants[size_t(ThisWorker().octant)];
    MSpinLock& lock = reduce_detail::ReplacePointLock();
    struct Open {
        MStlNotificationQueue& queue;
        explicit Open(MStlNotificationQueue& q) : queue(q) { queue.Open(); }
        ~Open() { queue.Close(); }
    } open(*octant.notifications);
    if (m_listener) {
        std::lock_guard<MSpinLock> guard(lock);
        m_listener->BeforeCollapse(candidate);
    }
    TakeOutOfKept(p, q);
    MStlEventPointMoved moved{p, p->x, p->y, p->z};
    TruncateToInt32(candidate.position[0], p->x);
    TruncateToInt32(candidate.position[1], p->y);
    TruncateToInt32(candidate.position[2], p->z);
    // The point container and the trackers hear of the moves once, after the phase.
    if (mesh->HasObservers(STL_EVENT_POINT_MOVED))
        mesh->Notify(STL_EVENT_POINT_MOVED, &moved);
    for (MStlTriangle* t : PointTriangleRing(p))
        t->CalculateNormal();
    m_class->SetInfo(*p, uint8_t(m_class->GetInfo(*p) | m_class->GetInfo(*q)));
    if (m_quadricOf) {
        Quadric* qp = m_quadricOf->GetInfo(*p);
        Quadric* qq = m_quadricOf->GetInfo(*q);
        if (qp && qq)
            qp->Add(*qq);
    }
    mesh->ReplacePointSharing(q, p, lock);
    if (m_listener) {
        std::lock_guard<MSpinLock> guard(lock);
        m_listener->AfterCollapse(candidate, p);
    }
    PutBackIntoKept(p);
    Widen(candidate.position);
}

template <class C>
void MStlBaseOperatorReduceEx<C>::ExecuteWithNewPoint(const CollapseCandidate& candidate, MStlPoint* r,
                                                       typename Container::Cursor* cursor)
{
    MStlPoint* p = candidate.p;
    MStlPoint* q = candidate.q;
    MStlBase* mesh = m_container->Mesh();
    if (m_visit)
        m_visit->SetInfo(*r, 1);
    r->flags = uint8_t((r->flags & ~STL_POINT_ATTR_BITS) | (p->flags & STL_POINT_ATTR_BITS));
    if (m_listener)
        m_listener->BeforeCollapse(candidate);
    if (m_class)
        m_class->SetInfo(*r, uint8_t(m_class->GetInfo(*p) | m_class->GetInfo(*q)));
    if (m_quadricOf) {
        Quadric* qp = m_quadricOf->GetInfo(*p);
        Quadric* qq = m_quadricOf->GetInfo(*q);
        if (qp && qq)
            qp->Add(*qq);
        m_quadricOf->SetInfo(*r, qp);
    }
    TakeOutOfKept(p, q);
    ThisWorker().kept.erase(r);
    mesh->ReplacePoint(p, r);
    mesh->ReplacePoint(q, r);
    PutBackIntoKept(r);
    Widen(candidate.position);
    if (m_listener)
        m_listener->AfterCollapse(candidate, r);
    if (cursor && !m_container->AtEnd(*cursor)) {
        const MStlPoint* current = m_container->Current(*cursor);
        if (current == p || current == q)
            m_container->Advance(*cursor);
    }
    // A point left without triangles goes now; the pass must not meet it again.
    for (MStlPoint* gone : {p, q}) {
        if (gone == r || mesh->IsPointUsed(*gone, false))
            continue;
        m_container->Forget(gone);
        if (m_quadricOf)
            m_quadricOf->SetInfo(*gone, nullptr);
        mesh->RemovePointIfUnused(gone);
    }
}
