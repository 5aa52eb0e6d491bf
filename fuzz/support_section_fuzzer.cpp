// The support post-processing block of binary support archives from any bytes, in the
// machine's byte order and in others: a read either fails and changes nothing, or gives a
// block that writes back to the bytes it took (its text normalised once at most).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/files/MFileMemory.h"
#include "machines/support/SupportParameters.h"

namespace {

constexpr unsigned kFixedBytes = 26;

// Whether the UTF-16 units (little-endian) hold a surrogate without its partner.
bool HasUnpairedSurrogate(const uint8_t* units, size_t bytes)
{
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        const unsigned unit = units[i] | unsigned(units[i + 1]) << 8;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes) {
            const unsigned next = units[i + 2] | unsigned(units[i + 3]) << 8;
            if (next >= 0xDC00 && next < 0xE000) {
                i += 2;
                continue;
            }
        }
        if (unit >= 0xD800 && unit < 0xE000)
            return true;
    }
    return false;
}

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
        // The flags, sizes and length come back byte for byte; the text too, unless it held
        // an unpaired surrogate, which the format cannot keep apart from U+FFFD.
        if (!std::equal(bytes.begin(), bytes.begin() + kFixedBytes, data) ||
            (!HasUnpairedSurrogate(data + kFixedBytes, taken - kFixedBytes) &&
             !std::equal(bytes.begin(), bytes.end(), data)))
            std::abort();
        // Read once, the block is normal: the second round trip is exact.
        SupportPostProcessingParameters again;
        if (Read(bytes.data(), bytes.size(), order, again) != written || !(again == section))
            std::abort();
        MFileMemory twice;
        if (!twice.OPEN_WRITE(64, nullptr))
            return 0;
        twice.SET_FILESWAP(order);
        if (WriteSupportPostProcessingSection(twice, again) != written)
            std::abort();
        twice.FLUSH();
        if (!std::equal(bytes.begin(), bytes.end(), twice.GET_BUFFER()))
            std::abort();
    }
    return 0;
}
