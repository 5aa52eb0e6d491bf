// Grow-border blocks, quantised blocks and global mesh streams from anywhere. The first
// input byte picks the reader. Whatever reads is written again in the same encoding and
// read back: the copy must hold as many triangles.
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlCompressor.h"
#include "kernel/formats/MStlGlobalFileIO.h"
#include "kernel/formats/MStlQuantized.h"

namespace {

// The global stream's mode as read, so that the copy uses the same encoding.
uint32_t g_mode = 1;

bool ReadWith(uint8_t kind, MStlBase& mesh, MFile& in)
{
    switch (kind % 3) {
    case 0: {
        MStlCompressor c;
        c.SetMesh(&mesh);
        c.AttachStream(&in);
        return c.Run();
    }
    case 1:
        return ReadStlQuantized(&mesh, &in);
    default: {
        MStlGlobalFileIO io;
        io.mesh = &mesh;
        io.stream = &in;
        const bool ok = io.Read() == 0;
        g_mode = io.mode;
        return ok;
    }
    }
}

bool WriteWith(uint8_t kind, MStlBase& mesh, MFile& out)
{
    switch (kind % 3) {
    case 0: {
        MStlCompressor c;
        c.SetMesh(&mesh);
        c.AttachStream(&out);
        return c.Run();
    }
    case 1:
        return WriteStlQuantized(&mesh, &out);
    default: {
        MStlGlobalFileIO io;
        io.mesh = &mesh;
        io.stream = &out;
        io.mode = g_mode;
        return io.Write() == 0;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    std::vector<unsigned char> input(data + 1, data + size);
    input.push_back(0); // an empty block cannot be opened
    MFileMemory in;
    if (!in.OPEN_READ(int32_t(size - 1), input.data()))
        return 0;
    MStlBase mesh;
    const bool ok = ReadWith(data[0], mesh, in);
    mesh.ForEachTriangle([](MStlTriangle* t) {
        if (!t->points[0] || !t->points[1] || !t->points[2])
            std::abort();
    });
    if (!ok)
        return 0;
    MFileMemory out;
    if (!out.OPEN_WRITE(65536, nullptr) || !WriteWith(data[0], mesh, out))
        std::abort();
    out.FLUSH();
    const int64_t written = out.SIZE();
    std::vector<unsigned char> copy(out.GET_BUFFER(), out.GET_BUFFER() + written);
    copy.push_back(0);
    out.CLOSE();
    MFileMemory again;
    if (!again.OPEN_READ(int32_t(written), copy.data()))
        std::abort();
    MStlBase back;
    if (!ReadWith(data[0], back, again) || back.CountTriangles() != mesh.CountTriangles())
        std::abort();
    return 0;
}
