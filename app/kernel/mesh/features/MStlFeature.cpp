/*
 * Creates, counts, names and destroys the children of a feature. Each New method first checks the
 * matching may-hold flag and returns null when it is off; otherwise it makes the item on the
 * feature's mesh and hands it to the list of its kind. The lists only link items, so deleting is
 * this class's work: DeleteFeature for one child, DeleteAll behind the Clear methods and the
 * destructor.
 */
#include "kernel/mesh/features/MStlFeature.h"
#include <cwchar>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/features/MStlSurface.h"

void MStlFeatureItem::SetName(const wchar_t* name)
{
    if (!name) {
        m_name.reset();
        return;
    }
    // The terminator is counted, so "abc" takes 4 characters. The copy is finished before the old
    // name is freed, so `name` may be the pointer GetName returned.
    const size_t n = std::wcslen(name) + 1;
    std::unique_ptr<wchar_t[]> copy(new wchar_t[n]);
    std::wmemcpy(copy.get(), name, n);
    m_name = std::move(copy);
}

MStlFeature::MStlFeature(MStlBase* mesh, bool mayHoldFeatures, bool mayHoldSurfaces, bool mayHoldCurves,
                         bool mayHoldGraphs)
    : MStlFeatureItem(mesh), m_surfaces(this), m_curveSets(this), m_curves(this), m_graphs(this),
      m_features(this), m_mayHoldFeatures(mayHoldFeatures), m_mayHoldSurfaces(mayHoldSurfaces),
      m_mayHoldCurves(mayHoldCurves), m_mayHoldGraphs(mayHoldGraphs)
{
}

MStlFeature::~MStlFeature()
{
    // Children go in the destructor's body, while the five lists still exist; sub-features repeat
    // this for their own children.
    ClearSurfaces();
    ClearCurveSets();
    ClearFeatures();
    ClearCurves();
    ClearGraphs();
    ReleaseRegisteredEntry(this);
}

const wchar_t* MStlFeature::GetName() const
{
    if (HasOwnName())
        return MStlFeatureItem::GetName();
    if (m_mesh) {
        if (this == &m_mesh->GetSurfaceList())
            return L"Surface List";
        if (this == m_mesh->GetCurveList())
            return L"Curve List";
    }
    if (m_mayHoldSurfaces && !m_mayHoldCurves)
        return L"Surface Set";
    // Curves without surfaces make a curve set only when sub-features are not allowed either.
    if (!m_mayHoldSurfaces && m_mayHoldCurves)
        return m_mayHoldFeatures ? L"Feature" : L"Curve Set";
    return L"Feature";
}

int MStlFeature::CountTriangles()
{
    int n = 0;
    // The visit goes down through the sub-features itself; their own CountTriangles is not called,
    // unlike CountGraphEdges below, which recurses through the virtual method.
    VisitSurfaces([&n](MStlSurface* s) { n += int(s->GetTriangles().GetCount()); });
    return n;
}

int MStlFeature::CountGraphEdges()
{
    int n = 0;
    for (size_t i = 0; i < m_graphs.Count(); ++i)
        n += m_graphs.Get(i)->GetEdgeCount();
    for (size_t i = 0; i < m_features.Count(); ++i)
        n += m_features.Get(i)->CountGraphEdges();
    return n;
}

void MStlFeature::DeleteFeature(MStlFeature* feature)
{
    if (!feature)
        return;
    // Must be a direct child: Remove adjusts this list's index and unlinks the feature before the
    // object dies.
    m_features.Remove(feature);
    delete feature;
}

MStlSurface* MStlFeature::NewSurface(const MStlSurface* templ)
{
    if (!m_mayHoldSurfaces)
        return nullptr;
    // Owned here until the list has it, so an exception in Append does not leak the surface. Of
    // the template only m_reserved[0] is taken.
    auto s = std::make_unique<MStlSurface>(m_mesh);
    if (templ)
        s->m_reserved[0] = templ->m_reserved[0];
    m_surfaces.Append(s.get());
    return s.release();
}

MStlSurface* MStlFeature::NewSurfaceAt(MStlSurface* after, const MStlSurface* templ)
{
    if (!m_mayHoldSurfaces)
        return nullptr;
    auto s = std::make_unique<MStlSurface>(m_mesh);
    if (templ)
        s->m_reserved[0] = templ->m_reserved[0];
    m_surfaces.InsertAfter(s.get(), after);
    return s.release();
}

MStlFeature* MStlFeature::NewFeature()
{
    if (!m_mayHoldFeatures)
        return nullptr;
    // The child gets this feature's four flags as they are now; later changes here do not reach
    // it.
    auto f = std::make_unique<MStlFeature>(m_mesh, m_mayHoldFeatures, m_mayHoldSurfaces, m_mayHoldCurves,
                                           m_mayHoldGraphs);
    m_features.Append(f.get());
    return f.release();
}

MStlFeatureItemCurveSet* MStlFeature::NewCurveSet()
{
    if (!m_mayHoldCurves)
        return nullptr;
    auto c = std::make_unique<MStlFeatureItemCurveSet>(m_mesh);
    m_curveSets.Append(c.get());
    return c.release();
}

MStlFeatureItemCurve* MStlFeature::NewCurve()
{
    if (!m_mayHoldCurves)
        return nullptr;
    auto c = std::make_unique<MStlFeatureItemCurve>(m_mesh);
    m_curves.Append(c.get());
    return c.release();
}

MStlGraph* MStlFeature::NewGraph()
{
    if (!m_mayHoldGraphs)
        return nullptr;
    auto g = std::make_unique<MStlGraph>(m_mesh);
    m_graphs.Append(g.get());
    return g.release();
}

namespace {
template <class L>
int CountIn(MStlFeature* f, L& (MStlFeature::*list)(), bool recursive)
{
    // `list` picks the kind of child, and the same accessor is used on each sub-feature.
    int n = int((f->*list)().Count());
    if (recursive)
        for (size_t i = 0; i < f->Features().Count(); ++i)
            n += CountIn(f->Features().Get(i), list, true);
    return n;
}
} // namespace

int MStlFeature::CountSurfaces(bool recursive) { return CountIn(this, &MStlFeature::Surfaces, recursive); }
int MStlFeature::CountCurveSets(bool recursive) { return CountIn(this, &MStlFeature::CurveSets, recursive); }
int MStlFeature::CountGraphs(bool recursive) { return CountIn(this, &MStlFeature::Graphs, recursive); }
int MStlFeature::CountFeatures(bool recursive) { return CountIn(this, &MStlFeature::Features, recursive); }

int MStlFeature::CountCurves(bool recursive)
{
    int n = int(m_curves.Count());
    // Curves inside curve sets count only in the recursive form: 2 curves and a set of 3 give 2
    // without it and 5 with it.
    if (!recursive)
        return n;
    for (size_t i = 0; i < m_features.Count(); ++i)
        n += m_features.Get(i)->CountCurves(true);
    for (size_t i = 0; i < m_curveSets.Count(); ++i)
        n += m_curveSets.Get(i)->GetCurveCount();
    return n;
}

template <class L>
void MStlFeature::DeleteAll(L& list)
{
    // The pointers are copied first because Clear empties the list. Items are detached before they
    // are deleted, so the list never links to a dead object.
    std::vector<MStlFeatureItem*> items(list.Items().begin(), list.Items().end());
    list.Clear();
    for (MStlFeatureItem* item : items)
        delete item;
}

void MStlFeature::ClearSurfaces() { DeleteAll(m_surfaces); }
void MStlFeature::ClearCurveSets() { DeleteAll(m_curveSets); }
void MStlFeature::ClearFeatures() { DeleteAll(m_features); }
void MStlFeature::ClearCurves() { DeleteAll(m_curves); }
void MStlFeature::ClearGraphs() { DeleteAll(m_graphs); }
