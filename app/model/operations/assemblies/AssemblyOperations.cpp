/*
 * Carries out the assembly commands on the user's selection: grouping, flattening, exploding into
 * shells, merging, moving and unloading parts or components. The operation classes at the end hand
 * their stored parameters to free procedures, which work on the selection as
 * ResolveAssemblySelection returns it. Creating, flattening and merging distinguish two cases:
 * components of a single part are rearranged inside that part's tree, while any other selection is
 * handled through separate parts. Wherever components get removed, nested selections are first cut
 * to the topmost ones or processed deepest first, because removing a component can take others
 * with it. Undo rests on SaveState, which covers the parts of the whole database.
 */
#include "model/operations/assemblies/AssemblyOperations.h"

#include <algorithm>
#include <memory>
#include <set>

#include <log4cxx/logger.h>

#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "model/operations/parts/PartMaterialColours.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/History.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"

using namespace CorvanCore;
using HvnAM::AssemblyComponent;

namespace Operations {

namespace {

// History event kind put on the mesh of a new merged part; a merge that ends in a new component
// records no such event.
constexpr int32_t kMergedEvent = 48;

Database* GetDatabase()
{
    Application* app = Application::Instance();
    return app ? app->GetDatabase() : nullptr;
}

void RemovePart(Part* part)
{
    if (Database* db = GetDatabase())
        db->RemoveItem(part, true);
}

// True when the selection is components of one part, so the result can stay in that part's tree.
// One whole part gives false, as do entries from two parts.
bool IsSingleComponentEntry(const AssemblySelection& list)
{
    return list.size() == 1 && !list.front().wholePart;
}

// Shells are computed anew before the count is read. A null mesh gives 0, so callers testing for
// at least 2 skip it without a check of their own.
uint32_t CountShells(MStlBase* mesh)
{
    MStlShellManager* shells = mesh ? MStlShellManager::Get(mesh) : nullptr;
    if (!shells)
        return 0;
    shells->ComputeShells();
    return MStlShellManager::GetShellCount(shells);
}

// The material has to reach the mesh first, since the colours are read back from the mesh. Returns
// a copy, which stays valid after the part's mesh is taken away or cleared. The part must have a
// mesh.
MStlDisplayAttributes PartColours(Part* part)
{
    ApplyPartMaterialToMesh(part);
    return part->GetStl()->GetDisplayAttributes();
}

// Deepest first; the chain of single-child ancestors without mesh content above each
// extracted component dies with it, and so does a root left without children (with
// content the part turns plain), so those are marked and skipped when they come up.
template <class Action>
void ForEachDeepestUnmarked(std::vector<AssemblyComponent*> components, Action action)
{
    // A stable sort keeps the input order among components of equal depth.
    std::stable_sort(components.begin(), components.end(), IsDeeperComponent);
    std::set<AssemblyComponent*> marked;
    for (AssemblyComponent* c : components) {
        if (marked.count(c))
            continue;
        // Marking comes before the action, while the parent links and child counts still describe
        // the tree. Example: root, A and B form a chain without meshes, and A and B are selected.
        // B comes first and marks A and the root; the action on B removes A too, so A's pointer
        // must not be used when its turn comes.
        for (AssemblyComponent* p = c->GetParent(); p; p = p->GetParent()) {
            if (p->GetSubComponents().size() != 1 || (p->GetParent() && HasMeshContent(p)))
                break;
            marked.insert(p);
        }
        action(c);
    }
}

} // namespace

OperationAssemblyBase::OperationAssemblyBase() : OperationUndoFileBase<OperationAssemblyParameters>(KIND)
{
    // A general name; the operations below replace it with their own caption through SetName,
    // which runs after this constructor.
    m_name = L"Assembly Handling";
    m_recoveryPoint = true;
    m_merge = false;
    m_infos.Add(new UndoStateInfoPart(140));
    m_infos.Add(new UndoStateInfoUniquePart(1));
    m_infos.Add(new UndoStateInfoDataSet(1));
}

// The scope is collected anew on each call and is not limited to the selection: an operation can
// add parts, such as a new assembly or merge result, and remove others, so the sets before and
// after may differ. Without a database nothing is saved and the result is false.
bool OperationAssemblyBase::SaveState(bool before)
{
    Database* db = GetDatabase();
    if (!db)
        return false;
    UndoScope scope;
    for (DataSet* s : AllDataSets(*db))
        for (IDataItem* item : s->GetItems())
            if (dynamic_cast<Part*>(item))
                scope.insert(item);
    if (db->GetMainDataSet())
        scope.insert(db->GetMainDataSet());
    if (db->GetActiveDataSet())
        scope.insert(db->GetActiveDataSet());
    return SaveScope(before, scope, m_infos);
}

// ---- procedures ----

void MoveItemsToComponent(const ComponentReference& target, DataSet* dataSet, const AssemblySelection& items)
{
    // From here on only the resolved target is used, as the part passed in may have been replaced
    // by one with its own mesh.
    const ComponentReference to = ResolveTargetComponent(target, items);
    for (const AssemblySelectionItem& item : ResolveAssemblySelection(items)) {
        if (item.wholePart) {
            MovePartIntoComponent(to, dataSet, item.part);
            continue;
        }
        // Copying a component takes its children along and then removes the source, so a selected
        // descendant would be moved twice through a pointer that is no longer valid. A component
        // whose subtree holds the target stays where it is.
        for (AssemblyComponent* c : GetTopmostComponents(item.components))
            CopyComponentTree(to, {item.part, c}, true);
    }
}

void CreateAssembly(DataSet* dataSet, const AssemblySelection& items)
{
    const AssemblySelection list = ResolveAssemblySelection(items);
    if (list.empty())
        return;
    ComponentReference target;
    if (IsSingleComponentEntry(list)) {
        target.part = list.front().part;
        // Null when the components share no ancestor, for instance when the root itself is
        // selected; the tree is then left unchanged.
        AssemblyComponent* parent = GetCommonAncestor(list.front().components);
        if (!parent)
            return;
        // The new child is added before anything moves, so the parent always has a child and the
        // removal cascade stops there. Example: X and Y under P become P, "Assembly", then X and
        // Y.
        target.component = AddNamedChild(parent);
        target.component->SetName(L"Assembly");
        target.component->SetMesh(nullptr, true);
    } else {
        target.part = CreateAssemblyPart(dataSet);
        target.part->SetSelected(true);
        target.component = HvnAM::GetAssemblyComponent(target.part->GetStl());
    }
    MoveItemsToComponent(target, dataSet, list);
}

// Puts the items below the root of an assembly part. A plain part is first wrapped in a new
// assembly, and the items go below the component it became.
void MoveItemsToPart(Part* targetPart, DataSet* dataSet, const AssemblySelection& items)
{
    if (!targetPart)
        return;
    // A target that is also among the items is not resolved here; MoveItemsToComponent does that
    // together with the items.
    const bool listed = std::any_of(items.begin(), items.end(),
                                    [&](const AssemblySelectionItem& i) { return i.part == targetPart; });
    Part* target = targetPart;
    if (!listed && IsMeshSharedOutsideMainDataSet(targetPart))
        target = ResolveTargetComponent({targetPart, nullptr}, items).part;
    if (AssemblyComponent* root = HvnAM::GetAssemblyComponent(target->GetStl())) {
        MoveItemsToComponent({target, root}, dataSet, items);
        return;
    }
    Part* assembly = CreateAssemblyPart(dataSet);
    assembly->SetSelected(true);
    AssemblyComponent* root = HvnAM::GetAssemblyComponent(assembly->GetStl());
    MovePartIntoComponent({assembly, root}, dataSet, target);
    // The wrapped part is expected as the root's first child; without it there is nothing to put
    // the items under.
    if (root->GetSubComponents().empty())
        return;
    MoveItemsToComponent({assembly, root->GetSubComponents().front().get()}, dataSet, items);
}

void FlattenAssemblyItems(const AssemblySelection& items, DataSet* dataSet)
{
    const AssemblySelection list = ResolveAssemblySelection(items);
    if (list.empty())
        return;
    // With several entries each selected component becomes a part of its own, and whole parts stay
    // as they are. Going deepest first, a selected child has left before its selected parent is
    // extracted.
    if (!IsSingleComponentEntry(list)) {
        for (const AssemblySelectionItem& item : list)
            if (!item.wholePart)
                ForEachDeepestUnmarked(item.components, [&](AssemblyComponent* c) {
                    ExtractComponentAsPart(dataSet, {item.part, c});
                });
        return;
    }
    const AssemblySelectionItem& item = list.front();
    AssemblyComponent* common = GetCommonAncestor(item.components);
    // Lifts the components to directly below their common ancestor. Example: A holds B and D, B
    // holds C, and C and D are selected: the common ancestor is A, D already sits there, and C
    // moves up; B goes as well if it is left without children and mesh content. A root selected
    // alone has a null parent and a null common ancestor, so nothing happens.
    ForEachDeepestUnmarked(item.components, [&](AssemblyComponent* c) {
        if (c->GetParent() != common)
            CopyComponentTree({item.part, common}, {item.part, c}, true);
    });
}

void ExplodeShells(const AssemblySelection& items)
{
    for (const AssemblySelectionItem& item : ResolveAssemblySelection(items)) {
        Part* part = item.part;
        if (!part || !part->GetStl())
            continue;
        if (item.wholePart) {
            // Taken before the mesh is cleared or replaced below, so the new components can still
            // receive these colours.
            const MStlDisplayAttributes colours = PartColours(part);
            if (AssemblyComponent* root = HvnAM::GetAssemblyComponent(part->GetStl())) {
                if (CountShells(part->GetStl()) >= 2) {
                    SplitShellsIntoComponents(*part->GetStl(), part->GetName(), root, &colours);
                    // The shells now live in the root's children; left in the part's mesh as well,
                    // they would exist twice.
                    part->GetStl()->Clear(false);
                }
            } else if (CountShells(part->GetStl()) >= 2) {
                // The old mesh is taken out before the part becomes an assembly, and the pointer
                // keeps it alive until the split has read it.
                std::unique_ptr<MStlBase> old(part->TakeMesh());
                MakePartAssembly(part);
                SplitShellsIntoComponents(*old, part->GetName(), HvnAM::GetAssemblyComponent(part->GetStl()),
                                          &colours);
            }
        }
        for (AssemblyComponent* c : item.components) {
            // The root is skipped, and so is a component with no mesh or a single shell, for which
            // a split would only add a level.
            if (!c->GetParent() || CountShells(c->GetMesh()) < 2)
                continue;
            std::unique_ptr<MStlBase> old;
            // An owned mesh is taken over: the pointer is fetched first, then the component gives
            // up ownership, leaving one owner to free it. A mesh owned elsewhere must not be freed
            // here, so it is copied, and the component gets an empty mesh of its own in its place.
            if (c->OwnsMesh()) {
                old.reset(c->GetMesh());
                c->ReleaseMesh();
            } else {
                old.reset(new MStlBase());
                CopyMeshKeepingName(old.get(), c->GetMesh(), 0);
                c->SetMesh(new MStlBase(), true);
            }
            const MStlDisplayAttributes colours = old->GetDisplayAttributes();
            SplitShellsIntoComponents(*old, c->GetName(), c, &colours);
        }
    }
}

void UnloadAssemblyItems(DataSet*, const AssemblySelection& items)
{
    for (const AssemblySelectionItem& item : ResolveAssemblySelection(items)) {
        if (item.wholePart) {
            RemovePart(item.part);
            continue;
        }
        // The cascade in RemoveComponent deletes emptied ancestors. Since no ancestor of a topmost
        // component is in this list, it cannot reach a pointer still to be visited.
        for (AssemblyComponent* c : GetTopmostComponents(item.components))
            RemoveComponent(item.part, c);
    }
}

void MergeAssemblyItems(DataSet* dataSet, const AssemblySelection& items)
{
    const AssemblySelection list = ResolveAssemblySelection(items);
    if (list.empty())
        return;
    Part* newPart = nullptr;
    AssemblyComponent* newChild = nullptr;
    MStlBase* target = nullptr;
    // Sources from several entries, or a whole part, merge into a new part in the given data set
    // or, if that is null, the main one.
    if (!IsSingleComponentEntry(list)) {
        newPart = new Part(new MStlBase());
        newPart->SetName(L"Merged");
        if (Database* db = GetDatabase())
            db->MoveItemToDataSet(dataSet ? dataSet : db->GetMainDataSet(), newPart, true);
        target = newPart->GetStl();
    } else {
        AssemblyComponent* parent = GetCommonAncestor(list.front().components);
        if (!parent)
            return;
        // Added before the sources are removed, so the parent cannot be emptied and deleted along
        // with them.
        newChild = AddNamedChild(parent);
        newChild->SetName(L"Merged");
        newChild->SetMesh(new MStlBase(), true);
        target = newChild->GetMesh();
    }
    bool materialTaken = false;
    bool colourTaken = false;
    for (const AssemblySelectionItem& item : list) {
        if (item.wholePart) {
            // Only the first whole part decides the material. The flag is set even if that part
            // has none, so a later part's material is not used instead.
            if (newPart && !materialTaken) {
                if (Material* m = GetPartMaterialProperty(item.part))
                    newPart->SetProperty(L"Material", m->Clone());
                materialTaken = true;
            }
            if (AssemblyComponent* root = HvnAM::GetAssemblyComponent(item.part->GetStl()))
                AddSubComponentStlToPart(root, target, item.part);
            else
                MergeMeshIntoMesh(item.part, item.part->GetStl(), target);
            RemovePart(item.part);
            continue;
        }
        for (AssemblyComponent* c : GetTopmostComponents(item.components)) {
            // A merged component takes its colours from the first topmost component that has a
            // mesh itself; ones without are passed over.
            if (newChild && !colourTaken && c->GetMesh()) {
                target->SetDisplayAttributes(c->GetMesh()->GetDisplayAttributes());
                colourTaken = true;
            }
            AddSubComponentStlToPart(c, target, nullptr);
            RemoveComponent(item.part, c);
        }
    }
    // Done after the loop: the mesh is then complete for the material, and each merge hands the
    // source's history to the target, so the merge event follows those.
    if (newPart) {
        ApplyPartMaterialToMesh(newPart);
        HistoryUtilities::ScopedOperationEvent event(newPart->GetStl(), kMergedEvent);
    }
}

// Whole parts in the selection are ignored. Children leave with their topmost component, so a
// nested selection yields one part, not two.
void MoveComponentsToDataSet(DataSet* dataSet, const AssemblySelection& items)
{
    for (const AssemblySelectionItem& item : ResolveAssemblySelection(items))
        if (!item.wholePart)
            for (AssemblyComponent* c : GetTopmostComponents(item.components))
                ExtractComponentAsPart(dataSet, {item.part, c});
}

// Text for the log: part "P" with components A and B gives "P { A; B;  }; ". A null part shows as
// an empty name, and a whole part without components has empty braces.
std::wstring DescribeAssemblyItems(const AssemblySelection& items)
{
    std::wstring text;
    for (const AssemblySelectionItem& item : items) {
        text += (item.part ? item.part->GetName() : std::wstring()) + L" { ";
        for (const AssemblyComponent* c : item.components)
            text += c->GetName() + L"; ";
        text += L" }; ";
    }
    return text;
}

// ---- the operations ----

#define CORVAN_ASSEMBLY_OPERATION_BODY(Name, caption, call)                                                            \
    Name::Name() { SetName(LoadResourceText(caption)); }                                                               \
    bool Name::_DoOperation()                                                                                          \
    {                                                                                                                  \
        const OperationAssemblyParameters& p = m_parameters;                                                           \
        call;                                                                                                          \
        return true;                                                                                                   \
    }

// Each use defines a constructor that loads the caption and a _DoOperation that runs the call with
// the parameters as p. The result is true even when the procedure returned early without a change.
// The three moves share one caption.
CORVAN_ASSEMBLY_OPERATION_BODY(OperationAssemblyCreate, 2166, CreateAssembly(p.dataSet, p.items))
CORVAN_ASSEMBLY_OPERATION_BODY(OperationAssemblyExplodeShells, 2167, ExplodeShells(p.items))
CORVAN_ASSEMBLY_OPERATION_BODY(OperationAssemblyMerge, 2169, MergeAssemblyItems(p.dataSet, p.items))
CORVAN_ASSEMBLY_OPERATION_BODY(OperationAssemblyMoveToDataSet, 2170, MoveComponentsToDataSet(p.dataSet, p.items))
CORVAN_ASSEMBLY_OPERATION_BODY(OperationAssemblyMoveToPart, 2170, MoveItemsToPart(p.targetPart, p.dataSet, p.items))
CORVAN_ASSEMBLY_OPERATION_BODY(OperationAssemblyMoveToComponent, 2170,
                               MoveItemsToComponent(p.targetComponent, p.dataSet, p.items))
CORVAN_ASSEMBLY_OPERATION_BODY(OperationAssemblyUnload, 2171, UnloadAssemblyItems(p.dataSet, p.items))
#undef CORVAN_ASSEMBLY_OPERATION_BODY

OperationAssemblyFlatten::OperationAssemblyFlatten()
{
    SetName(LoadResourceText(2168));
}

bool OperationAssemblyFlatten::_DoOperation()
{
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Log");
    // The check avoids building the text when it would not be logged. It is built before the
    // flattening, which removes components whose names it reads.
    if (logger->isInfoEnabled())
        logger->forcedLog(log4cxx::Level::getInfo(),
                          L"- on assembly components: " + DescribeAssemblyItems(m_parameters.items),
                          log4cxx::spi::LocationInfo(__FILE__, __FILE__, "_DoOperation", __LINE__));
    FlattenAssemblyItems(m_parameters.items, m_parameters.dataSet);
    return true;
}

} // namespace Operations
