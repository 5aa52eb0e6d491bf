// Compressed mesh blocks from anywhere, read into a mesh with four surfaces (the first
// input byte says how many of them already hold a triangle). A block that reads is written
// again and read back: the copy must hold as many triangles.
#include <cstdint>
#include <cstdlib>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlCompressedMeshBlock.h"

namespace {

MStlBase* NewTarget(uint8_t shape)
{
    auto* mesh = new MStlBase();
    MStlSurfaceList& list = mesh->GetSurfaceList();
    list.AddSurface();
    list.AddSurface();
    list.AddSurface();
    list.NewFeature()->NewSurface();
    int i = 0;
    list.VisitSurfaces([&](MStlSurface* s) {
        if (i++ < (shape & 3))
            mesh->AddTriangle(mesh->AddPoint(i, 0, 0), mesh->AddPoint(i, 1, 0), mesh->AddPoint(i, 0, 1), s);
    });
    return mesh;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    MStlBase* mesh = NewTarget(data[0]);
    MStlMemoryStreamIn in(data + 1, size - 1);
    MStlCompressedStreamerIn<MSAXStreamBinaryIn> reader(mesh, &in);
    const bool ok = reader.Read();
    mesh->ForEachTriangle([](MStlTriangle* t) {
        if (!t->points[0] || !t->points[1] || !t->points[2])
            std::abort();
    });
    if (ok) {
        MStlMemoryStreamOut out;
        MStlCompressedStreamerOut<MSAXStreamBinaryOut> writer(mesh, &out);
        if (!writer.Write(false, (data[0] & 4) != 0))
            std::abort();
        MStlBase* copy = NewTarget(0);
        MStlMemoryStreamIn again(out.bytes.data(), out.bytes.size());
        MStlCompressedStreamerIn<MSAXStreamBinaryIn> reader2(copy, &again);
        if (!reader2.Read() || copy->CountTriangles() != mesh->CountTriangles())
            std::abort();
        delete copy;
    }
    delete mesh;
    return 0;
}
