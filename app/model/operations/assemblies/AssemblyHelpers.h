#pragma once
// Walking and changing the component trees of assemblies kept inside parts: ancestry and
// paths of components, removal with the cascade that keeps a tree free of empty branches,
// turning parts into assemblies and back, splitting a mesh into one component per shell,
// copying and moving components between parts, extracting them as parts and merging meshes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MStlBase;
struct MStlDisplayAttributes;
namespace HvnAM {
class AssemblyComponent;
}
namespace CorvanCore {
class DataSet;
class Part;
}

namespace Operations {

// What the user selected in one part: the part itself, or components inside it.
struct AssemblySelectionItem {
    CorvanCore::Part* part = nullptr;
    bool wholePart = false;
    std::vector<HvnAM::AssemblyComponent*> components;
};
using AssemblySelection = std::vector<AssemblySelectionItem>;

struct ComponentReference {
    CorvanCore::Part* part = nullptr;
    HvnAM::AssemblyComponent* component = nullptr;
};

// The proper ancestors of the component, root first.
std::vector<HvnAM::AssemblyComponent*> GetAncestors(const HvnAM::AssemblyComponent* component);
// One component: its parent; several: the deepest ancestor all of them share (null when
// none is shared or the list is empty).
HvnAM::AssemblyComponent* GetCommonAncestor(const std::vector<HvnAM::AssemblyComponent*>& components);
// In input order, the components none of whose ancestors is in the list.
std::vector<HvnAM::AssemblyComponent*> GetTopmostComponents(const std::vector<HvnAM::AssemblyComponent*>& components);
// More ancestors than b: sorting with it puts the deepest first.
bool IsDeeperComponent(const HvnAM::AssemblyComponent* a, const HvnAM::AssemblyComponent* b);
// The child indices from the root down to the component.
std::vector<size_t> GetComponentPath(const HvnAM::AssemblyComponent* component);
// Walks the part's assembly by the indices; an index outside a child list throws
// std::out_of_range. Null when the part is no assembly.
HvnAM::AssemblyComponent* FindComponentByPath(CorvanCore::Part* part, const std::vector<size_t>& path);

// A new last child named "Component" followed by the number of children before it.
HvnAM::AssemblyComponent* AddNamedChild(HvnAM::AssemblyComponent* parent);
// A mesh with at least one triangle.
bool HasMeshContent(const HvnAM::AssemblyComponent* component);

// The part forgets its assembly: the mesh's assembly information goes.
void MakePartRegular(CorvanCore::Part* part);
// New, empty assembly information on the part's mesh; a history event of kind 79.
void MakePartAssembly(CorvanCore::Part* part);
// Removes the component from the part's tree. The root removes the part from the database
// (kept for undo). A parent left without children is removed in turn unless it has mesh
// content; a root left so makes the part a plain part.
void RemoveComponent(CorvanCore::Part* part, HvnAM::AssemblyComponent* component);

// One owned child of `parent` per shell of the mesh, in shell order, named the base name
// followed by " #" and the shell's number from 1. The mesh's triangle marks are cleared.
// With a colour record, every new mesh takes it.
void SplitShellsIntoComponents(MStlBase& mesh, const std::wstring& baseName, HvnAM::AssemblyComponent* parent,
                               const MStlDisplayAttributes* colours = nullptr);

// Another part sharing the part's mesh lies outside the database's main data set.
bool IsMeshSharedOutsideMainDataSet(CorvanCore::Part* part);
// The part a mesh edit works on: where another part outside the main data set shares the
// part's mesh, the part first gets a mesh of its own, as an undoable action of kind 2000
// (its own undo step), and the part holding that mesh is returned.
CorvanCore::Part* GiveOwnMeshBeforeEdit(CorvanCore::Part* part);
// The working list: a part whose mesh is shared outside the main data set is replaced by a
// part of its own, its components found again by their paths.
AssemblySelection ResolveAssemblySelection(const AssemblySelection& items);
// The target follows the resolution of its part (here or among the items).
ComponentReference ResolveTargetComponent(const ComponentReference& target, const AssemblySelection& items);

// The target takes the source's name and mesh (the source's own when it owns it, else a
// copy), without assembly information, moved from the source part's placement into the
// target part's.
void CopyComponentContent(const ComponentReference& target, const ComponentReference& source);
// A new child of the target takes the source and, below it, copies of its children; the
// source is removed afterwards when asked. Returns the new child; null (nothing done) when
// the target lies in the source's own subtree.
HvnAM::AssemblyComponent* CopyComponentTree(const ComponentReference& target, const ComponentReference& source,
                                            bool removeSource);
// A new part "Assembly" with an empty mesh carrying an assembly, in the data set.
CorvanCore::Part* CreateAssemblyPart(CorvanCore::DataSet* dataSet);
// The part goes under the target (its tree when it is an assembly) and leaves the database.
void MovePartIntoComponent(const ComponentReference& target, CorvanCore::DataSet* dataSet, CorvanCore::Part* part);
// A new part of the component (and its children) at the source part's placement; the
// component is removed. Returns the new part.
CorvanCore::Part* ExtractComponentAsPart(CorvanCore::DataSet* dataSet, const ComponentReference& source);
// Appends the source, placed by the part's placement (none for null), to the target; the
// target takes the source's history.
void MergeMeshIntoMesh(CorvanCore::Part* part, MStlBase* source, MStlBase* target);
// The component, then each child's subtree in order, until the visitor returns true.
bool VisitComponentTree(HvnAM::AssemblyComponent* component,
                        const std::function<bool(HvnAM::AssemblyComponent*)>& visitor);
// Every mesh of the subtree merged into the target, placed by the part's placement.
void AddSubComponentStlToPart(HvnAM::AssemblyComponent* component, MStlBase* target, CorvanCore::Part* part);

// Assemblies back to plain parts: the untyped ones keep their components' meshes merged
// into the part's mesh, the typed ones lose them.
void ConvertUntypedAssembliesToRegular(const std::vector<CorvanCore::Part*>& parts);
void ConvertTypedAssembliesToRegular(const std::vector<CorvanCore::Part*>& parts);

// Per-mesh values that the part list and the assemblies tree show.
enum class ComponentStatistic { Triangles, Points, Shells, Volume, SurfaceArea, VisibleTriangles };
// The component's own value or, with `recursive`, the sum over its subtree; a component
// without a mesh counts 0. Areas and volumes in internal units.
double GetComponentStatistic(const HvnAM::AssemblyComponent* component, ComponentStatistic statistic, bool recursive);
// An assembly part: the sum over its whole tree; a plain part: its mesh's value.
double GetPartStatistic(CorvanCore::Part* part, ComponentStatistic statistic);

} // namespace Operations
