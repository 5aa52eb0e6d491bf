#pragma once
// Tooling objects written to and read back from memory files, and the chunk tree of what
// was written, for the tooling model tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/files/MFileMemory.h"
#include "model/scene/database/ViewPoint.h"
#include "tooling/model/objects/ToolingObjects.h"
#include "visual/DynObjects.h"

namespace tooling_test {

using Bytes = std::vector<unsigned char>;

// The bytes an object writes into a memory file of the byte order.
inline Bytes WrittenBy(vis::MDynBase& object, unsigned char order = MSwap::MACHINE_ORDER)
{
    MFileMemory file;
    file.SET_FILESWAP(order);
    file.OPEN_WRITE(1 << 12, nullptr);
    EXPECT_TRUE(object.Write(file));
    Bytes bytes(file.GET_BUFFER(), file.GET_BUFFER() + file.SIZE());
    file.CLOSE();
    return bytes;
}

// The object the registry makes of the first chunk, and the reader's result.
inline vis::MHDynBase ReadBack(Bytes bytes, int& result, unsigned char order = MSwap::MACHINE_ORDER)
{
    RegisterToolingClasses();
    MFileMemory file;
    file.SET_FILESWAP(order);
    file.OPEN_READ(int32_t(bytes.size()), bytes.data());
    vis::MHDynBase object;
    result = object.Read(file);
    file.CLOSE();
    return object;
}

// A view that sees part coordinates as they are: no turn, no projection yet.
inline CorvanCore::ViewPoint PlainView()
{
    CorvanCore::ViewPoint view;
    view.SetAngles(0, 0, 0);
    return view;
}

// A chunk of machine-order bytes: tag, versions, content size and the chunks inside
// (for the chunks whose second byte is 1).
struct ChunkNode {
    std::string tag;
    int major = 0, minor = 0;
    size_t offset = 0, size = 0;
    std::vector<ChunkNode> children;
};

inline std::vector<ChunkNode> ParseChunks(const Bytes& bytes, size_t from, size_t to)
{
    std::vector<ChunkNode> out;
    while (from + 12 <= to) {
        ChunkNode node;
        node.tag.assign(reinterpret_cast<const char*>(&bytes[from]), strnlen(reinterpret_cast<const char*>(&bytes[from]), 6));
        node.major = bytes[from + 6];
        node.minor = bytes[from + 7];
        uint32_t size = 0;
        std::memcpy(&size, &bytes[from + 8], 4);
        node.offset = from + 12;
        node.size = size;
        if (node.minor == 1 && node.offset + size <= to)
            node.children = ParseChunks(bytes, node.offset, node.offset + size);
        out.push_back(node);
        from = node.offset + size;
    }
    return out;
}

// Every chunk of the tree, depth first, with the tags of the chunks around it.
inline void Flatten(const std::vector<ChunkNode>& nodes, const std::string& path,
                    std::vector<std::pair<std::string, const ChunkNode*>>& out)
{
    for (const ChunkNode& n : nodes) {
        const std::string here = path.empty() ? n.tag : path + "/" + n.tag;
        out.emplace_back(here, &n);
        Flatten(n.children, here, out);
    }
}

} // namespace tooling_test
