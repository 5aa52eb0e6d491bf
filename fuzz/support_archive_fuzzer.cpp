// The binary support archive from any bytes, onto a box mesh, in the machine's byte order and
// in others. A refused archive leaves the mesh as it was and no support attached; an accepted
// one leaves the mesh and a support that write back and read again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/archive/SupportArchive.h"

namespace {

std::unique_ptr<MStlBase> Box()
{
    auto mesh = std::make_unique<MStlBase>();
    const double centre[3] = {0.0, 0.0, 10.0};
    CreateBoxPrimitive(mesh.get(), centre, MStlPrimitiveBoxOptions(), 10.0, 10.0, 10.0);
    mesh->RecalculateNormals(true);
    return mesh;
}

bool Read(const uint8_t* data, size_t size, unsigned char order, MStlBase& mesh)
{
    MFileMemory file;
    if (!file.OPEN_READ(int32_t(size), const_cast<uint8_t*>(data)))
        return false;
    file.SET_FILESWAP(order);
    return ArchivePartSupport(file, mesh);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    for (unsigned char order : {7, 0}) {
        std::unique_ptr<MStlBase> mesh = Box();
        const uint32_t triangles = mesh->CountTriangles();
        if (!Read(data, size, order, *mesh)) {
            if (mesh->CountTriangles() != triangles || !SupportsOf(mesh.get()).empty())
                __builtin_trap();
            continue;
        }
        MFileMemory out;
        if (!out.OPEN_WRITE(1024, nullptr))
            break;
        out.SET_FILESWAP(order);
        if (!ArchivePartSupport(out, *mesh))
            __builtin_trap();
        out.FLUSH();
        std::vector<uint8_t> bytes(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());
        if (!Read(bytes.data(), bytes.size(), order, *mesh))
            __builtin_trap();
    }
    ShutdownSupports();
    return 0;
}
