/*
 * Navigates and edits the component tree that hangs on a part's mesh. Most queries build on
 * GetAncestors, whose chains run from the root down and so can be compared from the front. Index
 * paths name a component by position, so they can be turned back into a pointer while the order of
 * siblings stays the same. Removal works upward and may end with the part becoming plain or
 * leaving the database, and splitting adds one child for each shell.
 */
#include "model/operations/AssemblyHelpers.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "model/projectmodel/Assembly.h"
#include "model/scene/Application.h"
#include "model/scene/Database.h"
#include "model/scene/History.h"
#include "model/scene/Part.h"

using HvnAM::AssemblyComponent;

namespace Operations {

namespace {

constexpr int32_t kAssemblyEvent = 79;

// The component must have a parent, which callers check first. A component not found gives the
// number of children, an index past the end.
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

// Leaves out the component itself, so a root or null gives an empty chain. Its length is the
// component's depth.
std::vector<AssemblyComponent*> GetAncestors(const AssemblyComponent* component)
{
    std::vector<AssemblyComponent*> chain;
    for (AssemblyComponent* p = component ? component->GetParent() : nullptr; p; p = p->GetParent())
        chain.push_back(p);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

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
        // Keeps the shared start of the chains: [root, A, B] and [root, A, C] agree in two places,
        // so A is the answer. A component is not in its own chain, so for A and its child B the
        // result is the parent of A. Separate trees share nothing and give null.
        while (n < common.size() && n < chain.size() && common[n] == chain[n])
            ++n;
        common.resize(n);
    }
    return common.empty() ? nullptr : common.back();
}

std::vector<AssemblyComponent*> GetTopmostComponents(const std::vector<AssemblyComponent*>& components)
{
    std::vector<AssemblyComponent*> top;
    for (AssemblyComponent* c : components) {
        const std::vector<AssemblyComponent*> chain = GetAncestors(c);
        // A component is dropped when any ancestor, not just its parent, is in the list. The input
        // order is kept, and a component listed twice stays twice, since it is not its own
        // ancestor.
        const bool covered = std::any_of(chain.begin(), chain.end(), [&](AssemblyComponent* a) {
            return std::find(components.begin(), components.end(), a) != components.end();
        });
        if (!covered)
            top.push_back(c);
    }
    return top;
}

bool IsDeeperComponent(const AssemblyComponent* a, const AssemblyComponent* b)
{
    // The comparison is strict, so this can serve as a sort predicate that puts the deepest
    // components first.
    return GetAncestors(a).size() > GetAncestors(b).size();
}

std::vector<size_t> GetComponentPath(const AssemblyComponent* component)
{
    std::vector<size_t> path;
    // The third child of the root's first child gives {0, 2}. The root has no parent and gives an
    // empty path, which FindComponentByPath turns back into the root.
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
        // at() throws std::out_of_range when the tree no longer has a child at that index.
        c = c->GetSubComponents().at(index).get();
    }
    return c;
}

AssemblyComponent* AddNamedChild(AssemblyComponent* parent)
{
    const size_t before = parent->GetSubComponents().size();
    AssemblyComponent* child = parent->AddSubComponent();
    // Numbered by the count before the addition, so the first child is "Component0".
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
    // Existing assembly data goes first, so nothing of an earlier structure carries over.
    HvnAM::RemoveAssemblyInfo(part->GetStl());
    HvnAM::GetAssemblyInfo(part->GetStl(), true);
    CorvanCore::HistoryUtilities::ScopedOperationEvent event(part->GetStl(), kAssemblyEvent);
}

void RemoveComponent(CorvanCore::Part* part, AssemblyComponent* component)
{
    if (!part || !component)
        return;
    AssemblyComponent* parent = component->GetParent();
    if (!parent) {
        CorvanCore::Application* app = CorvanCore::Application::Instance();
        // Removing the root means removing the whole part, so callers must not count on the part
        // afterwards.
        if (app && app->GetDatabase())
            app->GetDatabase()->RemoveItem(part, true);
        return;
    }
    // The parent was fetched beforehand because the component must be treated as gone from here
    // on.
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
    // A group left without children or triangles goes too, and the recursion climbs. With root > A
    // > x and no mesh in A, removing x removes A as well; the root then becomes a plain part if it
    // has triangles, else the part is removed.
    if (!HasMeshContent(parent))
        RemoveComponent(part, parent);
}

void SplitShellsIntoComponents(MStlBase& mesh, const std::wstring& baseName, AssemblyComponent* parent)
{
    if (!parent)
        return;
    // Clears the marks on every triangle before the shells are computed; a marking the caller had
    // on this mesh is lost.
    mesh.ForEachTriangle([&mesh](MStlTriangle* t) { mesh.GetMarking().Unmark(t); });
    MStlShellManager* shells = MStlShellManager::Get(&mesh);
    if (!shells)
        return;
    shells->ComputeShells();
    const uint32_t count = MStlShellManager::GetShellCount(shells);
    for (uint32_t k = 0; k < count; ++k) {
        MMShell* shell = MStlShellManager::GetShell(shells, k);
        // The smart pointer frees the copy if filling it throws; release() below hands it to the
        // child.
        auto copy = std::make_unique<MStlBase>();
        MMTriangleCollectionIterator it(shell);
        while (MStlTriangle* t = it.Next()) {
            // Corners are passed on as coordinates, so the copy shares no points with the source
            // mesh, which keeps its triangles.
            const MStlPoint* p[3] = {t->points[0], t->points[1], t->points[2]};
            copy->AddTriangle(p[0]->x, p[0]->y, p[0]->z, p[1]->x, p[1]->y, p[1]->z, p[2]->x, p[2]->y, p[2]->z);
        }
        CorvanCore::HistoryUtilities::CopyHistory(copy.get(), &mesh);
        AssemblyComponent* child = parent->AddSubComponent();
        // Shells count from 0 but names from 1: base name "Part" gives "Part #1" first.
        child->SetName(baseName + L" #" + std::to_wstring(k + 1));
        child->SetMesh(copy.release(), true);
    }
}

} // namespace Operations
