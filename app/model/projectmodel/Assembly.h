#pragma once
// The assembly information of a mesh: a project-model object attached to the mesh as a
// dependency, found through the per-type registry of mesh dependencies and deleted with the
// mesh. It holds the tree of assembly components: the main component on the mesh itself and
// its sub-components, each with a mesh of its own, its placed instances and its build mode.
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "model/projectmodel/Object.h"

class MStlBase;

namespace HvnAM {

class Assembly;

enum class AssemblyComponentType : int32_t {
    MainComponent = 0,
    SubComponentGeneric = 1,
    SubComponentLabel = 2,
    SubComponentSupport = 3,
};

// How a component is combined with the main component; mode 0: not built.
struct AssemblyComponentBuildMode {
    int32_t mode = 2;
    int32_t modeToMain = 0;
};

class AssemblyComponent : public Object {
public:
    // A main component: shows the given mesh without owning it; named "Root".
    AssemblyComponent(Assembly* assembly, MStlBase* mesh);
    // A sub-component: owns a new empty mesh.
    AssemblyComponent(Assembly* assembly, AssemblyComponent* parent);
    ~AssemblyComponent() override;

    // The mesh field itself, so that holders see a mesh the component replaces.
    MStlBase* const& GetMesh() const { return m_mesh; }
    // Takes the mesh; the old one goes when owned. The tracker hears of it.
    void SetMesh(MStlBase* mesh, bool owned);
    bool OwnsMesh() const { return m_ownsMesh; }
    // The mesh stays alive with the caller; the component keeps a new empty one.
    void ReleaseMesh();
    const std::vector<std::shared_ptr<AssemblyComponent>>& GetSubComponents() const { return m_subComponents; }
    // A new sub-component at the end of the list.
    AssemblyComponent* AddSubComponent();
    // Nothing for an index past the end.
    void RemoveSubComponent(size_t index);
    AssemblyComponent* GetParent() const { return m_parent; }
    Assembly* GetAssembly() const { return m_assembly; }
    AssemblyComponentType GetType() const { return m_type; }
    // The general tracker: marked at every change of the component or its sub-component list.
    MChangeTracker& GetTracker() { return m_tracker; }

    // Placed copies of the component's shape, each a 4x4 placement.
    std::vector<MMTransformMatrix> instances;
    AssemblyComponentBuildMode buildMode;
    std::wstring guid;
    bool visible = true;

private:
    Assembly* m_assembly;
    AssemblyComponent* m_parent = nullptr;
    AssemblyComponentType m_type;
    MStlBase* m_mesh = nullptr;
    bool m_ownsMesh = false;
    std::vector<std::shared_ptr<AssemblyComponent>> m_subComponents;
    MChangeTracker m_tracker;
};

class Assembly : public Object {
public:
    // No identity card of its own; "ObjectType" is "TypeAssembly"; the main component shows
    // the mesh (none for null).
    explicit Assembly(MStlBase* mesh = nullptr);

    AssemblyComponent* GetMainComponent() const { return m_mainComponent.get(); }

    std::wstring comments;

private:
    std::shared_ptr<AssemblyComponent> m_mainComponent;
};

class AssemblyStlDependency : public Assembly, public IStlDependency {
public:
    explicit AssemblyStlDependency(MStlBase* mesh) : Assembly(mesh), IStlDependency(mesh) {}
};

// The mesh's assembly; without one, null or (create) a new one.
Assembly* GetAssemblyInfo(MStlBase* mesh, bool create);
// Deletes every assembly of the mesh.
void RemoveAssemblyInfo(MStlBase* mesh);
// The main component of the mesh's assembly; null without one.
AssemblyComponent* GetAssemblyComponent(MStlBase* mesh);

} // namespace HvnAM
