// Strings, lines, searching and formatted output through MFile.
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>

#include "common/files/MFile.h"
#include "common/files/StringRecord.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"

namespace {

constexpr uint32_t kMaxRecordBytes = 0xFFFF;

// Stop bytes as a set; 0 always stops.
struct StopSet
{
    explicit StopSet(const char* stops)
    {
        bits[0] = 1;
        if (stops != nullptr)
            for (const unsigned char* p = reinterpret_cast<const unsigned char*>(stops); *p != 0; ++p)
                bits[*p >> 6] |= uint64_t{1} << (*p & 63);
    }
    bool Has(unsigned char c) const { return ((bits[c >> 6] >> (c & 63)) & 1) != 0; }
    uint64_t bits[4] = {};
};

struct CharSink
{
    char* buffer;
    void Put(unsigned i, unsigned char c) { buffer[i] = static_cast<char>(c); }
    void Finish(unsigned n) { buffer[n] = 0; }
    void Fail() { buffer[0] = 0; }
};

struct StringSink
{
    std::string& text;
    void Put(unsigned, unsigned char c) { text.push_back(static_cast<char>(c)); }
    void Finish(unsigned) {}
    void Fail() { text.clear(); }
};

inline unsigned char AsciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

inline bool IsLineEnd(unsigned char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

// ---------------------------------------------------------------------------
// Byte strings
// ---------------------------------------------------------------------------
unsigned MFile::WRITE_STRING(const char* text)
{
    if (text == nullptr)
        return 0;
    const size_t length = std::strlen(text);
    if (length > UINT_MAX)
        return 0;
    return _WRITE(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned>(length), 1);
}

unsigned MFile::WRITE_STRING(const std::string& text)
{
    if (text.size() > UINT_MAX)
        return 0;
    return _WRITE(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()), 1);
}

unsigned MFile::WRITE_STRING_COMPLETED(const char* text, const char* ending)
{
    const unsigned written = WRITE_STRING(text);
    if (_IsTextMode())
        WRITE_STRING(ending);
    return written;
}

unsigned MFile::WRITE_STRING_DATA(const std::string& text)
{
    // The length field holds 16 bits; a longer string would be stored corrupt.
    if (text.size() > kMaxRecordBytes)
        return 0;
    const uint16_t length = static_cast<uint16_t>(text.size());
    if (WRITE(&length, 1) != 1)
        return 0;
    return _WRITE(reinterpret_cast<const unsigned char*>(text.data()), length, 1);
}

unsigned MFile::READ_STRING_DATA(std::string& text)
{
    text.clear();
    uint16_t length = 0;
    if (READ(&length, 1) != 1)
        return 0;
    text.resize(length);
    const unsigned got = _READ(reinterpret_cast<unsigned char*>(text.data()), length, 1);
    text.resize(got);
    return got;
}

// ---------------------------------------------------------------------------
// Tokens and lines
// ---------------------------------------------------------------------------
template <typename Sink> unsigned MFile::_ReadUntil(Sink& sink, const char* stops, unsigned max)
{
    const StopSet stopSet(stops);
    const __int64 start = TELL();
    unsigned stored = 0;
    for (;;) {
        unsigned char c = 0;
        if (_READ(&c, 1, 1) != 1) {
            sink.Fail();
            SEEK(start, 0);
            return 0xFFFFFFFFu;
        }
        if (stopSet.Has(c))
            break;
        if (stored >= max)
            break; // consumed and dropped
        sink.Put(stored, c);
        ++stored;
    }
    sink.Finish(stored);
    return stored;
}

unsigned MFile::READ_STRING_UNTIL(char* buffer, const char* stops, unsigned max)
{
    if (buffer == nullptr)
        return 0xFFFFFFFFu;
    CharSink sink{buffer};
    return _ReadUntil(sink, stops, max);
}

unsigned MFile::READ_STRING_UNTIL(char* buffer, char* stops, unsigned max)
{
    return READ_STRING_UNTIL(buffer, static_cast<const char*>(stops), max);
}

unsigned MFile::READ_STRING_UNTIL(std::string& text, const char* stops, unsigned max)
{
    text.clear();
    StringSink sink{text};
    return _ReadUntil(sink, stops, max);
}

char* MFile::FGETS(char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return buffer;
    int stored = 0;
    while (stored < size - 1) {
        unsigned char c = 0;
        if (_READ(&c, 1, 1) != 1 || c >= 0x80)
            break;
        buffer[stored++] = static_cast<char>(c);
    }
    buffer[stored] = 0;
    return buffer + stored;
}

char* MFile::FGETS_STOP_ENDL(char* buffer, const int& size, const bool& dropEnding)
{
    if (buffer == nullptr || size <= 0)
        return buffer;
    int stored = 0;
    bool lineEnd = false;
    while (stored < size - 1) {
        unsigned char c = 0;
        if (_READ(&c, 1, 1) != 1)
            break;
        if (IsLineEnd(c)) {
            lineEnd = true;
            // A pair of line-end bytes counts as one line end.
            const __int64 after = TELL();
            unsigned char next = 0;
            if (_READ(&next, 1, 1) == 1 && !IsLineEnd(next))
                SEEK(after, 0);
            break;
        }
        buffer[stored++] = static_cast<char>(c);
    }
    buffer[stored] = 0;
    if (lineEnd && !dropEnding) {
        buffer[stored] = '\n';
        buffer[stored + 1] = 0;
    }
    return buffer + stored;
}

bool MFile::SEARCH_STRING(const char* pattern, __int64 maxBytes, bool caseSensitive)
{
    if (pattern == nullptr)
        return false;
    const size_t length = std::strlen(pattern);
    if (length == 0)
        return true;
    if (maxBytes < -1 || length > static_cast<size_t>(LLONG_MAX))
        return false;
    const __int64 limit = maxBytes == -1 ? LLONG_MAX : maxBytes;
    const __int64 budget = limit - static_cast<__int64>(length);
    if (budget <= 0)
        return false;
    const auto* want = reinterpret_cast<const unsigned char*>(pattern);
    size_t matched = 0;
    for (__int64 i = 0; i < budget; ++i) {
        unsigned char c = 0;
        if (_READ(&c, 1, 1) != 1)
            return false;
        const bool same = caseSensitive ? c == want[matched] : AsciiLower(c) == AsciiLower(want[matched]);
        if (same) {
            if (++matched == length)
                return true;
        } else {
            matched = 0;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Formatted output
// ---------------------------------------------------------------------------
bool MFile::FPRINTF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool ok = VFPRINTF(format, args);
    va_end(args);
    return ok;
}

bool MFile::VFPRINTF(const char* format, va_list args)
{
    // Disk files only: a memory file has no stream.
    if (m_stream == nullptr || !m_buffer)
        return false;
    const unsigned short mode = _Mode();
    if (!_WritesToStream()) {
        _RECORD_ERRNO(EBADF);
        return false;
    }
    if (format == nullptr) {
        _RECORD_ERRNO(EINVAL);
        return false;
    }
    if (mode == MODE_UPDATE) {
        const __int64 logical = TELL();
        _StoreKeep();
        if (!_StreamSeek(logical))
            return false;
    } else {
        _FLUSH_WRITE_BUFFER();
        if (mode != MODE_APPEND && !_StreamSeek(m_bufferOffset))
            return false;
    }

    va_list copy;
    va_copy(copy, args);
    const std::optional<std::string> text = hvn::win::TryVFormatA(format, copy);
    va_end(copy);
    bool ok = false;
    if (!text)
        _RECORD_ERRNO(EINVAL);
    else if (!text->empty())
        ok = _StreamWrite(reinterpret_cast<const unsigned char*>(text->data()), text->size());

    const off_t after = ftello(m_stream);
    const __int64 at = after >= 0 ? after : m_bufferOffset;
    if (mode == MODE_UPDATE) {
        _Load(at);
    } else {
        m_bufferOffset = at;
        m_bufferPos = 0;
        m_validCount = 0;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// String records
// ---------------------------------------------------------------------------
namespace hvn::detail {

bool WriteUtf8Record(MFile& file, std::string_view utf8)
{
    if (utf8.size() > kMaxRecordBytes)
        return false;
    const uint16_t count = static_cast<uint16_t>(utf8.size());
    if (file.WRITE(&count, 1) != 1)
        return false;
    return file._WRITE(reinterpret_cast<const unsigned char*>(utf8.data()), count, 1) == count;
}

bool ReadUtf8Record(MFile& file, std::string& utf8)
{
    uint16_t count = 0;
    if (file.READ(&count, 1) != 1)
        return false;
    // The count is at most 65535, so this never allocates more than that.
    std::string bytes(count, '\0');
    if (count > 0 && file._READ(reinterpret_cast<unsigned char*>(bytes.data()), count, 1) != count)
        return false;
    utf8.swap(bytes);
    return true;
}

} // namespace hvn::detail

bool _WriteStringToMFile(const std::wstring& text, MFile* file)
{
    if (file == nullptr)
        return false;
    return hvn::detail::WriteUtf8Record(*file, hvn::win::WideToUtf8(text));
}

bool _ReadStringFromMFile(std::wstring& text, MFile* file)
{
    std::string utf8;
    if (file == nullptr || !hvn::detail::ReadUtf8Record(*file, utf8)) {
        text.clear();
        return false;
    }
    text = hvn::win::Utf8ToWide(utf8);
    return true;
}
