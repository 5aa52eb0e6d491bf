#include "model/projectmodel/AssemblyUndo.h"

#include <memory>

#include "common/files/MFile.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/ObjectSax.h"
#include "slicing/properties/PersistentProperties.h"

namespace HvnAM {

namespace {

// Deeper trees than this are refused when read: a damaged record must not recurse without end.
constexpr int kMaxDepth = 256;
// A component record needs at least its name count, flags, build mode and counts.
constexpr uint64_t kMinComponentBytes = 2 + 1 + 1 + 8 + 4 + 4 + 1;

bool WriteByte(MFile& f, uint8_t v) { return f.WRITE(&v, 1) == 1; }
bool ReadByte(MFile& f, uint8_t& v) { return f.READ(&v, 1) == 1; }

bool WriteComponent(const AssemblyComponent& c, MFile& f)
{
    if (!WriteObjectUndo(c, f) || !persistentproperties::WriteText(f, c.guid) || !WriteByte(f, c.visible ? 1 : 0))
        return false;
    const int32_t mode[2] = {c.buildMode.mode, c.buildMode.modeToMain};
    const uint32_t instances = uint32_t(c.instances.size());
    if (f.WRITE(mode, 2) != 2 || f.WRITE(&instances, 1) != 1)
        return false;
    for (const MMTransformMatrix& m : c.instances) {
        double v[16];
        m.GetMatrix(v);
        if (f.WRITE(v, 16) != 16)
            return false;
    }
    // The root shows the part's own mesh, which its holder records.
    MStlBase* mesh = c.GetParent() ? c.GetMesh() : nullptr;
    if (!WriteByte(f, mesh ? 1 : 0))
        return false;
    if (mesh) {
        MStlFileIO io;
        io.BindMesh(mesh);
        io.SetStream(&f);
        if (io.Write() != 0)
            return false;
    }
    const uint32_t children = uint32_t(c.GetSubComponents().size());
    if (f.WRITE(&children, 1) != 1)
        return false;
    for (const auto& child : c.GetSubComponents())
        if (!WriteComponent(*child, f))
            return false;
    return true;
}

bool ReadComponent(AssemblyComponent& c, MFile& f, int depth)
{
    if (depth > kMaxDepth || !ReadObjectUndo(c, f) || !persistentproperties::ReadText(f, c.guid))
        return false;
    uint8_t visible = 0;
    int32_t mode[2] = {};
    uint32_t instances = 0;
    if (!ReadByte(f, visible) || f.READ(mode, 2) != 2 || f.READ(&instances, 1) != 1)
        return false;
    c.visible = visible != 0;
    c.buildMode.mode = mode[0];
    c.buildMode.modeToMain = mode[1];
    if (uint64_t(instances) * 16 * sizeof(double) > persistentproperties::BytesLeft(f))
        return false;
    c.instances.clear();
    for (uint32_t i = 0; i < instances; ++i) {
        double v[16];
        if (f.READ(v, 16) != 16)
            return false;
        MMTransformMatrix m;
        m.SetMatrix(v);
        c.instances.push_back(m);
    }
    uint8_t hasMesh = 0;
    if (!ReadByte(f, hasMesh))
        return false;
    if (hasMesh) {
        if (!c.GetParent())
            return false;
        auto mesh = std::make_unique<MStlBase>();
        MStlFileIO io;
        io.BindMesh(mesh.get());
        io.SetStream(&f);
        if (io.Read() != 0)
            return false;
        c.SetMesh(mesh.release(), true);
    } else if (c.GetParent()) {
        c.SetMesh(nullptr, true);
    }
    uint32_t children = 0;
    if (f.READ(&children, 1) != 1 || uint64_t(children) * kMinComponentBytes > persistentproperties::BytesLeft(f))
        return false;
    for (uint32_t i = 0; i < children; ++i) {
        AssemblyComponent* child = c.AddSubComponent();
        if (!ReadComponent(*child, f, depth + 1))
            return false;
    }
    return true;
}

} // namespace

bool WriteAssemblyUndo(MStlBase* mesh, MFile& file)
{
    Assembly* assembly = GetAssemblyInfo(mesh, false);
    AssemblyComponent* root = assembly ? assembly->GetMainComponent() : nullptr;
    if (!WriteByte(file, root ? 1 : 0))
        return false;
    return !root || (WriteObjectUndo(*assembly, file) && WriteComponent(*root, file));
}

bool ReadAssemblyUndo(MStlBase* mesh, MFile& file)
{
    RemoveAssemblyInfo(mesh);
    uint8_t present = 0;
    if (!mesh || !ReadByte(file, present))
        return false;
    if (!present)
        return true;
    Assembly* assembly = GetAssemblyInfo(mesh, true);
    AssemblyComponent* root = assembly ? assembly->GetMainComponent() : nullptr;
    if (!root || !ReadObjectUndo(*assembly, file) || !ReadComponent(*root, file, 0)) {
        RemoveAssemblyInfo(mesh);
        return false;
    }
    return true;
}

} // namespace HvnAM
