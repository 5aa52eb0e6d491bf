#pragma once
// Byte streams under the 64-bit archive: 64-bit positions, non-owning byte views, file
// streams, a length-limited sub-stream and the file streams that write and verify the
// CRC-32 trailer closing every archive file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "xmlpersist/archive/ArchiveErrors.h"
#include "xmlpersist/FileIOExport.h"

namespace HvnSax64Bit {

class ByteBuffer {
public:
    ByteBuffer(unsigned char* data, size_t length) : m_begin(data), m_end(data + length) {}
    explicit ByteBuffer(std::vector<unsigned char>& v) : m_begin(v.data()), m_end(v.data() + v.size()) {}
    unsigned char* begin() const { return m_begin; }
    unsigned char* end() const { return m_end; }
    uint32_t size() const { return static_cast<uint32_t>(m_end - m_begin); }
    unsigned char& operator[](size_t i) const { return m_begin[i]; }

private:
    unsigned char* m_begin;
    unsigned char* m_end;
};

class ConstByteBuffer {
public:
    ConstByteBuffer(const unsigned char* data, size_t length) : m_begin(data), m_end(data + length) {}
    explicit ConstByteBuffer(const std::vector<unsigned char>& v) : m_begin(v.data()), m_end(v.data() + v.size()) {}
    ConstByteBuffer(const ByteBuffer& b) : m_begin(b.begin()), m_end(b.end()) {}
    const unsigned char* begin() const { return m_begin; }
    const unsigned char* end() const { return m_end; }
    uint32_t size() const { return static_cast<uint32_t>(m_end - m_begin); }
    const unsigned char& operator[](size_t i) const { return m_begin[i]; }

private:
    const unsigned char* m_begin;
    const unsigned char* m_end;
};

class HVN_FILEIO_API IInputStream {
public:
    virtual ~IInputStream();
    // The count stored from the view's begin; 0 when no byte is left.
    virtual uint32_t Read(ByteBuffer buffer) = 0;
    virtual bool IsAtEnd() const = 0;
};

class HVN_FILEIO_API IRandomAccessInputStream : public IInputStream {
public:
    virtual uint64_t GetPosition() const = 0;
    virtual void SetPosition(uint64_t position) = 0;
    virtual uint64_t GetEndPosition() = 0;
};

class HVN_FILEIO_API IOutputStream {
public:
    virtual ~IOutputStream();
    // Every byte, or a throw.
    virtual void Write(ConstByteBuffer buffer) = 0;
};

class HVN_FILEIO_API IRandomAccessOutputStream : public IOutputStream {
public:
    virtual uint64_t GetPosition() const = 0;
};

class HVN_FILEIO_API InputFileStream : public IRandomAccessInputStream {
public:
    explicit InputFileStream(const std::wstring& path);
    ~InputFileStream() override;
    InputFileStream(const InputFileStream&) = delete;
    InputFileStream& operator=(const InputFileStream&) = delete;

    uint32_t Read(ByteBuffer buffer) override;
    // The C library's end-of-file indicator: set only once a read ran into the end.
    bool IsAtEnd() const override;
    uint64_t GetPosition() const override;
    void SetPosition(uint64_t position) override;
    uint64_t GetEndPosition() override;
    void Close();

private:
    FILE* _File() const;
    FILE* m_file;
};

class HVN_FILEIO_API OutputFileStream : public IRandomAccessOutputStream {
public:
    explicit OutputFileStream(const std::wstring& path);
    ~OutputFileStream() override;
    OutputFileStream(const OutputFileStream&) = delete;
    OutputFileStream& operator=(const OutputFileStream&) = delete;

    void Write(ConstByteBuffer buffer) override;
    uint64_t GetPosition() const override;
    virtual void SetPosition(uint64_t position);
    virtual void SetPositionToEnd();
    void Close();

private:
    FILE* _File() const;
    FILE* m_file;
};

// The next `length` bytes of a borrowed source.
class HVN_FILEIO_API SubInputStream : public IInputStream {
public:
    SubInputStream(IInputStream& source, uint64_t length);
    ~SubInputStream() override;
    uint32_t Read(ByteBuffer buffer) override;
    bool IsAtEnd() const override;
    uint64_t GetRemaining() const { return m_remaining; }

private:
    IInputStream& m_source;
    [[maybe_unused]] uint64_t m_length;
    uint64_t m_remaining;
};

// The CRC-32 register (ISO HDLC, reflected 0xEDB88320): start at 0xFFFFFFFF, the value
// is the register's complement.
constexpr uint32_t kCrcInitial = 0xFFFFFFFFu;
HVN_FILEIO_API uint32_t CrcUpdate(uint32_t crcRegister, const unsigned char* data, size_t length);

// Checks a whole file: its last four bytes (little-endian) must be the CRC-32 of the
// bytes before them. CheckSumError otherwise, also for files under four bytes.
HVN_FILEIO_API void VerifyCrcFile(const std::wstring& path);

template <class TFileStream>
class CrcOutputStream;

// Writes the file and, at Close (or destruction), its CRC-32 as the last four bytes.
template <>
class HVN_FILEIO_API CrcOutputStream<OutputFileStream> : public IRandomAccessOutputStream {
public:
    explicit CrcOutputStream(const wchar_t* path);
    ~CrcOutputStream() override;
    CrcOutputStream(const CrcOutputStream&) = delete;
    CrcOutputStream& operator=(const CrcOutputStream&) = delete;

    void Write(ConstByteBuffer buffer) override;
    uint64_t GetPosition() const override;
    void Close();

private:
    OutputFileStream m_stream;
    uint32_t m_crc;
    bool m_closed;
};

template <class TFileStream>
class CrcInputStream;

// Reads a file up to its CRC trailer, which it never shows; with verification the whole
// file is checked first.
template <>
class HVN_FILEIO_API CrcInputStream<InputFileStream> : public IRandomAccessInputStream {
public:
    CrcInputStream(const std::wstring& path, bool verify);
    ~CrcInputStream() override;
    CrcInputStream(const CrcInputStream&) = delete;
    CrcInputStream& operator=(const CrcInputStream&) = delete;

    uint32_t Read(ByteBuffer buffer) override;
    bool IsAtEnd() const override;
    uint64_t GetPosition() const override;
    void SetPosition(uint64_t position) override;
    uint64_t GetEndPosition() override;

private:
    InputFileStream m_stream;
    uint64_t m_fileLength;
    uint64_t m_logicalEnd;
    uint64_t m_position; // the member stream is ours alone, so its position is known
};

} // namespace HvnSax64Bit
