#include "common/files/MFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"

// ---------------------------------------------------------------------------
// Byte order
// ---------------------------------------------------------------------------
namespace {

// One element moved by a fixed difference; each bit of the mask exchanges one
// level of halves, so any mask is a composition of at most three steps.
template <unsigned Mask> inline uint16_t Permute(uint16_t v)
{
    if constexpr ((Mask & 1) != 0)
        v = __builtin_bswap16(v);
    return v;
}

template <unsigned Mask> inline uint32_t Permute(uint32_t v)
{
    if constexpr (Mask == 3)
        return __builtin_bswap32(v);
    if constexpr ((Mask & 1) != 0)
        v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    if constexpr ((Mask & 2) != 0)
        v = (v >> 16) | (v << 16);
    return v;
}

template <unsigned Mask> inline uint64_t Permute(uint64_t v)
{
    if constexpr (Mask == 7)
        return __builtin_bswap64(v);
    if constexpr ((Mask & 1) != 0)
        v = ((v >> 8) & 0x00FF00FF00FF00FFull) | ((v & 0x00FF00FF00FF00FFull) << 8);
    if constexpr ((Mask & 2) != 0)
        v = ((v >> 16) & 0x0000FFFF0000FFFFull) | ((v & 0x0000FFFF0000FFFFull) << 16);
    if constexpr ((Mask & 4) != 0)
        v = (v >> 32) | (v << 32);
    return v;
}

template <typename U, unsigned Mask> void SwapInPlace(unsigned char* data, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        U v;
        std::memcpy(&v, data + i * sizeof(U), sizeof(U));
        v = Permute<Mask>(v);
        std::memcpy(data + i * sizeof(U), &v, sizeof(U));
    }
}

template <typename U, unsigned Mask>
void SwapCopyTo(unsigned char* __restrict dst, const unsigned char* __restrict src, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        U v;
        std::memcpy(&v, src + i * sizeof(U), sizeof(U));
        v = Permute<Mask>(v);
        std::memcpy(dst + i * sizeof(U), &v, sizeof(U));
    }
}

using InPlaceFn = void (*)(unsigned char*, size_t);
using CopyFn = void (*)(unsigned char*, const unsigned char*, size_t);

// Indexed by the effective mask of the element size (0 never reaches here).
constexpr InPlaceFn kInPlace2[2] = {nullptr, SwapInPlace<uint16_t, 1>};
constexpr InPlaceFn kInPlace4[4] = {nullptr, SwapInPlace<uint32_t, 1>, SwapInPlace<uint32_t, 2>,
                                    SwapInPlace<uint32_t, 3>};
constexpr InPlaceFn kInPlace8[8] = {nullptr,
                                    SwapInPlace<uint64_t, 1>,
                                    SwapInPlace<uint64_t, 2>,
                                    SwapInPlace<uint64_t, 3>,
                                    SwapInPlace<uint64_t, 4>,
                                    SwapInPlace<uint64_t, 5>,
                                    SwapInPlace<uint64_t, 6>,
                                    SwapInPlace<uint64_t, 7>};
constexpr CopyFn kCopy2[2] = {nullptr, SwapCopyTo<uint16_t, 1>};
constexpr CopyFn kCopy4[4] = {nullptr, SwapCopyTo<uint32_t, 1>, SwapCopyTo<uint32_t, 2>,
                              SwapCopyTo<uint32_t, 3>};
constexpr CopyFn kCopy8[8] = {nullptr,
                              SwapCopyTo<uint64_t, 1>,
                              SwapCopyTo<uint64_t, 2>,
                              SwapCopyTo<uint64_t, 3>,
                              SwapCopyTo<uint64_t, 4>,
                              SwapCopyTo<uint64_t, 5>,
                              SwapCopyTo<uint64_t, 6>,
                              SwapCopyTo<uint64_t, 7>};

// Any difference is one byte permutation inside each 16-byte block (elements are
// at most 8 bytes and never straddle a block): byte i takes byte i XOR x.
void ShuffleTail(unsigned char* dst, const unsigned char* src, size_t bytes, unsigned x)
{
    unsigned char tmp[16];
    std::memcpy(tmp, src, bytes);
    for (size_t i = 0; i < bytes; ++i)
        dst[i] = tmp[i ^ x];
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void ShuffleAvx2(unsigned char* dst, const unsigned char* src,
                                                 size_t bytes, unsigned x)
{
    alignas(32) unsigned char control[32];
    for (unsigned i = 0; i < 32; ++i)
        control[i] = static_cast<unsigned char>((i & 15) ^ x);
    const __m256i c = _mm256_load_si256(reinterpret_cast<const __m256i*>(control));
    size_t i = 0;
    for (; i + 128 <= bytes; i += 128) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 32));
        const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 64));
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 96));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_shuffle_epi8(a, c));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 32), _mm256_shuffle_epi8(b, c));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 64), _mm256_shuffle_epi8(e, c));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 96), _mm256_shuffle_epi8(f, c));
    }
    for (; i + 32 <= bytes; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_shuffle_epi8(a, c));
    }
    for (; i + 16 <= bytes; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_shuffle_epi8(a, _mm256_castsi256_si128(c)));
    }
    if (i < bytes)
        ShuffleTail(dst + i, src + i, bytes - i, x);
}

__attribute__((target("ssse3"))) void ShuffleSsse3(unsigned char* dst, const unsigned char* src,
                                                   size_t bytes, unsigned x)
{
    alignas(16) unsigned char control[16];
    for (unsigned i = 0; i < 16; ++i)
        control[i] = static_cast<unsigned char>(i ^ x);
    const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(control));
    size_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 16));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 32));
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_shuffle_epi8(a, c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 16), _mm_shuffle_epi8(b, c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 32), _mm_shuffle_epi8(e, c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 48), _mm_shuffle_epi8(f, c));
    }
    for (; i + 16 <= bytes; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_shuffle_epi8(a, c));
    }
    if (i < bytes)
        ShuffleTail(dst + i, src + i, bytes - i, x);
}
#endif

using ShuffleFn = void (*)(unsigned char*, const unsigned char*, size_t, unsigned);

// The widest byte shuffle this processor has; null where there is none.
ShuffleFn VectorShuffle()
{
    static const ShuffleFn chosen = []() -> ShuffleFn {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2"))
            return ShuffleAvx2;
        if (__builtin_cpu_supports("ssse3"))
            return ShuffleSsse3;
#endif
        return nullptr;
    }();
    return chosen;
}

// Below this many bytes the scalar loops win.
constexpr size_t kVectorMinBytes = 64;

IHvnFileAccess* g_reporter = nullptr;

} // namespace

void MSwap::SwapArray(void* data, size_t count, unsigned elementSize, unsigned difference)
{
    const unsigned d = EffectiveDifference(elementSize, difference);
    if (d == 0 || data == nullptr || count == 0)
        return;
    auto* bytes = static_cast<unsigned char*>(data);
    const size_t total = count * elementSize;
    if (total >= kVectorMinBytes) {
        if (const ShuffleFn shuffle = VectorShuffle()) {
            shuffle(bytes, bytes, total, d);
            return;
        }
    }
    switch (elementSize) {
    case 2: kInPlace2[d](bytes, count); break;
    case 4: kInPlace4[d](bytes, count); break;
    case 8: kInPlace8[d](bytes, count); break;
    default: break;
    }
}

void MSwap::SwapCopy(void* dst, const void* src, size_t count, unsigned elementSize, unsigned difference)
{
    if (dst == nullptr || src == nullptr || count == 0)
        return;
    auto* out = static_cast<unsigned char*>(dst);
    const auto* in = static_cast<const unsigned char*>(src);
    const unsigned d = EffectiveDifference(elementSize, difference);
    if (d == 0) {
        std::memcpy(out, in, count * elementSize);
        return;
    }
    const size_t total = count * elementSize;
    if (total >= kVectorMinBytes) {
        if (const ShuffleFn shuffle = VectorShuffle()) {
            shuffle(out, in, total, d);
            return;
        }
    }
    switch (elementSize) {
    case 2: kCopy2[d](out, in, count); break;
    case 4: kCopy4[d](out, in, count); break;
    case 8: kCopy8[d](out, in, count); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// MFilePart
// ---------------------------------------------------------------------------
void MFilePart::SWAP_IN(unsigned char*) {}
void MFilePart::SWAP_OUT(unsigned char*) {}

// ---------------------------------------------------------------------------
// MFile: life cycle
// ---------------------------------------------------------------------------
MFile::MFile(unsigned int bufferSize) : m_bufferSize(std::max(bufferSize, 1u)) {}

MFile::~MFile()
{
    MFile::CLOSE();
}

void MFile::SetFileAccessReporter(IHvnFileAccess* reporter)
{
    g_reporter = reporter;
}

IHvnFileAccess* MFile::GetFileAccessReporter()
{
    return g_reporter;
}

void MFile::_RECORD_ERRNO(int err)
{
    _RECORD_RESULT(hvn::win::MapErrno(err));
}

bool MFile::_WritesToStream() const
{
    const unsigned short mode = _Mode();
    return mode == MODE_WRITE || mode == MODE_UPDATE || mode == MODE_APPEND;
}

bool MFile::_OPEN(const MFileName& name, unsigned short mode)
{
    RESET_RESULT();
    CLOSE();
    // What closing the previous file recorded is not this open's outcome.
    m_result = 0;
    if (name.IS_EMPTY())
        return false;

    const unsigned short base = static_cast<unsigned short>(mode & MODE_MASK);
    if (IHvnFileAccess* reporter = g_reporter) {
        const bool readOnly = base == MODE_READ;
        if (reporter->UsesApproval()) {
            if (!reporter->ApproveOpen(name, readOnly))
                return false;
        } else if (reporter->ReportOpen(name, readOnly) != 0) {
            return false;
        }
    }

    const wchar_t* full = name.GET();
    const std::string path = hvn::win::ToFsPath(std::wstring_view(full));
    std::FILE* stream = nullptr;
    int err = 0;
    switch (base) {
    // A pipe or a device is no file to read: refused at once rather than waited on.
    case MODE_READ: stream = hvn::win::OpenRegularFile(path); break;
    case MODE_WRITE: stream = std::fopen(path.c_str(), "wbe"); break;
    case MODE_UPDATE:
        stream = hvn::win::OpenRegularFile(path, true);
        // Create only a missing file: any other refusal must not truncate.
        if (stream == nullptr && errno == ENOENT)
            stream = std::fopen(path.c_str(), "wb+e");
        break;
    case MODE_APPEND: stream = std::fopen(path.c_str(), "abe"); break;
    default: errno = EINVAL; break;
    }
    if (stream == nullptr) {
        err = errno == EISDIR ? EACCES : errno;
        _RECORD_ERRNO(err);
        return false;
    }
    struct stat st {};
    if (fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode)) {
        // As on Windows: a folder is not a file.
        std::fclose(stream);
        _RECORD_ERRNO(EACCES);
        return false;
    }
    // The buffer here is the only one; the runtime's own would copy twice.
    std::setvbuf(stream, nullptr, _IONBF, 0);

    m_stream = stream;
    m_buffer = std::make_unique_for_overwrite<unsigned char[]>(m_bufferSize);
    m_bufferPos = 0;
    m_validCount = 0;
    m_bufferOffset = 0;
    m_dirty = false;
    m_mode = mode;
    m_fileName = full;
    if (base == MODE_READ || base == MODE_UPDATE) {
        _Load(0);
    } else if (base == MODE_APPEND) {
        __int64 length = 0;
        if (_StreamLength(length))
            m_bufferOffset = length;
    }
    m_result = 0;
    return true;
}

void MFile::CLOSE()
{
    const bool writes = m_stream != nullptr && _WritesToStream();
    if (m_stream != nullptr) {
        if (_Mode() == MODE_UPDATE)
            _StoreKeep();
        else if (writes)
            _FLUSH_WRITE_BUFFER();
        if (std::fclose(m_stream) != 0 && writes)
            _RECORD_ERRNO(errno);
        m_stream = nullptr;
    }
    if (writes && m_result == 29) {
        if (IHvnFileAccess* reporter = g_reporter)
            reporter->ReportWriteFault(MFileName(m_fileName.c_str()), 0);
    }
    m_buffer.reset();
    m_bufferPos = 0;
    m_validCount = 0;
    m_bufferOffset = 0;
    m_dirty = false;
    m_mode = MODE_CLOSED;
    m_fileName.clear();
}

bool MFile::CHANGE_MODE(unsigned short mode)
{
    if (m_mode == mode)
        return true;
    const std::wstring name = m_fileName;
    CLOSE();
    return _OPEN(MFileName(name.c_str()), mode);
}

void MFile::_ReplaceBuffer(uint32_t size)
{
    m_buffer.reset();
    m_buffer = std::make_unique_for_overwrite<unsigned char[]>(size);
    m_bufferSize = size;
    m_bufferPos = 0;
    m_validCount = 0;
}

bool MFile::SET_BUFFER_SIZE(unsigned int size)
{
    size = std::max(size, 1u);
    if (m_stream == nullptr || !m_buffer) {
        m_bufferSize = size;
        return true;
    }
    const __int64 logical = m_bufferOffset + m_bufferPos;
    switch (_Mode()) {
    case MODE_READ:
        _ReplaceBuffer(size);
        _Load(logical);
        break;
    case MODE_UPDATE:
        _StoreKeep();
        _ReplaceBuffer(size);
        _Load(logical);
        break;
    default:
        _FLUSH_WRITE_BUFFER();
        _ReplaceBuffer(size);
        break;
    }
    return true;
}

void MFile::FLUSH()
{
    if (m_stream == nullptr)
        return;
    if (_Mode() == MODE_UPDATE)
        _StoreKeep();
    else if (_WritesToStream())
        _FLUSH_WRITE_BUFFER();
    if (std::fflush(m_stream) != 0)
        _RECORD_ERRNO(errno);
}

bool MFile::IS_OPEN() const
{
    return m_stream != nullptr;
}

bool MFile::IS_OPEN_READ() const
{
    const unsigned short mode = _Mode();
    return IS_OPEN() && (mode == MODE_READ || mode == MODE_UPDATE);
}

bool MFile::IS_OPEN_WRITE() const
{
    const unsigned short mode = _Mode();
    return IS_OPEN() && (mode == MODE_WRITE || mode == MODE_UPDATE || mode == MODE_APPEND);
}

bool MFile::IS_OPEN_UPDATE() const
{
    return IS_OPEN() && _Mode() == MODE_UPDATE;
}

const wchar_t* MFile::GET_FILENAME() const
{
    return m_fileName.empty() ? nullptr : m_fileName.c_str();
}

uint32_t MFile::GET_RESULT() const
{
    return m_result;
}

void MFile::RESET_RESULT()
{
    m_result = 0;
}

// ---------------------------------------------------------------------------
// MFile: stream helpers
// ---------------------------------------------------------------------------
bool MFile::_StreamSeek(__int64 offset)
{
    if (fseeko(m_stream, static_cast<off_t>(offset), SEEK_SET) != 0) {
        _RECORD_ERRNO(errno);
        return false;
    }
    return true;
}

bool MFile::_StreamLength(__int64& length)
{
    struct stat st {};
    if (m_stream == nullptr || fstat(fileno(m_stream), &st) != 0) {
        _RECORD_ERRNO(m_stream == nullptr ? EBADF : errno);
        return false;
    }
    length = static_cast<__int64>(st.st_size);
    return true;
}

bool MFile::_StreamWrite(const unsigned char* data, size_t bytes)
{
    if (bytes == 0)
        return true;
    if (!_IsTextMode()) {
        if (std::fwrite(data, 1, bytes, m_stream) != bytes) {
            _RECORD_ERRNO(errno);
            return false;
        }
        return true;
    }
    // Text files store each line feed as carriage return + line feed.
    unsigned char out[16384];
    size_t used = 0;
    auto flushOut = [&]() {
        if (used > 0 && std::fwrite(out, 1, used, m_stream) != used) {
            _RECORD_ERRNO(errno);
            return false;
        }
        used = 0;
        return true;
    };
    for (size_t i = 0; i < bytes; ++i) {
        if (used + 2 > sizeof(out) && !flushOut())
            return false;
        if (data[i] == '\n')
            out[used++] = '\r';
        out[used++] = data[i];
    }
    return flushOut();
}

void MFile::_FLUSH_WRITE_BUFFER()
{
    if (m_stream == nullptr || !m_buffer) {
        m_bufferPos = 0;
        m_validCount = 0;
        return;
    }
    if (m_validCount > 0) {
        if (_Mode() == MODE_APPEND || _StreamSeek(m_bufferOffset))
            _StreamWrite(m_buffer.get(), m_validCount);
        const off_t after = ftello(m_stream);
        if (after >= 0)
            m_bufferOffset = after;
    }
    m_validCount = 0;
    m_bufferPos = 0;
    m_dirty = false;
}

void MFile::_StoreKeep()
{
    if (!m_dirty || m_stream == nullptr || !m_buffer)
        return;
    if (m_validCount > 0 && _StreamSeek(m_bufferOffset))
        _StreamWrite(m_buffer.get(), m_validCount);
    m_dirty = false;
}

bool MFile::_Load(__int64 offset)
{
    m_bufferOffset = offset;
    m_bufferPos = 0;
    m_validCount = 0;
    m_dirty = false;
    if (!_StreamSeek(offset))
        return false;
    const size_t got = std::fread(m_buffer.get(), 1, m_bufferSize, m_stream);
    if (got < m_bufferSize && std::ferror(m_stream)) {
        _RECORD_ERRNO(errno);
        std::clearerr(m_stream);
    }
    m_validCount = static_cast<uint32_t>(got);
    return true;
}

// ---------------------------------------------------------------------------
// MFile: raw transfers
// ---------------------------------------------------------------------------
unsigned MFile::_READ(unsigned char* buffer, unsigned count, unsigned size)
{
    const unsigned short mode = _Mode();
    if (m_stream == nullptr || !m_buffer || size == 0 || buffer == nullptr ||
        (mode != MODE_READ && mode != MODE_UPDATE))
        return 0;
    const uint64_t n = static_cast<uint64_t>(count) * size;
    uint64_t done = 0;
    while (done < n) {
        if (m_bufferPos >= m_validCount) {
            if (mode == MODE_UPDATE) {
                // A block shorter than the buffer ends where the file ends.
                if (m_bufferPos < m_bufferSize)
                    break;
                _StoreKeep();
                _Load(m_bufferOffset + m_bufferPos);
            } else {
                // Reading through the (cache-resident) buffer beats reading large
                // requests straight into the caller's memory.
                _Load(m_bufferOffset + m_bufferPos);
            }
            if (m_validCount == 0)
                break;
        }
        const uint64_t take = std::min<uint64_t>(n - done, m_validCount - m_bufferPos);
        std::memcpy(buffer + done, m_buffer.get() + m_bufferPos, take);
        m_bufferPos += static_cast<uint32_t>(take);
        done += take;
    }
    return static_cast<unsigned>(done / size);
}

unsigned MFile::_WRITE(const unsigned char* buffer, unsigned count, unsigned size)
{
    if (m_stream == nullptr || !m_buffer || size == 0 || buffer == nullptr)
        return 0;
    const unsigned short mode = _Mode();
    if (mode == MODE_READ) {
        // The stream cannot store it; keep the read buffer intact.
        _RECORD_ERRNO(EBADF);
        return 0;
    }
    if (!_WritesToStream())
        return 0;
    const uint64_t n = static_cast<uint64_t>(count) * size;
    uint64_t done = 0;
    while (done < n) {
        if (m_bufferPos >= m_bufferSize) {
            if (mode == MODE_UPDATE) {
                // Keep the buffer a mirror of the file, so reads go on after it.
                _StoreKeep();
                _Load(m_bufferOffset + m_bufferPos);
            } else {
                _FLUSH_WRITE_BUFFER();
            }
        }
        const uint64_t remaining = n - done;
        const uint64_t take = std::min<uint64_t>(remaining, m_bufferSize - m_bufferPos);
        std::memcpy(m_buffer.get() + m_bufferPos, buffer + done, take);
        m_bufferPos += static_cast<uint32_t>(take);
        if (m_validCount < m_bufferPos)
            m_validCount = m_bufferPos;
        m_dirty = true;
        done += take;
    }
    return count;
}

// ---------------------------------------------------------------------------
// MFile: positioning
// ---------------------------------------------------------------------------
__int64 MFile::TELL() const
{
    return m_bufferOffset + m_bufferPos;
}

__int64 MFile::SIZE()
{
    __int64 length = -1;
    if (m_stream == nullptr || !_StreamLength(length))
        return -1;
    return length;
}

bool MFile::SEEK(__int64 offset, int32_t origin)
{
    if (m_stream == nullptr || !m_buffer)
        return false;
    const unsigned short mode = _Mode();
    const __int64 logical = m_bufferOffset + m_bufferPos;
    __int64 target = 0;

    // Inside the loaded block nothing needs measuring.
    if ((mode == MODE_READ || mode == MODE_UPDATE) && (origin == 0 || origin == 1)) {
        if (origin == 0)
            target = offset;
        else if (__builtin_add_overflow(logical, offset, &target))
            return false;
        if (target >= 0 && target >= m_bufferOffset && target - m_bufferOffset <= m_validCount) {
            m_bufferPos = static_cast<uint32_t>(target - m_bufferOffset);
            return true;
        }
    }

    __int64 length = 0;
    if (!_StreamLength(length))
        return false;
    const __int64 size = std::max<__int64>(length, m_bufferOffset + m_validCount);
    switch (origin) {
    case 0:
        if (offset < 0 || offset > size)
            return false;
        target = offset;
        break;
    case 1:
        if (__builtin_add_overflow(logical, offset, &target) || target < 0 || target > size)
            return false;
        break;
    case 2:
        if (offset > 0 || offset < -size)
            return false;
        target = size + offset;
        break;
    default: return false;
    }

    const __int64 r = target - m_bufferOffset;
    switch (mode) {
    case MODE_READ:
    case MODE_UPDATE:
        if (r >= 0 && r <= m_validCount) {
            m_bufferPos = static_cast<uint32_t>(r);
            return true;
        }
        _StoreKeep();
        return _Load(target);
    case MODE_APPEND:
        // Every write lands at the end; only the end is a valid position.
        if (target != size)
            return false;
        _FLUSH_WRITE_BUFFER();
        m_bufferOffset = size;
        return true;
    default:
        _FLUSH_WRITE_BUFFER();
        if (!_StreamSeek(target))
            return false;
        m_bufferOffset = target;
        return true;
    }
}

bool MFile::FEOF()
{
    if (m_stream == nullptr)
        return true;
    switch (_Mode()) {
    case MODE_READ: {
        if (m_bufferPos < m_validCount)
            return false;
        if (!_StreamSeek(m_bufferOffset + m_bufferPos))
            return true;
        // A read error ends the data as well, so end-of-data loops stop.
        const bool end = std::fgetc(m_stream) == EOF;
        std::clearerr(m_stream);
        fseeko(m_stream, static_cast<off_t>(m_bufferOffset), SEEK_SET);
        return end;
    }
    case MODE_UPDATE: {
        if (m_bufferPos < m_validCount)
            return false;
        __int64 length = 0;
        if (!_StreamLength(length))
            return true;
        return m_bufferOffset + m_bufferPos >= std::max<__int64>(length, m_bufferOffset + m_validCount);
    }
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// MFile: typed transfers
// ---------------------------------------------------------------------------
namespace {
// Converted transfers go through pieces of this size, so each piece is converted
// while it is still in the cache.
constexpr size_t kSwapChunkBytes = 32768;
} // namespace

template <typename T> unsigned MFile::_ReadTyped(T* values, unsigned count)
{
    auto* bytes = reinterpret_cast<unsigned char*>(values);
    const unsigned d = EffectiveDifference(sizeof(T), _Difference());
    if (d == 0 || values == nullptr)
        return _READ(bytes, count, sizeof(T));
    constexpr unsigned perChunk = kSwapChunkBytes / sizeof(T);
    unsigned done = 0;
    while (done < count) {
        const unsigned want = std::min(count - done, perChunk);
        const unsigned got = _READ(bytes + static_cast<size_t>(done) * sizeof(T), want, sizeof(T));
        SwapArray(values + done, got, sizeof(T), d);
        done += got;
        if (got < want)
            break;
    }
    return done;
}

template <typename T> unsigned MFile::_WriteTyped(const T* values, unsigned count)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(values);
    const unsigned d = EffectiveDifference(sizeof(T), _Difference());
    if (d == 0 || values == nullptr)
        return _WRITE(bytes, count, sizeof(T));
    // Converted copies leave the caller's array untouched (it may be const or shared).
    alignas(64) unsigned char scratch[kSwapChunkBytes];
    constexpr unsigned perChunk = kSwapChunkBytes / sizeof(T);
    unsigned done = 0;
    while (done < count) {
        const unsigned want = std::min(count - done, perChunk);
        SwapCopy(scratch, values + done, want, sizeof(T), d);
        const unsigned put = _WRITE(scratch, want, sizeof(T));
        done += put;
        if (put < want)
            break;
    }
    return done;
}

unsigned MFile::READ(signed char* values, unsigned count) { return _READ(reinterpret_cast<unsigned char*>(values), count, 1); }
unsigned MFile::READ(char* values, unsigned count) { return _READ(reinterpret_cast<unsigned char*>(values), count, 1); }
unsigned MFile::READ(unsigned char* values, unsigned count) { return _READ(values, count, 1); }
unsigned MFile::READ(bool* values, unsigned count)
{
    auto* bytes = reinterpret_cast<unsigned char*>(values);
    const unsigned got = _READ(bytes, count, 1);
    // Only 0 and 1 are bools; any other byte from a file would be undefined.
    for (unsigned i = 0; i < got; ++i)
        bytes[i] = bytes[i] != 0 ? 1 : 0;
    return got;
}
unsigned MFile::READ(int16_t* values, unsigned count) { return _ReadTyped(values, count); }
unsigned MFile::READ(uint16_t* values, unsigned count) { return _ReadTyped(values, count); }
unsigned MFile::READ(int32_t* values, unsigned count) { return _ReadTyped(values, count); }
unsigned MFile::READ(uint32_t* values, unsigned count) { return _ReadTyped(values, count); }
unsigned MFile::READ(float* values, unsigned count) { return _ReadTyped(values, count); }
unsigned MFile::READ(double* values, unsigned count) { return _ReadTyped(values, count); }
unsigned MFile::READ(int64_t* values, unsigned count) { return _ReadTyped(values, count); }
unsigned MFile::READ(uint64_t* values, unsigned count) { return _ReadTyped(values, count); }

unsigned MFile::WRITE(const signed char* values, unsigned count) { return _WRITE(reinterpret_cast<const unsigned char*>(values), count, 1); }
unsigned MFile::WRITE(const char* values, unsigned count) { return _WRITE(reinterpret_cast<const unsigned char*>(values), count, 1); }
unsigned MFile::WRITE(const unsigned char* values, unsigned count) { return _WRITE(values, count, 1); }
unsigned MFile::WRITE(const bool* values, unsigned count) { return _WRITE(reinterpret_cast<const unsigned char*>(values), count, 1); }
unsigned MFile::WRITE(const int16_t* values, unsigned count) { return _WriteTyped(values, count); }
unsigned MFile::WRITE(const uint16_t* values, unsigned count) { return _WriteTyped(values, count); }
unsigned MFile::WRITE(const int32_t* values, unsigned count) { return _WriteTyped(values, count); }
unsigned MFile::WRITE(const uint32_t* values, unsigned count) { return _WriteTyped(values, count); }
unsigned MFile::WRITE(const float* values, unsigned count) { return _WriteTyped(values, count); }
unsigned MFile::WRITE(const double* values, unsigned count) { return _WriteTyped(values, count); }
unsigned MFile::WRITE(const int64_t* values, unsigned count) { return _WriteTyped(values, count); }
unsigned MFile::WRITE(const uint64_t* values, unsigned count) { return _WriteTyped(values, count); }

unsigned MFile::READ(MFilePart* parts, unsigned count)
{
    if (parts == nullptr || count == 0)
        return 0;
    const unsigned recordSize = parts->GET_RECORD_SIZE();
    if (recordSize == 0)
        return 0;
    auto block = std::make_unique_for_overwrite<unsigned char[]>(static_cast<size_t>(recordSize) * count);
    const unsigned got = _READ(block.get(), count, recordSize);
    for (unsigned i = 0; i < got; ++i)
        parts->GET_PART(i)->SWAP_IN(block.get() + static_cast<size_t>(i) * recordSize);
    return got;
}

unsigned MFile::WRITE(MFilePart* parts, unsigned count)
{
    if (parts == nullptr || count == 0)
        return 0;
    const unsigned recordSize = parts->GET_RECORD_SIZE();
    if (recordSize == 0)
        return 0;
    auto block = std::make_unique<unsigned char[]>(static_cast<size_t>(recordSize) * count);
    for (unsigned i = 0; i < count; ++i)
        parts->GET_PART(i)->SWAP_OUT(block.get() + static_cast<size_t>(i) * recordSize);
    return _WRITE(block.get(), count, recordSize);
}

unsigned MFile::READ_AS_BYTE_ARRAY(uint32_t* value, uint32_t n)
{
    if (value == nullptr || n == 0 || n > 4)
        return 0;
    *value = 0;
    const unsigned got = _READ(reinterpret_cast<unsigned char*>(value), n, 1);
    SWAP(value, 1);
    return got;
}

unsigned MFile::WRITE_AS_BYTE_ARRAY(uint32_t* value, uint32_t n)
{
    if (value == nullptr || n == 0 || n > 4)
        return 0;
    uint32_t word = *value;
    SWAP(&word, 1);
    return _WRITE(reinterpret_cast<const unsigned char*>(&word), n, 1);
}

// ---------------------------------------------------------------------------
// MFile: copying
// ---------------------------------------------------------------------------
bool MFile::COPY(MFile& source)
{
    auto block = std::make_unique_for_overwrite<unsigned char[]>(COPY_BLOCK_SIZE);
    for (;;) {
        const unsigned got = source._READ(block.get(), COPY_BLOCK_SIZE, 1);
        if (got > 0 && _WRITE(block.get(), got, 1) < got)
            return false;
        if (got < COPY_BLOCK_SIZE)
            return true;
    }
}

__int64 MFile::COPY(MFile& source, __int64 bytes)
{
    if (bytes <= 0)
        return 0;
    const unsigned blockSize = static_cast<unsigned>(std::min<__int64>(bytes, m_bufferSize));
    auto block = std::make_unique_for_overwrite<unsigned char[]>(blockSize);
    __int64 remaining = bytes;
    while (remaining > 0) {
        const unsigned want = static_cast<unsigned>(std::min<__int64>(remaining, blockSize));
        const unsigned got = source._READ(block.get(), want, 1);
        if (got > 0 && _WRITE(block.get(), got, 1) < got)
            return -1;
        remaining -= got;
        if (got < want)
            break;
    }
    return bytes - remaining;
}
