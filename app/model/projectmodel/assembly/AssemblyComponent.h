#pragma once
// One node of a mesh's assembly tree: a shape with the settings that say how it takes part
// in building the part (type, build mode against the main component, parameter set names),
// its surface textures, labels, volume structures, placed instances, sub-components and an
// optional preprocessed replacement; and what the view draws of it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/tracking/MChangeTracker.h"
#include "model/projectmodel/Object.h"
#include "model/projectmodel/ObjectSax.h"
#include "model/projectmodel/assembly/Label.h"
#include "model/projectmodel/assembly/Shape.h"
#include "model/projectmodel/assembly/SurfaceTexture.h"
#include "model/projectmodel/assembly/VolumeStructure.h"
#include "xmlpersist/SAXPersist.h"

class MMTransform;
class MStlBase;

namespace HvnAM {

class Assembly;
class AssemblyComponent;

enum class AssemblyComponentType : int32_t {
    MainComponent = 0,
    SubComponentGeneric = 1,
    SubComponentLabel = 2,
    SubComponentSupport = 3,
};

// Enumeration texts both ways: an unknown text gives the first entry, a value outside the
// table writes empty.
std::wstring ComponentTypeText(AssemblyComponentType type);
AssemblyComponentType ComponentTypeFromText(const std::wstring& text);

// What kind of component it is. As XML "Type", "PartID", "IsSupport"; no undo record.
class AssemblyComponentTypeInfo : public ISAXPersist, public IUndoPersistRead, public IUndoPersistWrite {
public:
    explicit AssemblyComponentTypeInfo(AssemblyComponent* owner, AssemblyComponentType type)
        : type(type), m_owner(owner)
    {
    }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    bool ReadUndo() override { return true; }
    bool WriteUndo() override { return true; }

    AssemblyComponentType type;
    uint32_t partID = 0;
    bool isSupport = false;

private:
    AssemblyComponent* m_owner;
};

// How the component is combined with the main component, and how much of it is built
// (mode 0: none). As XML "ModeToMain", "Mode"; no undo record.
class AssemblyComponentBuildMode : public ISAXPersist, public IUndoPersistRead, public IUndoPersistWrite {
public:
    enum ModeToMain : int32_t { eMerge = 0, eSubtract = 1, eUnite = 2, eIntersect = 3, eCoreArea = 4 };
    enum Mode : int32_t { Void = 0, IntersectedArea = 1, Complete = 2 };
    static std::wstring ModeToMainText(int32_t value);
    static int32_t ModeToMainFromText(const std::wstring& text);
    static std::wstring ModeText(int32_t value);
    static int32_t ModeFromText(const std::wstring& text);

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    bool ReadUndo() override { return true; }
    bool WriteUndo() override { return true; }

    int32_t modeToMain = eMerge;
    int32_t mode = Complete;
};

// The shape instances the view draws for a component, rebuilt when its render-shapes
// tracker was marked.
class RenderShapes : public ShapeInstances {
public:
    explicit RenderShapes(AssemblyComponent* component);
    void Update();
    // How often the list was rebuilt.
    int GetBuildCount() const { return m_builds; }

    bool structuresPreview = false;

private:
    AssemblyComponent* m_component;
    MCacheSlot m_slot;
    int m_builds = 0;
};

class AssemblyComponent : public Object {
public:
    // A main component: shows the given mesh without owning it; named "Root".
    AssemblyComponent(Assembly* assembly, MStlBase* mesh);
    // A sub-component: owns a new empty mesh.
    AssemblyComponent(Assembly* assembly, AssemblyComponent* parent);
    ~AssemblyComponent() override;

    // The mesh field itself, so that holders see a mesh the component replaces.
    MStlBase* const& GetMesh() const { return shape.GetMesh(); }
    // Takes the mesh; the old one goes when owned. The trackers hear of it.
    void SetMesh(MStlBase* mesh, bool owned);
    bool OwnsMesh() const { return shape.OwnsMesh(); }
    // The mesh stays alive with the caller; the component keeps a new empty one.
    void ReleaseMesh();
    const std::vector<std::shared_ptr<AssemblyComponent>>& GetSubComponents() const { return m_subComponents; }
    // A new sub-component at the end of the list.
    AssemblyComponent* AddSubComponent();
    // The same, named "Component" and the number of sub-components after the addition.
    AssemblyComponent* AddNumberedSubComponent();
    // Nothing for an index past the end.
    void RemoveSubComponent(size_t index);
    void ClearSubComponents();
    AssemblyComponent* GetParent() const { return m_parent; }
    Assembly* GetAssembly() const { return m_assembly; }
    AssemblyComponentType GetType() const { return typeInfo.type; }
    bool IsMainComponent() const { return m_parent == nullptr; }

    // The general tracker: marked at every change of the component or its sub-component list.
    MChangeTracker& GetTracker() { return m_tracker; }
    MChangeTracker& GetRenderShapesTracker() { return m_renderShapesTracker; }
    MChangeTracker& GetTexturesTracker() { return m_texturesTracker; }
    MChangeTracker& GetLabelsTracker() { return m_labelsTracker; }

    // A new GUID text.
    void NewGuid();
    // The target becomes a copy of this component and its sub-tree; it keeps its own GUID,
    // volume structures, instances, preprocessed shape, parent and assembly.
    void CopyTo(AssemblyComponent& target) const;
    // Replaces the component's content by its preprocessed shape; with `defer`, only marks
    // it pending, to be applied when the component's geometry is next needed.
    void ApplyPreprocessed(bool defer);
    bool IsPreprocessedPending() const { return m_preprocessedPending; }
    ShapePreprocessed* GetPreprocessed() const { return m_preprocessed.get(); }
    // Null removes it. The pending mark goes with a removed shape.
    void SetPreprocessed(std::unique_ptr<ShapePreprocessed> preprocessed);
    // Every label gets its own mesh, so that it outlives a replaced component mesh.
    void BuildLabelMeshes();
    // Widens the box by this component's mesh (under the transform) and its sub-tree's.
    void ExtendBoundingBox(int32_t* minX, int32_t* maxX, int32_t* minY, int32_t* maxY, int32_t* minZ, int32_t* maxZ,
                           const MMTransform* transform);
    RenderShapes& GetRenderShapes(bool update = true);
    // Marks the general and render-shapes trackers after a change of the structures.
    void VolumeStructuresChanged();

    std::wstring guid;
    std::wstring processParameterSet;
    std::wstring postProcessParameterSet;
    bool visible = true;
    Shape shape;
    AssemblyComponentTypeInfo typeInfo;
    AssemblyComponentBuildMode buildMode;
    SurfaceTextures surfaceTextures;
    Labels labels;
    VolumeStructures volumeStructures;
    // Placed copies of the shape: one identity placement when made.
    ShapeInstances instances;

private:
    Assembly* m_assembly;
    AssemblyComponent* m_parent = nullptr;
    std::vector<std::shared_ptr<AssemblyComponent>> m_subComponents;
    std::unique_ptr<ShapePreprocessed> m_preprocessed;
    bool m_preprocessedPending = false;
    MChangeTracker m_tracker;
    MChangeTracker m_renderShapesTracker;
    MChangeTracker m_texturesTracker;
    MChangeTracker m_labelsTracker;
    std::unique_ptr<RenderShapes> m_renderShapes;
};

} // namespace HvnAM
