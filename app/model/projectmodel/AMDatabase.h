#pragma once
// The additive-manufacturing project database: unique parts (a mesh each, with the colour
// record the part materials are compared with), stand-alone meshes, and build platforms
// holding placed instances of unique parts and named assembly groups of instances, and the
// slice stacks of imported slice sets.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "model/projectmodel/Object.h"
#include "slicing/layers/M2DSliceTypeGatherer.h"

class M2DSliceStack;
class MStlBase;
class MSAXMachine;

namespace HvnAM {

// Four packed colours (red in the lowest byte) and the shininess.
struct ColourRecord {
    uint32_t colours[4] = {0, 0, 0, 0};
    float shininess = 0.0f;
    bool operator==(const ColourRecord& other) const;
};

class UniquePart : public Object {
public:
    UniquePart();
    ~UniquePart() override;

    MStlBase* GetMesh() const { return m_mesh; }
    // The mesh is deleted with the unique part when owned.
    void SetMesh(MStlBase* mesh, bool owns);
    // The mesh goes to the caller; the unique part keeps none.
    MStlBase* TakeMesh();

    ColourRecord Colour;
    // Kept next to the colour record; cleared whenever new colours are stored.
    bool ColourFromFile = true;
    // Set for unique parts read from a file and not yet taken into the scene.
    bool IsNew = false;
    MMTransformMatrix MeshTransform;

private:
    MStlBase* m_mesh = nullptr;
    bool m_ownsMesh = false;
};

class Instance : public Object {
public:
    explicit Instance(UniquePart* uniquePart);
    UniquePart* GetUniquePart() const { return m_uniquePart; }
    void SetUniquePart(UniquePart* uniquePart) { m_uniquePart = uniquePart; }
    MMTransformMatrix Transform;

private:
    UniquePart* m_uniquePart;
};

struct AssemblyGroup {
    std::wstring Name;
    std::vector<Instance*> Members;
};

class Platform : public Object {
public:
    Platform();
    ~Platform() override;

    Instance* AddInstance(UniquePart* uniquePart);
    Instance* AddInstance(std::unique_ptr<Instance> instance);
    AssemblyGroup* AddAssembly(const std::wstring& name);
    const std::vector<std::unique_ptr<Instance>>& GetInstances() const { return m_instances; }
    const std::vector<std::unique_ptr<AssemblyGroup>>& GetAssemblies() const { return m_assemblies; }

    // Null when the platform has no machine definition.
    MSAXMachine* GetMachine() const { return m_machine.get(); }
    MSAXMachine* GetOrCreateMachine();

private:
    std::vector<std::unique_ptr<Instance>> m_instances;
    std::vector<std::unique_ptr<AssemblyGroup>> m_assemblies;
    std::unique_ptr<MSAXMachine> m_machine;
};

// A mesh of the file that belongs to no unique part.
struct StandAloneMesh {
    std::unique_ptr<MStlBase> Mesh;
    MMTransformMatrix Transform;
    ColourRecord Colour;
};

// The stack of an imported slice set, its name (empty when it has none) and placement, and,
// when the read that filled it gathered them, the vector types its layers use.
struct SliceSet {
    std::shared_ptr<M2DSliceStack> Stack;
    std::optional<M2DSliceStackVectorTypes> Types;
    std::wstring Name;
    MMTransformMatrix Transform;
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The unique part showing the mesh (as it was when the part was added); the second
    // makes one that does not own the mesh when there is none.
    UniquePart* FindUniquePart(const MStlBase* mesh) const;
    UniquePart* GetOrCreateUniquePart(MStlBase* mesh);
    UniquePart* AddUniquePart(std::unique_ptr<UniquePart> part);
    Platform* AddPlatform();
    Platform* AdoptPlatform(std::unique_ptr<Platform> platform);

    const std::vector<std::unique_ptr<UniquePart>>& GetUniqueParts() const { return m_uniqueParts; }
    const std::vector<std::unique_ptr<Platform>>& GetPlatforms() const { return m_platforms; }
    std::vector<StandAloneMesh>& GetStandAloneMeshes() { return m_meshes; }
    // The stacks of imported slice sets, in the order they were added; shared, so that an
    // exported set lends its stack rather than copying its layers.
    // The entry added, null without a stack; valid until the next set is added.
    SliceSet* AddSliceSet(SliceSet set);
    SliceSet* AddSliceSet(std::shared_ptr<M2DSliceStack> stack, std::optional<M2DSliceStackVectorTypes> types = {});
    const std::vector<SliceSet>& GetSliceSets() const { return m_sliceSets; }

private:
    std::vector<std::unique_ptr<UniquePart>> m_uniqueParts;
    std::vector<std::unique_ptr<Platform>> m_platforms;
    std::vector<StandAloneMesh> m_meshes;
    std::vector<SliceSet> m_sliceSets;
    std::unordered_map<const MStlBase*, UniquePart*> m_byMesh;
};

} // namespace HvnAM
