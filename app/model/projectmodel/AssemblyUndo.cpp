#include "model/projectmodel/AssemblyUndo.h"

#include "common/files/MFile.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblySax.h"

namespace HvnAM {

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
