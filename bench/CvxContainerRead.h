#pragma once
// A compressed part container read back as the program's reader does: unpacked, the objects
// scanned, every mesh visual decoded. The triangles of all its meshes (0 when it does not
// unpack) and, when asked, how many mesh visuals it holds.
#include <cstdint>
#include <string>
#include <vector>

#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "visual/PartContainerImage.h"
#include "visual/VisualObjects.h"

namespace benchcvx {

inline uint64_t ContainerTriangles(std::vector<uint8_t> image, const std::string& password, int* visuals = nullptr)
{
    if (visuals)
        *visuals = 0;
    if (vis::UnpackPartContainer(image, password, true) != vis::ContainerUnpack::Ok)
        return 0;
    MFileMemory in;
    in.OPEN_READ(int32_t(image.size()), image.data());
    vis::SeekToContainerObjects(in);
    uint64_t triangles = 0;
    for (;;) {
        vis::MHDynBase object;
        const int r = vis::ReadVisObject(in, object, true);
        if (r == -3 || r == -4)
            break;
        if (auto* mesh = dynamic_cast<vis::IVSTLData*>(object.Get()))
            if (mesh->LoadMeshFrom(in)) {
                triangles += mesh->GetMesh()->CountTriangles();
                if (visuals)
                    ++*visuals;
            }
    }
    return triangles;
}

} // namespace benchcvx
