// The support post-processing block of binary support archives from any bytes, in the
// machine's byte order and in others: a read either fails and changes nothing, or gives a
// block that writes back to the bytes it took.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/files/MFileMemory.h"
#include "machines/support/SupportParameters.h"

namespace {

unsigned Read(const uint8_t* data, size_t size, unsigned char order, SupportPostProcessingParameters& section)
{
    MFileMemory file;
    if (!file.OPEN_READ(int32_t(size), const_cast<uint8_t*>(data)))
        return 0;
    file.SET_FILESWAP(order);
    return ReadSupportPostProcessingSection(file, section);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    for (unsigned char order : {7, 0, 5, 6}) {
        SupportPostProcessingParameters section;
        section.LatticeStructure = L"kept";
        const SupportPostProcessingParameters before = section;
        const unsigned taken = Read(data, size, order, section);
        if (taken == 0) {
            if (!(section == before))
                std::abort();
            continue;
        }
        if (taken > size)
            std::abort();
        MFileMemory out;
        if (!out.OPEN_WRITE(64, nullptr))
            return 0;
        out.SET_FILESWAP(order);
        const unsigned written = WriteSupportPostProcessingSection(out, section);
        out.FLUSH();
        // Unpaired surrogates come back as U+FFFD, one unit each, so the size stays.
        if (written != taken || out.SIZE() != int64_t(written))
            std::abort();
        std::vector<uint8_t> bytes(out.GET_BUFFER(), out.GET_BUFFER() + written);
        SupportPostProcessingParameters again;
        if (Read(bytes.data(), bytes.size(), order, again) != written || !(again == section))
            std::abort();
    }
    return 0;
}
