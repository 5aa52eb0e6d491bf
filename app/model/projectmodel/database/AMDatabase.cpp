/*
 * Holds the parts, platforms and placed instances of a project and keeps them consistent while
 * meshes move or die. A unique part is listed in the database, an instance places it on a
 * platform, and the instance observes the part's mesh: Notify either corrects the placement or has
 * the platform set the instance aside. A platform's list is changed lazily, with removals leaving
 * empty places that the next GetInstances closes. Instances that only name their part get the real
 * one from ResolveUniquePartReferences, which has to run after the parts are in place.
 */
#include "model/projectmodel/database/AMDatabase.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "kernel/mesh/core/MStlBase.h"
#include "machines/MSAXMachine.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/properties/PersistentProperties.h"

namespace HvnAM {
namespace {

void SetDatabaseObjectType(Object& object, const wchar_t* type)
{
    if (PersistentProperties* properties = object.GetProperties())
        properties->SetString(L"ObjectType", type);
}

} // namespace

bool ColourRecord::operator==(const ColourRecord& other) const
{
    // The shininess is compared exactly, without a tolerance.
    return std::equal(std::begin(colours), std::end(colours), std::begin(other.colours)) &&
           shininess == other.shininess;
}

UniquePart::UniquePart() : Shape(), Object(true, true)
{
    SetDatabaseObjectType(*this, L"TypeUniquePart");
}

UniquePart::UniquePart(MStlBase* mesh) : Shape(mesh), Object(true, true)
{
    SetDatabaseObjectType(*this, L"TypeUniquePart");
}

UniquePart::~UniquePart() = default;

Instance::Instance(std::shared_ptr<UniquePart> uniquePart, Platform* platform)
    : Object(true, true), m_platform(platform), m_uniquePart(std::move(uniquePart))
{
    SetDatabaseObjectType(*this, L"TypePartInstance");
    Observe();
}

Instance::~Instance()
{
    // Done before the members go: dropping the unique part may destroy the mesh, and the instance
    // must no longer be attached to it by then.
    UnsubscribeAll();
    Attach(nullptr);
}

// Attaches to the mesh the part has at this moment and asks for the three events Notify handles.
// Without a part or a mesh the instance observes nothing, and it looks again only when
// SetUniquePart is called.
void PartInstance::Observe()
{
    MStlBase* mesh = m_uniquePart ? m_uniquePart->GetMesh() : nullptr;
    if (!mesh)
        return;
    Attach(mesh);
    Subscribe(STL_EVENT_DESTROYED);
    Subscribe(STL_EVENT_TRANSLATED);
    Subscribe(STL_EVENT_TRANSFORMED);
}

void PartInstance::SetUniquePart(std::shared_ptr<UniquePart> uniquePart)
{
    // The old mesh is let go first, because the assignment below may drop the last reference to
    // the old part. Transform is left as it is.
    UnsubscribeAll();
    Attach(nullptr);
    m_uniquePart = std::move(uniquePart);
    Observe();
}

void PartInstance::SetUniquePart(UniquePart* uniquePart)
{
    // For a part that no shared pointer holds, shared_from_this throws std::bad_weak_ptr.
    SetUniquePart(uniquePart ? uniquePart->shared_from_this() : std::shared_ptr<UniquePart>());
}

void PartInstance::Notify(int event, void* data)
{
    switch (event) {
    case STL_EVENT_DESTROYED:
        // The list may hold the last reference: the platform keeps the instance past this
        // call, until the mesh is gone.
        if (m_platform)
            m_platform->ReleaseWithMesh(this);
        return;
    case STL_EVENT_TRANSLATED: {
        if (!data)
            return;
        const auto* moved = static_cast<const MStlEventTranslated*>(data);
        MMTransformMatrix back;
        // The opposite of the mesh's move: a mesh shifted by (5, 0, -2) gives (-5, 0, 2), which
        // cancels the shift in the world placement.
        back.SetTranslation(MMPoint3d<double>(-double(moved->dx), -double(moved->dy), -double(moved->dz)));
        Transform.PostMultiply(back, false);
        return;
    }
    case STL_EVENT_TRANSFORMED: {
        if (!data)
            return;
        const auto* record = static_cast<const MStlEventTransformed*>(data);
        // A missing transform, or one of another class, gives null here and leaves the placement
        // unchanged.
        const auto* matrix = dynamic_cast<const MMTransformMatrix*>(record->transform);
        if (!matrix)
            return;
        // A copy, since Invert works in place and the event's matrix is const.
        MMTransformMatrix applied(*matrix);
        // With the flag set the matrix is applied as given; otherwise its inverse is applied, and
        // a matrix that cannot be inverted leaves the placement unchanged.
        if (!record->flag && !applied.Invert())
            return;
        Transform.PostMultiply(applied, false);
        return;
    }
    default:
        return;
    }
}

std::shared_ptr<Group> Groups::Add()
{
    MStlRevisionSystem::MGuid guid;
    guid.Generate();
    return Add(guid.ToString());
}

// The id is not compared with those in the list. Membership is looked up by id alone, so two
// groups with one id would have the same members.
std::shared_ptr<Group> Groups::Add(const std::wstring& id)
{
    m_groups.push_back(std::make_shared<Group>(id));
    return m_groups.back();
}

std::vector<PartInstance*> Groups::GetMembers(const Group& group) const
{
    std::vector<PartInstance*> members;
    if (!m_owner)
        return members;
    // GetInstances closes the empty places first, so no entry is null here. The pointers returned
    // do not keep the instances alive.
    for (const auto& instance : m_owner->GetInstances())
        if (const PersistentProperties* properties = instance->GetProperties())
            if (properties->GetTyped<bool>(group.id, false))
                members.push_back(instance.get());
    return members;
}

void Groups::Join(PartInstance& instance, const Group& group)
{
    if (PersistentProperties* properties = instance.GetProperties())
        properties->SetBool(group.id, true);
}

Platform::Platform() : Object(true, true), m_groups(std::make_unique<Groups>(this))
{
    SetDatabaseObjectType(*this, L"TypePlatform");
}

Platform::~Platform()
{
    // Instances first: their handlers must not find a half-destroyed platform.
    std::vector<std::shared_ptr<PartInstance>> instances;
    instances.swap(m_instances);
    // With the places forgotten, a mesh that dies along with the last instances finds nothing to
    // release: RemovePartInstance returns null instead of indexing the list that was just emptied.
    m_slots.clear();
    m_released.clear();
    instances.clear();
}

std::shared_ptr<PartInstance> Platform::CreatePartInstance(std::shared_ptr<UniquePart> uniquePart)
{
    return std::make_shared<PartInstance>(std::move(uniquePart), this);
}

PartInstance* Platform::AddPartInstance(std::shared_ptr<UniquePart> uniquePart)
{
    // Goes through the virtual CreatePartInstance, so a derived platform can supply its own kind
    // of instance.
    return AddPartInstance(CreatePartInstance(std::move(uniquePart)));
}

PartInstance* Platform::AddPartInstance(std::shared_ptr<PartInstance> instance)
{
    if (!instance)
        return nullptr;
    // Closing the empty places first keeps the list from growing through alternate removals and
    // additions.
    if (m_removed)
        Compact();
    // Must come before the push, while size() is still the new index and `instance` has not been
    // moved from. The map has one place per instance, so an instance may be listed only once.
    m_slots[instance.get()] = m_instances.size();
    m_instances.push_back(std::move(instance));
    return m_instances.back().get();
}

PartInstance* Platform::AddPartInstance()
{
    // The null argument selects the constructor taking a mesh; without it the part would own a new
    // empty mesh.
    return AddPartInstance(std::make_shared<UniquePart>(nullptr));
}

PartInstance* Platform::AddInstance(UniquePart* uniquePart)
{
    // A null part still adds an instance, one that has no unique part.
    return AddPartInstance(uniquePart ? uniquePart->shared_from_this() : std::shared_ptr<UniquePart>());
}

std::shared_ptr<PartInstance> Platform::RemovePartInstance(const PartInstance* instance)
{
    const auto found = m_slots.find(instance);
    if (found == m_slots.end())
        return nullptr;
    // The move leaves a null in the list, so the other indices in m_slots stay right until Compact
    // renumbers them.
    std::shared_ptr<PartInstance> removed = std::move(m_instances[found->second]);
    m_slots.erase(found);
    ++m_removed;
    return removed;
}

void Platform::ReleaseWithMesh(const PartInstance* instance)
{
    if (std::shared_ptr<PartInstance> released = RemovePartInstance(instance))
        m_released.push_back(std::move(released));
}

// Drops the instances set aside by ReleaseWithMesh and closes the empty places, keeping the order.
// From A, null, C it makes A, C and changes C's place from 2 to 1. It is const because
// GetInstances calls it, so indices and iterators into the list do not outlast a removal followed
// by another GetInstances.
void Platform::Compact() const
{
    m_released.clear();
    size_t kept = 0;
    for (size_t i = 0; i < m_instances.size(); ++i)
        if (m_instances[i]) {
            m_slots[m_instances[i].get()] = kept;
            if (kept != i)
                m_instances[kept] = std::move(m_instances[i]);
            ++kept;
        }
    m_instances.resize(kept);
    m_removed = 0;
}

MSAXMachine* Platform::GetOrCreateMachine()
{
    if (!m_machine)
        m_machine = std::make_unique<MSAXMachine>();
    return m_machine.get();
}

MSAXMachine* Platform::CreateMachine()
{
    // The old machine is destroyed here, so pointers obtained from GetMachine earlier are no
    // longer valid.
    m_machine = std::make_unique<MSAXMachine>();
    return m_machine.get();
}

Database::Database() = default;

Database::~Database()
{
    // Instances hold unique parts, unique parts may own the meshes instances observe.
    m_platforms.clear();
    m_uniqueParts.clear();
    m_machine.reset();
    m_meshes.clear();
    m_sliceSets.clear();
}

std::shared_ptr<UniquePart> Database::CreateUniquePart()
{
    return AddUniquePart(std::make_shared<UniquePart>());
}

std::shared_ptr<UniquePart> Database::CreateUniquePart(MStlBase* mesh)
{
    return AddUniquePart(std::make_shared<UniquePart>(mesh));
}

std::shared_ptr<UniquePart> Database::AddUniquePart(std::shared_ptr<UniquePart> part)
{
    if (!part)
        return nullptr;
    m_uniqueParts.push_back(part);
    // When several parts show one mesh, emplace keeps the first as the answer. The plain pointer
    // stays good because parts leave m_uniqueParts only in the destructor.
    if (MStlBase* mesh = part->GetMesh())
        m_byMesh.emplace(mesh, part.get());
    return part;
}

UniquePart* Database::FindUniquePart(const MStlBase* mesh) const
{
    const auto found = m_byMesh.find(mesh);
    // The map records the mesh a part had when it was added. A part may have given its mesh away
    // since, so the entry counts only while the part still shows that mesh.
    return mesh && found != m_byMesh.end() && found->second->GetMesh() == mesh ? found->second : nullptr;
}

UniquePart* Database::GetOrCreateUniquePart(MStlBase* mesh)
{
    if (UniquePart* found = FindUniquePart(mesh))
        return found;
    // An entry that FindUniquePart rejected has to go, as the emplace in AddUniquePart would not
    // replace it. A null mesh is never found, so each such call lists a new part without a mesh.
    m_byMesh.erase(mesh);
    return CreateUniquePart(mesh).get();
}

std::vector<std::shared_ptr<UniquePart>> Database::GetAllUniqueParts() const
{
    // Insertion order, not identity order: files written from the list come out the same
    // from run to run.
    std::vector<std::shared_ptr<UniquePart>> all;
    std::unordered_set<const UniquePart*> seen;
    const auto take = [&all, &seen](const std::shared_ptr<UniquePart>& part) {
        // The insert succeeds only the first time a part is met, so its first position in the walk
        // decides its place in the result.
        if (part && seen.insert(part.get()).second)
            all.push_back(part);
    };
    for (const auto& part : m_uniqueParts)
        take(part);
    for (const auto& platform : m_platforms)
        for (const auto& instance : platform->GetInstances())
            take(instance->GetSharedUniquePart());
    return all;
}

std::shared_ptr<Platform> Database::CreatePlatform()
{
    auto platform = std::make_shared<Platform>();
    // The platform gets a machine of its own, assigned from the database's, so a later SetMachine
    // does not replace it.
    if (m_machine) {
        MSAXMachine* own = platform->GetOrCreateMachine();
        if (own != m_machine.get())
            *own = *m_machine;
    }
    m_platforms.push_back(platform);
    return platform;
}

std::shared_ptr<Platform> Database::AddPlatform(std::unique_ptr<Platform> platform)
{
    if (!platform)
        return nullptr;
    // Taken as it comes: unlike CreatePlatform, this does not give it the database's machine.
    m_platforms.push_back(std::shared_ptr<Platform>(std::move(platform)));
    return m_platforms.back();
}

void Database::SetMachine(std::unique_ptr<MSAXMachine> machine)
{
    m_machine = std::move(machine);
}

StandAloneMesh& Database::AddStl(std::unique_ptr<MStlBase> mesh)
{
    // The reference returned points into a vector, so adding another mesh may invalidate it.
    m_meshes.push_back({std::move(mesh), {}, {}});
    return m_meshes.back();
}

SliceSet* Database::AddSliceSet(SliceSet set)
{
    if (!set.Stack)
        return nullptr;
    m_sliceSets.push_back(std::move(set));
    return &m_sliceSets.back();
}

SliceSet* Database::AddSliceSet(std::shared_ptr<M2DSliceStack> stack, std::optional<M2DSliceStackVectorTypes> types)
{
    return AddSliceSet({std::move(stack), std::move(types), {}, {}});
}

void Database::ResolveUniquePartReferences()
{
    // The first part of each GUID, in list order, answers for it. The stand-ins held by
    // instances still waiting for their part answer for nothing (nor get a revision).
    std::unordered_set<const UniquePart*> standIns;
    for (const auto& platform : m_platforms)
        for (const auto& instance : platform->GetInstances())
            if (instance->GetReference())
                standIns.insert(instance->GetUniquePart());
    // A part in the database's own list is a real one, even if a waiting instance holds it.
    for (const auto& part : m_uniqueParts)
        standIns.erase(part.get());
    // So is a part held by an instance that is not waiting.
    for (const auto& platform : m_platforms)
        for (const auto& instance : platform->GetInstances())
            if (!instance->GetReference())
                standIns.erase(instance->GetUniquePart());
    std::map<MStlRevisionSystem::MGuid, std::shared_ptr<UniquePart>> byRevision, byGlobal;
    for (const auto& part : GetAllUniqueParts())
        if (IDCard* card = part->GetIDCard(); card && !standIns.count(part.get())) {
            // Here emplace keeps the first part of each GUID, which gives the list order its
            // meaning. The maps also hold the parts alive while instances are removed below.
            byRevision.emplace(card->GetRevisionGuid(true), part);
            byGlobal.emplace(card->globalGuid, part);
        }
    const auto lookUp = [](const auto& index, const std::wstring& text) -> std::shared_ptr<UniquePart> {
        // A text that is no GUID matches nothing (a blank GUID is never a card's).
        MStlRevisionSystem::MGuid guid;
        if (text.empty() || !guid.FromString(text) || !guid.IsSet())
            return nullptr;
        const auto found = index.find(guid);
        return found == index.end() ? nullptr : found->second;
    };
    for (const auto& platform : m_platforms) {
        size_t index = 0;
        while (index < platform->GetInstances().size()) {
            // A shared copy, not a reference into the list: the removal below empties that place
            // and drops the list's hold on the instance.
            const std::shared_ptr<PartInstance> instance = platform->GetInstances()[index];
            const std::shared_ptr<UniquePartReference> reference = instance->GetReference();
            if (!reference) {
                ++index;
                continue;
            }
            // The revision GUID is the closer match and is tried first; the global GUID is used
            // only when no part has that revision.
            std::shared_ptr<UniquePart> found = lookUp(byRevision, reference->revisionGuid);
            if (!found)
                found = lookUp(byGlobal, reference->globalGuid);
            if (!found) {
                // The index stays put, because the next GetInstances closes the gap: with A, B, C
                // and B removed at 1, C is then at 1.
                platform->RemovePartInstance(instance.get());
                continue;
            }
            instance->SetUniquePart(std::move(found));
            // An instance without a reference counts as resolved, so a second run passes over it.
            instance->SetReference(nullptr);
            ++index;
        }
    }
}

} // namespace HvnAM
