/*
 * Reads and writes a Windows file through one memory buffer that serves a single direction at a
 * time, with optional text translation and byte-order conversion on top. m_state tells whether the
 * buffer holds read-ahead or unwritten bytes, and _SwitchToRead and _SwitchToWrite empty it before
 * the direction changes. m_position is the place the caller sees, while the system's file pointer
 * runs ahead of it when reading and lags behind it when writing. Typed, string and record calls
 * end in ReadBuffer or WriteBuffer, or pass through ReadAscii or WriteAscii when MODE_ASCII is
 * set.
 */
#include "base/files/MFileEx.h"

#include <algorithm>
#include <cwctype>
#include <type_traits>
#include <cstring>
#include <new>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/Format.h"

#include <atomic>

namespace {
// One reporter is shared by all MFileEx objects and consulted in _OPEN and CLOSE. It is not owned
// here, so it must stay alive as long as it is set. Both methods load it once into a local, so
// another thread clearing it cannot turn the pointer null between the test and the call.
std::atomic<IHvnFileAccess*> g_reporter{nullptr};
} // namespace

const char* MFileEx::mp_end_chars = "\n";
const wchar_t* MFileEx::mp_end_wchars = L"\n";

MFileEx::MFileEx() : MFileEx(DEFAULT_BUFFER_SIZE) {}

void MFileEx::SetFileAccessReporter(IHvnFileAccess* reporter)
{
    g_reporter = reporter;
}

// A requested size of 0 becomes 1, because a buffer without room could never be refilled and
// _ReadByte would take that for the end of the file.
MFileEx::MFileEx(unsigned int bufferSize)
    : m_buffer(new unsigned char[std::max(bufferSize, 1u)]), m_bufferSize(std::max(bufferSize, 1u))
{
}

MFileEx::~MFileEx()
{
    // Closing comes before the buffer is freed, since CLOSE may still write pending bytes out of
    // it.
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

// An error outside the table becomes 0xFFFFFFFF, so a failure stays distinguishable from 0 even
// when its cause has no entry. CLOSE depends on 29, the value both disk-full errors share.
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
        // The two kinds of reporter answer in opposite senses: ApproveOpen returns true to allow
        // the open, while ReportOpen returns 0 to allow it. A refusal leaves the object closed
        // with m_result at 0.
        const bool allowed = reporter->UsesApproval() ? reporter->ApproveOpen(name, reading)
                                                      : reporter->ReportOpen(name, reading) == 0;
        if (!allowed)
            return false;
    }
    DWORD access = 0, disposition = 0, state = 0;
    // MODE_ASCII is masked out because it affects only how bytes are translated later, not how the
    // file is opened. MODE_UPDATE leaves the state at 0, neither reading nor writing, and the
    // first _Read or _Write picks the direction. MODE_WRITE uses CREATE_ALWAYS and so empties an
    // existing file.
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
            // The error is fetched before CloseHandle can replace it, and then kept in a local
            // because _ClearState zeroes m_result.
            UpdateResultCode();
            CloseHandle(m_handle);
            const DWORD result = m_result;
            _ClearState();
            m_result = result;
            return false;
        }
        // Appending starts at the end of the file, so m_position has to start there too; SEEK from
        // the current place counts from it.
        m_position = static_cast<uint64_t>(end);
    }
    // Fills the buffer only in MODE_READ, as the other modes have no STATE_READING yet. The open
    // still counts as successful if this first read fails, and the error is left in m_result.
    FetchMemoryBuffer();
    return true;
}

void MFileEx::CLOSE()
{
    if (!IS_OPEN())
        return;
    IHvnFileAccess* reporter = g_reporter.load();
    // Has to come before _ClearState, which wipes the name, mode and result used here.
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

// Goes straight to the handle without touching the buffer or m_position, so a caller mixing it
// with the buffered calls must bring those into line itself.
BOOL MFileEx::_ReadFile64(void* buffer, uint64_t count, uint64_t* done)
{
    auto* p = static_cast<unsigned char*>(buffer);
    uint64_t total = 0;
    if (done)
        *done = 0;
    // ReadFile takes a 32-bit count, so larger requests go in pieces of 0xFFFFFFFF bytes. A count
    // of 0x100000005 takes one such piece and leaves 6 bytes for _ReadFile32 below.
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
    // With nothing left to read _ReadFile32 is not called, so the success it would have recorded
    // is recorded here.
    if (ok && !count)
        m_result = 0;
    total += n;
    if (done)
        *done = total;
    return ok;
}

// Splits the count as _ReadFile64 does and likewise bypasses the buffer and m_position.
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
    // While reading, the file pointer stands after the read-ahead. With an 8-byte buffer and 3
    // bytes taken from the start of the file, the pointer is at 8 and m_position at 3. Dropping
    // the buffer therefore needs a seek back to 3, or the next transfer would skip 5 bytes.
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
        // Reset whether or not the write succeeded, so bytes from a failed write are dropped and
        // not tried again by the next flush.
        m_cursor = 0;
        return ok && done > 0;
    }
    return true;
}

bool MFileEx::FetchMemoryBuffer()
{
    // Outside the reading state the buffer belongs to pending writes, so nothing is loaded and the
    // call counts as a success. SEEK, REWIND and _OPEN can thus call this without checking the
    // direction.
    if (!IS_OPEN() || !(m_state & STATE_READING))
        return true;
    // Reads from wherever the file pointer stands, so the old contents must be used up or flushed
    // first. At the end of the file this succeeds with m_fill at 0.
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
    // Must run under the old state: it writes the pending bytes, which also brings the file
    // pointer up to m_position, where the read-ahead is to start.
    FlushMemoryBuffer();
    m_state = (m_state | STATE_READING) & ~static_cast<DWORD>(STATE_WRITING);
    FetchMemoryBuffer();
}

void MFileEx::_SwitchToWrite()
{
    if (m_state & STATE_WRITING)
        return;
    // Still in the reading state here, so the flush drops the read-ahead and seeks back to
    // m_position. Changing the state first would make the flush write m_cursor bytes of read data
    // to the file. It also leaves m_cursor at 0, ready to count pending bytes.
    FlushMemoryBuffer();
    m_state = (m_state | STATE_WRITING) & ~static_cast<DWORD>(STATE_READING);
}

// Picks one of three ways by size. With an 8-byte buffer and 3 unread bytes, a request of 2 is
// copied from memory. One of 3 to 10 takes the 3, refills and takes the rest. One of 11 or more
// takes the 3, reads the remainder directly into dst and then refills. A request for exactly the
// unread bytes already triggers the refill, so an empty buffer afterwards means the end of the
// file or a failed read.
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
        // The refill stands first in the expression so that it runs even when the direct read
        // failed.
        ok = FetchMemoryBuffer() && ok;
    }
    m_position += delivered;
    if (okOut)
        *okOut = ok;
    return delivered;
}

// Advances m_cursor but not m_position; the caller adds the bytes it used. ReadAscii does this
// once at its end.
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

// Drops a carriage return and delivers the unit after it, whatever that is. For "a", CR, LF, "b"
// and a count of 3 it delivers "a", LF, "b" and consumes 4 bytes. The return value and m_position
// count consumed file bytes, while deliveredOut counts what reached dst. A unit is two bytes under
// STATE_WIDE, otherwise one.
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
    // Wide units arrive in the file's byte order, so a copy is converted before the comparison.
    // The delivered bytes keep file order and the caller swaps them.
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

// With an 8-byte buffer holding 5 bytes, a write of 2 is added to it, one of 3 to 7 flushes the 5
// and starts the buffer afresh, and one of 8 or more flushes and goes straight to the file.
// Buffered bytes are counted as written when they are accepted, so a disk error for them shows up
// only at a later flush.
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

// Puts a carriage return before each line feed, so "a", LF, "b" is stored as 4 bytes and 4 is
// returned for an input of 3. Input that already holds CR LF gets a second carriage return, and
// ReadAscii drops just one of the two when reading it back.
uint32_t MFileEx::WriteAscii(const void* src, uint32_t count, bool* okOut)
{
    const auto* in = static_cast<const unsigned char*>(src);
    const bool wide = (m_state & STATE_WIDE) != 0;
    const unsigned width = wide ? 2 : 1;
    const unsigned difference = _Difference();
    bool ok = true;
    uint32_t written = 0;
    unsigned char cr[2] = {13, 0};
    // The carriage return must have the byte order of the surrounding text, which the caller has
    // already laid out for the file.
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
        // The line feed itself opens the next run, so it is written after its carriage return
        // together with the text that follows.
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
    // Multiplied in 64 bits to catch an overflow: 0x40000000 values of 8 bytes would wrap to 0 in
    // 32 bits. Totals that do not fit 32 bits are refused before anything is read.
    const uint64_t bytes64 = static_cast<uint64_t>(count) * width;
    if (bytes64 > 0xFFFFFFFFu)
        return 0;
    uint32_t delivered = 0;
    const uint32_t got = _ReadEx(values, static_cast<uint32_t>(bytes64), delivered);
    // Only whole delivered values are swapped. With a width of 4 and 10 bytes delivered, two
    // values are converted and the last two bytes stay in file order.
    MSwap::SwapArray(values, std::min<uint32_t>(delivered / width, count), width, _Difference());
    // Text mode counts the file bytes consumed, dropped carriage returns included.
    return got / width;
}

unsigned int MFileEx::_WriteTyped(const void* values, unsigned int count, unsigned int width)
{
    if (!IS_OPEN() || !values || count == 0)
        return 0;
    const uint64_t bytes64 = static_cast<uint64_t>(count) * width;
    if (bytes64 > 0xFFFFFFFFu)
        return 0;
    // A difference of 0 means the values already have the file's layout and can be written without
    // a copy.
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
    // Bytes of a record that SWAP_OUT does not set reach the file as zeros and not as leftover
    // heap contents.
    std::memset(block, 0, static_cast<size_t>(total));
    // Elements are reached through GET_PART, because indexing a base-class pointer would step by
    // the size of MFilePartEx even if the array holds a larger derived type.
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
    // An incomplete record at the end is not handed to SWAP_IN. In binary mode, a record size of
    // 12 and 30 bytes read give 2 records, yet the file position has moved by all 30.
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
    // Pending bytes are written at their own place before the file pointer moves to the start.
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

// Origin 0 counts from the start, 1 from m_position and 2 from the end, where a positive offset is
// refused. In a file of 100 bytes, origin 2 with -10 leads to 90. Targets from 0 up to and
// including the size are accepted, so seeking cannot make the file longer.
bool MFileEx::SEEK(__int64 offset, int origin)
{
    if (!IS_OPEN())
        return false;
    // Flushed before the size is asked, so that buffered writes count towards it. If the target is
    // then refused, m_position is unchanged and the pointer already matches it, so the next read
    // simply refills the buffer.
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
    // Pending bytes are not yet part of the size the system reports. A return of 0 can mean an
    // empty file, a closed one or a failed query.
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
    // Flushing emptied the read-ahead, so it is loaded again from m_position and picks up the
    // file's present contents.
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
    // STATE_WIDE makes WriteAscii look for line feeds in 16-bit units. Otherwise a byte of value
    // 10 inside another character would get a carriage return. It is set just for this call, so
    // that byte data written next is not affected.
    m_state |= STATE_WIDE;
    const uint32_t put = _Write(units.data(), static_cast<uint32_t>(units.size() * 2));
    m_state &= ~static_cast<DWORD>(STATE_WIDE);
    return put / 2;
}

// Shared core of the READ_STRING_UNTIL overloads. It hands characters to sink until a stop
// character, a zero, the end of the file or max stored characters. The stop or zero is consumed
// but not stored. When max is reached nothing more is read, so a stop character right behind stays
// in the file.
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
            // The position before the second unit is remembered because text mode may drop a
            // carriage return on the way to it. Going back by a fixed two bytes could land in the
            // wrong place.
            uint32_t low;
            if (next(low)) {
                // For the units 0xD83D and 0xDE00 the sum is 0x10000 + 0xF400 + 0x200 = 0x1F600. A
                // unit that is not a low surrogate is held as pending and handled in the next
                // round as a character of its own.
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
        // A null stops pointer is allowed; the text then ends at a zero, at max or at the end of
        // the file.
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

// The buffer needs room for max characters and the closing zero. With a closed file it receives an
// empty string.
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

// ---- modes and buffer --------------------------------------------------------------

bool MFileEx::CHANGE_MODE(int mode)
{
    if (IS_OPEN() && mode == m_mode)
        return true;
    // Copied because CLOSE clears m_name. Reopening does not keep the old position, and a change
    // to MODE_WRITE empties the file.
    const std::wstring name = m_name;
    CLOSE();
    return _OPEN(MFileName(name.c_str()), mode);
}

bool MFileEx::SET_BUFFER_SIZE(unsigned int size)
{
    size = std::max(size, 1u);
    bool ok = true;
    // Writes pending bytes, or moves the file pointer back to m_position, while the old buffer
    // still exists. If the allocation then fails, the old buffer stays in place and remains
    // usable.
    if (IS_OPEN())
        ok = FlushMemoryBuffer();
    unsigned char* fresh = new (std::nothrow) unsigned char[size];
    if (!fresh)
        return false;
    delete[] m_buffer;
    m_buffer = fresh;
    m_bufferSize = size;
    m_cursor = 0;
    m_fill = 0;
    if (IS_OPEN())
        ok = FetchMemoryBuffer() && ok;
    return ok;
}

bool MFileEx::FEOF()
{
    // Only a file opened with MODE_READ reports its end; the other modes and a closed file give
    // false.
    if (!IS_OPEN() || (m_mode & ~MODE_ASCII) != MODE_READ)
        return false;
    // Bytes still buffered answer at once, without a system call.
    if ((m_state & STATE_READING) && m_cursor < m_fill)
        return false;
    FlushMemoryBuffer();
    unsigned char byte;
    DWORD done = 0;
    // Probes with a one-byte read at m_position. A failed read counts as the end too, which lets a
    // loop waiting for the end finish.
    if (!_ReadFile32(&byte, 1, &done) || done == 0)
        return true;
    // Takes the probe back. The buffer is empty and the pointer is at m_position again, so the
    // next read refills from the right place.
    SetFilePointerEx(m_handle, -1, nullptr, FILE_CURRENT);
    return false;
}

// Returns the file bytes consumed and reports the bytes stored in dst separately. They differ only
// in text mode, by the dropped carriage returns; callers need the first to step back and the
// second to know what they received.
uint32_t MFileEx::_ReadEx(void* dst, uint32_t count, uint32_t& delivered)
{
    _SwitchToRead();
    if (m_mode & MODE_ASCII)
        return ReadAscii(dst, count, nullptr, &delivered);
    delivered = ReadBuffer(dst, count);
    return delivered;
}

// Takes the count of consumed file bytes, not of delivered ones. Stepping m_cursor back works only
// while those bytes are still in the buffer. ReadBuffer refills as soon as the last buffered byte
// is taken, leaving m_cursor at 0, and then a seek is needed.
void MFileEx::_Unread(uint32_t bytes)
{
    if ((m_state & STATE_READING) && m_cursor >= bytes) {
        m_cursor -= bytes;
        m_position -= bytes;
    } else {
        SEEK(static_cast<__int64>(m_position) - bytes, 0);
    }
}

// With a width of 2 the caller must have set STATE_WIDE, so that text mode drops whole 16-bit
// carriage returns. The consumed count is filled in even when no complete unit was left.
bool MFileEx::_NextUnit(unsigned width, uint32_t& unit, uint32_t* consumed)
{
    unsigned char bytes[2] = {0, 0};
    uint32_t delivered = 0;
    const uint32_t used = _ReadEx(bytes, width, delivered);
    if (consumed)
        *consumed = used;
    if (delivered < width)
        return false;
    if (width == 1) {
        unit = bytes[0];
    } else {
        char16_t u;
        std::memcpy(&u, bytes, 2);
        MSwap::SwapArray(&u, 1, 2, _Difference());
        unit = u;
    }
    return true;
}

// ---- typed extras ------------------------------------------------------------------

unsigned int MFileEx::READ(bool* values, unsigned int count)
{
    if (!IS_OPEN() || !values || count == 0)
        return 0;
    std::vector<unsigned char> bytes(count);
    const unsigned int got = _ReadTyped(bytes.data(), count, 1);
    for (unsigned int i = 0; i < got; ++i)
        values[i] = bytes[i] != 0;
    return got;
}

unsigned int MFileEx::WRITE(const bool* values, unsigned int count)
{
    if (!IS_OPEN() || !values || count == 0)
        return 0;
    // Each value becomes one byte of 0 or 1, so the file layout does not depend on the size of
    // bool.
    std::vector<unsigned char> bytes(count);
    for (unsigned int i = 0; i < count; ++i)
        bytes[i] = values[i] ? 1 : 0;
    return _WriteTyped(bytes.data(), count, 1);
}

unsigned int MFileEx::READ(wchar_t* values, unsigned int count)
{
    // The upper limit keeps count * 2 within 32 bits. Each array element takes one UTF-16 unit, so
    // a surrogate pair fills two elements and is not joined as in READ_STRING_UNTIL.
    if (!IS_OPEN() || !values || count == 0 || count > 0x7FFFFFFFu)
        return 0;
    std::vector<char16_t> units(count);
    m_state |= STATE_WIDE;
    uint32_t delivered = 0;
    const uint32_t used = _ReadEx(units.data(), count * 2, delivered);
    m_state &= ~static_cast<DWORD>(STATE_WIDE);
    const unsigned int stored = delivered / 2;
    MSwap::SwapArray(units.data(), stored, 2, _Difference());
    for (unsigned int i = 0; i < stored; ++i)
        values[i] = static_cast<wchar_t>(units[i]);
    return std::min<uint32_t>(used / 2, count);
}

unsigned int MFileEx::WRITE(const wchar_t* values, unsigned int count)
{
    if (!IS_OPEN() || !values || count == 0 || count > 0x7FFFFFFFu)
        return 0;
    std::vector<char16_t> units(count);
    // One element must give exactly one unit, so a value above 0xFFFF is replaced by U+FFFD and
    // not split into a surrogate pair.
    for (unsigned int i = 0; i < count; ++i)
        units[i] = static_cast<uint32_t>(values[i]) > 0xFFFF ? char16_t(0xFFFD) : static_cast<char16_t>(values[i]);
    MSwap::SwapArray(units.data(), count, 2, _Difference());
    m_state |= STATE_WIDE;
    const uint32_t put = _Write(units.data(), count * 2);
    m_state &= ~static_cast<DWORD>(STATE_WIDE);
    return put / 2;
}

unsigned int MFileEx::WRITE_AS_BYTE_ARRAY(const uint32_t* value, unsigned int n)
{
    if (!IS_OPEN() || !value || n < 1 || n > 4)
        return 0;
    // Swapped in a copy, then cut to its first n bytes in file order. With no swap on a
    // little-endian machine, 0x00012345 and n = 3 go out as 45 23 01.
    uint32_t copy = *value;
    MSwap::SwapArray(&copy, 1, 4, _Difference());
    return _Write(&copy, n);
}

unsigned int MFileEx::READ_AS_BYTE_ARRAY(uint32_t* value, unsigned int n)
{
    if (!IS_OPEN() || !value || n < 1 || n > 4)
        return 0;
    *value = 0;
    // The value was zeroed first, so bytes not read count as 0: reading 45 23 01 without a swap on
    // a little-endian machine gives 0x00012345.
    const uint32_t got = _Read(value, n);
    MSwap::SwapArray(value, 1, 4, _Difference());
    return got;
}

// ---- strings -----------------------------------------------------------------------

unsigned int MFileEx::WRITE_STRING_COMPLETED(const char* text, const char* completion)
{
    // The completion is added only in text mode; a binary file receives the bare text. A closed
    // file has mode 0 and yields 0.
    unsigned int n = WRITE_STRING(text);
    if (m_mode & MODE_ASCII)
        n += WRITE_STRING(completion);
    return n;
}

unsigned int MFileEx::WRITE_STRING_COMPLETED(const wchar_t* text, const wchar_t* completion)
{
    unsigned int n = WRITE_STRING(text);
    if (m_mode & MODE_ASCII)
        n += WRITE_STRING(completion);
    return n;
}

unsigned int MFileEx::WRITE_STRING_DATA(const std::string& text)
{
    // The text follows a 16-bit length, so anything longer than 65535 bytes is refused before the
    // file is touched. A return of 0 therefore stands for an empty text as well as for a failure.
    if (!IS_OPEN() || text.size() > 0xFFFF)
        return 0;
    const uint16_t n = static_cast<uint16_t>(text.size());
    if (WRITE(&n, 1) != 1)
        return 0;
    if (n == 0)
        return 0;
    const uint32_t put = _Write(text.data(), n);
    // In text mode inserted carriage returns can make put larger than n, so the result is capped
    // at the length of the text.
    return put >= n ? n : put;
}

unsigned int MFileEx::WRITE_STRING_DATA(const std::wstring& text)
{
    if (!IS_OPEN())
        return 0;
    const std::u16string units = hvn::win::WideToUtf16(text);
    if (units.size() > 0xFFFF)
        return 0;
    // The stored length counts UTF-16 units, not characters: a character above 0xFFFF counts as 2.
    const uint16_t n = static_cast<uint16_t>(units.size());
    if (WRITE(&n, 1) != 1)
        return 0;
    if (n == 0)
        return 0;
    const uint32_t put = _Write(units.data(), n * 2u);
    return put >= n * 2u ? n : put / 2;
}

unsigned int MFileEx::READ_STRING_DATA(std::string& text)
{
    text.clear();
    uint16_t n = 0;
    if (!IS_OPEN() || READ(&n, 1) != 1)
        return 0;
    text.resize(n);
    uint32_t delivered = 0;
    if (n)
        _ReadEx(text.data(), n, delivered);
    // Cut to what arrived, so a file that ends early gives a shorter string without padding zeros.
    text.resize(delivered);
    return delivered;
}

unsigned int MFileEx::READ_STRING_DATA(std::wstring& text)
{
    text.clear();
    uint16_t n = 0;
    if (!IS_OPEN() || READ(&n, 1) != 1)
        return 0;
    std::u16string units(n, u'\0');
    uint32_t delivered = 0;
    if (n)
        _ReadEx(units.data(), n * 2u, delivered);
    units.resize(delivered / 2);
    text = hvn::win::Utf16ToWide(units);
    // The number of units is returned, which can exceed text.size() where a surrogate pair becomes
    // one wchar_t.
    return static_cast<unsigned int>(units.size());
}

// Line ends do not stop this overload: it stores bytes until size - 1 are in the buffer, the file
// ends or a byte of 0x80 or more appears. That byte is consumed but not stored.
char* MFileEx::FGETS(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return buffer;
    int stored = 0;
    if (IS_OPEN() && size >= 2) {
        _SwitchToRead();
        uint32_t unit;
        while (stored < size - 1 && _NextUnit(1, unit)) {
            if (unit >= 0x80)
                break;
            buffer[stored++] = static_cast<char>(unit);
        }
    }
    buffer[stored] = 0;
    return buffer;
}

// Returns the buffer itself even at the end of the file, unlike the C library's fgets, so a caller
// recognises the end by an empty string and not by a null pointer. At most size - 1 characters are
// stored and the closing zero always fits.
template <typename Char>
Char* MFileEx::_ReadLine(Char* buffer, int size, bool keepEnd)
{
    if (!buffer || size <= 0)
        return buffer;
    constexpr unsigned width = sizeof(Char) == 1 ? 1 : 2;
    int stored = 0;
    if (IS_OPEN()) {
        _SwitchToRead();
        if (width == 2)
            m_state |= STATE_WIDE;
        uint32_t unit;
        while (stored < size - 1 && _NextUnit(width, unit)) {
            if (unit == 13 || unit == 10) {
                if (keepEnd)
                    buffer[stored++] = static_cast<Char>(10);
                // Looks one unit past the line end. Another 13 or 10 is consumed with it, so CR LF
                // counts as one end; any other unit belongs to the next line and is given back.
                uint32_t next, used = 0;
                if (_NextUnit(width, next, &used) && next != 13 && next != 10)
                    _Unread(used);
                break;
            }
            if (width == 2 && unit >= 0xD800 && unit < 0xDC00) {
                uint32_t low, used = 0;
                if (_NextUnit(width, low, &used)) {
                    // The pair is joined with the formula of _ReadUntil. A unit that does not
                    // complete it goes back to the file and is read again in the next round.
                    if (low >= 0xDC00 && low < 0xE000)
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    else
                        _Unread(used);
                }
            }
            buffer[stored++] = static_cast<Char>(unit);
        }
        m_state &= ~static_cast<DWORD>(STATE_WIDE);
    }
    buffer[stored] = 0;
    return buffer;
}

wchar_t* MFileEx::FGETS(wchar_t* buffer, int size)
{
    return _ReadLine(buffer, size, true);
}

char* MFileEx::FGETS_STOP_ENDL(char* buffer, int size, bool dropEnd)
{
    return _ReadLine(buffer, size, !dropEnd);
}

// Reads on from the current position and compares unit by unit. After a match the file stands just
// behind it; after a failure the position stays where the reading stopped. An empty pattern is
// found at once without reading.
template <typename Char>
bool MFileEx::_Search(const Char* pattern, size_t length, unsigned int max, bool caseSensitive)
{
    if (!IS_OPEN() || !pattern)
        return false;
    if (length == 0)
        return true;
    if (length > 0xFFFFFFFFu || max <= length)
        return false;
    constexpr unsigned width = sizeof(Char) == 1 ? 1 : 2;
    _SwitchToRead();
    if (width == 2)
        m_state |= STATE_WIDE;
    // A max of 0xFFFFFFFF means no limit, so the search can run to the end of the file.
    const uint64_t limit = max == 0xFFFFFFFFu ? UINT64_MAX : static_cast<uint64_t>(max) - length;
    auto fold = [&](uint32_t c) { return caseSensitive ? c : static_cast<uint32_t>(std::towlower(static_cast<wint_t>(c))); };
    size_t index = 0;
    bool found = false;
    uint32_t unit;
    for (uint64_t read = 0; read < limit && _NextUnit(width, unit); ++read) {
        // Made unsigned before widening: a char of 0xE9 may be negative and would become
        // 0xFFFFFFE9, which no unit read from the file can equal.
        const uint32_t want = static_cast<uint32_t>(static_cast<std::make_unsigned_t<Char>>(pattern[index]));
        if (fold(unit) == fold(want)) {
            if (++index == length) {
                found = true;
                break;
            }
        } else {
            index = 0;
        }
    }
    m_state &= ~static_cast<DWORD>(STATE_WIDE);
    return found;
}

bool MFileEx::SEARCH_STRING(const char* pattern, unsigned int max, bool caseSensitive)
{
    return pattern && _Search(pattern, std::strlen(pattern), max, caseSensitive);
}

bool MFileEx::SEARCH_STRING(const wchar_t* pattern, unsigned int max, bool caseSensitive)
{
    if (!pattern)
        return false;
    // The file is compared in UTF-16 units, so the pattern and its length must be in units too.
    const std::u16string units = hvn::win::WideToUtf16(pattern);
    return _Search(units.c_str(), units.size(), max, caseSensitive);
}

unsigned int MFileEx::FPRINTF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const unsigned int n = VFPRINTF(format, args);
    va_end(args);
    return n;
}

unsigned int MFileEx::FPRINTF(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const unsigned int n = VFPRINTF(format, args);
    va_end(args);
    return n;
}

unsigned int MFileEx::VFPRINTF(const char* format, va_list args)
{
    if (!IS_OPEN() || !format)
        return 0;
    // Formatted completely in memory before anything is written; the return value is the count
    // WRITE_STRING gives, not the length of the format.
    return WRITE_STRING(hvn::win::VFormatA(format, args));
}

unsigned int MFileEx::VFPRINTF(const wchar_t* format, va_list args)
{
    if (!IS_OPEN() || !format)
        return 0;
    return WRITE_STRING(hvn::win::VFormatW(format, args));
}

// Copies from the source's current position to this file's current position, in pieces of this
// object's buffer size. A count of UINT64_MAX copies to the end of the source.
bool MFileEx::COPY(MFileEx& source, uint64_t count)
{
    if (!IS_OPEN() || !source.IS_OPEN())
        return false;
    const bool toEnd = count == UINT64_MAX;
    std::vector<unsigned char> chunk(m_bufferSize);
    bool ok = true;
    while (toEnd || count > 0) {
        const uint32_t want = toEnd ? m_bufferSize : static_cast<uint32_t>(std::min<uint64_t>(count, m_bufferSize));
        uint32_t delivered = 0;
        const uint32_t used = source._ReadEx(chunk.data(), want, delivered);
        const uint32_t put = delivered ? _Write(chunk.data(), delivered) : 0;
        if (!toEnd)
            count -= std::min<uint64_t>(count, put);
        ok = put == used;
        // A short read means the source has ended. That is no error: in binary mode, asking for 10
        // bytes of a source with 6 left copies 6 and returns true. For a copy to the end with
        // 8-byte pieces, a source of 16 bytes takes reads of 8, 8 and 0.
        if (!ok || used < want)
            break;
    }
    return ok;
}
