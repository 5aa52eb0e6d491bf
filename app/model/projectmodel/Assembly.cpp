#include "model/projectmodel/Assembly.h"

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlRevisionGuid.h"
#include "slicing/properties/PersistentProperties.h"

namespace HvnAM {

namespace {

void SetObjectType(Object& object, const wchar_t* type)
{
    if (PersistentProperties* p = object.GetProperties())
        p->Insert(L"ObjectType", std::make_unique<PersistentProperty<std::wstring>>(type));
}

std::wstring NewGuidText()
{
    return MStlRevisionSystem::MGlobalGuid().ToString();
}

} // namespace

AssemblyComponent::AssemblyComponent(Assembly* assembly, MStlBase* mesh)
    : Object(true, false), guid(NewGuidText()), m_assembly(assembly), m_type(AssemblyComponentType::MainComponent),
      m_mesh(mesh)
{
    SetName(L"Root");
    SetObjectType(*this, L"TypeAssemblyComponent");
}

AssemblyComponent::AssemblyComponent(Assembly* assembly, AssemblyComponent* parent)
    : Object(true, false), guid(NewGuidText()), m_assembly(assembly), m_parent(parent),
      m_type(AssemblyComponentType::SubComponentGeneric), m_mesh(new MStlBase()), m_ownsMesh(true)
{
    SetObjectType(*this, L"TypeAssemblyComponent");
}

AssemblyComponent::~AssemblyComponent()
{
    m_subComponents.clear();
    if (m_ownsMesh)
        delete m_mesh;
}

void AssemblyComponent::SetMesh(MStlBase* mesh, bool owned)
{
    if (m_ownsMesh && m_mesh != mesh)
        delete m_mesh;
    m_mesh = mesh;
    m_ownsMesh = owned;
    m_tracker.MarkChanged();
}

void AssemblyComponent::ReleaseMesh()
{
    m_ownsMesh = false;
    SetMesh(new MStlBase(), true);
}

AssemblyComponent* AssemblyComponent::AddSubComponent()
{
    m_subComponents.push_back(std::make_shared<AssemblyComponent>(m_assembly, this));
    m_tracker.MarkChanged();
    return m_subComponents.back().get();
}

void AssemblyComponent::RemoveSubComponent(size_t index)
{
    if (index >= m_subComponents.size())
        return;
    m_subComponents.erase(m_subComponents.begin() + std::ptrdiff_t(index));
    m_tracker.MarkChanged();
}

Assembly::Assembly(MStlBase* mesh) : Object(true, false), m_mainComponent(std::make_shared<AssemblyComponent>(this, mesh))
{
    SetObjectType(*this, L"TypeAssembly");
}

Assembly* GetAssemblyInfo(MStlBase* mesh, bool create)
{
    if (!mesh)
        return nullptr;
    if (AssemblyStlDependency* found = MStlDependency<AssemblyStlDependency>::FindData(mesh))
        return found;
    return create ? MStlDependency<AssemblyStlDependency>::Create(mesh)->data : nullptr;
}

void RemoveAssemblyInfo(MStlBase* mesh)
{
    if (mesh)
        MStlDependency<AssemblyStlDependency>::DetachAll(mesh);
}

AssemblyComponent* GetAssemblyComponent(MStlBase* mesh)
{
    Assembly* assembly = GetAssemblyInfo(mesh, false);
    return assembly ? assembly->GetMainComponent() : nullptr;
}

} // namespace HvnAM
