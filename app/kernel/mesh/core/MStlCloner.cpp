/*
 * Copies one mesh into another, piece by piece, remembering for each source element which target
 * element stands for it. The item map pairs features, surfaces, curves, graphs and textures, while
 * the cloner pairs points and triangles. Lookups make the missing counterpart on demand, so a copy
 * pulls in the parents it needs. Copy runs the whole sequence, points first, then surfaces with
 * their triangles, curves, graphs and last the named masks, since each later step leans on pairs
 * recorded by earlier ones. While a cloner lives, a registry keyed by source and target lets other
 * code find it and share its pairs.
 */
#include "kernel/mesh/core/MStlCloner.h"
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/elements/MStlProgress.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"

namespace {

// Below this many triangles in a surface the threads would cost more than they save.
constexpr size_t kCopiedInParallelFrom = 20000;

// The key is an ordered pair, so a copy from A to B and one from B to A are separate entries. The
// map is allocated once and never deleted, so cloners that end during program shutdown still find
// it intact.
std::map<std::pair<const MStlBase*, const MStlBase*>, MStlCloner*>& Registry()
{
    static auto* registry = new std::map<std::pair<const MStlBase*, const MStlBase*>, MStlCloner*>;
    return *registry;
}

} // namespace

MStlCloner* FindActiveCloner(const MStlBase* source, const MStlBase* target)
{
    auto it = Registry().find({source, target});
    return it == Registry().end() ? nullptr : it->second;
}

// Joins the cloner already running for this pair of meshes, so that its recorded pairs are reused,
// and makes a new one only when there is none. `owned` records which case it was: the destructor
// deletes a cloner made here and leaves a borrowed one to its owner.
MStlClonerHolder::MStlClonerHolder(MStlBase* source, MStlBase* target)
    : cloner(FindActiveCloner(source, target)), owned(false)
{
    if (!cloner) {
        cloner = new MStlCloner(source, target);
        owned = true;
    }
}

MStlClonerHolder::~MStlClonerHolder()
{
    if (owned)
        delete cloner;
}

// ---- item map ----

MStlClonerItemMap::MStlClonerItemMap(MStlBase* source, MStlBase* target)
    : m_source(source), m_target(target), m_targetSurfaceOf(&source->GetMasks(), nullptr),
      m_sourceSurfaceOf(&target->GetMasks(), nullptr)
{
}

// Climbs to the root by recursion and builds the target's chain of features on the way back. The
// three roots are matched with the target's own roots and keep their names; a feature below them
// is made under its mapped parent. An unknown root gives null, and so does everything beneath it.
MStlFeature* MStlClonerItemMap::MapFeature(MStlFeature* f)
{
    if (!f)
        return nullptr;
    auto it = m_featureOf.find(f);
    if (it != m_featureOf.end())
        return it->second;
    MStlFeature* result = nullptr;
    if (MStlFeature* parent = f->GetParent()) {
        if (MStlFeature* mapped = MapFeature(parent))
            result = mapped->NewFeature();
    } else if (f == &m_source->GetSurfaceList())
        result = &m_target->GetSurfaceList();
    else if (f == m_source->GetCurveList())
        result = m_target->GetCurveList();
    else if (f == m_source->GetGraphFeature())
        result = m_target->GetGraphFeature();
    if (result && f->GetParent() && f->HasOwnName())
        result->SetName(f->GetName());
    // Null results are stored as well, so a feature without a counterpart is not worked out again
    // on the next request.
    m_featureOf[f] = result;
    return result;
}

MStlTexture* MStlClonerItemMap::MapTexture(MStlTexture* t)
{
    if (!t)
        return nullptr;
    // The reference points into the map, so filling it in below also records the pair. Surfaces or
    // triangles that shared one texture in the source thus get one shared copy.
    MStlTexture*& copy = m_textureOf[t];
    if (!copy) {
        copy = m_target->GetTextureFactory().CreateTexture();
        copy->CopyFrom(*t);
    }
    return copy;
}

// With `create` false this is a lookup that changes nothing and gives null for a surface not
// mapped yet. Otherwise the surface is made in the counterpart of its parent feature, which
// MapFeature makes if needed.
MStlSurface* MStlClonerItemMap::MapSurface(MStlSurface* s, bool create)
{
    if (MStlSurface* t = m_targetSurfaceOf.GetInfo(*s))
        return t;
    MStlFeature* parent = s->GetParent();
    if (!create || !parent)
        return nullptr;
    MStlFeature* mapped = MapFeature(parent);
    if (!mapped)
        return nullptr;
    // Behind the last already mapped sibling before it, so the source order holds.
    MStlSurface* after = nullptr;
    const int32_t position = s->GetPosition();
    // For example, with source surfaces A, B, C of which A and C are mapped, asking for B starts
    // at position 0, finds A's copy and puts B's behind it, ahead of C's. If no earlier sibling is
    // mapped, `after` stays null.
    for (int32_t i = position - 1; i >= 0 && !after; --i)
        after = m_targetSurfaceOf.GetInfo(*parent->Surfaces().Get(size_t(i)));
    MStlSurface* t = mapped->NewSurfaceAt(after);
    if (s->HasOwnName())
        t->SetName(s->GetName());
    t->SetAttribute(s->GetAttribute());
    // Both directions are recorded together, so that a target surface can be traced back to its
    // source as well.
    m_targetSurfaceOf.SetInfo(*s, t);
    m_sourceSurfaceOf.SetInfo(*t, s);
    return t;
}

namespace {

// The shared path for curves, curve sets and graphs, which differ only in the map used and in the
// `make` call. An item without a parent gives null and is not recorded; a failed creation is
// recorded as null and not tried again.
template <class Map, class Item, class Make>
Item* MapItem(Map& map, Item* item, MStlClonerItemMap& items, Make make)
{
    auto it = map.find(item);
    if (it != map.end())
        return it->second;
    MStlFeature* parent = item->GetParent();
    if (!parent)
        return nullptr;
    MStlFeature* mapped = items.MapFeature(parent);
    Item* result = mapped ? make(mapped) : nullptr;
    if (result && item->HasOwnName())
        result->SetName(item->GetName());
    map[item] = result;
    return result;
}

} // namespace

MStlFeatureItem* MStlClonerItemMap::MapCurve(MStlFeatureItem* c)
{
    return MapItem(m_curveOf, c, *this, [](MStlFeature* f) -> MStlFeatureItem* { return f->NewCurve(); });
}

MStlFeatureItem* MStlClonerItemMap::MapCurveSet(MStlFeatureItem* c)
{
    return MapItem(m_curveSetOf, c, *this, [](MStlFeature* f) -> MStlFeatureItem* { return f->NewCurveSet(); });
}

MStlGraph* MStlClonerItemMap::MapGraph(MStlGraph* g)
{
    return MapItem(m_graphOf, g, *this, [](MStlFeature* f) { return f->NewGraph(); });
}

// ---- cloner ----

MStlCloner::MStlCloner(MStlBase* source, MStlBase* target)
    : m_source(source), m_target(target), m_itemMap(std::make_unique<MStlClonerItemMap>(source, target)),
      m_pointMap(&source->GetMasks(), nullptr), m_triangleMap(&source->GetMasks(), nullptr)
{
    Registry()[{source, target}] = this;
}

MStlCloner::~MStlCloner()
{
    Registry().erase({m_source, m_target});
}

// The step counter exists only while Copy runs, so the single copying methods can also be called
// on their own, without progress.
void MStlCloner::ProgressStep()
{
    if (m_progress)
        m_progress->Step();
}

// The first request for a point makes its copy, and later ones return the same one; this is what
// keeps triangles, curves and edges joined at shared points. The transformation works on local
// coordinates, leaving the source point as it is. With mergePoints set, several source points may
// end in one target point, so callers must expect distinct corners to coincide.
MStlPoint* MStlCloner::MapPoint(MStlPoint* p)
{
    if (MStlPoint* t = m_pointMap.GetInfo(*p))
        return t;
    int32_t x = p->x, y = p->y, z = p->z;
    if (transformation)
        transformation->Transform(x, y, z);
    MStlPoint* t = m_target->AddPoint(x, y, z, !mergePoints);
    m_pointMap.SetInfo(*p, t);
    return t;
}

// Afterwards MapPoint makes new copies for the points in the source's list, for instance under
// another transformation. Target points made before stay in the mesh, and a mapped point outside
// the list keeps its pair.
void MStlCloner::ForgetPointMappings()
{
    for (MStlPoint* p = m_source->GetPointContainer().GetHead(); p; p = p->Next())
        m_pointMap.SetInfo(*p, nullptr);
}

void MStlCloner::CopyPoints()
{
    MStlPointContainer& c = m_target->GetPointContainer();
    // Only an empty target that has an index mode is switched to mode 0 while the points are
    // added. The former mode is set again after the last point; a target that already holds points
    // keeps its mode throughout.
    const bool append = c.GetCount() == 0 && c.GetMode() != 0;
    const int mode = c.GetMode();
    if (append)
        c.SetIndexMode(0, false);
    for (MStlPoint* p = m_source->GetPointContainer().GetHead(); p; p = p->Next()) {
        MapPoint(p);
        ProgressStep();
    }
    if (append)
        c.SetIndexMode(mode, false);
}

MStlTriangle* MStlCloner::CopyTriangle(MStlSurface* target, MStlTriangle* t)
{
    MStlPoint* c[3] = {MapPoint(t->points[0]), MapPoint(t->points[1]), MapPoint(t->points[2])};
    // Exchanging two corners reverses the triangle's orientation: corners (A, B, C) become (B, A,
    // C).
    if (invertTriangles)
        std::swap(c[0], c[1]);
    // Merging can bring two corners of a sound triangle together. Such a triangle is dropped
    // without an entry in the triangle map, so MapTriangle users must be ready for null.
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
        return nullptr;
    return AddCopy(t, m_target->AddTriangle(c[0], c[1], c[2], target));
}

// The common end of both ways of copying a triangle: it records the pair and carries over colour
// and attributes. Observers are told last, so they see the finished copy along with its source.
MStlTriangle* MStlCloner::AddCopy(MStlTriangle* t, MStlTriangle* n)
{
    if (!n)
        return nullptr;
    m_triangleMap.SetInfo(*t, n);
    // Once the target has a main colour mask, uncoloured triangles get their colour set too, not
    // just those with a colour of their own.
    if (t->HasColor() || m_target->GetTriangleColors().GetMask())
        n->SetColor(*t->GetColor());
    n->attributes[0] = t->attributes[0];
    // Only the low four bits come from the source; the high four stay as the target gave them.
    // With 0x30 in the new triangle and 0xA5 in the source the result is 0x35.
    n->attributes[1] = uint8_t((n->attributes[1] & 0xF0) | (t->attributes[1] & 0x0F));
    n->attributes[2] = t->attributes[2];
    n->attributes[3] = t->attributes[3];
    if (n->owner && n->owner->IsLive() && m_target->HasObservers(STL_EVENT_TRIANGLE_CREATED)) {
        MStlEventTriangleCreated record{n, t};
        m_target->Notify(STL_EVENT_TRIANGLE_CREATED, &record);
    }
    return n;
}

void MStlCloner::CopyTriangles(MStlSurface* target, const std::vector<MStlTriangle*>& sources)
{
    // Looking up the copies of the corners and computing the normals wait mostly on memory,
    // scattered over the source's points: all cores do that first, and the triangles are
    // then linked in one pass, in order, as one by one.
    struct Copy {
        MStlPoint* corners[3];
        float normal[3];
    };
    const int64_t n = int64_t(sources.size());
    std::vector<Copy> copies(sources.size());
#pragma omp parallel for schedule(static)
    // Each round only reads the point map and writes its own entry of `copies`, so the threads
    // need no lock. MapPoint must not be called here, because it adds points and writes the map.
    for (int64_t i = 0; i < n; ++i) {
        const MStlTriangle* t = sources[size_t(i)];
        Copy& c = copies[size_t(i)];
        for (int k = 0; k < 3; ++k)
            c.corners[k] = m_pointMap.GetInfo(*t->points[k]);
        if (invertTriangles)
            std::swap(c.corners[0], c.corners[1]);
        MStlPoint* const* p = c.corners;
        if (!p[0] || !p[1] || !p[2] || p[0] == p[1] || p[1] == p[2] || p[0] == p[2])
            continue;
        // The corners are read from the target points after any exchange, so the normal fits the
        // transformed position and the inverted orientation.
        const int32_t a[3] = {p[0]->x, p[0]->y, p[0]->z};
        const int32_t b[3] = {p[1]->x, p[1]->y, p[1]->z};
        const int32_t d[3] = {p[2]->x, p[2]->y, p[2]->z};
        CalculateStlNormal(a, b, d, c.normal);
    }
    MStlTriangleList& list = target->GetTriangles();
    constexpr int64_t kAhead = 16;
    for (int64_t i = 0; i < n; ++i) {
        // While triangle 100 is linked, the corners of triangle 116 are already being fetched for
        // writing. A null corner does no harm here, as a prefetch of an invalid address does not
        // fault.
        if (i + kAhead < n)
            for (MStlPoint* p : copies[size_t(i + kAhead)].corners)
                __builtin_prefetch(p, 1);
        MStlTriangle* t = sources[size_t(i)];
        const Copy& c = copies[size_t(i)];
        MStlPoint* const* p = c.corners;
        // `copies` is not updated when this makes a missing point. A later triangle on the same
        // corner comes through here too, and MapPoint then returns the copy already made.
        if (!p[0] || !p[1] || !p[2]) {
            // A corner outside the point list gets its copy now, as one by one.
            CopyTriangle(target, t);
        } else if (p[0] != p[1] && p[1] != p[2] && p[0] != p[2]) {
            MStlTriangle* made = list.NewTriangle();
            for (int k = 0; k < 3; ++k) {
                made->points[k] = p[k];
                made->normal[k] = c.normal[k];
            }
            list.Append(made);
            AddCopy(t, made);
        }
        ProgressStep();
    }
}

// Works depth first, child features before the feature's own items. Target features are not made
// here but through the item map, when something inside them is mapped.
void MStlCloner::CopyFeature(MStlFeature* f)
{
    if (!f)
        return;
    for (size_t i = 0, n = f->Features().Count(); i < n; ++i)
        CopyFeature(f->Features().Get(i));
    for (size_t i = 0, n = f->Surfaces().Count(); i < n; ++i) {
        MStlSurface* s = f->Surfaces().Get(i);
        // With singleSurface the triangles of all surfaces gather in the target's default surface,
        // and no surface pairs are recorded here.
        MStlSurface* t = singleSurface ? m_target->GetDefaultSurface() : m_itemMap->MapSurface(s, true);
        if (!t)
            continue;
        std::vector<MStlTriangle*> sources;
        sources.reserve(s->GetTriangles().GetCount());
        for (MStlTriangle* tri = s->GetTriangles().GetHead(); tri; tri = tri->Next())
            sources.push_back(tri);
        // A surface of 19,999 triangles is copied one by one, one of 20,000 in parallel. Both ways
        // give the same triangles in the same order, so the limit affects speed only.
        if (sources.size() >= kCopiedInParallelFrom) {
            CopyTriangles(t, sources);
            continue;
        }
        for (MStlTriangle* tri : sources) {
            CopyTriangle(t, tri);
            ProgressStep();
        }
    }
    for (size_t i = 0, n = f->CurveSets().Count(); i < n; ++i)
        CopyCurveSet(f->CurveSets().Get(i));
    for (size_t i = 0, n = f->Curves().Count(); i < n; ++i)
        CopyCurve(f->Curves().Get(i));
    for (size_t i = 0, n = f->Graphs().Count(); i < n; ++i)
        CopyGraph(f->Graphs().Get(i));
}

void MStlCloner::CopyContourPoints(const MStlSurfaceBorderContour& from, MStlSurfaceBorderContour& to)
{
    to.SetClosed(from.IsClosed());
    const MStlContourPoint* r = from.GetFirst();
    // The count bounds the walk as well as the null test, so a contour whose last point links back
    // to its first ends after one round.
    for (int32_t i = 0; r && i < from.GetCount(); ++i, r = r->next) {
        if (!r->point)
            continue;
        MStlContourPoint* n = to.AppendPoint(MapPoint(r->point));
        if (!n)
            continue;
        CopyParameters(r, n);
        ProgressStep();
    }
}

void MStlCloner::CopyCurve(MStlFeatureItemCurve* curve)
{
    if (MStlFeatureItem* target = m_itemMap->MapCurve(curve))
        CopyContourPoints(*curve, *static_cast<MStlFeatureItemCurve*>(target));
}

void MStlCloner::CopyCurveSet(MStlFeatureItemCurveSet* set)
{
    auto* target = static_cast<MStlFeatureItemCurveSet*>(m_itemMap->MapCurveSet(set));
    if (!target)
        return;
    for (MStlSurfaceBorderContour* c = set->GetFirst(); c; c = c->next)
        if (MStlSurfaceBorderContour* n = target->AddContour(nullptr))
            CopyContourPoints(*c, *n);
}

void MStlCloner::CopyGraph(MStlGraph* g)
{
    MStlGraph* target = nullptr;
    if (singleSurface) {
        MStlGraphFeature* graphs = m_target->GetGraphFeature();
        // All source graphs share the target's first graph in this mode; it is made when the first
        // one arrives.
        target = graphs->Graphs().Count() ? graphs->Graphs().Get(0) : graphs->NewGraph();
    } else
        target = m_itemMap->MapGraph(g);
    if (!target)
        return;
    for (MStlGraphEdge* e = g->GetEdges().GetFirst(); e; e = e->Next()) {
        CopyGraphEdge(target, e);
        ProgressStep();
    }
}

MStlGraphEdge* MStlCloner::CopyGraphEdge(MStlGraph* target, MStlGraphEdge* e)
{
    MStlPoint* p = MapPoint(e->first);
    MStlPoint* q = MapPoint(e->second);
    // The search covers the target's whole graph feature rather than just this graph, so an edge
    // already present in another graph is skipped too.
    if (skipDuplicateEdges && m_target->GetGraphFeature()->FindEdge(p, q))
        return nullptr;
    // Two ends merged into one point would give an edge of no length, so none is made.
    if (p == q)
        return nullptr;
    return target->GetEdges().AddEdge(p, q);
}

void MStlCloner::CopySurfaceList()
{
    CopyFeature(&m_source->GetSurfaceList());
}

void MStlCloner::CopyCurveList()
{
    CopyFeature(m_source->GetCurveList());
}

void MStlCloner::CopyGraphFeature()
{
    CopyFeature(m_source->GetGraphFeature());
}

namespace {

// Demands the exact class: a mask of a class derived from M gives null, where a dynamic_cast would
// accept it. The branches that use this therefore exclude each other, and their order does not
// matter.
template <class M>
M* AsMask(IAmANamedStlMask* m)
{
    return typeid(*m) == typeid(M) ? static_cast<M*>(m) : nullptr;
}

} // namespace

void MStlCloner::CopyNamedMasks()
{
    MStlNamedMaskList& list = m_source->GetNamedMaskList();
    // Makes a mask of the same class in the target and carries the values across point by point.
    // When several source points were merged, they write to the same target point and the last one
    // in list order wins.
    auto copyPoints = [&](auto* src) {
        using M = std::remove_pointer_t<decltype(src)>;
        M* dst = M::CreateUnique(m_target, src->GetLabel());
        if (!dst)
            return dst;
        for (MStlPoint* p = m_source->GetPointContainer().GetHead(); p; p = p->Next())
            dst->SetInfo(*MapPoint(p), src->GetInfo(*p));
        return dst;
    };
    auto copyTriangles = [&](auto* src) {
        using M = std::remove_pointer_t<decltype(src)>;
        M* dst = M::CreateUnique(m_target, src->GetLabel());
        if (!dst)
            return dst;
        m_source->ForEachTriangle([&](MStlTriangle* t) {
            // Triangles dropped during the copy have no counterpart, and their values are left
            // out.
            if (MStlTriangle* n = MapTriangle(t))
                dst->SetInfo(*n, src->GetInfo(*t));
        });
        return dst;
    };
    if (copyColourMasks) {
        const IDataMask* mainSource = m_source->GetTriangleColors().GetMask();
        // The loop runs over a copy of the list, so changes to the list while masks are being made
        // cannot invalidate the iteration.
        for (IAmANamedStlMask* m : std::vector<IAmANamedStlMask*>(list.GetColorMasks().begin(), list.GetColorMasks().end())) {
            if (auto* c = AsMask<MStlColorMaskPoints>(m)) {
                copyPoints(c);
            } else if (auto* c = AsMask<MStlColorMaskTriangles>(m)) {
                // The colours of the main mask already went across triangle by triangle in
                // AddCopy, so copying it again would only add a second mask with the same content.
                if (static_cast<const IDataMask*>(c) == mainSource && m_target->GetTriangleColors().GetMask())
                    continue;
                copyTriangles(c);
            } else if (auto* c = AsMask<MStlColorMaskTrianglePoints>(m)) {
                copyTriangles(c);
            } else if (auto* c = AsMask<MStlColorMaskSurfaces>(m)) {
                MStlColorMaskSurfaces* dst = MStlColorMaskSurfaces::CreateUnique(m_target, c->GetLabel());
                if (dst)
                    m_source->GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
                        if (MStlSurface* n = m_itemMap->MapSurface(s, true))
                            dst->SetInfo(*n, c->GetInfo(*s));
                    });
            }
        }
    }
    for (IAmANamedStlMask* m : std::vector<IAmANamedStlMask*>(list.GetOtherMasks().begin(), list.GetOtherMasks().end())) {
        // A mask whose flag is off falls through the remaining branches, none of which fits its
        // class, and is thus skipped.
        if (auto* v = AsMask<MStlVectorMaskPoints>(m); v && copyVectorMasks) {
            if (auto* d = copyPoints(v))
                d->SetUnitDimension(v->GetUnitDimension());
        } else if (auto* v = AsMask<MStlScalarMaskPoints>(m); v && copyScalarMasks) {
            if (auto* d = copyPoints(v))
                d->SetUnitDimension(v->GetUnitDimension());
        } else if (auto* v = AsMask<MStlIndexMaskPoints>(m); v && copyIndexMasks) {
            copyPoints(v);
        } else if (auto* v = AsMask<MStlVectorMaskTriangles>(m); v && copyVectorMasks) {
            if (auto* d = copyTriangles(v))
                d->SetUnitDimension(v->GetUnitDimension());
        } else if (auto* v = AsMask<MStlScalarMaskTriangles>(m); v && copyScalarMasks) {
            if (auto* d = copyTriangles(v))
                d->SetUnitDimension(v->GetUnitDimension());
        } else if (auto* v = AsMask<MStlIndexMaskTriangles>(m); v && copyIndexMasks) {
            copyTriangles(v);
        }
    }
}

void MStlCloner::Copy()
{
    // Copies are made from standard storage; a source stored otherwise comes back there
    // for the copy and returns to its state, and the target takes that state afterwards.
    const MStlStorageState state = m_source->GetStorageState();
    {
        // A null mesh is passed when the source is already in standard storage. The scope ends
        // with the block, after the progress has been released, and the source is back in its own
        // state before the target changes to it.
        MStlStorageStateScope sourceStandard(state == MStlStorageState::Standard ? nullptr : m_source,
                                             MStlStorageState::Standard);
        m_target->GetHybrid().SetStorageState(MStlStorageState::Standard, progressDelegate);
        // Released on every path, so the delegate hears the end even when a copy throws.
        struct Release {
            std::unique_ptr<MStlProgressSteps>& p;
            ~Release() { p.reset(); }
        } release{m_progress};
        m_progress = std::make_unique<MStlProgressSteps>(progressDelegate, "Copying stl", 0);
        m_target->SetName(m_source->GetName());
        if (m_source->FindTextureFactory())
            m_target->GetTextureFactory();
        m_target->PreallocateTriangles(m_source->CountTriangles());
        // The order matters: CopyTriangles looks corners up in pairs made by CopyPoints, and the
        // masks need the pairs of points, triangles and surfaces.
        CopyPoints();
        CopySurfaceList();
        CopyCurveList();
        CopyGraphFeature();
        CopyNamedMasks();
        // The source's observers are told while the cloner is still registered, so they can find
        // it through FindActiveCloner and use its pairs. Modes other than 0 and 1 send neither
        // event, and display attributes go across only in mode 0.
        if (mode == 0) {
            m_target->SetDisplayAttributes(m_source->GetDisplayAttributes());
            MStlEventMesh record{m_target};
            m_source->Notify(STL_EVENT_COPIED, &record);
        } else if (mode == 1) {
            MStlEventCloned record{m_source, m_target};
            m_source->Notify(STL_EVENT_CLONED, &record);
        }
    }
    m_target->GetHybrid().SetStorageState(state, progressDelegate);
}

int CopyMeshKeepingName(MStlBase* target, MStlBase* source, int32_t mode)
{
    if (!target || !source || target == source)
        return 0;
    // Copy gives the target the source's name, so the old one is kept in a string of its own and
    // set again once the cloner is gone.
    const std::wstring name = target->GetName();
    {
        MStlCloner cloner(source, target);
        cloner.mode = mode;
        cloner.Copy();
    }
    target->SetName(name.c_str());
    return 0;
}
