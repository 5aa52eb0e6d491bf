// Part containers from anywhere: unpacked (deciphered with the empty password, inflated),
// then their objects read as the import reads them, deferred meshes decoded afterwards. An
// input that is no container is read as an object stream directly.
#include <cstdint>
#include <vector>

#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "visual/PartContainerImage.h"
#include "visual/VisualObjects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image(data, data + size);
    const bool container = vis::HasContainerSignature(image);
    if (container && vis::UnpackPartContainer(image, "", true) != vis::ContainerUnpack::Ok)
        return 0;
    if (image.empty() || image.size() > 0x7FFFFFFF)
        return 0;
    MFileMemory stream;
    if (!stream.OPEN_READ(int32_t(image.size()), image.data()))
        return 0;
    if (container && !vis::SeekToContainerObjects(stream))
        return 0;
    std::vector<vis::MHDynBase> objects;
    for (int guard = 0; guard < 100000; ++guard) {
        vis::MHDynBase object;
        const int result = vis::ReadVisObject(stream, object, true);
        if (result == -3 || result == -4)
            break;
        if (object)
            objects.push_back(object);
    }
    for (const vis::MHDynBase& object : objects)
        if (auto* mesh = dynamic_cast<vis::IVSTLData*>(object.Get()))
            mesh->LoadMeshFrom(stream);
    vis::DetachGraph(objects);
    stream.CLOSE();
    return 0;
}
