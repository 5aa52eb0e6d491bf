#pragma once
// The reduction's algorithm, one definition for the four container instances, which
// MStlBaseOperatorReduceEx.cpp instantiates. Nothing else includes this file.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include "common/progress/ProgressReporter.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/textures/MStlTextureCornerPause.h"
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"
#include "kernel/reduction/MStlReduceRestrictions.h"

namespace reduce_detail {

inline constexpr double kPi = 3.141592653589793;

// Point replacements touch the mesh's shared structures and observers: one at a time in
// the process.
std::mutex& ReplacePointLock();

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
}

template <class C>
MStlBaseOperatorReduceEx<C>::~MStlBaseOperatorReduceEx() = default;

template <class C>
void MStlBaseOperatorReduceEx<C>::CreateRestrictions(const IDynamicParams& params)
{
    using namespace ReduceParamNames;
    auto flag = [&params](const wchar_t* name) { return GetParamValue<bool>(params, name); };
    auto add = [this](IBorderRestrictionCheck* check, IBorderRestrictionFunction* function) {
        m_restrictions.emplace_back(std::unique_ptr<IBorderRestrictionCheck>(check),
                                    std::unique_ptr<IBorderRestrictionFunction>(function));
    };
    add(new MStlBaseOperatorReduceExNonManifoldCheck<C>(),
        flag(kNonManifoldEdges) ? static_cast<IBorderRestrictionFunction*>(new MStlBaseOperatorReduceExNonManifoldFunction<C>())
                                : new MStlBaseOperatorReduceExSkipFunction<C>());
    add(new MStlBaseOperatorReduceExBadEdgeCheck<C>(),
        flag(kBadEdges) ? static_cast<IBorderRestrictionFunction*>(new MStlBaseOperatorReduceExBadEdgeFunction<C>())
                        : new MStlBaseOperatorReduceExSkipFunction<C>());
    if (flag(kSharpEdges)) {
        const double angle = GetParamValue<double>(params, kSharpEdgeAngle);
        add(new MStlBaseOperatorReduceExSharpEdgeCheck<C>(std::cos(angle * reduce_detail::kPi / 180.0)),
            new MStlBaseOperatorReduceExSharpEdgeFunction<C>());
    }
    if (flag(kSurfaceBorder))
        add(new MStlBaseOperatorReduceExBorderCheck<C>(), new MStlBaseOperatorReduceExBorderFunction<C>());
    if (flag(kColorBorder))
        add(new MStlBaseOperatorReduceExColorCheck<C>(), new MStlBaseOperatorReduceExBorderFunction<C>());
    if (flag(kTextureBorder))
        add(new MStlBaseOperatorReduceExTextureCheck<C>(), new MStlBaseOperatorReduceExBorderFunction<C>());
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
    // The eight-octant scheme is not here yet: every run is the serial one, as on a machine
    // with one processor.
    SetParallel(false);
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
    for (int a = 0; a < 3; ++a) {
        m_box[2 * a] = std::min(m_box[2 * a], s[a]);
        m_box[2 * a + 1] = std::max(m_box[2 * a + 1], s[a]);
    }
}

template <class C>
void MStlBaseOperatorReduceEx<C>::ReleaseMarks()
{
    m_kept.clear();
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
    m_class = std::make_unique<MDataMaskBits<MStlPoint>>(uint8_t(1), uint8_t(0), &mesh->GetMasks());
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
    if (!m_storeQuadrics)
        return;
    m_quadricOf = std::make_unique<MDataMask<MStlPoint, Quadric*>>(&mesh->GetMasks(), nullptr);
    constexpr uint32_t kBlock = 1024;
    m_quadricBlocks.clear();
    uint32_t entry = 0;
    for (auto cursor = m_container->Begin(); !m_container->AtEnd(cursor); m_container->Advance(cursor)) {
        MStlPoint* p = m_container->Current(cursor);
        if (!p)
            continue;
        if (entry % kBlock == 0)
            m_quadricBlocks.emplace_back(new Quadric[kBlock]);
        Quadric& q = m_quadricBlocks.back()[entry % kBlock];
        ++entry;
        if (ComputePointQuadric(p, q))
            m_quadricOf->SetInfo(*p, &q);
    }
}

template <class C>
void MStlBaseOperatorReduceEx<C>::MarkEdge(MStlPoint* p, MStlPoint* q)
{
    m_quadricEdge.Collect(p, q);
    const Key key = m_container->GetKey();
    for (const Restriction& r : m_restrictions)
        if (r.first->IsRestricted(p, q, m_quadricEdge, key)) {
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

    m_visit = std::make_unique<MDataMaskBits<MStlPoint>>(uint8_t(1), uint8_t(1), &mesh->GetMasks());
    bool cancelled = false;
    {
        IncrementalProgress progress(m_progressDelegate, "Reducing STL", m_iterations, true);
        for (uint32_t pass = 0; pass < m_iterations; ++pass) {
            m_container->Rebuild();
            bool changed = false;
            for (auto cursor = m_container->Begin(); !m_container->AtEnd(cursor);) {
                MStlPoint* p = m_container->Current(cursor);
                m_container->Advance(cursor);
                if (!p || !m_visit->GetInfo(*p))
                    continue;
                m_visit->SetInfo(*p, 0);
                if (ReduceAtPoint(p, &cursor))
                    changed = true;
            }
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
    CollectPointNeighbours(p, m_quadricNeighbours);
    for (MStlPoint* q : m_quadricNeighbours) {
        m_quadricEdge.Collect(p, q);
        for (const Restriction& r : m_restrictions)
            if (r.first->IsRestricted(p, q, m_quadricEdge, key)) {
                if (!r.second->Restrict(p, q, m_quadricEdge, key, quadric))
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
    if (m_quadricOf) {
        quadric = m_quadricOf->GetInfo(*p);
        return quadric != nullptr;
    }
    if (const Quadric* kept = KeptQuadric(p)) {
        quadric = const_cast<Quadric*>(kept);
        return true;
    }
    quadric = &m_scratch[m_selector];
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
    auto it = m_kept.find(p);
    if (it != m_kept.end() && it->second.updates < reduce_detail::kKeptUpdates)
        return &it->second.quadric;
    Kept kept;
    if (!ComputePointQuadric(p, kept.quadric))
        return nullptr;
    return &(m_kept[p] = kept).quadric;
}

// Before a collapse of P and Q: their kept quadrics go, and the others lose the planes of
// the triangles that are about to change.
template <class C>
void MStlBaseOperatorReduceEx<C>::TakeOutOfKept(const MStlPoint* p, const MStlPoint* q)
{
    if (m_kept.empty())
        return;
    m_kept.erase(p);
    m_kept.erase(q);
    for (const MStlPoint* e : {p, q})
        for (MStlTriangle* t : PointTriangleRing(e)) {
            if (e == q && reduce_detail::Contains(t, p))
                continue; // already taken with P's triangles
            if (!t->HasNormal())
                continue;
            for (const MStlPoint* c : t->points)
                if (c != p && c != q) {
                    auto it = m_kept.find(c);
                    if (it != m_kept.end()) {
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
    if (m_kept.empty())
        return;
    m_kept.erase(survivor);
    for (MStlTriangle* t : PointTriangleRing(survivor)) {
        if (!t->HasNormal())
            continue;
        for (const MStlPoint* c : t->points)
            if (c != survivor) {
                auto it = m_kept.find(c);
                if (it != m_kept.end()) {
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
    Quadric* quadricP = nullptr;
    if (m_quadricOf) {
        if (!GetQuadric(p, quadricP))
            return false;
    } else {
        // P's quadric in scratch 0, the neighbours' in scratch 1.
        m_selector = 0;
        if (const Quadric* kept = KeptQuadric(p)) {
            m_scratch[0] = *kept;
            quadricP = &m_scratch[0];
        } else {
            quadricP = &m_scratch[0];
            if (!ComputePointQuadric(p, *quadricP))
                return false;
        }
        m_selector = 1;
    }
    // Only edges of the container's triangles are candidates: an edge whose triangles all
    // lie outside would take the container's reduction into triangles it does not hold.
    if constexpr (std::is_same_v<C, MStlBaseContainer>) {
        CollectPointNeighbours(p, m_neighbours);
    } else {
        m_neighbours.clear();
        const Key key = m_container->GetKey();
        for (MStlTriangle* t : PointTriangleRing(p))
            if (Container::Holds(key, t))
                for (MStlPoint* q : t->points)
                    if (q != p && std::find(m_neighbours.begin(), m_neighbours.end(), q) == m_neighbours.end())
                        m_neighbours.push_back(q);
    }
    m_alternatives.clear();
    m_alternatives.reserve(m_neighbours.size());
    for (MStlPoint* q : m_neighbours) {
        CollapseCandidate c;
        c.p = p;
        c.q = q;
        if (!EvaluateCandidate(c, *quadricP))
            continue;
        if (c.cost < best.cost) {
            if (best.cost != FLT_MAX && double(best.cost) < m_epsSquared)
                m_alternatives.push_back(best);
            best = c;
        } else if (double(c.cost) < m_epsSquared) {
            m_alternatives.push_back(c);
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
    std::stable_sort(m_alternatives.begin(), m_alternatives.end(),
                     [](const CollapseCandidate& a, const CollapseCandidate& b) { return a.cost < b.cost; });
    for (const CollapseCandidate& c : m_alternatives)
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

    // The triangles that vanish: their two other neighbours become neighbours of each other.
    for (int side = 0; side < 2; ++side) {
        const std::vector<MStlEdgeRecord>& records = side == 0 ? m_edge.SideA() : m_edge.SideB();
        if (records.size() != 1)
            continue;
        const MStlTriangle* t = records[0].triangle;
        // Side A runs P to Q: Q moves in the neighbour after Q, P in the one after the apex.
        const MStlPoint* first = side == 0 ? q : p;
        const MStlPoint* second = side == 0 ? p : q;
        const int c = t->CornerOf(first);
        if (c < 0)
            continue;
        const MStlTriangle* n1 = t->GetNeighbourAcrossEdge(c, false);
        const MStlTriangle* n2 = t->GetNeighbourAcrossEdge((c + 1) % 3, false);
        if (!n1 || !n2 || !within(NormalOf(n1), NormalOf(t)) || !within(NormalOf(n2), NormalOf(t)))
            continue;
        if (!within(NewNormal(n1, first, s), NewNormal(n2, second, s)))
            return true;
        apexes[side] = records[0].third;
    }
    // The edges from each end point to its other neighbours.
    for (MStlPoint* e : {p, q}) {
        MStlPoint* other = e == p ? q : p;
        for (MStlPoint* l : e == p ? m_neighboursP : m_neighboursQ) {
            if (l == other || l == apexes[0] || l == apexes[1])
                continue;
            m_sideEdge.Collect(e, l);
            if (m_sideEdge.SideA().size() != 1 || m_sideEdge.SideB().size() != 1)
                continue;
            const MStlTriangle* ta = m_sideEdge.SideA()[0].triangle;
            const MStlTriangle* tb = m_sideEdge.SideB()[0].triangle;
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
            const MStlTriangle* n = t->GetNeighbourAcrossEdge((i + 1) % 3, false);
            if (n && within(NormalOf(t), NormalOf(n)) && !within(NewNormal(t, e, s), NormalOf(n)))
                return true;
        }
    }
    return false;
}

template <class C>
bool MStlBaseOperatorReduceEx<C>::WithinBox(const double s[3]) const
{
    const double m = 10.0 * std::sqrt(m_epsSquared);
    return m_box[0] - m <= s[0] && m_box[2] - m <= s[1] && m_box[4] - m <= s[2] && m_box[1] + m >= s[0] &&
           m_box[3] + m >= s[1] && m_box[5] + m >= s[2];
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
        for (const auto* side : {&m_edge.SideA(), &m_edge.SideB()})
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
    m_edge.Collect(p, q);
    CollectPointNeighbours(p, m_neighboursP);
    CollectPointNeighbours(q, m_neighboursQ);
    if (!reduce_detail::CheckLinkCondition(m_neighboursQ, m_neighboursP, m_edge))
        return false;
    if (NormalRotationExceeded(candidate))
        return false;
    if (m_cosNormalDif > -1.0 && m_edge.SideA().size() <= 1 && m_edge.SideB().size() <= 1 &&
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
        std::lock_guard<std::mutex> lock(reduce_detail::ReplacePointLock());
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
    m_kept.erase(r);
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
