#pragma once
// The assembly information of a mesh: a project-model object attached to the mesh as a
// dependency, found through the per-type registry of mesh dependencies and deleted with the
// mesh. So far it answers whether a mesh is an assembly; its components come with the
// sub-parts.
#include <string>

#include "kernel/MStlDependency.h"
#include "model/projectmodel/Object.h"

class MStlBase;

namespace HvnAM {

class Assembly : public Object {
public:
    // No identity card of its own; "ObjectType" is "TypeAssembly".
    Assembly();

    std::wstring comments;
};

class AssemblyStlDependency : public Assembly, public IStlDependency {
public:
    explicit AssemblyStlDependency(MStlBase* mesh) : IStlDependency(mesh) {}
};

// The mesh's assembly; without one, null or (create) a new one.
Assembly* GetAssemblyInfo(MStlBase* mesh, bool create);
// Deletes every assembly of the mesh.
void RemoveAssemblyInfo(MStlBase* mesh);

} // namespace HvnAM
