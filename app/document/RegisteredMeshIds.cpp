#include "document/parts/RegisteredMeshIds.h"

MStlBaseIdRegistry* GetMeshIdRegistry()
{
    return MStlBaseIdRegistry::Instance();
}

MStlBaseIdRecord* RegisterMesh(MStlBaseIdRegistry& registry, MStlBase* mesh)
{
    return mesh ? registry.GetOrCreateEntry(mesh) : nullptr;
}

void AssignRegisteredMeshId(MStlBaseIdHolder& holder, MStlBaseIdRecord* record)
{
    holder.Assign(record);
}

void ResetRegisteredMeshId(MStlBaseIdHolder& holder)
{
    holder.Assign(nullptr);
}

MStlBaseIdHolder& AssignMeshToHolder(MStlBase* mesh, MStlBaseIdHolder& holder)
{
    MStlBaseIdRegistry* registry = GetMeshIdRegistry();
    holder.Assign(mesh && registry ? RegisterMesh(*registry, mesh) : nullptr);
    return holder;
}

MStlBaseIdRecord* FindRegisteredMesh(MStlBaseIdRegistry& registry, int32_t id)
{
    return id > 0 ? registry.FindEntry(static_cast<uint32_t>(id)) : nullptr;
}
