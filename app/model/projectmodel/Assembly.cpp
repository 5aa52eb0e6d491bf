#include "model/projectmodel/Assembly.h"

#include "slicing/properties/PersistentProperties.h"

namespace HvnAM {

Assembly::Assembly() : Object(true, false)
{
    GetProperties()->Insert(L"ObjectType", std::make_unique<PersistentProperty<std::wstring>>(L"TypeAssembly"));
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

} // namespace HvnAM
