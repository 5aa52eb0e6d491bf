#pragma once
// Walking and changing the component trees of assemblies kept inside parts: ancestry and
// paths of components, removal with the cascade that keeps a tree free of empty branches,
// turning parts into assemblies and back, and splitting a mesh into one component per
// shell.
#include <cstddef>
#include <string>
#include <vector>

class MStlBase;
namespace HvnAM {
class AssemblyComponent;
}
namespace CorvanCore {
class Part;
}

namespace Operations {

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
void SplitShellsIntoComponents(MStlBase& mesh, const std::wstring& baseName, HvnAM::AssemblyComponent* parent);

} // namespace Operations
