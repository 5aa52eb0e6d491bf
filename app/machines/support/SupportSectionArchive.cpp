// The support post-processing block in binary support archives.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "common/files/MFile.h"
#include "machines/support/SupportParameters.h"
#include "platform/win/CodePage.h"

uint32_t ConvertSupportSectionValue(uint32_t value, unsigned difference)
{
    MSwap::SwapArray(&value, 1, 4, difference);
    return value;
}

namespace {

unsigned Difference(const MFile& file)
{
    return unsigned(file.GET_MACHINESWAP() ^ file.GET_FILESWAP());
}

// A 4-byte value as the file holds it; the value itself is never changed.
template <class T>
bool Put(MFile& file, T value)
{
    static_assert(sizeof(T) == 4);
    uint32_t bits = ConvertSupportSectionValue(std::bit_cast<uint32_t>(value), Difference(file));
    unsigned char bytes[4];
    std::memcpy(bytes, &bits, 4);
    return file.WRITE(bytes, 4) == 4;
}

// A size that is not a number or infinite is no support parameter: such a block is refused,
// both ways, rather than read into a value that compares unequal to itself.
template <class T>
bool Get(MFile& file, T& value)
{
    static_assert(sizeof(T) == 4);
    unsigned char bytes[4];
    if (file.READ(bytes, 4) != 4)
        return false;
    uint32_t bits;
    std::memcpy(&bits, bytes, 4);
    value = std::bit_cast<T>(ConvertSupportSectionValue(bits, Difference(file)));
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(value);
    return true;
}

bool PutFlag(MFile& file, bool flag)
{
    const unsigned char byte = flag ? 1 : 0;
    return file.WRITE(&byte, 1) == 1;
}

// Only 0 and 1 are written; any other byte would read as a flag that writes back differently.
bool GetFlag(MFile& file, bool& flag)
{
    unsigned char byte = 0;
    if (file.READ(&byte, 1) != 1 || byte > 1)
        return false;
    flag = byte == 1;
    return true;
}

constexpr unsigned kFixedBytes = 1 + 4 + 4 + 1 + 4 + 4 + 4 + 4;

} // namespace

unsigned WriteSupportPostProcessingSection(MFile& file, const SupportPostProcessingParameters& s)
{
    const std::string units = hvn::win::WideToUtf16LE(s.LatticeStructure);
    // The bytes written and the section's size both have to fit 32 bits.
    if (units.size() > std::numeric_limits<uint32_t>::max() - kFixedBytes)
        return 0;
    for (float size : {s.WallThickness, s.DetailSize, s.LatticeX, s.LatticeY, s.LatticeZ})
        if (!std::isfinite(size))
            return 0;
    const bool ok = PutFlag(file, s.ShellCheck) && Put(file, s.WallThickness) && Put(file, s.DetailSize) &&
                    PutFlag(file, s.LatticeCheck) && Put(file, s.LatticeX) && Put(file, s.LatticeY) &&
                    Put(file, s.LatticeZ) && Put(file, uint32_t(units.size() / 2)) &&
                    (units.empty() || file.WRITE(reinterpret_cast<const unsigned char*>(units.data()),
                                                 unsigned(units.size())) == units.size());
    return ok ? kFixedBytes + unsigned(units.size()) : 0;
}

unsigned ReadSupportPostProcessingSection(MFile& file, SupportPostProcessingParameters& section)
{
    SupportPostProcessingParameters s = section;
    uint32_t length = 0;
    if (!GetFlag(file, s.ShellCheck) || !Get(file, s.WallThickness) || !Get(file, s.DetailSize) ||
        !GetFlag(file, s.LatticeCheck) || !Get(file, s.LatticeX) || !Get(file, s.LatticeY) || !Get(file, s.LatticeZ) ||
        !Get(file, length))
        return 0;
    // The length comes from the file: a damaged or hostile one must not decide how much
    // memory is taken before the bytes are there.
    const uint64_t bytes = uint64_t(length) * 2;
    if (bytes > std::numeric_limits<uint32_t>::max() - kFixedBytes)
        return 0;
    const __int64 size = file.SIZE();
    if (size >= 0 && (size < file.TELL() || uint64_t(size - file.TELL()) < bytes))
        return 0;
    std::string units;
    constexpr uint64_t kChunk = 1 << 16;
    for (uint64_t done = 0; done < bytes;) {
        const unsigned step = unsigned(std::min(kChunk, bytes - done));
        units.resize(size_t(done + step));
        if (file.READ(reinterpret_cast<unsigned char*>(units.data() + done), step) != step)
            return 0;
        done += step;
    }
    s.LatticeStructure = hvn::win::Utf16LEToWide(units);
    section = std::move(s);
    return kFixedBytes + unsigned(bytes);
}
