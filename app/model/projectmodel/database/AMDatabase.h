#pragma once
// The additive-manufacturing project database: unique parts (a shape each, shared by the
// instances that place it), build platforms holding placed part instances and groups of
// them, the meshes and slice stacks that came with the project, and the machine new
// platforms start from.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "model/projectmodel/Object.h"
#include "model/projectmodel/assembly/Shape.h"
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

// The geometry that any number of part instances place. Unique parts are held by shared
// pointers: a part lives while an instance or a list holds it.
class UniquePart : public Shape, public Object, public std::enable_shared_from_this<UniquePart> {
public:
    // Owns a new empty mesh.
    UniquePart();
    // Shows the caller's mesh without owning it (none for null).
    explicit UniquePart(MStlBase* mesh);
    ~UniquePart() override;

    // The mesh goes to the caller; the unique part keeps none.
    MStlBase* TakeMesh() { return ReleaseMesh(); }

    ColourRecord Colour;
    // Kept next to the colour record; cleared whenever new colours are stored.
    bool ColourFromFile = true;
    // Set for unique parts read from a file and not yet taken into the scene.
    bool IsNew = false;
    MMTransformMatrix MeshTransform;
};

// The identity of the unique part an instance named in a file, kept while no unique part
// of the project answers to it, so that a later save still names it.
struct UniquePartReference {
    std::wstring revisionGuid;
    std::wstring globalGuid;
    std::wstring name;
};

class Platform;

// One placement of a unique part on a platform. It follows the part's mesh: a move of the
// mesh is taken back on the position, so the world placement stays; the death of the mesh
// takes the instance off its platform.
class Instance : public MStlCallback, public Object {
public:
    Instance(std::shared_ptr<UniquePart> uniquePart, Platform* platform);
    ~Instance() override;

    UniquePart* GetUniquePart() const { return m_uniquePart.get(); }
    const std::shared_ptr<UniquePart>& GetSharedUniquePart() const { return m_uniquePart; }
    // Observes the new part's mesh instead of the old one's.
    void SetUniquePart(std::shared_ptr<UniquePart> uniquePart);
    // The part must be held by a shared pointer already (or be null).
    void SetUniquePart(UniquePart* uniquePart);
    Platform* GetPlatform() const { return m_platform; }

    const std::shared_ptr<UniquePartReference>& GetReference() const { return m_reference; }
    void SetReference(std::shared_ptr<UniquePartReference> reference) { m_reference = std::move(reference); }

    void Notify(int event, void* data) override;

    MMTransformMatrix Transform;

private:
    void Observe();

    Platform* m_platform;
    std::shared_ptr<UniquePart> m_uniquePart;
    std::shared_ptr<UniquePartReference> m_reference;
};

// The placement record by the name the project model's files give it.
using PartInstance = Instance;

class Group {
public:
    explicit Group(std::wstring id) : id(std::move(id)) {}
    const std::wstring id;
};

// Groups of a platform's instances. Membership lives with the instances: an instance
// belongs to a group when its bool property named by the group's id is true (and not
// marked deleted), so taking an instance away needs no change here.
class Groups {
public:
    explicit Groups(Platform* owner) : m_owner(owner) {}
    // A new group under a new GUID text ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}").
    std::shared_ptr<Group> Add();
    std::shared_ptr<Group> Add(const std::wstring& id);
    const std::vector<std::shared_ptr<Group>>& GetGroups() const { return m_groups; }
    // The members in platform order.
    std::vector<PartInstance*> GetMembers(const Group& group) const;
    // Makes the instance a member (sets its property).
    static void Join(PartInstance& instance, const Group& group);

private:
    Platform* m_owner;
    std::vector<std::shared_ptr<Group>> m_groups;
};

class Platform : public Object {
public:
    Platform();
    ~Platform() override;

    // A new instance for this platform, not yet in its list.
    virtual std::shared_ptr<PartInstance> CreatePartInstance(std::shared_ptr<UniquePart> uniquePart);
    PartInstance* AddPartInstance(std::shared_ptr<UniquePart> uniquePart);
    PartInstance* AddPartInstance(std::shared_ptr<PartInstance> instance);
    // An instance of a new unique part without a mesh.
    PartInstance* AddPartInstance();
    // The part must be held by a shared pointer already (or be null).
    PartInstance* AddInstance(UniquePart* uniquePart);
    // The list's reference, handed to the caller (null when the instance is not listed).
    std::shared_ptr<PartInstance> RemovePartInstance(const PartInstance* instance);
    // Takes an instance off the list whose mesh is going, keeping it until the next look at
    // the list: by then the mesh has let go of its observers, so none has to leave the
    // mesh's lists one by one.
    void ReleaseWithMesh(const PartInstance* instance);
    const std::vector<std::shared_ptr<PartInstance>>& GetInstances() const
    {
        if (m_removed || !m_released.empty())
            Compact();
        return m_instances;
    }

    Groups& GetGroups() { return *m_groups; }
    const Groups& GetGroups() const { return *m_groups; }

    // Null when the platform has no machine definition.
    MSAXMachine* GetMachine() const { return m_machine.get(); }
    MSAXMachine* GetOrCreateMachine();
    // A new machine in place of the old one.
    MSAXMachine* CreateMachine();

private:
    // Removal leaves an empty place, closed up on the next look at the list: a mesh that
    // takes thousands of instances with it costs one pass, not one per instance.
    void Compact() const;

    mutable std::vector<std::shared_ptr<PartInstance>> m_instances;
    // Each listed instance's place, found without touching the instance (a caller may name
    // one that is gone).
    mutable std::unordered_map<const PartInstance*, size_t> m_slots;
    mutable size_t m_removed = 0;
    mutable std::vector<std::shared_ptr<PartInstance>> m_released;
    std::unique_ptr<Groups> m_groups;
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
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A unique part owning a new empty mesh; one showing the caller's mesh.
    std::shared_ptr<UniquePart> CreateUniquePart();
    std::shared_ptr<UniquePart> CreateUniquePart(MStlBase* mesh);
    std::shared_ptr<UniquePart> AddUniquePart(std::shared_ptr<UniquePart> part);
    // The listed unique part showing the mesh; the second lists a new one that does not
    // own it when there is none.
    UniquePart* FindUniquePart(const MStlBase* mesh) const;
    UniquePart* GetOrCreateUniquePart(MStlBase* mesh);
    const std::shared_ptr<UniquePart>& GetUniquePart(size_t index) const { return m_uniqueParts[index]; }
    const std::vector<std::shared_ptr<UniquePart>>& GetUniqueParts() const { return m_uniqueParts; }
    // The listed unique parts, then those only instances hold, each once, in that order.
    std::vector<std::shared_ptr<UniquePart>> GetAllUniqueParts() const;

    // A new platform with a copy of the database's machine, when there is one.
    std::shared_ptr<Platform> CreatePlatform();
    std::shared_ptr<Platform> AddPlatform(std::unique_ptr<Platform> platform);
    const std::shared_ptr<Platform>& GetPlatform(size_t index) const { return m_platforms[index]; }
    const std::vector<std::shared_ptr<Platform>>& GetPlatforms() const { return m_platforms; }

    // The machine new platforms start from; null when there is none.
    MSAXMachine* GetMachine() const { return m_machine.get(); }
    void SetMachine(std::unique_ptr<MSAXMachine> machine);

    // A mesh the database owns from now on.
    StandAloneMesh& AddStl(std::unique_ptr<MStlBase> mesh);
    std::vector<StandAloneMesh>& GetStandAloneMeshes() { return m_meshes; }
    const std::vector<StandAloneMesh>& GetStandAloneMeshes() const { return m_meshes; }
    // The stacks of imported slice sets, in the order they were added; shared, so that an
    // exported set lends its stack rather than copying its layers.
    // The entry added, null without a stack; valid until the next set is added.
    SliceSet* AddSliceSet(SliceSet set);
    SliceSet* AddSliceSet(std::shared_ptr<M2DSliceStack> stack, std::optional<M2DSliceStackVectorTypes> types = {});
    const std::vector<SliceSet>& GetSliceSets() const { return m_sliceSets; }

    // Links the instances that only name their unique part to the first unique part of the
    // project with that revision GUID, else with that global GUID; an instance matching
    // neither is taken off its platform.
    void ResolveUniquePartReferences();

private:
    std::vector<std::shared_ptr<UniquePart>> m_uniqueParts;
    std::vector<SliceSet> m_sliceSets;
    std::vector<StandAloneMesh> m_meshes;
    std::vector<std::shared_ptr<Platform>> m_platforms;
    std::unique_ptr<MSAXMachine> m_machine;
    std::unordered_map<const MStlBase*, UniquePart*> m_byMesh;
};

} // namespace HvnAM
