/*
 * Cuts a cap at the foot of its apex and carries the cut from triangle to triangle; the walk makes
 * the decisions, while virtual operations either edit the mesh or record the outcome. For a
 * triangle it replaces, the walk hands over the pieces through AddTriangle and only then calls
 * FinishSourceTriangle, an order both variants depend on. The work set supplies the cap, and the
 * set of cut triangles keeps the walk off its own output. Once a run has got past its first checks
 * it leaves through EndRun, where the calculator frees its temporary points.
 */
#include "kernel/reduction/MCapRemover.h"
#include <algorithm>
#include <cmath>
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/shapes/TriangleGeometricQuality.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/reduction/MStlTriangleQuality.h"

namespace {

MMPoint3d<double> UnitFrom(const MMPoint3d<double>& from, const MMPoint3d<double>& to)
{
    MMPoint3d<double> d = to - from;
    NormalizeVector(d);
    return d;
}

bool SamePosition(const MStlPoint* p, const int32_t c[3])
{
    return p->x == c[0] && p->y == c[1] && p->z == c[2];
}

// The set's first triangle speaks for all of them. With a null or empty set, or a null first
// entry, there is no mesh, and the CreateSplitPoint overrides then refuse every point.
MStlBase* MeshOfWorkSet(const CapWorkSet* set)
{
    if (!set || set->empty() || !*set->begin())
        return nullptr;
    return (*set->begin())->GetMesh();
}

} // namespace

// Corner opposite the longest edge; on a tie the earlier edge wins. For (0,0,0), (10,0,0), (5,1,0)
// edge 0 is longest with length 10, so the result is (0 + 2) % 3 = 2.
uint8_t OppositeCornerOfLongestEdge(const MMPoint3d<double> p[3])
{
    double longest = 0.0;
    int edge = -1;
    for (int i = 0; i < 3; ++i) {
        const double length = VectorLength(p[(i + 1) % 3] - p[i]);
        if (edge < 0 || length > longest) {
            longest = length;
            edge = i;
        }
    }
    // Written as a negated comparison so that a NaN length ends here as well as three coincident
    // corners; the caller still gets a valid corner index.
    if (!(longest > 0.0))
        return 1;
    return uint8_t((edge + 2) % 3);
}

// Records one replaced triangle and, if wanted, its replacement with the mean CornerShape of the
// pieces (0 for no pieces). The two records point at each other with raw pointers; each list owns
// its records through unique_ptr, so growth of a list does not move them, but a link is good only
// while the other list keeps its record.
void PushRecordPair(RemovedTriangleRecords& removed, ReplacementRecords* replacements, MStlTriangle* source,
                    const std::vector<RemeshTriangle>& triangles, int32_t code)
{
    auto r = std::make_unique<RemovedTriangleRecord>();
    r->triangle = source;
    r->value = TriangleQuality(source, code);
    if (replacements) {
        auto replacement = std::make_unique<ReplacementRecord>();
        double sum = 0.0;
        for (const RemeshTriangle& t : triangles)
            sum += CornerShape(code, t[0], t[1], t[2]);
        replacement->value = triangles.empty() ? 0.0 : sum / double(uint32_t(triangles.size()));
        replacement->triangles = triangles;
        replacement->removed = r.get();
        r->replacement = replacement.get();
        replacements->push_back(std::move(replacement));
    }
    removed.push_back(std::move(r));
}

// On false, out may already hold the leading coordinates, so callers must not use it. The negated
// test also turns away NaN and infinities.
bool TruncatePosition(const MMPoint3d<double>& p, int32_t out[3])
{
    const double v[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
        // Saturating would put the point somewhere else: such a position has no point.
        if (!(std::fabs(v[i]) < 2147483648.0) || !TruncateToInt32(v[i], out[i]))
            return false;
    }
    return true;
}

// Unlike a search that takes the first match, this looks through the whole fan of a, because a
// second triangle on the edge makes the answer null.
MStlTriangle* FindNeighbourAcrossEdge(const MStlTriangle* t, int i)
{
    if (!t)
        return nullptr;
    MStlPoint* a = t->points[i % 3];
    MStlPoint* b = t->points[(i + 1) % 3];
    MStlTriangle* found = nullptr;
    for (uint32_t k = 0; k < a->fanCount; ++k) {
        MStlTriangle* u = a->fan[k];
        if (u == t || u->CornerOf(b) < 0)
            continue;
        if (found)
            return nullptr;
        found = u;
    }
    // The neighbour must run b to a. If b follows a in it, it runs the edge the same way as t, and
    // the corner arithmetic of the walk would not hold for it.
    if (found && found->points[(found->CornerOf(a) + 1) % 3] == b)
        return nullptr;
    return found;
}

// For corners (0,0,0), (10,0,0), (5,1,0) the cosines at corners 0 and 1 are about 0.98 and at
// corner 2 it is -24/26, about -0.92; with c = -0.9 and m = 1 the result is 2. A zero-length edge
// gives 0/0, a NaN that compares false, so such a corner is passed over.
uint8_t FindCapCorner(const MMPoint3d<double> p[3], double c, double m)
{
    for (int i = 0; i < 3; ++i) {
        const MMPoint3d<double> out = p[(i + 1) % 3] - p[i];
        const MMPoint3d<double> in = p[(i + 2) % 3] - p[i];
        const double lout = VectorLength(out), lin = VectorLength(in);
        const double cosine = DotProduct(in, out) / (lin * lout);
        if (cosine < c && lout > m && lin > m)
            return uint8_t(i);
    }
    return 255;
}

CapCutCrossing NextCutCrossing(const MMPoint3d<double>& q, const MStlTriangle* r, int e)
{
    const MMPoint3d<double> a = PointPosition(r->points[e % 3]);
    const MMPoint3d<double> b = PointPosition(r->points[(e + 1) % 3]);
    const MMPoint3d<double> w = PointPosition(r->points[(e + 2) % 3]);
    MMPoint3d<double> n = a - b;
    NormalizeVector(n);
    MMPlaneEquation plane;
    const double at[3] = {q.x, q.y, q.z};
    const double normal[3] = {n.x, n.y, n.z};
    MakePlaneFromPointAndNormal(plane, at, normal);
    auto distance = [&plane](const MMPoint3d<double>& p) { return DotProduct(plane.normal, p) + plane.offset; };
    CapCutCrossing c;
    const double dw = distance(w);
    // A far corner within 2 units of the plane counts as hit, which avoids a crossing point
    // crowded against w. The caller has to look at meetsFarCorner before it uses the edge.
    if (std::fabs(dw) < 2.0) {
        c.meetsFarCorner = true;
        c.edge = uint8_t((e + 1) % 3);
        c.position = w;
        return c;
    }
    const double db = distance(b);
    double t = 0.0;
    // Opposite signs mean b and w lie on different sides of the plane, so the cut leaves through
    // edge b-w; otherwise it is taken to leave through w-a. With a = (0,0,0), b = (10,0,0), w =
    // (7,8,0) and q = (4,0,0), db is -6 and dw is -3, so the edge is w-a, met at x = 4.
    if (db * dw < -0.1 && std::fabs(db) > 0.1 && std::fabs(dw) > 0.1) {
        c.edge = uint8_t((e + 1) % 3);
        c.valid = IntersectPlaneLine(plane, t, c.position, b, w - b);
    } else {
        c.edge = uint8_t((e + 2) % 3);
        c.valid = IntersectPlaneLine(plane, t, c.position, a, a - w);
    }
    return c;
}

// ---- the walk ----

MCapRemoverBase::MCapRemoverBase(CapWorkSet* workSet, double cosineThreshold)
    : m_workSet(workSet), m_cosine(cosineThreshold), m_mesh(MeshOfWorkSet(workSet))
{
}

// The lookup compares corner coordinates, so it has to happen while t and its corners still exist.
void MCapRemoverBase::RemoveFromWorkSet(MStlTriangle* t)
{
    if (!m_workSet || !t)
        return;
    // Equal corners are one element: only this very triangle leaves.
    auto it = m_workSet->find(t);
    if (it != m_workSet->end() && *it == t)
        m_workSet->erase(it);
}

// False does not mean that nothing happened: the first triangle has left the work set, and an
// editing variant may have cut several triangles before the walk stopped short of a far corner.
// The calculator uses up work set entries in the same way.
bool MCapRemoverBase::Run()
{
    if (!m_workSet || m_workSet->empty())
        return false;
    MStlTriangle* t = *m_workSet->begin();
    m_workSet->erase(m_workSet->begin());
    if (!t || !IsCandidate(t))
        return false;

    const MMPoint3d<double> p[3] = {PointPosition(t->points[0]), PointPosition(t->points[1]),
                                    PointPosition(t->points[2])};
    // f is the apex, and the longest edge runs from corner j to corner c. The neighbour runs it
    // from c to j, which is why its entry edge e starts at the corner holding c.
    const int f = OppositeCornerOfLongestEdge(p);
    const int j = (f + 1) % 3, c = (f + 2) % 3;
    MStlTriangle* r = FindNeighbourAcrossEdge(t, j);
    if (!r || !IsCandidate(r)) {
        EndRun();
        return false;
    }
    int e = r->CornerOf(t->points[c]);

    MMPoint3d<double> d = p[j] - p[c];
    NormalizeVector(d);
    MMPlaneEquation plane;
    const double apex[3] = {p[f].x, p[f].y, p[f].z};
    const double normal[3] = {d.x, d.y, d.z};
    MakePlaneFromPointAndNormal(plane, apex, normal);
    double s = 0.0;
    MMPoint3d<double> foot;
    MStlPoint* q = IntersectPlaneLine(plane, s, foot, p[j], d) ? CreateSplitPoint(foot) : nullptr;
    if (!q) {
        EndRun();
        return false;
    }
    MStlSurface* surface = SurfaceOfTriangle(t);
    // Both pieces keep the winding of t. With apex (5,1,0) over (0,0,0) and (10,0,0) the foot is
    // (5,0,0), and each piece has one half of the long edge. A foot equal to the apex would give
    // triangles with a repeated corner.
    if (q != t->points[f]) {
        AddTriangle(t->points[j], q, t->points[f], surface, t);
        AddTriangle(t->points[f], q, t->points[c], surface, t);
    }
    NoteCut(t);
    FinishSourceTriangle(t);

    // Every step makes a point; a walk longer than the mesh has triangles goes round in
    // circles and ends as at a refused point.
    const uint64_t limit = m_mesh ? uint64_t(m_mesh->CountTriangles()) + 1 : 1;
    // At the top of each step q lies on edge a-b of r, the triangle before r is already split
    // there, and r is still whole. Leaving the loop at this point therefore needs r split at q, or
    // the two sides of the edge would no longer match.
    for (uint64_t step = 0;; ++step) {
        MStlPoint* a = r->points[e];
        MStlPoint* b = r->points[(e + 1) % 3];
        MStlPoint* w = r->points[(e + 2) % 3];
        if (step > limit) {
            SplitEdgeAtPoint(q, a, b);
            break;
        }
        const MMPoint3d<double> pq = PointPosition(q);
        const CapCutCrossing next = NextCutCrossing(pq, r, e);
        const MMPoint3d<double> pw = PointPosition(w);
        const MMPoint3d<double> u = UnitFrom(pq, PointPosition(a)), v = UnitFrom(pq, PointPosition(b)),
                                ww = UnitFrom(pq, pw);
        surface = SurfaceOfTriangle(r);
        // The cut may end by joining q to w if neither angle at q is wide enough to be a new cap.
        // With a = (0,0,0), b = (10,0,0), w = (7,8,0) and q = (4,0,0) the cosines are about -0.35
        // and 0.35, so a threshold of -0.9 lets it close.
        if (next.meetsFarCorner || (DotProduct(ww, u) > m_cosine && DotProduct(ww, v) > m_cosine)) {
            RemoveFromWorkSet(r);
            if (q != w) {
                AddTriangle(q, w, a, surface, r);
                AddTriangle(q, b, w, surface, r);
            }
            NoteCut(r);
            FinishSourceTriangle(r);
            EndRun();
            return true;
        }
        const int x = next.edge;
        MStlPoint* x0 = r->points[x];
        MStlPoint* x1 = r->points[(x + 1) % 3];
        // Looked up before r is replaced, since the search needs r's corners and the editing
        // variants remove r from the mesh in FinishSourceTriangle.
        MStlTriangle* m = FindNeighbourAcrossEdge(r, x);
        RemoveFromWorkSet(r);
        MStlPoint* q2 = next.valid ? CreateSplitPoint(next.position) : nullptr;
        // No way onward: the next point was refused or the next triangle was cut earlier in this
        // run. r has had no pieces yet, so it is only halved at q.
        if (!q2 || (m && !IsCandidate(m))) {
            SplitEdgeAtPoint(q, a, b);
            break;
        }
        // The cut divides r into a triangle and a quadrilateral, and the quadrilateral is divided
        // again by the line from w to q. The two branches mirror each other, depending on whether
        // q2 lies on b-w or w-a, and all pieces keep r's winding.
        if (x == (e + 1) % 3) {
            if (q2 != q) {
                AddTriangle(q2, q, b, surface, r);
                AddTriangle(w, q, q2, surface, r);
            }
            AddTriangle(w, a, q, surface, r);
        } else {
            if (q2 != q) {
                AddTriangle(q, q2, a, surface, r);
                AddTriangle(w, q2, q, surface, r);
            }
            AddTriangle(w, q, b, surface, r);
        }
        NoteCut(r);
        FinishSourceTriangle(r);
        // A null m means a border, or an edge with several other triangles or a misoriented one.
        // On a border nothing is left to split; otherwise the triangles remaining on the edge get
        // the point too.
        if (!m) {
            SplitEdgeAtPoint(q2, x0, x1);
            break;
        }
        // m runs the shared edge from x1 to x0, so its entry edge starts at x1.
        const int entry = m->CornerOf(x1);
        if (entry < 0) {
            SplitEdgeAtPoint(q2, x0, x1);
            break;
        }
        r = m;
        e = entry;
        q = q2;
    }
    EndRun();
    return false;
}

// ---- the edit ----

MCapRemover::MCapRemover(CapWorkSet* workSet, double cosineThreshold, double minimumEdge)
    : MCapRemoverBase(workSet, cosineThreshold), m_minimumEdge(minimumEdge)
{
}

MStlTriangle* MCapRemover::CreateFromSource(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlSurface* surface,
                                            MStlTriangle* source)
{
    if (!m_mesh)
        return nullptr;
    MStlTriangle* n = m_mesh->AddTriangle(a, b, c, surface);
    if (!n)
        return nullptr;
    // Noting the new triangle makes IsCandidate reject it, so the walk cannot cut its own pieces
    // again in this run.
    NoteCut(n);
    // Colour, mark and flag bytes (the new triangle keeps its own list bits); event 6.
    n->CopyAttributesFrom(source, true, true);
    return n;
}

// A piece that is itself a cap waits in the work set for a later Run. If a triangle with equal
// corners is already there, the insertion changes nothing.
void MCapRemover::AddTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlSurface* surface, MStlTriangle* source)
{
    MStlTriangle* n = CreateFromSource(a, b, c, surface, source);
    if (!n || !m_workSet)
        return;
    const MMPoint3d<double> p[3] = {PointPosition(a), PointPosition(b), PointPosition(c)};
    if (FindCapCorner(p, m_cosine, m_minimumEdge) != 255)
        m_workSet->insert(n);
}

void MCapRemover::FinishSourceTriangle(MStlTriangle* source)
{
    // Leaves the work set first, because the set's ordering reads the corners of a triangle that
    // the next call removes.
    RemoveFromWorkSet(source);
    if (m_mesh)
        m_mesh->RemoveTriangle(source);
}

// Refuses a position where the mesh already has a point, including one added earlier in this run.
// The calculator's version has to refuse the same positions, or its records would describe a
// different path from the edit.
MStlPoint* MCapRemover::CreateSplitPoint(const MMPoint3d<double>& position)
{
    int32_t c[3];
    if (!m_mesh || !TruncatePosition(position, c) || m_mesh->FindPoint(c[0], c[1], c[2]))
        return nullptr;
    return m_mesh->AddPoint(c[0], c[1], c[2]);
}

// Splits every triangle on edge a-b, whatever their number or direction, or none of them. Only the
// coordinates of q are used, and a q on either end leaves the edge alone.
void MCapRemover::SplitEdgeAtPoint(MStlPoint* q, MStlPoint* a, MStlPoint* b)
{
    if (!m_mesh || !q || !a || !b || a == b)
        return;
    const int32_t at[3] = {q->x, q->y, q->z};
    if (SamePosition(a, at) || SamePosition(b, at))
        return;
    MStlPoint* point = m_mesh->AddPoint(at[0], at[1], at[2]);
    if (!point)
        return;
    // Collected up front, because adding and removing triangles below changes the fan being read.
    std::vector<MStlTriangle*> onEdge;
    for (uint32_t k = 0; k < a->fanCount; ++k)
        if (a->fan[k]->CornerOf(b) >= 0)
            onEdge.push_back(a->fan[k]);
    // The point is in use elsewhere when it is a corner of a triangle on the edge already
    // or joined to one's third corner: splitting would fold or double an edge.
    for (const MStlTriangle* u : onEdge) {
        const MStlPoint* third = u->GetOtherCorner(a, b);
        if (u->CornerOf(point) >= 0 || third == point)
            return;
        for (uint32_t k = 0; k < point->fanCount; ++k)
            if (point->fan[k]->CornerOf(third) >= 0)
                return;
    }
    // Every replacement first; one refused undoes the others and splits nothing.
    std::vector<std::pair<MStlTriangle*, MStlTriangle*>> made;
    for (MStlTriangle* u : onEdge) {
        // k becomes the corner where the edge starts in u's own order, so both halves keep u's
        // winding. For u = (b, a, w), a is at 1 but is followed by w, so k moves to 0 and the
        // halves are (b, point, w) and (point, a, w).
        int k = u->CornerOf(a);
        if (u->points[(k + 1) % 3] != b)
            k = u->CornerOf(b);
        MStlSurface* surface = SurfaceOfTriangle(u);
        MStlTriangle* first = m_mesh->AddTriangle(u->points[k], point, u->points[(k + 2) % 3], surface);
        MStlTriangle* second = first ? m_mesh->AddTriangle(point, u->points[(k + 1) % 3], u->points[(k + 2) % 3], surface)
                                     : nullptr;
        if (!second) {
            if (first)
                m_mesh->RemoveTriangle(first);
            for (auto& [x, y] : made) {
                m_mesh->RemoveTriangle(x);
                m_mesh->RemoveTriangle(y);
            }
            return;
        }
        made.emplace_back(first, second);
    }
    // made[i] holds the halves of onEdge[i]. Attributes are copied before the source is removed,
    // and the halves do not join the work set here.
    for (size_t i = 0; i < onEdge.size(); ++i) {
        for (MStlTriangle* n : {made[i].first, made[i].second}) {
            NoteCut(n);
            n->CopyAttributesFrom(onEdge[i], true, true);
        }
        RemoveFromWorkSet(onEdge[i]);
        m_mesh->RemoveTriangle(onEdge[i]);
    }
}

// ---- the remesher's edit ----

MCapRemoverForRemesher::MCapRemoverForRemesher(CapWorkSet* workSet, std::vector<MStlTriangle*>* output,
                                               double cosineThreshold)
    : MCapRemover(workSet, cosineThreshold, 0.0), m_output(output), m_listCallback(output)
{
    // The list would otherwise keep pointers to triangles removed later, whether by this run or by
    // other edits while this object is subscribed.
    if (m_mesh && m_output) {
        m_listCallback.Attach(m_mesh);
        m_listCallback.Subscribe(STL_EVENT_TRIANGLE_REMOVED);
    }
}

MCapRemoverForRemesher::~MCapRemoverForRemesher()
{
    m_listCallback.UnsubscribeAll();
}

// Matches by pointer and keeps the order of the rest; the search is linear in the list for each
// removal.
void MCapRemoverForRemesher::MListCallback::Notify(int event, void* data)
{
    if (event != STL_EVENT_TRIANGLE_REMOVED || !data || !m_output)
        return;
    MStlTriangle* t = static_cast<MStlEventTriangle*>(data)->triangle;
    auto it = std::find(m_output->begin(), m_output->end(), t);
    if (it != m_output->end())
        m_output->erase(it);
}

void MCapRemoverForRemesher::AddTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlSurface* surface,
                                         MStlTriangle* source)
{
    MStlTriangle* n = CreateFromSource(a, b, c, surface, source);
    if (!n)
        return;
    // m_mesh is not null here, since CreateFromSource returns null without a mesh. The source must
    // still have its texture chain, which is one more reason for FinishSourceTriangle to come
    // last.
    if (MStlTextureFactory* factory = m_mesh->FindTextureFactory()) {
        for (MStlTextureCoordinatesEx* link = factory->GetChain(source); link; link = link->next) {
            MStlTexture* texture = link->texture;
            if (!texture)
                continue;
            MStlTextureCoordinatesEx* target = texture->FindLink(n);
            if (!target) {
                static const float zero[6] = {0, 0, 0, 0, 0, 0};
                texture->AddTriangle(n, zero, true);
                target = texture->FindLink(n);
            }
            if (!target)
                continue;
            for (int k = 0; k < 3; ++k) {
                // Corners are matched by point, as their indices differ between source and piece.
                // A corner shared with the source takes its exact coordinates; a split point is
                // interpolated, and if that fails the link keeps the values it has.
                const int s = source->CornerOf(n->points[k]);
                if (s >= 0) {
                    target->u[k] = link->u[s];
                    target->v[k] = link->v[s];
                    continue;
                }
                const float at[3] = {float(n->points[k]->x), float(n->points[k]->y), float(n->points[k]->z)};
                float u = 0, v = 0;
                if (InterpolateTriangleUV(u, v, source, link, at)) {
                    target->u[k] = u;
                    target->v[k] = v;
                }
            }
        }
    }
    if (m_output)
        m_output->push_back(n);
}

// ---- the evaluation ----

MCapRemoverCalculator::MCapRemoverCalculator(CapWorkSet* workSet, RemovedTriangleRecords* removed,
                                             ReplacementRecords* replacements, int32_t shapeMeasure,
                                             double cosineThreshold)
    : MCapRemoverBase(workSet, cosineThreshold), m_removed(removed), m_replacements(replacements),
      m_shapeMeasure(shapeMeasure)
{
}

MCapRemoverCalculator::~MCapRemoverCalculator()
{
    // Frees whatever temporary points remain; within a destructor the virtual call resolves to
    // this class's EndRun.
    EndRun();
}

void MCapRemoverCalculator::AddTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlSurface*, MStlTriangle*)
{
    if (!m_removed)
        return;
    // Stores positions, not point pointers: the pieces may use temporary points that EndRun
    // deletes, while the records live on with the caller.
    m_pending.push_back({PointPosition(a), PointPosition(b), PointPosition(c)});
}

void MCapRemoverCalculator::FinishSourceTriangle(MStlTriangle* source)
{
    if (!m_removed)
        return;
    PushRecordPair(*m_removed, m_replacements, source, m_pending, m_shapeMeasure);
    // Pieces gather here for one source at a time; without the clear, the next record would count
    // these again.
    m_pending.clear();
}

MStlPoint* MCapRemoverCalculator::CreateSplitPoint(const MMPoint3d<double>& position)
{
    int32_t c[3];
    if (!m_mesh || !TruncatePosition(position, c) || m_mesh->FindPoint(c[0], c[1], c[2]))
        return nullptr;
    auto* p = new MStlPoint;
    p->x = c[0];
    p->y = c[1];
    p->z = c[2];
    // The mesh does not contain the points of this run, so FindPoint cannot see them. The set,
    // ordered by position, finds such a repeat and refuses it, as FindPoint does for the edit.
    if (!m_temporary.insert(p).second) {
        delete p;
        return nullptr;
    }
    return p;
}

void MCapRemoverCalculator::EndRun()
{
    for (MStlPoint* p : m_temporary)
        delete p;
    // Without the clear, the next run or the destructor would delete the same points a second
    // time.
    m_temporary.clear();
}
