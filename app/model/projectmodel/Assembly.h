#pragma once
// The assembly information of a mesh: a project-model object attached to the mesh as a
// dependency, found through the per-type registry of mesh dependencies, saved with the mesh
// (native file section and mesh XML element "AssemblyInfo"), copied to the mesh's clones and
// deleted with the mesh. It holds the tree of assembly components
// (model/projectmodel/assembly/AssemblyComponent.h): the main component on the mesh itself
// and its sub-components.
#include <memory>
#include <string>

#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "model/projectmodel/Object.h"

class MStlBase;
class MStlFileIO;
class MSAXReader;
class MSAXWriter;

namespace HvnAM {

class AssemblyComponent;

class Assembly : public Object {
public:
    // No identity card of its own; "ObjectType" is "TypeAssembly"; the main component shows
    // the mesh (none for null).
    explicit Assembly(MStlBase* mesh = nullptr);
    ~Assembly() override;

    AssemblyComponent* GetMainComponent() const { return m_mainComponent.get(); }
    // Card, properties, name, comments and the component tree of the source.
    void CopyFrom(const Assembly& source);
    MChangeTracker& GetTracker() { return m_tracker; }

    std::wstring comments;

private:
    std::shared_ptr<AssemblyComponent> m_mainComponent;
    MChangeTracker m_tracker;
};

// The assembly of one mesh: in the mesh's dependency list (it widens the mesh's box by its
// components), among its file handlers (order 5) and told when the mesh is copied, so that
// the copy gets an equal assembly of its own.
class AssemblyStlDependency : public Assembly,
                              public IStlDependency,
                              public IStlDependencyFileIO,
                              public MStlCallback {
public:
    explicit AssemblyStlDependency(MStlBase* mesh);
    ~AssemblyStlDependency() override;

    void ExtendBoundingBox(int32_t* minX, int32_t* maxX, int32_t* minY, int32_t* maxY, int32_t* minZ, int32_t* maxZ,
                           const void* transformation) override;
    std::wstring GetName() const override { return L"AssemblyInfo"; }
    bool Write(MSAXWriter& writer, void* data) override;
    bool HandleElement(const std::wstring& element, MSAXReader& reader, void* attributes) override;
    bool WriteToFile(MStlFileIO& io) override;
    bool ReadFromFile(MStlFileIO& io) override;
    void Notify(int event, void* data) override;
};

// The mesh's assembly; without one, null or (create) a new one. Safe on several threads.
Assembly* GetAssemblyInfo(MStlBase* mesh, bool create);
// Deletes every assembly of the mesh.
void RemoveAssemblyInfo(MStlBase* mesh);
// The main component of the mesh's assembly; null without one.
AssemblyComponent* GetAssemblyComponent(MStlBase* mesh);
// Makes the "AssemblyInfo" parser known to the mesh readers; done once, also by the
// lookups above.
void RegisterAssemblyParser();

} // namespace HvnAM
