#include "model/projectmodel/AssemblyUndo.h"

#include <vector>

#include "common/files/MFile.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/assembly/AssemblySax.h"
#include "model/projectmodel/assembly/Label.h"
#include "model/projectmodel/assembly/SurfaceTexture.h"

namespace HvnAM {

namespace {

// A texture's id lives only while a link refers to it: copies of the old assembly's links
// keep the ids that the mesh's textures were read back with until the new assembly's
// records have linked to them again.
void HoldTextureLinks(const AssemblyComponent* component, std::vector<TextureLink>& held)
{
    if (!component)
        return;
    for (const auto& t : component->surfaceTextures.textures)
        if (t && t->texture.GetEntry())
            held.push_back(t->texture);
    for (const auto& l : component->labels.labels)
        if (l && l->GetTextureLink().GetEntry())
            held.push_back(l->GetTextureLink());
    for (const auto& sub : component->GetSubComponents())
        HoldTextureLinks(sub.get(), held);
}

} // namespace

bool WriteAssemblyUndo(MStlBase* mesh, MFile& file)
{
    Assembly* assembly = GetAssemblyInfo(mesh, false);
    const uint8_t present = assembly ? 1 : 0;
    if (file.WRITE(&present, 1) != 1)
        return false;
    if (!assembly)
        return true;
    AssemblySaxWrite writer(assembly);
    writer.SetStream(&file);
    return writer.WriteUndo();
}

bool ReadAssemblyUndo(MStlBase* mesh, MFile& file)
{
    std::vector<TextureLink> held;
    if (Assembly* old = mesh ? GetAssemblyInfo(mesh, false) : nullptr)
        HoldTextureLinks(old->GetMainComponent(), held);
    RemoveAssemblyInfo(mesh);
    uint8_t present = 0;
    if (!mesh || file.READ(&present, 1) != 1)
        return false;
    if (!present)
        return true;
    Assembly* assembly = GetAssemblyInfo(mesh, true);
    AssemblySaxRead reader(assembly);
    reader.SetStream(&file);
    if (!reader.ReadUndo()) {
        RemoveAssemblyInfo(mesh);
        return false;
    }
    return true;
}

} // namespace HvnAM
