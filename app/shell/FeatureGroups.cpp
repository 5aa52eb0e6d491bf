#include "shell/services/FeatureGroups.h"

#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"

namespace Corvan {

namespace {

// A group number the triangles' byte holds: 0..127 (the byte is read as signed).
bool FitsGroupByte(int group)
{
    return group >= 0 && group <= 127;
}

void RaiseHighest(FeatureGroupSet& set, int group)
{
    if (int8_t(group) > set.highestGroup)
        set.highestGroup = int8_t(group);
}

void WriteTriangle(MStlTriangle* t, int group, bool flagA, bool flagB)
{
    t->attributes[kTriangleGroupByte] = uint8_t(group);
    uint8_t flags = uint8_t(t->attributes[kTriangleFlagByte] & ~0x0Bu); // bits 0, 1 and 3 are rewritten, the rest stay
    if (flagA)
        flags |= 0x01;
    if (flagB)
        flags |= 0x02;
    t->attributes[kTriangleFlagByte] = flags;
}

template <class F>
void ForEachTriangleOf(MStlFeature& feature, F&& f)
{
    feature.VisitSurfaces([&](MStlSurface* surface) {
        for (MStlTriangle* t = surface->GetTriangles().GetHead(); t; t = t->Next())
            f(t);
    });
}

// True when `ancestor` is on the parent chain of `feature` below the root (the root itself
// excluded).
bool HasAncestorBelowRoot(const MStlFeature* feature, const MStlFeature* ancestor, const MStlFeature* root)
{
    for (const MStlFeature* p = feature ? feature->GetParent() : nullptr; p && p != root; p = p->GetParent())
        if (p == ancestor)
            return true;
    return false;
}

MStlFeatureItemCurve* FirstContour(MStlFeatureItemCurveSet* set)
{
    return set ? dynamic_cast<MStlFeatureItemCurve*>(set->GetFirst()) : nullptr;
}

MStlFeature* CurveContainer(const FeatureCurveCursor& cursor)
{
    return cursor.mesh ? cursor.mesh->GetCurveList() : nullptr;
}

} // namespace

MStlFeature* GetRootFeature(MStlBase& mesh)
{
    return &mesh.GetSurfaceList();
}

void RegisterFeatureGroupMesh(FeatureGroupSet& set, MStlBase& mesh)
{
    if (!set.meshes.insert(&mesh).second)
        return;
    ForEachTriangleOf(*GetRootFeature(mesh), [](MStlTriangle* t) { t->attributes[kTriangleGroupByte] = 0; });
}

bool AssignMeshToFeatureGroup(FeatureGroupSet& set, MStlBase& mesh, bool flagA, bool flagB, int group)
{
    if (group == -1)
        group = int(set.highestGroup) + 1;
    if (!FitsGroupByte(group))
        return false;
    RaiseHighest(set, group);
    set.meshes.insert(&mesh);
    MStlFeature* root = GetRootFeature(mesh);
    ForEachTriangleOf(*root, [&](MStlTriangle* t) { WriteTriangle(t, group, flagA, flagB); });
    NormaliseFeatureGroupSet(set, *root);
    return true;
}

bool AssignTrianglesToFeatureGroup(FeatureGroupSet& set, MStlSurface& surface, int group, bool flagA, bool flagB)
{
    MStlBase* mesh = surface.GetMesh();
    if (!FitsGroupByte(group) || !mesh)
        return false;
    RaiseHighest(set, group);
    RegisterFeatureGroupMesh(set, *mesh);
    for (MStlTriangle* t = surface.GetTriangles().GetHead(); t; t = t->Next())
        WriteTriangle(t, group, flagA, flagB);
    NormaliseFeatureGroupSet(set, *GetRootFeature(*mesh));
    return true;
}

void NormaliseFeatureGroupSet(FeatureGroupSet& set, MStlFeature& feature)
{
    MStlBase* mesh = feature.GetMesh();
    MStlFeature* root = mesh ? GetRootFeature(*mesh) : nullptr;
    MStlFeature* f = &feature;
    // Covered already: the root or an ancestor of the feature is in the set.
    if (f != root)
        for (MStlFeature* s : set.features) {
            if (s == f || s->GetMesh() != mesh)
                continue;
            if (s == root || HasAncestorBelowRoot(f, s, root))
                return;
        }
    std::vector<MStlFeature*> below;
    for (MStlFeature* s : set.features)
        if (s != f && s != root && s->GetMesh() == mesh && (f == root || HasAncestorBelowRoot(s, f, root)))
            below.push_back(s);
    for (MStlFeature* s : below)
        set.features.erase(s);
    set.features.insert(f);
    f->VisitSurfaces([&](MStlSurface* surface) { set.groupFeatures[surface] = f; });
}

MStlFeature* GetGroupFeature(const FeatureGroupSet& set, const MStlSurface* surface)
{
    const auto it = set.groupFeatures.find(surface);
    return it == set.groupFeatures.end() ? nullptr : it->second;
}

MStlFeatureItemCurveSet* FindNextCurveSet(MStlFeature& container, FeatureCurveCursor& cursor)
{
    MStlFeatureCurveSetList& sets = container.CurveSets();
    for (int32_t i = std::max<int32_t>(cursor.curveSetIndex, 0); size_t(i) < sets.Count(); ++i) {
        MStlFeatureItemCurveSet* set = sets.Get(size_t(i));
        if (set && set->GetCurveCount() != 0) {
            cursor.curveSetIndex = i;
            return set;
        }
    }
    return nullptr;
}

void BeginFeatureCurves(MStlBase& mesh, FeatureCurveCursor& cursor)
{
    cursor = FeatureCurveCursor{};
    cursor.mesh = &mesh;
    cursor.curveSetIndex = 0;
    MStlFeature* container = mesh.GetCurveList();
    if (!container) {
        cursor.curveSetIndex = -1;
        return;
    }
    if (MStlFeatureItemCurveSet* set = FindNextCurveSet(*container, cursor)) {
        cursor.current = FirstContour(set);
        cursor.groupIndex = 0;
    } else {
        cursor.curveSetIndex = -1;
    }
    if (!cursor.current && container->Curves().Count() != 0) {
        cursor.current = container->Curves().Get(0);
        cursor.groupIndex = 0;
    }
}

bool AdvanceWithinCurveGroup(FeatureCurveCursor& cursor)
{
    MStlFeatureItemCurve* curve = cursor.current;
    MStlFeature* container = CurveContainer(cursor);
    if (!curve || !container)
        return false;
    MStlFeatureCurveList& list = container->Curves();
    if (curve->GetOwnerList() == &list) {
        if (size_t(cursor.groupIndex) + 1 >= list.Count())
            return false;
        ++cursor.groupIndex;
        cursor.current = list.Get(size_t(cursor.groupIndex));
        return true;
    }
    if (auto* set = dynamic_cast<MStlFeatureItemCurveSet*>(curve->GetBorder())) {
        if (cursor.groupIndex + 1 >= set->GetCurveCount() || !curve->next)
            return false;
        ++cursor.groupIndex;
        cursor.current = dynamic_cast<MStlFeatureItemCurve*>(curve->next);
        return cursor.current != nullptr;
    }
    return false;
}

void NextFeatureCurve(FeatureCurveCursor& cursor)
{
    if (!cursor.current)
        return;
    if (AdvanceWithinCurveGroup(cursor))
        return;
    MStlFeature* container = CurveContainer(cursor);
    if (container && dynamic_cast<MStlFeatureItemCurveSet*>(cursor.current->GetBorder())) {
        ++cursor.curveSetIndex;
        if (MStlFeatureItemCurveSet* set = FindNextCurveSet(*container, cursor)) {
            cursor.current = FirstContour(set);
            cursor.groupIndex = 0;
            return;
        }
        cursor.curveSetIndex = -1;
        cursor.current = nullptr;
        cursor.groupIndex = -1;
        if (container->Curves().Count() != 0) {
            cursor.current = container->Curves().Get(0);
            cursor.groupIndex = 0;
        }
        return;
    }
    cursor.current = nullptr;
    cursor.groupIndex = -1;
    cursor.curveSetIndex = -1;
}

} // namespace Corvan
