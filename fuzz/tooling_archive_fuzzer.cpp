// The tooling field archive from any bytes, in the machine's byte order and in another. A
// refused archive gives no tree; an accepted one writes back, reads again and writes the
// same bytes a second time.
#include <cstdint>
#include <vector>

#include "common/files/MFileMemory.h"
#include "kernel/field2d/M2dField.h"
#include "tooling/kernel/archive/MtlFieldArchive.h"

namespace {

MtlFieldArchiveRead ReadToolingArchive(const uint8_t* data, size_t size, unsigned char order)
{
    MFileMemory file;
    MtlFieldArchiveRead out;
    if (!file.OPEN_READ(int32_t(size), const_cast<uint8_t*>(data)))
        return out;
    file.SET_FILESWAP(order);
    out = ReadFieldArchive(file, nullptr);
    if (out.root) {
        ReadCurrentSurface(file, *out.root);
        ReadSurfaceBorderPoints(file, *out.root);
    }
    return out;
}

std::vector<uint8_t> WriteToolingArchive(M2dField& root, unsigned char order)
{
    MFileMemory out;
    if (!out.OPEN_WRITE(1024, nullptr))
        return {};
    out.SET_FILESWAP(order);
    if (!WriteFieldArchive(out, root).ok)
        __builtin_trap();
    out.FLUSH();
    return std::vector<uint8_t>(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    for (unsigned char order : {0, 7}) {
        MtlFieldArchiveRead read = ReadToolingArchive(data, size, order);
        if (read.result.ok != bool(read.root))
            __builtin_trap();
        if (!read.root)
            continue;
        const std::vector<uint8_t> first = WriteToolingArchive(*read.root, order);
        MtlFieldArchiveRead again = ReadToolingArchive(first.data(), first.size(), order);
        if (!again.root || WriteToolingArchive(*again.root, order) != first)
            __builtin_trap();
    }
    return 0;
}
