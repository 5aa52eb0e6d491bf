#pragma once
// Bytes written to and object chunks read from memory files, for the visual object tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/files/MFileMemory.h"
#include "visual/DynObjects.h"
#include "visual/VisualObjects.h"

namespace vis_test {

using Bytes = std::vector<unsigned char>;

// What write puts into a memory file of the given byte order.
template <typename F>
Bytes Written(F write, unsigned char order = MSwap::MACHINE_ORDER)
{
    MFileMemory file;
    file.SET_FILESWAP(order);
    file.OPEN_WRITE(1 << 12, nullptr);
    EXPECT_TRUE(write(file));
    Bytes bytes(file.GET_BUFFER(), file.GET_BUFFER() + file.SIZE());
    file.CLOSE();
    return bytes;
}

// A chunk as the tagged format lays it out: six name bytes, the version, the length in
// machine order, then the content.
inline Bytes Chunk(const char* name, uint8_t major, uint8_t minor, const Bytes& content)
{
    Bytes out(12, 0);
    std::memcpy(out.data(), name, std::min<size_t>(6, std::strlen(name)));
    out[6] = major;
    out[7] = minor;
    const uint32_t n = uint32_t(content.size());
    std::memcpy(out.data() + 8, &n, 4);
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// A counted mesh visual showing the mesh without owning it; the caller takes the mesh
// away (SetMesh(nullptr, false)) before the mesh goes.
inline vis::MHDynBase MeshVisualOf(MStlBase& mesh)
{
    auto* made = new vis::IVSTLData;
    made->SetMesh(&mesh, false);
    vis::MHDynBase visual;
    visual.Adopt(made);
    return visual;
}

// Every result of reading the bytes object by object, up to the end marker -3; the objects
// read are appended.
inline std::vector<int> ReadObjects(Bytes bytes, std::vector<vis::MHDynBase>& objects,
                                    const vis::ClassRegistry& registry = vis::ClassRegistry::Global(),
                                    unsigned char order = MSwap::MACHINE_ORDER)
{
    MFileMemory file;
    file.SET_FILESWAP(order);
    file.OPEN_READ(int32_t(bytes.size()), bytes.data());
    std::vector<int> results;
    for (int i = 0; i < 50; ++i) {
        vis::MHDynBase object;
        results.push_back(object.Read(file, registry));
        if (results.back() == -3)
            break;
        if (object)
            objects.push_back(object);
    }
    file.CLOSE();
    return results;
}

} // namespace vis_test
