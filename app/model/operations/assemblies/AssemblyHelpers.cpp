/*
 * Edits the component trees of assembly parts: finds components, adds, copies, moves and removes
 * them, turns parts into assemblies and back, and sums statistics over a tree. The resolve
 * functions give a part whose mesh may be edited, and callers go on with the parts and components
 * these return. Structural edits build on two helpers: CopyComponentTree brings a subtree over,
 * converting coordinates between parts, and RemoveComponent takes one out together with ancestors
 * it leaves empty. Component pointers do not carry over to a newly resolved part, so positions are
 * passed on as index paths.
 */
#include "model/operations/assemblies/AssemblyHelpers.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/operations/parts/PartMaterialColours.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/UniquePart.h"

using HvnAM::AssemblyComponent;

namespace Operations {

namespace {

// History event codes: 79 is recorded when a part becomes an assembly, 72 when a component is
// extracted as a part.
constexpr int32_t kAssemblyEvent = 79;
constexpr int32_t kExtractedEvent = 72;

// Both meshes get a new revision; the target's history takes the source's, whose card then
// names the source's new revision.
void LinkRevision(MStlBase* target, MStlBase* source)
{
    MStlRevisionSystem::GetRevisionGuid(source, true);
    CorvanCore::HistoryUtilities::CopyHistory(target, source);
    MStlRevisionSystem::GetRevisionGuid(target, true);
}

// The component must have a parent, which the callers check first. A component the parent does not
// list gives the child count, an index past the end.
size_t IndexInParent(const AssemblyComponent* component)
{
    const AssemblyComponent* parent = component->GetParent();
    const auto& children = parent->GetSubComponents();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == component)
            return i;
    return children.size();
}

} // namespace

// Walks up the parents and turns the list round, so the root comes first and the component itself
// is left out. For B under A under root R the result is R, A; a root or null gives an empty list.
std::vector<AssemblyComponent*> GetAncestors(const AssemblyComponent* component)
{
    std::vector<AssemblyComponent*> chain;
    for (AssemblyComponent* p = component ? component->GetParent() : nullptr; p; p = p->GetParent())
        chain.push_back(p);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Keeps the stretch of the ancestor chains that all components share from the root down and
// returns its last entry. A component is not its own ancestor: for A under root R and B under A
// the chains are R and R, A, so the answer is R. Null comes back when the list is empty, holds a
// root, or spans different trees.
AssemblyComponent* GetCommonAncestor(const std::vector<AssemblyComponent*>& components)
{
    if (components.empty())
        return nullptr;
    if (components.size() == 1)
        return components.front()->GetParent();
    std::vector<AssemblyComponent*> common = GetAncestors(components.front());
    for (size_t i = 1; i < components.size(); ++i) {
        const std::vector<AssemblyComponent*> chain = GetAncestors(components[i]);
        size_t n = 0;
        while (n < common.size() && n < chain.size() && common[n] == chain[n])
            ++n;
        common.resize(n);
    }
    return common.empty() ? nullptr : common.back();
}

// Drops a component when one of its ancestors is also listed, so a subtree is not handled twice.
// A, its child B and an unrelated C give A and C, in the given order; a component listed twice
// stays twice.
std::vector<AssemblyComponent*> GetTopmostComponents(const std::vector<AssemblyComponent*>& components)
{
    std::vector<AssemblyComponent*> top;
    for (AssemblyComponent* c : components) {
        const std::vector<AssemblyComponent*> chain = GetAncestors(c);
        const bool covered = std::any_of(chain.begin(), chain.end(), [&](AssemblyComponent* a) {
            return std::find(components.begin(), components.end(), a) != components.end();
        });
        if (!covered)
            top.push_back(c);
    }
    return top;
}

// Works as a sort order that puts children before their ancestors; equal depths compare as
// equivalent.
bool IsDeeperComponent(const AssemblyComponent* a, const AssemblyComponent* b)
{
    return GetAncestors(a).size() > GetAncestors(b).size();
}

// Child indices from the root down: the second child of the first child gives 0, 1 and a root
// gives an empty path. The path finds the same place in a copied tree as long as no siblings were
// added or removed before it.
std::vector<size_t> GetComponentPath(const AssemblyComponent* component)
{
    std::vector<size_t> path;
    for (const AssemblyComponent* c = component; c && c->GetParent(); c = c->GetParent())
        path.push_back(IndexInParent(c));
    std::reverse(path.begin(), path.end());
    return path;
}

AssemblyComponent* FindComponentByPath(CorvanCore::Part* part, const std::vector<size_t>& path)
{
    AssemblyComponent* c = part && part->GetStl() ? HvnAM::GetAssemblyComponent(part->GetStl()) : nullptr;
    for (size_t index : path) {
        if (!c)
            return nullptr;
        // A missing child makes at throw std::out_of_range. An empty path never gets here and
        // returns the root.
        c = c->GetSubComponents().at(index).get();
    }
    return c;
}

AssemblyComponent* AddNamedChild(AssemblyComponent* parent)
{
    // The number is the child count before the addition, so the first child is Component0. After
    // removals a name can occur again.
    const size_t before = parent->GetSubComponents().size();
    AssemblyComponent* child = parent->AddSubComponent();
    child->SetName(L"Component" + std::to_wstring(before));
    return child;
}

bool HasMeshContent(const AssemblyComponent* component)
{
    return component && component->GetMesh() && component->GetMesh()->CountTriangles() > 0;
}

void MakePartRegular(CorvanCore::Part* part)
{
    if (part && part->GetStl())
        HvnAM::RemoveAssemblyInfo(part->GetStl());
}

void MakePartAssembly(CorvanCore::Part* part)
{
    if (!part || !part->GetStl())
        return;
    HvnAM::RemoveAssemblyInfo(part->GetStl());
    HvnAM::GetAssemblyInfo(part->GetStl(), true);
    CorvanCore::HistoryUtilities::ScopedOperationEvent event(part->GetStl(), kAssemblyEvent);
}

// Takes a component out and then climbs: a parent left without children and triangles is removed
// too. With B under A under root R and neither A nor R having triangles, removing B also removes A
// and then takes the whole part out of the database. A root that still has triangles becomes a
// plain part instead. The component pointer, and possibly those of its ancestors, must not be used
// afterwards.
void RemoveComponent(CorvanCore::Part* part, AssemblyComponent* component)
{
    if (!part || !component)
        return;
    AssemblyComponent* parent = component->GetParent();
    if (!parent) {
        CorvanCore::Application* app = CorvanCore::Application::Instance();
        if (app && app->GetDatabase())
            app->GetDatabase()->RemoveItem(part, true);
        return;
    }
    parent->RemoveSubComponent(IndexInParent(component));
    if (!parent->GetSubComponents().empty())
        return;
    if (!parent->GetParent()) {
        // A root without children: a plain part, or nothing left at all.
        if (HasMeshContent(parent))
            MakePartRegular(part);
        else
            RemoveComponent(part, parent);
        return;
    }
    if (!HasMeshContent(parent))
        RemoveComponent(part, parent);
}

void SplitShellsIntoComponents(MStlBase& mesh, const std::wstring& baseName, AssemblyComponent* parent,
                               const MStlDisplayAttributes* colours)
{
    if (!parent)
        return;
    mesh.ForEachTriangle([&mesh](MStlTriangle* t) { mesh.GetMarking().Unmark(t); });
    MStlShellManager* shells = MStlShellManager::Get(&mesh);
    if (!shells)
        return;
    shells->ComputeShells();
    const uint32_t count = MStlShellManager::GetShellCount(shells);
    for (uint32_t k = 0; k < count; ++k) {
        MMShell* shell = MStlShellManager::GetShell(shells, k);
        auto copy = std::make_unique<MStlBase>();
        MMTriangleCollectionIterator it(shell);
        // Only the corner positions are copied, so colours have to be set on the new mesh as a
        // whole.
        while (MStlTriangle* t = it.Next()) {
            const MStlPoint* p[3] = {t->points[0], t->points[1], t->points[2]};
            copy->AddTriangle(p[0]->x, p[0]->y, p[0]->z, p[1]->x, p[1]->y, p[1]->z, p[2]->x, p[2]->y, p[2]->z);
        }
        if (colours)
            copy->SetDisplayAttributes(*colours);
        LinkRevision(copy.get(), &mesh);
        AssemblyComponent* child = parent->AddSubComponent();
        // Numbers start at 1: with the base name Body, two shells become Body #1 and Body #2.
        child->SetName(baseName + L" #" + std::to_wstring(k + 1));
        child->SetMesh(copy.release(), true);
    }
}

namespace {

CorvanCore::Database* GetDatabase()
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    return app ? app->GetDatabase() : nullptr;
}

// A new mesh with the source's content and display attributes (a plain copy brings them);
// the copy keeps the source's name.
MStlBase* CopyMesh(MStlBase* source)
{
    auto copy = std::make_unique<MStlBase>();
    if (source) {
        CopyMeshKeepingName(copy.get(), source, 0);
        copy->SetName(source->GetName());
    }
    return copy.release();
}

// The component's mesh handed over: its own when it owns it (the component keeps an empty
// one), else a copy.
MStlBase* TakeComponentMesh(AssemblyComponent* component)
{
    MStlBase* mesh = component->GetMesh();
    // A root's mesh is copied even when the component owns it. Either way the caller owns the
    // result, which is an empty mesh when there was none.
    if (mesh && component->GetParent() && component->OwnsMesh()) {
        component->ReleaseMesh();
        return mesh;
    }
    return CopyMesh(mesh);
}

// From the source part's coordinates into the target part's.
void MoveBetweenParts(MStlBase* mesh, CorvanCore::Part* from, CorvanCore::Part* to)
{
    if (!mesh || !from || !to || from == to)
        return;
    // Applies the source part's placement and then undoes the target's. If the source is shifted
    // by 10 in x and the target by 4, a point at x = 1 lies at 11 in the scene and ends at 7.
    MMTransformMatrix m = from->GetTransformation();
    MMTransformMatrix inverse = to->GetTransformation();
    inverse.Invert();
    m.PreMultiply(inverse);
    mesh->Transform(m);
}

} // namespace

// Looks for another part of the same unique part that is not removed and sits outside the main
// data set. Sharing within the main data set does not count.
bool IsMeshSharedOutsideMainDataSet(CorvanCore::Part* part)
{
    CorvanCore::Database* db = GetDatabase();
    if (!part || !db || !part->GetUniquePart())
        return false;
    for (CorvanCore::Part* other : part->GetUniquePart()->GetParts())
        if (other != part && !other->IsRemoved() && other->GetDataSet() != db->GetMainDataSet())
            return true;
    return false;
}

namespace {

CorvanCore::Part* ResolvePart(CorvanCore::Part* part)
{
    std::vector<CorvanCore::Part*> out;
    CorvanCore::ResolveSharedMeshesSecondMode(out, {part});
    return out.empty() || !out.front() ? part : out.front();
}

} // namespace

// Callers must go on with the returned part, which may be another object than the one passed in.
CorvanCore::Part* GiveOwnMeshBeforeEdit(CorvanCore::Part* part)
{
    if (!IsMeshSharedOutsideMainDataSet(part))
        return part;
    CorvanCore::UndoableActionScope action(2000);
    return ResolvePart(part);
}

AssemblySelection ResolveAssemblySelection(const AssemblySelection& items)
{
    AssemblySelection resolved;
    for (const AssemblySelectionItem& item : items) {
        if (!IsMeshSharedOutsideMainDataSet(item.part)) {
            resolved.push_back(item);
            continue;
        }
        AssemblySelectionItem copy;
        copy.part = ResolvePart(item.part);
        copy.wholePart = item.wholePart;
        // Components are looked up again by position because the old pointers belong to the old
        // part's tree.
        for (AssemblyComponent* c : item.components)
            copy.components.push_back(FindComponentByPath(copy.part, GetComponentPath(c)));
        resolved.push_back(copy);
    }
    return resolved;
}

ComponentReference ResolveTargetComponent(const ComponentReference& target, const AssemblySelection& items)
{
    ComponentReference out = target;
    const std::vector<size_t> path = GetComponentPath(target.component);
    const bool listed = std::any_of(items.begin(), items.end(),
                                    [&](const AssemblySelectionItem& i) { return i.part == target.part; });
    if (!listed) {
        if (IsMeshSharedOutsideMainDataSet(target.part))
            out.part = ResolvePart(target.part);
    } else {
        const AssemblySelection resolved = ResolveAssemblySelection({AssemblySelectionItem{target.part, true, {}}});
        out.part = resolved.front().part;
    }
    if (out.part != target.part)
        out.component = FindComponentByPath(out.part, path);
    return out;
}

// Moves the mesh out of a child component that owns it, and the source then keeps an empty one;
// otherwise the mesh is copied. Coordinates are converted only between different parts.
void CopyComponentContent(const ComponentReference& target, const ComponentReference& source)
{
    if (!target.component || !source.component)
        return;
    target.component->SetName(source.component->GetName());
    MStlBase* mesh = TakeComponentMesh(source.component);
    HvnAM::RemoveAssemblyInfo(mesh);
    if (target.part != source.part)
        MoveBetweenParts(mesh, source.part, target.part);
    target.component->SetMesh(mesh, true);
}

// Adds a new child under the target and fills it recursively. Meshes are taken as in
// CopyComponentContent, so owned meshes leave the source's child components even with removeSource
// false.
AssemblyComponent* CopyComponentTree(const ComponentReference& target, const ComponentReference& source,
                                     bool removeSource)
{
    if (!target.component || !source.component)
        return nullptr;
    // Into its own subtree the copy would never end: refused.
    if (target.part == source.part) {
        const std::vector<AssemblyComponent*> chain = GetAncestors(target.component);
        if (target.component == source.component || std::find(chain.begin(), chain.end(), source.component) != chain.end())
            return nullptr;
    }
    AssemblyComponent* child = AddNamedChild(target.component);
    CopyComponentContent({target.part, child}, source);
    // The nested calls leave the source in place; it is removed once, after the whole subtree was
    // copied, so the list in this loop does not change.
    for (const auto& sub : source.component->GetSubComponents())
        CopyComponentTree({target.part, child}, {source.part, sub.get()}, false);
    if (removeSource)
        RemoveComponent(source.part, source.component);
    return child;
}

CorvanCore::Part* CreateAssemblyPart(CorvanCore::DataSet* dataSet)
{
    auto* part = new CorvanCore::Part(new MStlBase());
    HvnAM::GetAssemblyInfo(part->GetStl(), true);
    part->SetName(L"Assembly");
    if (CorvanCore::Database* db = GetDatabase())
        db->MoveItemToDataSet(dataSet ? dataSet : db->GetMainDataSet(), part, true);
    CorvanCore::HistoryUtilities::ScopedOperationEvent event(part->GetStl(), kAssemblyEvent);
    return part;
}

void MovePartIntoComponent(const ComponentReference& target, CorvanCore::DataSet*, CorvanCore::Part* part)
{
    if (!target.component || !part || !part->GetStl())
        return;
    // The part leaves the database below, so its material has to be on the mesh before that.
    CorvanCore::ApplyPartMaterialToMesh(part);
    if (AssemblyComponent* root = HvnAM::GetAssemblyComponent(part->GetStl())) {
        // The tree copy takes component names, so the part's name goes to the root first. Removing
        // the root then removes the part from the database.
        root->SetName(part->GetName());
        CopyComponentTree(target, {part, root}, true);
        return;
    }
    AssemblyComponent* child = AddNamedChild(target.component);
    MStlBase* mesh = part->TakeMesh();
    MoveBetweenParts(mesh, part, target.part);
    child->SetMesh(mesh, true);
    child->SetName(part->GetName());
    if (CorvanCore::Database* db = GetDatabase())
        db->RemoveItem(part, true);
}

CorvanCore::Part* ExtractComponentAsPart(CorvanCore::DataSet* dataSet, const ComponentReference& source)
{
    if (!source.part || !source.component)
        return nullptr;
    MStlBase* mesh = TakeComponentMesh(source.component);
    HvnAM::RemoveAssemblyInfo(mesh);
    auto* part = new CorvanCore::Part(mesh);
    part->SetName(source.component->GetName());
    // The mesh keeps the source part's coordinates, so the same transformation leaves the new part
    // in the same place.
    part->SetTransformation(source.part->GetTransformation());
    CorvanCore::TakeMeshMaterialIntoPart(part);
    if (CorvanCore::Database* db = GetDatabase())
        db->MoveItemToDataSet(dataSet ? dataSet : db->GetMainDataSet(), part, true);
    {
        CorvanCore::HistoryUtilities::ScopedOperationEvent event(part->GetStl(), kExtractedEvent);
    }
    if (!source.component->GetSubComponents().empty()) {
        MakePartAssembly(part);
        AssemblyComponent* root = HvnAM::GetAssemblyComponent(part->GetStl());
        for (const auto& sub : source.component->GetSubComponents())
            CopyComponentTree({part, root}, {source.part, sub.get()}, false);
    }
    // Last, because the children are still read above and this can remove the whole source part.
    RemoveComponent(source.part, source.component);
    return part;
}

void MergeMeshIntoMesh(CorvanCore::Part* part, MStlBase* source, MStlBase* target)
{
    if (!source || !target || source == target)
        return;
    LinkRevision(target, source);
    if (part) {
        // Placed for the copy, then back: the source keeps its own coordinates.
        source->Transform(part->GetTransformation());
        CopyMeshKeepingName(target, source, 0);
        MMTransformMatrix inverse = part->GetTransformation();
        inverse.Invert();
        source->Transform(inverse);
    } else {
        CopyMeshKeepingName(target, source, 0);
    }
}

// Visits a component before its children and stops at the first visitor call that returns true,
// which is also the result. The visitor must not add or remove siblings of the component it gets,
// since the loop is still running over them.
bool VisitComponentTree(AssemblyComponent* component, const std::function<bool(AssemblyComponent*)>& visitor)
{
    if (!component)
        return false;
    if (visitor(component))
        return true;
    for (const auto& sub : component->GetSubComponents())
        if (VisitComponentTree(sub.get(), visitor))
            return true;
    return false;
}

void AddSubComponentStlToPart(AssemblyComponent* component, MStlBase* target, CorvanCore::Part* part)
{
    VisitComponentTree(component, [&](AssemblyComponent* c) {
        if (c->GetMesh())
            MergeMeshIntoMesh(part, c->GetMesh(), target);
        return false;
    });
}

namespace {

std::vector<CorvanCore::Part*> ResolvedParts(const std::vector<CorvanCore::Part*>& parts)
{
    std::vector<CorvanCore::Part*> out;
    CorvanCore::ResolveSharedMeshes(out, parts);
    return out;
}

} // namespace

void ConvertUntypedAssembliesToRegular(const std::vector<CorvanCore::Part*>& parts)
{
    for (CorvanCore::Part* part : ResolvedParts(parts)) {
        AssemblyComponent* root = part ? HvnAM::GetAssemblyComponent(part->GetStl()) : nullptr;
        if (!root)
            continue;
        // Child meshes are in the part's coordinates already, hence no part is passed. They have
        // to be merged before MakePartRegular drops the tree.
        for (const auto& sub : root->GetSubComponents())
            AddSubComponentStlToPart(sub.get(), part->GetStl(), nullptr);
        MakePartRegular(part);
    }
}

// Drops the tree without merging the child meshes, so the part keeps just its own mesh.
void ConvertTypedAssembliesToRegular(const std::vector<CorvanCore::Part*>& parts)
{
    for (CorvanCore::Part* part : ResolvedParts(parts))
        MakePartRegular(part);
}

namespace {

double MeshStatistic(MStlBase* mesh, ComponentStatistic statistic)
{
    if (!mesh)
        return 0;
    switch (statistic) {
    case ComponentStatistic::Triangles:
        // The cached count, which a compact or on-disk mesh also knows.
        return mesh->GetProperties().GetTriangleCount();
    case ComponentStatistic::Points:
        return mesh->GetProperties().GetPointCount();
    case ComponentStatistic::Shells: {
        MStlShellManager* shells = MStlShellManager::Get(mesh);
        if (!shells)
            return 0;
        shells->ComputeShells();
        return MStlShellManager::GetShellCount(shells);
    }
    case ComponentStatistic::Volume:
        return mesh->GetProperties().GetStatistics().volume;
    case ComponentStatistic::SurfaceArea:
        return mesh->GetProperties().GetStatistics().area;
    case ComponentStatistic::VisibleTriangles:
        // Converted to double before subtracting, so an unsigned difference cannot wrap: 100
        // triangles with 30 hidden give 70.
        return double(mesh->CountTriangles()) - mesh->GetProperties().GetHiddenTriangleCount();
    }
    return 0;
}

} // namespace

// With recursive set, adds up the values of the whole subtree: a component with 12 triangles and
// children with 4 and 6 gives 22, otherwise 12.
double GetComponentStatistic(const AssemblyComponent* component, ComponentStatistic statistic, bool recursive)
{
    if (!component)
        return 0;
    double value = MeshStatistic(component->GetMesh(), statistic);
    if (recursive)
        for (const auto& sub : component->GetSubComponents())
            value += GetComponentStatistic(sub.get(), statistic, true);
    return value;
}

double GetPartStatistic(CorvanCore::Part* part, ComponentStatistic statistic)
{
    if (!part || !part->GetStl())
        return 0;
    if (const AssemblyComponent* root = HvnAM::GetAssemblyComponent(part->GetStl()))
        return GetComponentStatistic(root, statistic, true);
    return MeshStatistic(part->GetStl(), statistic);
}

} // namespace Operations
