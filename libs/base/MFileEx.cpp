#include "base/MFileEx.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/FileHandle.h"

#include <atomic>

namespace {
std::atomic<IHvnFileAccess*> g_reporter{nullptr};
} // namespace

const char* MFileEx::mp_end_chars = "\n";
const wchar_t* MFileEx::mp_end_wchars = L"\n";

MFileEx::MFileEx() : MFileEx(DEFAULT_BUFFER_SIZE) {}

void MFileEx::SetFileAccessReporter(IHvnFileAccess* reporter)
{
    g_reporter = reporter;
}

MFileEx::MFileEx(unsigned int bufferSize)
    : m_buffer(new unsigned char[std::max(bufferSize, 1u)]), m_bufferSize(std::max(bufferSize, 1u))
{
}

MFileEx::~MFileEx()
{
    if (IS_OPEN())
        CLOSE();
    delete[] m_buffer;
}

void MFileEx::_ClearState()
{
    m_handle = nullptr;
    m_name.clear();
    m_position = 0;
    m_mode = 0;
    m_state = 0;
    m_result = 0;
    m_controlled = false;
    m_cursor = 0;
    m_fill = 0;
}

DWORD MFileEx::MapResultCode(DWORD systemError)
{
    switch (systemError) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND: return 2;
    case ERROR_TOO_MANY_OPEN_FILES: return 4;
    case ERROR_ACCESS_DENIED: return 5;
    case ERROR_INVALID_HANDLE: return 6;
    case ERROR_NOT_ENOUGH_MEMORY: return 8;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return 29;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return 31;
    case ERROR_SHARING_VIOLATION: return 32;
    case 33: return 33;
    default: return 0xFFFFFFFFu;
    }
}

void MFileEx::UpdateResultCode()
{
    m_result = MapResultCode(GetLastError());
}

bool MFileEx::_OPEN(const MFileName& name, int mode)
{
    if (IS_OPEN())
        CLOSE();
    _ClearState();
    if (name.IS_EMPTY())
        return false;
    if (IHvnFileAccess* reporter = g_reporter.load()) {
        const bool reading = (mode & MODE_READ) != 0;
        const bool allowed = reporter->UsesApproval() ? reporter->ApproveOpen(name, reading)
                                                      : reporter->ReportOpen(name, reading) == 0;
        if (!allowed)
            return false;
    }
    DWORD access = 0, disposition = 0, state = 0;
    switch (mode & ~MODE_ASCII) {
    case MODE_READ: access = FILE_READ_DATA; disposition = OPEN_EXISTING; state = STATE_READING; break;
    case MODE_WRITE: access = FILE_WRITE_DATA; disposition = CREATE_ALWAYS; state = STATE_WRITING; break;
    case MODE_APPEND: access = FILE_APPEND_DATA; disposition = OPEN_ALWAYS; state = STATE_WRITING; break;
    case MODE_UPDATE: access = FILE_READ_DATA | FILE_WRITE_DATA; disposition = OPEN_ALWAYS; break;
    default: return false;
    }
    const std::wstring path = name.GET();
    HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        UpdateResultCode();
        return false;
    }
    m_handle = handle;
    m_name = path;
    m_mode = mode;
    m_state = state;
    if ((mode & ~MODE_ASCII) == MODE_APPEND) {
        LONGLONG end = 0;
        if (!SetFilePointerEx(m_handle, 0, &end, FILE_END)) {
            UpdateResultCode();
            CloseHandle(m_handle);
            const DWORD result = m_result;
            _ClearState();
            m_result = result;
            return false;
        }
        m_position = static_cast<uint64_t>(end);
    }
    FetchMemoryBuffer();
    return true;
}

void MFileEx::CLOSE()
{
    if (!IS_OPEN())
        return;
    IHvnFileAccess* reporter = g_reporter.load();
    if (reporter && m_result == 29 && (m_mode & MODE_WRITE))
        reporter->ReportWriteFault(MFileName(m_name.c_str()), 0);
    bool ok = FlushMemoryBuffer();
    ok = FlushFileBuffers(m_handle) && ok;
    if (!ok)
        UpdateResultCode();
    ok = CloseHandle(m_handle) && ok;
    const DWORD result = ok ? 0 : (m_result ? m_result : MapResultCode(GetLastError()));
    _ClearState();
    // A failed last write or close stays visible after the close.
    m_result = result;
}

BOOL MFileEx::_ReadFile32(void* buffer, DWORD count, DWORD* done)
{
    const BOOL ok = ReadFile(m_handle, buffer, count, done, nullptr);
    if (ok)
        m_result = 0;
    else
        UpdateResultCode();
    return ok;
}

BOOL MFileEx::_WriteFile32(const void* buffer, DWORD count, DWORD* done)
{
    const BOOL ok = WriteFile(m_handle, buffer, count, done, nullptr);
    if (ok)
        m_result = 0;
    else
        UpdateResultCode();
    return ok;
}

BOOL MFileEx::_ReadFile64(void* buffer, uint64_t count, uint64_t* done)
{
    auto* p = static_cast<unsigned char*>(buffer);
    uint64_t total = 0;
    if (done)
        *done = 0;
    while (count >> 32) {
        DWORD n = 0;
        if (!ReadFile(m_handle, p + total, 0xFFFFFFFFu, &n, nullptr)) {
            UpdateResultCode();
            if (done)
                *done = total + n;
            return FALSE;
        }
        total += n;
        count -= 0xFFFFFFFFu;
        if (n < 0xFFFFFFFFu)
            count = 0; // end of file: nothing more to read
    }
    DWORD n = 0;
    const BOOL ok = count ? _ReadFile32(p + total, static_cast<DWORD>(count), &n) : TRUE;
    if (ok && !count)
        m_result = 0;
    total += n;
    if (done)
        *done = total;
    return ok;
}

BOOL MFileEx::_WriteFile64(const void* buffer, uint64_t count, uint64_t* done)
{
    const auto* p = static_cast<const unsigned char*>(buffer);
    uint64_t total = 0;
    if (done)
        *done = 0;
    while (count >> 32) {
        DWORD n = 0;
        if (!WriteFile(m_handle, p + total, 0xFFFFFFFFu, &n, nullptr)) {
            UpdateResultCode();
            if (done)
                *done = total + n;
            return FALSE;
        }
        total += n;
        count -= 0xFFFFFFFFu;
    }
    DWORD n = 0;
    const BOOL ok = count ? _WriteFile32(p + total, static_cast<DWORD>(count), &n) : TRUE;
    if (ok && !count)
        m_result = 0;
    total += n;
    if (done)
        *done = total;
    return ok;
}

bool MFileEx::FlushMemoryBuffer()
{
    if (!IS_OPEN())
        return false;
    if (m_state & STATE_READING) {
        m_cursor = 0;
        m_fill = 0;
        if (!SetFilePointerEx(m_handle, static_cast<LONGLONG>(m_position), nullptr, FILE_BEGIN)) {
            UpdateResultCode();
            return false;
        }
        return true;
    }
    if ((m_state & STATE_WRITING) && m_cursor > 0) {
        DWORD done = 0;
        const BOOL ok = _WriteFile32(m_buffer, m_cursor, &done);
        m_cursor = 0;
        return ok && done > 0;
    }
    return true;
}

bool MFileEx::FetchMemoryBuffer()
{
    if (!IS_OPEN() || !(m_state & STATE_READING))
        return true;
    DWORD done = 0;
    const BOOL ok = _ReadFile32(m_buffer, m_bufferSize, &done);
    m_fill = done;
    m_cursor = 0;
    return ok;
}

void MFileEx::_SwitchToRead()
{
    if (m_state & STATE_READING)
        return;
    FlushMemoryBuffer();
    m_state = (m_state | STATE_READING) & ~static_cast<DWORD>(STATE_WRITING);
    FetchMemoryBuffer();
}

void MFileEx::_SwitchToWrite()
{
    if (m_state & STATE_WRITING)
        return;
    FlushMemoryBuffer();
    m_state = (m_state | STATE_WRITING) & ~static_cast<DWORD>(STATE_READING);
}

uint32_t MFileEx::ReadBuffer(void* dst, uint32_t count, bool* okOut)
{
    auto* out = static_cast<unsigned char*>(dst);
    bool ok = true;
    uint32_t delivered = 0;
    const uint32_t available = m_fill - m_cursor;
    if (count < available) {
        std::memcpy(out, m_buffer + m_cursor, count);
        m_cursor += count;
        delivered = count;
    } else if (static_cast<uint64_t>(count) < static_cast<uint64_t>(available) + m_bufferSize) {
        std::memcpy(out, m_buffer + m_cursor, available);
        delivered = available;
        ok = FetchMemoryBuffer();
        const uint32_t more = std::min(count - available, m_fill);
        std::memcpy(out + available, m_buffer, more);
        m_cursor = more;
        delivered += more;
    } else {
        std::memcpy(out, m_buffer + m_cursor, available);
        delivered = available;
        m_cursor = m_fill = 0;
        DWORD done = 0;
        ok = _ReadFile32(out + available, count - available, &done);
        delivered += done;
        ok = FetchMemoryBuffer() && ok;
    }
    m_position += delivered;
    if (okOut)
        *okOut = ok;
    return delivered;
}

bool MFileEx::_ReadByte(unsigned char& byte)
{
    if (m_cursor >= m_fill) {
        FetchMemoryBuffer();
        if (m_fill == 0)
            return false;
    }
    byte = m_buffer[m_cursor++];
    return true;
}

uint32_t MFileEx::ReadAscii(void* dst, uint32_t count, bool* okOut, uint32_t* deliveredOut)
{
    auto* out = static_cast<unsigned char*>(dst);
    const bool wide = (m_state & STATE_WIDE) != 0;
    const unsigned width = wide ? 2 : 1;
    const unsigned difference = _Difference();
    uint32_t consumed = 0, delivered = 0;
    unsigned char unit[2];
    auto readUnit = [&](unsigned char* u) {
        for (unsigned i = 0; i < width; ++i)
            if (!_ReadByte(u[i])) {
                consumed += i;
                return false;
            }
        consumed += width;
        return true;
    };
    auto isCR = [&](const unsigned char* u) {
        if (!wide)
            return u[0] == 13;
        char16_t c;
        std::memcpy(&c, u, 2);
        MSwap::SwapArray(&c, 1, 2, difference);
        return c == 13;
    };
    while (delivered + width <= count) {
        if (!readUnit(unit))
            break;
        if (isCR(unit) && !readUnit(unit))
            break; // a carriage return at the very end delivers nothing
        std::memcpy(out + delivered, unit, width);
        delivered += width;
    }
    m_position += consumed;
    if (okOut)
        *okOut = m_result == 0;
    if (deliveredOut)
        *deliveredOut = delivered;
    return consumed;
}

uint32_t MFileEx::WriteBuffer(const void* src, uint32_t count, bool* okOut)
{
    const auto* in = static_cast<const unsigned char*>(src);
    bool ok = true;
    uint32_t written = count;
    if (count < m_bufferSize - m_cursor) {
        std::memcpy(m_buffer + m_cursor, in, count);
        m_cursor += count;
    } else if (count < m_bufferSize) {
        ok = FlushMemoryBuffer();
        std::memcpy(m_buffer, in, count);
        m_cursor = count;
    } else {
        ok = FlushMemoryBuffer();
        DWORD done = 0;
        ok = _WriteFile32(in, count, &done) && ok;
        written = done;
    }
    m_position += written;
    if (okOut)
        *okOut = ok;
    return written;
}

uint32_t MFileEx::WriteAscii(const void* src, uint32_t count, bool* okOut)
{
    const auto* in = static_cast<const unsigned char*>(src);
    const bool wide = (m_state & STATE_WIDE) != 0;
    const unsigned width = wide ? 2 : 1;
    const unsigned difference = _Difference();
    bool ok = true;
    uint32_t written = 0;
    unsigned char cr[2] = {13, 0};
    if (wide) {
        char16_t c = 13;
        MSwap::SwapArray(&c, 1, 2, difference);
        std::memcpy(cr, &c, 2);
    }
    uint32_t runStart = 0;
    for (uint32_t i = 0; i + width <= count; i += width) {
        bool isLF;
        if (wide) {
            char16_t c;
            std::memcpy(&c, in + i, 2);
            MSwap::SwapArray(&c, 1, 2, difference);
            isLF = c == 10;
        } else {
            isLF = in[i] == 10;
        }
        if (!isLF)
            continue;
        bool part = true;
        written += WriteBuffer(in + runStart, i - runStart, &part);
        ok = ok && part;
        written += WriteBuffer(cr, width, &part);
        ok = ok && part;
        runStart = i;
    }
    bool part = true;
    written += WriteBuffer(in + runStart, count - runStart, &part);
    ok = ok && part;
    if (okOut)
        *okOut = ok;
    return written;
}

uint32_t MFileEx::_Read(void* dst, uint32_t count)
{
    _SwitchToRead();
    return (m_mode & MODE_ASCII) ? ReadAscii(dst, count) : ReadBuffer(dst, count);
}

uint32_t MFileEx::_Write(const void* src, uint32_t count)
{
    _SwitchToWrite();
    return (m_mode & MODE_ASCII) ? WriteAscii(src, count) : WriteBuffer(src, count);
}

unsigned int MFileEx::_ReadTyped(void* values, unsigned int count, unsigned int width)
{
    if (!IS_OPEN() || !values || count == 0)
        return 0;
    const uint64_t bytes64 = static_cast<uint64_t>(count) * width;
    if (bytes64 > 0xFFFFFFFFu)
        return 0;
    const uint32_t got = _Read(values, static_cast<uint32_t>(bytes64));
    const unsigned int elements = std::min<uint32_t>(got / width, count);
    MSwap::SwapArray(values, elements, width, _Difference());
    return elements;
}

unsigned int MFileEx::_WriteTyped(const void* values, unsigned int count, unsigned int width)
{
    if (!IS_OPEN() || !values || count == 0)
        return 0;
    const uint64_t bytes64 = static_cast<uint64_t>(count) * width;
    if (bytes64 > 0xFFFFFFFFu)
        return 0;
    const unsigned difference = MSwap::EffectiveDifference(width, _Difference());
    uint32_t put;
    if (difference == 0) {
        put = _Write(values, static_cast<uint32_t>(bytes64));
    } else {
        // Converted into a copy: the caller's array stays as it was.
        std::vector<unsigned char> converted(static_cast<size_t>(bytes64));
        MSwap::SwapCopy(converted.data(), values, count, width, difference);
        put = _Write(converted.data(), static_cast<uint32_t>(bytes64));
    }
    return put / width;
}

unsigned int MFileEx::WRITE(MFilePartEx* parts, unsigned int count)
{
    if (!IS_OPEN() || !parts || count == 0)
        return 0;
    const unsigned int size = parts->GET_RECORD_SIZE();
    const uint64_t total = static_cast<uint64_t>(size) * count;
    if (size == 0 || total > 0xFFFFFFFFu)
        return 0;
    unsigned char* block = new (std::nothrow) unsigned char[static_cast<size_t>(total)];
    if (!block)
        return 0;
    std::memset(block, 0, static_cast<size_t>(total));
    for (unsigned int i = 0; i < count; ++i)
        parts->GET_PART(i)->SWAP_OUT(block + static_cast<size_t>(i) * size);
    const uint32_t put = _Write(block, static_cast<uint32_t>(total));
    delete[] block;
    return put / size;
}

unsigned int MFileEx::READ(MFilePartEx* parts, unsigned int count)
{
    if (!IS_OPEN() || !parts || count == 0)
        return 0;
    const unsigned int size = parts->GET_RECORD_SIZE();
    const uint64_t total = static_cast<uint64_t>(size) * count;
    if (size == 0 || total > 0xFFFFFFFFu)
        return 0;
    unsigned char* block = new (std::nothrow) unsigned char[static_cast<size_t>(total)];
    if (!block)
        return 0;
    const uint32_t got = _Read(block, static_cast<uint32_t>(total));
    const unsigned int records = std::min<uint32_t>(got / size, count);
    for (unsigned int i = 0; i < records; ++i)
        parts->GET_PART(i)->SWAP_IN(block + static_cast<size_t>(i) * size);
    delete[] block;
    return records;
}

bool MFileEx::REWIND()
{
    if (!IS_OPEN())
        return false;
    FlushMemoryBuffer();
    LONGLONG size = 0;
    if (!GetFileSizeEx(m_handle, &size) || size < 0) {
        UpdateResultCode();
        return false;
    }
    if (!SetFilePointerEx(m_handle, 0, nullptr, FILE_BEGIN)) {
        UpdateResultCode();
        return false;
    }
    m_position = 0;
    m_cursor = 0;
    m_fill = 0;
    FetchMemoryBuffer();
    return true;
}

bool MFileEx::SEEK(__int64 offset, int origin)
{
    if (!IS_OPEN())
        return false;
    FlushMemoryBuffer();
    LONGLONG size = 0;
    if (!GetFileSizeEx(m_handle, &size)) {
        UpdateResultCode();
        return false;
    }
    __int64 target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<__int64>(m_position) + offset; break;
    case 2:
        if (offset > 0)
            return false;
        target = size + offset;
        break;
    default: return false;
    }
    if (target < 0 || target > size)
        return false;
    if (!SetFilePointerEx(m_handle, target, nullptr, FILE_BEGIN)) {
        UpdateResultCode();
        return false;
    }
    m_position = static_cast<uint64_t>(target);
    m_cursor = 0;
    m_fill = 0;
    FetchMemoryBuffer();
    return true;
}

uint64_t MFileEx::SIZE()
{
    if (!IS_OPEN())
        return 0;
    if (m_state & STATE_WRITING)
        FlushMemoryBuffer();
    LONGLONG size = 0;
    if (!GetFileSizeEx(m_handle, &size)) {
        UpdateResultCode();
        return 0;
    }
    return static_cast<uint64_t>(size);
}

bool MFileEx::FLUSH(bool toDisk)
{
    if (!IS_OPEN())
        return false;
    bool ok = FlushMemoryBuffer();
    if (m_state & STATE_READING)
        ok = FetchMemoryBuffer() && ok;
    if (toDisk && !FlushFileBuffers(m_handle)) {
        UpdateResultCode();
        ok = false;
    }
    return ok;
}

unsigned int MFileEx::WRITE_STRING(const char* text)
{
    if (!IS_OPEN() || !text)
        return 0;
    return _Write(text, static_cast<uint32_t>(std::strlen(text)));
}

unsigned int MFileEx::WRITE_STRING(const wchar_t* text)
{
    if (!IS_OPEN() || !text)
        return 0;
    const std::u16string units = hvn::win::WideToUtf16(std::wstring_view(text));
    m_state |= STATE_WIDE;
    const uint32_t put = _Write(units.data(), static_cast<uint32_t>(units.size() * 2));
    m_state &= ~static_cast<DWORD>(STATE_WIDE);
    return put / 2;
}

template <typename Char, typename Sink>
unsigned int MFileEx::_ReadUntil(const Char* stops, unsigned int max, Sink&& sink)
{
    if (!IS_OPEN())
        return 0;
    _SwitchToRead();
    constexpr unsigned width = sizeof(Char) == 1 ? 1 : 2;
    if (width == 2)
        m_state |= STATE_WIDE;
    const unsigned difference = _Difference();
    // One unit in machine order; false at the end of the file.
    auto next = [&](uint32_t& out) {
        unsigned char unit[2] = {0, 0};
        if (m_mode & MODE_ASCII) {
            uint32_t delivered = 0;
            ReadAscii(unit, width, nullptr, &delivered);
            if (delivered < width)
                return false;
        } else if (ReadBuffer(unit, width) < width) {
            return false;
        }
        if constexpr (width == 1) {
            out = unit[0];
        } else {
            char16_t u;
            std::memcpy(&u, unit, 2);
            MSwap::SwapArray(&u, 1, 2, difference);
            out = u;
        }
        return true;
    };
    bool havePending = false;
    uint32_t pending = 0;
    uint64_t pendingStart = 0;
    unsigned int stored = 0;
    for (;;) {
        uint32_t u;
        if (havePending) {
            u = pending;
            havePending = false;
        } else if (!next(u)) {
            break;
        }
        Char c = static_cast<Char>(u);
        if (width == 2 && u >= 0xD800 && u < 0xDC00) {
            // A surrogate pair is one character in memory.
            const uint64_t before = m_position;
            uint32_t low;
            if (next(low)) {
                if (low >= 0xDC00 && low < 0xE000) {
                    c = static_cast<Char>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                } else {
                    havePending = true;
                    pending = low;
                    pendingStart = before;
                }
            }
        }
        if (c == 0)
            break;
        bool isStop = false;
        for (const Char* s = stops; s && *s; ++s)
            if (*s == c) {
                isStop = true;
                break;
            }
        if (isStop || stored >= max)
            break;
        sink(c);
        if (++stored >= max)
            break;
    }
    // A unit read ahead and not used goes back to the file.
    if (havePending)
        SEEK(static_cast<__int64>(pendingStart), 0);
    m_state &= ~static_cast<DWORD>(STATE_WIDE);
    return stored;
}

unsigned int MFileEx::READ_STRING_UNTIL(char* buffer, const char* stops, unsigned int max)
{
    if (!buffer)
        return 0;
    unsigned int n = 0;
    const unsigned int stored = _ReadUntil<char>(stops, max, [&](char c) { buffer[n++] = c; });
    buffer[stored] = 0;
    return stored;
}

unsigned int MFileEx::READ_STRING_UNTIL(wchar_t* buffer, const wchar_t* stops, unsigned int max)
{
    if (!buffer)
        return 0;
    unsigned int n = 0;
    const unsigned int stored = _ReadUntil<wchar_t>(stops, max, [&](wchar_t c) { buffer[n++] = c; });
    buffer[stored] = 0;
    return stored;
}

unsigned int MFileEx::READ_STRING_UNTIL(std::string& text, const char* stops, unsigned int max)
{
    text.clear();
    return _ReadUntil<char>(stops, max, [&](char c) { text.push_back(c); });
}

unsigned int MFileEx::READ_STRING_UNTIL(std::wstring& text, const wchar_t* stops, unsigned int max)
{
    text.clear();
    return _ReadUntil<wchar_t>(stops, max, [&](wchar_t c) { text.push_back(c); });
}
