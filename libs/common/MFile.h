#pragma once
// Buffered binary (and simple text) files over the C runtime stream, with typed
// array transfers converted between the machine's and the file's byte order.
//
// The storage is reached only through the virtual _READ, _WRITE, TELL and SEEK
// (and the state queries), so a derived class that replaces them replaces the
// storage; every typed, string and copy operation works on it unchanged.
//
// Nothing throws for file errors: opens and positioning return false, transfers
// return whole elements moved, and the first failure since the last open or
// RESET_RESULT stays in GET_RESULT as a Windows error number.
//
// Widths: a Windows `long` is 32 bits, so the 32-bit overloads take int32_t /
// uint32_t. wchar_t is 4 bytes here and is not offered as a 2-byte element.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "common/CommonExport.h"
#include "common/files/MFileName.h"
#include "common/files/MSwap.h"

#include "common/files/StringRecord.h"

class MString;

// A structured element packed into, and unpacked from, a fixed-size file record.
// The parts convert their own byte order; the file's codes are not applied.
class HVN_COMMON_API MFilePart
{
public:
    virtual ~MFilePart() = default;
    // The part at `index` of the run that starts at this element.
    virtual MFilePart* GET_PART(unsigned index) = 0;
    // Bytes of one element's record.
    virtual unsigned GET_RECORD_SIZE() = 0;
    virtual void SWAP_IN(unsigned char* record);
    virtual void SWAP_OUT(unsigned char* record);
};

// The process-wide reporter consulted before every open and told of a write
// fault at close. The file neither owns nor frees it.
class HVN_COMMON_API IHvnFileAccess
{
public:
    virtual ~IHvnFileAccess() = default;
    // Told of an open before it happens; nonzero refuses it.
    virtual int ReportOpen(const MFileName& name, bool readOnly) = 0;
    // Asked before an open; false refuses it.
    virtual bool ApproveOpen(const MFileName& name, bool readOnly) = 0;
    // True: opens ask ApproveOpen; false: they tell ReportOpen.
    virtual bool UsesApproval() = 0;
    // A file open for writing ends with result 29 (disk full); `reserved` is 0.
    virtual void ReportWriteFault(const MFileName& name, int reserved) = 0;
};

class HVN_COMMON_API MFile : public MSwap
{
    friend class MString;
    friend HVN_COMMON_API bool hvn::detail::WriteUtf8Record(MFile& file, std::string_view utf8);
    friend HVN_COMMON_API bool hvn::detail::ReadUtf8Record(MFile& file, std::string& utf8);

public:
    // Open mode word: the low 12 bits select the mode, 0x1000 is the text flag.
    enum : unsigned short
    {
        MODE_CLOSED = 0,
        MODE_READ = 1,
        MODE_WRITE = 2,
        MODE_UPDATE = 3,
        MODE_APPEND = 4,
        MODE_TEXT = 0x1000,
        MODE_ASCII_WRITE = MODE_TEXT | MODE_WRITE,
        MODE_MASK = 0x0FFF,
    };
    static constexpr unsigned int DEFAULT_BUFFER_SIZE = 262144;
    static constexpr unsigned int COPY_BLOCK_SIZE = 65536;

    explicit MFile(unsigned int bufferSize = DEFAULT_BUFFER_SIZE);
    MFile(const MFile&) = delete;
    MFile& operator=(const MFile&) = delete;
    virtual ~MFile();

    // ---- virtual operations -------------------------------------------------
    // Closed: records the size for the next open. Open: stores what the buffer
    // holds and continues with a buffer of the new size at the same position.
    virtual bool SET_BUFFER_SIZE(unsigned int size);
    virtual bool FEOF();
    // origin 0 from the start, 1 from the logical position, 2 from the end.
    virtual bool SEEK(__int64 offset, int32_t origin);
    virtual __int64 TELL() const;
    virtual void FLUSH();
    virtual void CLOSE();
    virtual bool CHANGE_MODE(unsigned short mode);
    // Length on disk (bytes still in the write buffer are not counted); -1 closed.
    virtual __int64 SIZE();
    virtual bool IS_OPEN() const;
    virtual bool IS_OPEN_READ() const;
    virtual bool IS_OPEN_WRITE() const;
    virtual bool IS_OPEN_UPDATE() const;
    virtual const wchar_t* GET_FILENAME() const;
    virtual uint32_t GET_RESULT() const;
    virtual void RESET_RESULT();

    // ---- opening ------------------------------------------------------------
    bool OPEN_READ(const MFileName& name) { return _OPEN(name, MODE_READ); }
    bool OPEN_WRITE(const MFileName& name) { return _OPEN(name, MODE_WRITE); }
    // Text writing: each '\n' written is stored as "\r\n".
    bool OPEN_ASCII_WRITE(const MFileName& name) { return _OPEN(name, MODE_ASCII_WRITE); }
    // Reading and writing; a missing file is created.
    bool OPEN_UPDATE(const MFileName& name) { return _OPEN(name, MODE_UPDATE); }
    // Writing at the end of the file (created when missing); positioning is
    // limited to the end.
    bool OPEN_APPEND(const MFileName& name) { return _OPEN(name, MODE_APPEND); }
    bool REWIND() { return SEEK(0, 0); }

    void TAKE_CONTROL() { m_controlled = true; }
    void RELEASE_CONTROL() { m_controlled = false; }
    bool IS_CONTROLLED() const { return m_controlled; }

    // Installs the process-wide reporter; null removes it.
    static void SetFileAccessReporter(IHvnFileAccess* reporter);
    static IHvnFileAccess* GetFileAccessReporter();
    static int IsFolderSeparator(int c) { return c == '\\' || c == '/'; }

    // ---- typed transfers (counts in elements; results are whole elements) ----
    // Reads convert from file order; writes convert to file order without
    // touching the caller's array.
    unsigned READ(signed char* values, unsigned count);
    unsigned READ(char* values, unsigned count);
    unsigned READ(unsigned char* values, unsigned count);
    // Bytes read as bool become 0 or 1 (any nonzero byte is true).
    unsigned READ(bool* values, unsigned count);
    unsigned READ(int16_t* values, unsigned count);
    unsigned READ(uint16_t* values, unsigned count);
    unsigned READ(int32_t* values, unsigned count);
    unsigned READ(uint32_t* values, unsigned count);
    unsigned READ(float* values, unsigned count);
    unsigned READ(double* values, unsigned count);
    unsigned READ(int64_t* values, unsigned count);
    unsigned READ(uint64_t* values, unsigned count);

    unsigned WRITE(const signed char* values, unsigned count);
    unsigned WRITE(const char* values, unsigned count);
    unsigned WRITE(const unsigned char* values, unsigned count);
    unsigned WRITE(const bool* values, unsigned count);
    unsigned WRITE(const int16_t* values, unsigned count);
    unsigned WRITE(const uint16_t* values, unsigned count);
    unsigned WRITE(const int32_t* values, unsigned count);
    unsigned WRITE(const uint32_t* values, unsigned count);
    unsigned WRITE(const float* values, unsigned count);
    unsigned WRITE(const double* values, unsigned count);
    unsigned WRITE(const int64_t* values, unsigned count);
    unsigned WRITE(const uint64_t* values, unsigned count);

    // `count` records of parts->GET_RECORD_SIZE() bytes in one transfer.
    unsigned READ(MFilePart* parts, unsigned count);
    unsigned WRITE(MFilePart* parts, unsigned count);

    // The first n bytes (1 to 4) of a 32-bit word; results are bytes moved.
    unsigned READ_AS_BYTE_ARRAY(uint32_t* value, uint32_t n);
    unsigned WRITE_AS_BYTE_ARRAY(uint32_t* value, uint32_t n);

    // ---- copying, from the source's logical position to this one's ------------
    bool COPY(MFile& source);
    // Returns the bytes copied, -1 when a write falls short.
    __int64 COPY(MFile& source, __int64 bytes);

    // ---- strings and lines --------------------------------------------------
    // Narrow strings are byte strings: no code-page conversion.
    unsigned WRITE_STRING(const char* text);
    unsigned WRITE_STRING(const std::string& text);
    // Writes `text`, and `ending` too when the file was opened as text.
    unsigned WRITE_STRING_COMPLETED(const char* text, const char* ending);
    // A 16-bit length in file order, then the bytes. Longer than 65535 bytes:
    // refused, nothing written, 0.
    unsigned WRITE_STRING_DATA(const std::string& text);
    unsigned READ_STRING_DATA(std::string& text);
    // Reads up to a byte of `stops` (or 0); the text needs max + 1 bytes. Returns
    // its length, or 0xFFFFFFFF (position unchanged) at the end before a stop.
    unsigned READ_STRING_UNTIL(char* buffer, const char* stops, unsigned max);
    unsigned READ_STRING_UNTIL(char* buffer, char* stops, unsigned max);
    unsigned READ_STRING_UNTIL(std::string& text, const char* stops, unsigned max);
    char* FGETS(char* buffer, int size);
    char* FGETS_STOP_ENDL(char* buffer, const int& size, const bool& dropEnding);
    bool SEARCH_STRING(const char* pattern, __int64 maxBytes, bool caseSensitive);
    // Formatted text (Windows printf rules) straight to the disk file's stream.
    bool FPRINTF(const char* format, ...);
    bool VFPRINTF(const char* format, va_list args);

protected:
    // Raw transfers of count x size bytes; results are whole elements.
    virtual unsigned _READ(unsigned char* buffer, unsigned count, unsigned size);
    virtual unsigned _WRITE(const unsigned char* buffer, unsigned count, unsigned size);
    virtual bool _OPEN(const MFileName& name, unsigned short mode);

    // Stores the buffer at its file offset and empties it there.
    void _FLUSH_WRITE_BUFFER();
    // Records a Windows error number while no earlier failure is held.
    void _RECORD_RESULT(uint32_t result)
    {
        if (m_result == 0)
            m_result = result;
    }
    void _RECORD_ERRNO(int err);
    unsigned short _Mode() const { return static_cast<unsigned short>(m_mode & MODE_MASK); }
    bool _IsTextMode() const { return (m_mode & MODE_TEXT) != 0; }

    std::FILE* m_stream = nullptr;
    std::unique_ptr<unsigned char[]> m_buffer;
    uint32_t m_bufferPos = 0;
    uint32_t m_bufferSize;
    __int64 m_bufferOffset = 0;
    std::wstring m_fileName; // empty while closed
    uint32_t m_validCount = 0;
    bool m_controlled = false;
    unsigned short m_mode = MODE_CLOSED;
    uint32_t m_result = 0;

private:
    template <typename T> unsigned _ReadTyped(T* values, unsigned count);
    template <typename T> unsigned _WriteTyped(const T* values, unsigned count);
    template <typename Sink> unsigned _ReadUntil(Sink& sink, const char* stops, unsigned max);

    bool _WritesToStream() const;
    // Writes bytes at the stream's position (text mode: '\n' as "\r\n"); false
    // when fewer were stored, with the error recorded.
    bool _StreamWrite(const unsigned char* data, size_t bytes);
    bool _StreamSeek(__int64 offset);
    // Stores a modified buffer at its offset and keeps it (update mode).
    void _StoreKeep();
    // Loads the block at `offset` into the buffer (read and update modes); false
    // when the stream cannot be positioned there.
    bool _Load(__int64 offset);
    bool _StreamLength(__int64& length);
    void _ReplaceBuffer(uint32_t size);

    bool m_dirty = false; // update mode: the buffer differs from the disk
};

// An MString record: a 16-bit byte count in file order, then UTF-8 bytes.
HVN_COMMON_API bool _WriteStringToMFile(const std::wstring& text, MFile* file);
// Reads such a record; the text is empty when it cannot be read.
HVN_COMMON_API bool _ReadStringFromMFile(std::wstring& text, MFile* file);
