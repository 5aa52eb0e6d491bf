#include "model/projectmodel/AMDatabase.h"

#include <algorithm>

#include "kernel/mesh/core/MStlBase.h"
#include "machines/MSAXMachine.h"
#include "slicing/layers/M2DSliceStack.h"

namespace HvnAM {

bool ColourRecord::operator==(const ColourRecord& other) const
{
    return std::equal(std::begin(colours), std::end(colours), std::begin(other.colours)) &&
           shininess == other.shininess;
}

UniquePart::UniquePart() : Object(true, true) {}

UniquePart::~UniquePart()
{
    if (m_ownsMesh)
        delete m_mesh;
}

void UniquePart::SetMesh(MStlBase* mesh, bool owns)
{
    if (m_ownsMesh && mesh != m_mesh)
        delete m_mesh;
    m_mesh = mesh;
    m_ownsMesh = owns;
}

MStlBase* UniquePart::TakeMesh()
{
    MStlBase* mesh = m_mesh;
    m_mesh = nullptr;
    m_ownsMesh = false;
    return mesh;
}

Instance::Instance(UniquePart* uniquePart) : Object(true, true), m_uniquePart(uniquePart) {}

Platform::Platform() : Object(true, true) {}
Platform::~Platform() = default;

Instance* Platform::AddInstance(UniquePart* uniquePart)
{
    m_instances.push_back(std::make_unique<Instance>(uniquePart));
    return m_instances.back().get();
}

Instance* Platform::AddInstance(std::unique_ptr<Instance> instance)
{
    m_instances.push_back(std::move(instance));
    return m_instances.back().get();
}

AssemblyGroup* Platform::AddAssembly(const std::wstring& name)
{
    m_assemblies.push_back(std::make_unique<AssemblyGroup>());
    m_assemblies.back()->Name = name;
    return m_assemblies.back().get();
}

MSAXMachine* Platform::GetOrCreateMachine()
{
    if (!m_machine)
        m_machine = std::make_unique<MSAXMachine>();
    return m_machine.get();
}

Database::Database() = default;
Database::~Database()
{
    // Instances refer to unique parts: platforms go first.
    m_platforms.clear();
    m_uniqueParts.clear();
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

UniquePart* Database::FindUniquePart(const MStlBase* mesh) const
{
    const auto found = m_byMesh.find(mesh);
    return mesh && found != m_byMesh.end() ? found->second : nullptr;
}

UniquePart* Database::GetOrCreateUniquePart(MStlBase* mesh)
{
    if (UniquePart* found = FindUniquePart(mesh))
        return found;
    auto part = std::make_unique<UniquePart>();
    part->SetMesh(mesh, false);
    return AddUniquePart(std::move(part));
}

UniquePart* Database::AddUniquePart(std::unique_ptr<UniquePart> part)
{
    m_uniqueParts.push_back(std::move(part));
    UniquePart* added = m_uniqueParts.back().get();
    if (added->GetMesh())
        m_byMesh.emplace(added->GetMesh(), added);
    return added;
}

Platform* Database::AddPlatform()
{
    m_platforms.push_back(std::make_unique<Platform>());
    return m_platforms.back().get();
}

Platform* Database::AdoptPlatform(std::unique_ptr<Platform> platform)
{
    m_platforms.push_back(std::move(platform));
    return m_platforms.back().get();
}

} // namespace HvnAM
