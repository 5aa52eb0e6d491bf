#pragma once
// The base library's buffered file over a system handle: 64-bit positions, a memory
// buffer that serves one direction at a time, text (ASCII) mode with CR LF line ends,
// byte-order conversion of typed values and of 2-byte text units, and arrays of
// self-describing records (MFilePartEx).
// Wide text in files is UTF-16: two bytes per unit in the file's byte order; a
// wchar_t in memory holds one unit.
#include <cstdarg>
#include <cstdint>
#include <string>

#include "base/BaseExport.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "common/files/MSwap.h"
#include "platform/win/Types.h"

// A record the extended file reads and writes in arrays; it knows its size in the file
// and how to move itself from and to those bytes.
class HVN_BASE_API MFilePartEx {
public:
    MFilePartEx() = default;
    MFilePartEx(const MFilePartEx&) = default;
    MFilePartEx& operator=(const MFilePartEx&) = default;
    virtual ~MFilePartEx() = default;

    // The record at `index` of the array that starts at this object.
    virtual MFilePartEx* GET_PART(unsigned int index) = 0;
    // Bytes of one record in the file.
    virtual unsigned int GET_RECORD_SIZE() = 0;
    // From the record's file bytes into the record.
    virtual void SWAP_IN(unsigned char* /*bytes*/) {}
    // From the record into its file bytes.
    virtual void SWAP_OUT(unsigned char* /*bytes*/) {}
};

class HVN_BASE_API MFileEx : public MSwap {
public:
    enum : int {
        MODE_READ = 0x1,
        MODE_WRITE = 0x2,
        MODE_APPEND = 0x4,
        MODE_UPDATE = 0x8,
        MODE_ASCII = 0x1000,
    };
    enum : DWORD {
        STATE_READING = 0x1,
        STATE_WRITING = 0x2,
        STATE_WIDE = 0x4,
    };
    static constexpr unsigned int DEFAULT_BUFFER_SIZE = 0x40000;

    // Line-end completion and stop set of the text reads.
    static const char* mp_end_chars;
    static const wchar_t* mp_end_wchars;

    MFileEx();
    explicit MFileEx(unsigned int bufferSize);
    MFileEx(const MFileEx&) = delete;
    MFileEx& operator=(const MFileEx&) = delete;
    virtual ~MFileEx();

    // ---- opening and closing -----------------------------------------------------
    bool _OPEN(const MFileName& name, int mode);
    bool OPEN_READ(const MFileName& name) { return _OPEN(name, MODE_READ); }
    bool OPEN_WRITE(const MFileName& name) { return _OPEN(name, MODE_WRITE); }
    bool OPEN_APPEND(const MFileName& name) { return _OPEN(name, MODE_APPEND); }
    bool OPEN_UPDATE(const MFileName& name) { return _OPEN(name, MODE_UPDATE); }
    bool OPEN_ASCII_READ(const MFileName& name) { return _OPEN(name, MODE_ASCII | MODE_READ); }
    bool OPEN_ASCII_WRITE(const MFileName& name) { return _OPEN(name, MODE_ASCII | MODE_WRITE); }
    bool OPEN_ASCII_APPEND(const MFileName& name) { return _OPEN(name, MODE_ASCII | MODE_APPEND); }
    bool OPEN_ASCII_UPDATE(const MFileName& name) { return _OPEN(name, MODE_ASCII | MODE_UPDATE); }
    // Writes what is pending and closes; the result code of a failed flush or close stays.
    void CLOSE();

    // ---- state ---------------------------------------------------------------------
    bool IS_OPEN() const { return m_handle != nullptr; }
    bool IS_OPEN_READ() const { return IS_OPEN() && (m_mode & (MODE_READ | MODE_UPDATE)) != 0; }
    bool IS_OPEN_WRITE() const { return IS_OPEN() && (m_mode & (MODE_WRITE | MODE_APPEND | MODE_UPDATE)) != 0; }
    bool IS_OPEN_UPDATE() const { return IS_OPEN() && (m_mode & MODE_UPDATE) != 0; }
    DWORD GET_RESULT() const { return m_result; }
    const wchar_t* GET_FILENAME() const { return m_handle ? m_name.c_str() : nullptr; }
    uint64_t TELL() const { return m_handle ? m_position : 0; }

    bool IS_CONTROLLED() const { return m_controlled; }
    void TAKE_CONTROL() { m_controlled = true; }
    void RELEASE_CONTROL() { m_controlled = false; }
    static bool IsFolderSeparator(int ch) { return ch == '\\' || ch == '/'; }

    // The process-wide reporter that may refuse opens and hears of full disks; null: none.
    static void SetFileAccessReporter(IHvnFileAccess* reporter);

    // ---- positioning ---------------------------------------------------------------
    // Closes and opens the same file again in `mode`; the same mode does nothing.
    bool CHANGE_MODE(int mode);
    // Writes what is pending, then continues with a buffer of `size` bytes.
    bool SET_BUFFER_SIZE(unsigned int size);
    // Read modes only: whether no byte is left; always false otherwise.
    bool FEOF();

    // Writes pending data first, then goes to byte 0; false without a file.
    bool REWIND();
    // origin 0 start (0 <= offset <= size), 1 current, 2 end (-size <= offset <= 0);
    // outside those limits false with the position unchanged.
    bool SEEK(__int64 offset, int origin);
    // Pending writes reach the file first.
    uint64_t SIZE();
    bool FLUSH(bool toDisk);

    // ---- typed transfers: whole elements moved -----------------------------------
    unsigned int READ(char* values, unsigned int count) { return _ReadTyped(values, count, 1); }
    unsigned int READ(bool* values, unsigned int count);
    // UTF-16 units, one per element.
    unsigned int READ(wchar_t* values, unsigned int count);
    unsigned int READ(unsigned char* values, unsigned int count) { return _ReadTyped(values, count, 1); }
    unsigned int READ(int16_t* values, unsigned int count) { return _ReadTyped(values, count, 2); }
    unsigned int READ(uint16_t* values, unsigned int count) { return _ReadTyped(values, count, 2); }
    unsigned int READ(int32_t* values, unsigned int count) { return _ReadTyped(values, count, 4); }
    unsigned int READ(uint32_t* values, unsigned int count) { return _ReadTyped(values, count, 4); }
    unsigned int READ(float* values, unsigned int count) { return _ReadTyped(values, count, 4); }
    unsigned int READ(int64_t* values, unsigned int count) { return _ReadTyped(values, count, 8); }
    unsigned int READ(uint64_t* values, unsigned int count) { return _ReadTyped(values, count, 8); }
    unsigned int READ(double* values, unsigned int count) { return _ReadTyped(values, count, 8); }
    unsigned int WRITE(const char* values, unsigned int count) { return _WriteTyped(values, count, 1); }
    unsigned int WRITE(const bool* values, unsigned int count);
    // One UTF-16 unit per element; a character beyond 16 bits is written as U+FFFD.
    unsigned int WRITE(const wchar_t* values, unsigned int count);
    unsigned int WRITE(const unsigned char* values, unsigned int count) { return _WriteTyped(values, count, 1); }
    unsigned int WRITE(const int16_t* values, unsigned int count) { return _WriteTyped(values, count, 2); }
    unsigned int WRITE(const uint16_t* values, unsigned int count) { return _WriteTyped(values, count, 2); }
    unsigned int WRITE(const int32_t* values, unsigned int count) { return _WriteTyped(values, count, 4); }
    unsigned int WRITE(const uint32_t* values, unsigned int count) { return _WriteTyped(values, count, 4); }
    unsigned int WRITE(const float* values, unsigned int count) { return _WriteTyped(values, count, 4); }
    unsigned int WRITE(const int64_t* values, unsigned int count) { return _WriteTyped(values, count, 8); }
    unsigned int WRITE(const uint64_t* values, unsigned int count) { return _WriteTyped(values, count, 8); }
    unsigned int WRITE(const double* values, unsigned int count) { return _WriteTyped(values, count, 8); }

    // Records one after the other, GET_RECORD_SIZE bytes each; 0 when the staging
    // buffer cannot be allocated.
    unsigned int READ(MFilePartEx* parts, unsigned int count);
    unsigned int WRITE(MFilePartEx* parts, unsigned int count);

    // ---- text ----------------------------------------------------------------------
    // The characters without terminator; wide text as UTF-16 units (2 bytes each, a
    // character beyond the first plane as a surrogate pair) in memory order. Returns the
    // bytes (narrow) or units (wide) written.
    unsigned int WRITE_STRING(const char* text);
    unsigned int WRITE_STRING(const wchar_t* text);
    unsigned int WRITE_STRING(const std::string& text) { return WRITE_STRING(text.c_str()); }
    unsigned int WRITE_STRING(const std::wstring& text) { return WRITE_STRING(text.c_str()); }
    // The text, and in ASCII mode the completion after it (e.g. mp_end_chars).
    unsigned int WRITE_STRING_COMPLETED(const char* text, const char* completion);
    unsigned int WRITE_STRING_COMPLETED(const wchar_t* text, const wchar_t* completion);

    // A 16-bit character count (a 16-bit value in file order), then the characters
    // (wide: UTF-16 units, unswapped). Over 65,535 characters: refused, nothing written,
    // 0. Returns the characters moved; the prefix is not counted.
    unsigned int WRITE_STRING_DATA(const std::string& text);
    unsigned int WRITE_STRING_DATA(const std::wstring& text);
    unsigned int READ_STRING_DATA(std::string& text);
    unsigned int READ_STRING_DATA(std::wstring& text);

    // A run of 7-bit bytes, up to size - 1; a byte of 0x80 or more ends it and is
    // dropped. Always terminated.
    char* FGETS(char* buffer, int size);
    // A line of up to size - 1 UTF-16 units; CR, LF, CR LF, LF CR, CR CR and LF LF end
    // it and are stored as one LF. Always terminated.
    wchar_t* FGETS(wchar_t* buffer, int size);
    // A narrow line with the same ends, stored as LF or dropped.
    char* FGETS_STOP_ENDL(char* buffer, int size, bool dropEnd);

    // Looks for `pattern` within `max` characters from here; on success the file is just
    // after it.
    bool SEARCH_STRING(const char* pattern, unsigned int max, bool caseSensitive);
    bool SEARCH_STRING(const wchar_t* pattern, unsigned int max, bool caseSensitive);

    // Formatted by the Windows printf rules, then WRITE_STRING.
    unsigned int FPRINTF(const char* format, ...);
    unsigned int FPRINTF(const wchar_t* format, ...);
    unsigned int VFPRINTF(const char* format, va_list args);
    unsigned int VFPRINTF(const wchar_t* format, va_list args);

    // From the source's position to this one's; all 64 bits set copies to the end.
    bool COPY(MFileEx& source, uint64_t count);

    // The first n (1 to 4) bytes of the 32-bit value in file order.
    unsigned int WRITE_AS_BYTE_ARRAY(const uint32_t* value, unsigned int n);
    unsigned int READ_AS_BYTE_ARRAY(uint32_t* value, unsigned int n);

    // Reads units until the end of the file, a unit of `stops` (a zero unit always
    // stops) or `max` stored units; the stopping unit is consumed and not stored.
    // Buffers need room for max + 1 units (they are terminated). Returns units stored.
    // Wide reads take a UTF-16 surrogate pair as one character.
    unsigned int READ_STRING_UNTIL(char* buffer, const char* stops, unsigned int max);
    unsigned int READ_STRING_UNTIL(wchar_t* buffer, const wchar_t* stops, unsigned int max);
    unsigned int READ_STRING_UNTIL(std::string& text, const char* stops, unsigned int max);
    unsigned int READ_STRING_UNTIL(std::wstring& text, const wchar_t* stops, unsigned int max);

protected:
    // One system call; the result code follows it.
    BOOL _ReadFile32(void* buffer, DWORD count, DWORD* done);
    BOOL _WriteFile32(const void* buffer, DWORD count, DWORD* done);
    // Counts beyond 32 bits in calls of 0xFFFFFFFF bytes; a failing call ends at once.
    BOOL _ReadFile64(void* buffer, uint64_t count, uint64_t* done);
    BOOL _WriteFile64(const void* buffer, uint64_t count, uint64_t* done);

    // Reading direction: the system pointer back to the logical position, buffer dropped.
    // Writing direction: the buffered bytes written out.
    bool FlushMemoryBuffer();
    // Reading direction: one system read into the buffer.
    bool FetchMemoryBuffer();
    // Both advance the position by the file bytes consumed, which they return.
    uint32_t ReadBuffer(void* dst, uint32_t count, bool* ok = nullptr);
    // Text mode: carriage returns dropped; `delivered` receives the bytes stored in dst.
    uint32_t ReadAscii(void* dst, uint32_t count, bool* ok = nullptr, uint32_t* delivered = nullptr);
    uint32_t WriteBuffer(const void* src, uint32_t count, bool* ok = nullptr);
    uint32_t WriteAscii(const void* src, uint32_t count, bool* ok = nullptr);
    // The system's last error as a result code.
    void UpdateResultCode();
    static DWORD MapResultCode(DWORD systemError);

    void _SwitchToRead();
    void _SwitchToWrite();
    uint32_t _Read(void* dst, uint32_t count);
    // As _Read; `delivered` receives the bytes stored (fewer in ASCII mode).
    uint32_t _ReadEx(void* dst, uint32_t count, uint32_t& delivered);
    // Steps back over bytes just consumed.
    void _Unread(uint32_t bytes);
    uint32_t _Write(const void* src, uint32_t count);
    unsigned int _ReadTyped(void* values, unsigned int count, unsigned int width);
    unsigned int _WriteTyped(const void* values, unsigned int count, unsigned int width);
    void _ClearState();
    bool _ReadByte(unsigned char& byte);
    // One unit in machine order through the current mode; false at the end.
    bool _NextUnit(unsigned width, uint32_t& unit, uint32_t* consumed = nullptr);
    template <typename Char>
    Char* _ReadLine(Char* buffer, int size, bool keepEnd);
    template <typename Char>
    bool _Search(const Char* pattern, size_t length, unsigned int max, bool caseSensitive);
    template <typename Char, typename Sink>
    unsigned int _ReadUntil(const Char* stops, unsigned int max, Sink&& sink);

    HANDLE m_handle = nullptr;
    std::wstring m_name;
    uint64_t m_position = 0;
    unsigned char* m_buffer = nullptr;
    uint32_t m_cursor = 0;
    uint32_t m_fill = 0;
    uint32_t m_bufferSize = 0;
    int m_mode = 0;
    DWORD m_state = 0;
    DWORD m_result = 0;
    bool m_controlled = false;
};
